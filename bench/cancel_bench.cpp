// Cancel of the add-folder job while it imports one ZIP of 50,000 tiny members (made by 7za),
// in its window, shown. Each run clicks "Abbrechen" in another phase of the archive, in turn:
// while the unpacker runs (200 ms, 600 ms, ... after the job's start); as the unpacked files
// begin to be normalised; as the import begins to list them; while the members are added
// (after 5,000, 15,000, ... of them). The click comes as a user's does: it acts when the window
// serves events. Per run it prints how long the job took from the click to its end, and the
// longest gap in the window's event loop from the job's start to its end, and while members were
// added until the click (a timer of 2 ms counts when it gets its turn; from the click on, the
// window waits for the job's end, which the stop's time says); then the medians and the highest,
// and the highest stop of each phase. A run also checks that the unpacker has
// ended and been reaped (this process has no child left), and that the job's count of added
// files equals the catalogue's rows: a run that fails either is reported and the program ends
// with 1.
//
// CANCEL_BENCH_MEMBERS=n makes the archive of n members; CANCEL_BENCH_RUNS=n makes n runs.

#include "benchjob.h"
#include "benchmessages.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"
#include "catalogue/import/unpackahead.h"
#include "platform/db/backgroundreads.h"
#include "platform/gui/msgbox.h"
#include "platform/system/process.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The processes this one started that have not been reaped (zombies included).
QStringList Children()
{
    QStringList children;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (f.open(QIODevice::ReadOnly))
            children << QString::fromLatin1(f.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return children;
}

QString MakeArchive(const QString& root, int members)
{
    const QString src = root + QStringLiteral("/src");
    const QString archive = root + QStringLiteral("/in/BIG.ZIP");
    QDir().mkpath(src);
    QDir().mkpath(root + QStringLiteral("/in"));
    for (int n = 0; n < members; ++n) {
        QFile f(src + QStringLiteral("/P%1.XEX").arg(n, 6, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write("prog");
    }
    int exitCode = -1;
    if (tv::RunAndWait(QStringLiteral("7za"), {QStringLiteral("a"), QStringLiteral("-tzip"), archive, QStringLiteral(".")},
                       600000, false, &exitCode, src) != 0 ||
        exitCode != 0)
        std::abort();
    QDir(src).removeRecursively();
    return archive;
}

enum class Phase { Unpacking, Normalising, Listing, Members };
const char* const kPhaseNames[] = {"unpacking", "normalising", "listing", "members"};

struct Run {
    double stopSeconds = 0;  // from the click to the job's end
    double gapSeconds = 0;   // longest gap of the event loop during the job
    double memberGapSeconds = 0;  // the same while members were added, until the click
    bool clickedInUnpack = false;
    bool clickedInMembers = false;
    bool sound = true;
};

// The click comes in `phase`: `at` ms after the job's start while unpacking, after `at`
// members while adding them.
Run CancelOnce(const QString& folder, const QString& appFolder, Phase phase, int at)
{
    NewCatalogue(appFolder);
    // No size question before a large archive: the bench does not stop for it.
    tv::gtSkipZipSize = QStringLiteral("0");

    tv::clsFileManager fm;
    tv::frmProcess job;
    ShowAddFolderJob(fm, job, folder);

    Run run;
    bool unpacking = false;
    int added = 0;
    qint64 clickNs = -1;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0, longestGapEnd = 0, longestMemberGap = 0;
    bool clicked = false;
    const auto tick = [&] {
        const qint64 gap = sinceTick.nsecsElapsed();
        if (gap > longestGap) {
            longestGap = gap;
            longestGapEnd = clock.nsecsElapsed();
        }
        if (added > 0 && !clicked) longestMemberGap = std::max(longestMemberGap, gap);
        sinceTick.start();
    };
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(2);
    QObject::connect(&ticks, &QTimer::timeout, tick);
    // The click as the user makes it: at its moment, whenever the window gets to it.
    QTimer click;
    click.setSingleShot(true);
    click.setTimerType(Qt::PreciseTimer);
    QObject::connect(&click, &QTimer::timeout, [&] {
        clicked = true;
        run.clickedInUnpack = unpacking;
        run.clickedInMembers = added > 0;
        job.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    QObject::connect(&fm, &tv::clsFileManager::ShowMessage, [&](const QString&, int type) {
        if (type == 0) unpacking = true;
        if (type <= 0) return;
        unpacking = false;
        // The user clicks as the count reaches the mark; the window gets to it when it serves events.
        if (++added == at && phase == Phase::Members) {
            clickNs = clock.nsecsElapsed();
            click.start(0);
        }
    });
    // The work on the unpacked files: first their normalising, then the import's listing of
    // them. The user clicks as it begins.
    std::atomic<int> works{0};
    std::atomic<qint64> workNs{-1};
    const int clickAtWork = phase == Phase::Normalising ? 1 : phase == Phase::Listing ? 2 : 0;
    tv::UnpackAhead::SetWorkHook([&] {
        if (++works != clickAtWork) return;
        workNs = clock.nsecsElapsed();
        QMetaObject::invokeMethod(&click, [&click] { click.start(0); }, Qt::QueuedConnection);
    });
    clock.start();
    sinceTick.start();
    ticks.start();
    if (phase == Phase::Unpacking) {
        clickNs = qint64(at) * 1000000;
        click.start(at);
    }
    job.Form_Activate();
    const qint64 endNs = clock.nsecsElapsed();
    ticks.stop();
    tick();
    if (clickAtWork > 0) clickNs = workNs;
    // Whatever the stop left beside the window ends before the next run.
    fm.DeleteTempCol();
    tv::UnpackAhead::SetWorkHook({});
    std::fprintf(stderr, "click at %.3f s, end at %.3f s, longest gap ends at %.3f s\n", double(clickNs) / 1e9,
                 double(endNs) / 1e9, double(longestGapEnd) / 1e9);
    run.stopSeconds = double(endNs - clickNs) / 1e9;
    run.gapSeconds = double(longestGap) / 1e9;
    run.memberGapSeconds = double(longestMemberGap) / 1e9;
    if (click.isActive() || clickNs < 0) {
        std::fprintf(stderr, "the job ended before the click (%s %d)\n", kPhaseNames[int(phase)], at);
        run.sound = false;
    }
    const QStringList children = Children();
    if (!children.isEmpty()) {
        std::fprintf(stderr, "processes left unreaped: %s\n", qPrintable(children.join(' ')));
        run.sound = false;
    }
    QString noWhere;
    const QString rows = tv::LookupField(QStringLiteral("Count (ID)"), QStringLiteral("MainFiles"), noWhere);
    if (rows.toLongLong() != fm.lAddedFiles || job.StatusMsg != QStringLiteral("Hinzugefügte Dateien: ") + rows) {
        std::fprintf(stderr, "the job says '%s', the catalogue holds %s rows\n", qPrintable(job.StatusMsg),
                     qPrintable(rows));
        run.sound = false;
    }
    job.hide();
    tv::CloseDB();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    AnswerMessagesOnStderr(tv::vbYes);
    const int members = qEnvironmentVariableIsSet("CANCEL_BENCH_MEMBERS") ? qEnvironmentVariableIntValue("CANCEL_BENCH_MEMBERS") : 50000;
    const int runs = qEnvironmentVariableIsSet("CANCEL_BENCH_RUNS") ? qEnvironmentVariableIntValue("CANCEL_BENCH_RUNS") : 12;
    QTemporaryDir work;
    const QString archive = MakeArchive(work.path(), members);
    std::vector<double> stops, gaps, memberGaps;
    double phaseHighest[std::size(kPhaseNames)] = {};
    bool sound = true;
    for (int r = 0; r < runs; ++r) {
        // Clicks spread over the phases, and within the unpacking and the members over their time.
        const Phase phase = Phase(r % 4);
        const int round = r / 4;
        const int at = phase == Phase::Unpacking ? 200 + round * 400 : members / 10 + round * members / 5;
        const Run run =
            CancelOnce(work.path() + QStringLiteral("/in"), work.path() + QStringLiteral("/app%1").arg(r), phase, at);
        // A click meant for the unpacking that came before it or when it was over counts where it came.
        const char* during = phase != Phase::Unpacking || run.clickedInUnpack ? kPhaseNames[int(phase)]
                             : run.clickedInMembers                           ? "members"
                                                                              : "start";
        std::printf("run %d click %s %d during %s stop_s %.3f longest_gap_s %.3f longest_gap_in_members_s %.3f%s\n",
                    r + 1, kPhaseNames[int(phase)], phase == Phase::Normalising || phase == Phase::Listing ? 0 : at,
                    during, run.stopSeconds, run.gapSeconds, run.memberGapSeconds, run.sound ? "" : " FAULTY");
        std::fflush(stdout);
        stops.push_back(run.stopSeconds);
        gaps.push_back(run.gapSeconds);
        if (run.memberGapSeconds > 0) memberGaps.push_back(run.memberGapSeconds);
        phaseHighest[int(phase)] = std::max(phaseHighest[int(phase)], run.stopSeconds);
        sound = sound && run.sound;
        QDir(work.path() + QStringLiteral("/app%1").arg(r)).removeRecursively();
    }
    std::printf("figure cancel_stop_%d_members %.3f\n", members, Median(stops));
    std::printf("figure cancel_stop_%d_members_highest %.3f\n", members, *std::max_element(stops.begin(), stops.end()));
    for (size_t p = 0; p < std::size(kPhaseNames) && int(p) < runs; ++p)
        std::printf("figure cancel_stop_%s_%d_members_highest %.3f\n", kPhaseNames[p], members, phaseHighest[p]);
    std::printf("figure cancel_longest_event_gap_%d_members %.3f\n", members, Median(gaps));
    std::printf("figure cancel_longest_event_gap_%d_members_highest %.3f\n", members,
                *std::max_element(gaps.begin(), gaps.end()));
    if (!memberGaps.empty()) {
        std::printf("figure cancel_longest_event_gap_adding_%d_members %.3f\n", members, Median(memberGaps));
        std::printf("figure cancel_longest_event_gap_adding_%d_members_highest %.3f\n", members,
                    *std::max_element(memberGaps.begin(), memberGaps.end()));
    }
    return sound ? 0 : 1;
}

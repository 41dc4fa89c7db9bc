// A view read while an older catalogue gets its indexes: a generated catalogue as written before
// the indexes of kAddedIndexes (100,000 files with 500 categories; another number of files as the
// argument) is opened afresh in the real main window, shown offscreen, once for each moment of
// its first opening: while its check runs beside the window, and at the start of each index
// built after it. At that moment the "Kategorien" view is chosen, as a click in the views pane
// chooses it, and timed until it returned with its lists read. Then a write is asked, which
// waits for the rest of the work, and the same view is timed again, now with every index: the
// view's usual time; and last on the catalogue opened for reading only, which gets no index:
// there the other views and the first node of the categories and the history view (a key down
// from the root the view selects) are timed as well, as they read during the build too.
// The catalogue is built once and kept beside the benchmark
// (olderopening_bench_<files>.MDB), or in the folder MAINWINDOW_BENCH_DATA names.
// Output lines:
//   figure older_categories_during_check <seconds>
//   figure older_categories_during_index_<n> <seconds>      (n from 1)
//   figure older_categories_built <seconds>                 (median of the runs after each)
//   figure older_categories_without_indexes <seconds>       (opened for reading only: no index
//                                                            is built; median of three)
//   figure older_categories_without_indexes_first <seconds> (its first run, once the check ended)
//   figure older_categories_longest_stall <seconds>         (the window's, over every timed
//                                                            categories view)
//   figure older_<step>_without_indexes <seconds>           (opened for reading only, median of
//                                                            three; step: view_files,
//                                                            view_new_files, view_history,
//                                                            categories_first_node,
//                                                            history_first_node)
//   figure older_<step>_without_indexes_longest_stall <seconds>   (the window's, over its runs)

#include "benchmessages.h"
#include "buildcatalogue.h"
#include "stallwatch.h"

#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "catalogue/mainwindow/frmmain.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/tree/ctreeitem.h"
#include "catalogue/tree/usertree.h"
#include "platform/db/database.h"
#include "platform/db/enginecache.h"
#include "platform/db/filecheck.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

using namespace tv;

namespace {

constexpr int kCategories = 500;

// Where the opening is: -1 before its check, 0 during the check, n while the n-th index is built.
std::atomic<int> gPhase{-1};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::fflush(nullptr);
    std::_Exit(1);
}

void serveUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer bound(600000);
    while (!done() && !bound.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done()) fail("the opening did not come to the moment asked for");
}

double timed(const std::function<void()>& act, StallWatch& stalls, double& longest)
{
    QElapsedTimer clock;
    stalls.start();
    clock.start();
    act();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    longest = std::max(longest, stalls.stop());
    return seconds;
}

double timedView(frmMain& window, StallWatch& stalls, double& longest)
{
    return timed([&window] { window.BuildView(kViewCategories); }, stalls, longest);
}

// A key down in the tree, on the surface that takes the keys, as a user's would go: from the
// root the view selects to its first node, whose files the list then shows.
void keyDownInTree(frmMain& window)
{
    QWidget* target = window.treeMain();
    for (QWidget* w : target->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::StrongFocus) {
            target = w;
            break;
        }
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    const auto item = window.treeMain()->SelectedItem();
    if (!item || item->Level != 2) fail("no first node opened");
}

double median3(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[1];
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (files < 1) fail("usage: olderopening_bench [files]");
    const QString folder = qEnvironmentVariableIsSet("MAINWINDOW_BENCH_DATA") ? qEnvironmentVariable("MAINWINDOW_BENCH_DATA")
                                                                                : QCoreApplication::applicationDirPath();
    const QString older = folder + QStringLiteral("/olderopening_bench_%1.MDB").arg(files);
    ReserveEngineCache(QFile::exists(older) ? QFileInfo(older).size() : qint64(files) * 600);
    QTemporaryDir program;
    InitProgramPaths(program.path());
    InitProgramValues();
    UseBackgroundReads();
    AnswerMessagesOnStderr(vbOK);
    SetFirstRunWizardHook([](const WizardHost&) {});
    if (!QFile::exists(older))
        if (const QString error = BuildBenchCatalogue(older, files, kCategories, false); !error.isEmpty())
            fail(qPrintable(error));
    const QString empty = CreateDBFile(program.filePath(QStringLiteral("Empty.MDB")));
    QFile ini(gtIniFile);
    if (empty.isEmpty() || !ini.open(QIODevice::WriteOnly)) fail("cannot write the settings");
    ini.write((QStringLiteral("[MAIN]\r\nDatabase=") + empty + QStringLiteral("\r\n")).toUtf8());
    ini.close();

    SetFileCheckHook([] { gPhase = 0; });
    SetWriteAfterCheckHook([](int step) { gPhase = step; });
    const int steps = int(std::size(kAddedIndexes));
    const QString copy = folder + QStringLiteral("/olderopening_bench_opening.MDB");
    const auto removeCopy = [&copy] {
        for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(copy + side);
    };
    {
        frmMain window;
        window.setGeometry(0, 0, 1280, 1024);
        window.show();
        QApplication::processEvents();
        StallWatch stalls;
        double longest = 0;
        std::vector<double> built;
        for (int moment = 0; moment <= steps; ++moment) {
            removeCopy();
            if (!QFile::copy(older, copy)) fail("cannot copy the older catalogue");
            gPhase = -1;
            window.OpenDatabaseFile(copy);
            if (!goDB || goDB->Name() != copy) fail("the older catalogue did not open");
            serveUntil([moment] { return gPhase >= moment; });
            const double during = timedView(window, stalls, longest);
            if (gPhase != moment) std::fprintf(stderr, "moment %d: the view ended at %d\n", moment, gPhase.load());
            if (moment == 0) std::printf("figure older_categories_during_check %.6f\n", during);
            else std::printf("figure older_categories_during_index_%d %.6f\n", moment, during);
            std::fflush(stdout);
            if (goDB->Execute(QStringLiteral("Delete * From Category Where ID = -1"))) fail("the older catalogue took no write");
            window.BuildView(kViewFiles);
            built.push_back(timedView(window, stalls, longest));
            window.OpenDatabaseFile(empty);
        }
        // The same view on the catalogue without its indexes, nothing beside it: opened for
        // reading only (no index is built), once its check ended.
        removeCopy();
        if (!QFile::copy(older, copy)) fail("cannot copy the older catalogue");
        Database::SetOpenReadOnly(true);
        window.OpenDatabaseFile(copy);
        Database::SetOpenReadOnly(false);
        if (!goDB || goDB->Name() != copy) fail("the older catalogue did not open for reading");
        goDB->WaitForCheck();
        window.BuildView(kViewFiles);
        std::printf("figure older_categories_without_indexes_first %.6f\n", timedView(window, stalls, longest));
        std::vector<double> without;
        for (int run = 0; run < 3; ++run) {
            window.BuildView(kViewFiles);
            without.push_back(timedView(window, stalls, longest));
        }
        std::printf("figure older_categories_without_indexes %.6f\n", median3(without));
        // The other views, each from the file list (the file list from the history), and the
        // tree views' first node, each from its view; three runs each.
        const auto step = [&](const char* name, const std::function<void()>& from, const std::function<void()>& act) {
            std::vector<double> runs;
            double stall = 0;
            for (int run = 0; run < 3; ++run) {
                from();
                for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
                runs.push_back(timed(act, stalls, stall));
            }
            std::printf("figure older_%s_without_indexes %.6f\n", name, median3(runs));
            std::printf("figure older_%s_without_indexes_longest_stall %.6f\n", name, stall);
            std::fflush(stdout);
        };
        for (const auto& [name, mode] : {std::pair{"view_files", kViewFiles}, std::pair{"view_new_files", kViewNewFiles},
                                         std::pair{"view_history", kViewHistory}})
            step(name, [&window, mode = mode] { window.BuildView(mode == kViewFiles ? kViewHistory : kViewFiles); },
                 [&window, mode = mode] { window.BuildView(mode); });
        for (const auto& [name, mode] : {std::pair{"categories_first_node", kViewCategories}, std::pair{"history_first_node", kViewHistory}})
            step(name, [&window, mode = mode] { window.BuildView(mode); }, [&window] { keyDownInTree(window); });
        window.OpenDatabaseFile(empty);
        std::sort(built.begin(), built.end());
        std::printf("figure older_categories_built %.6f\n", built[built.size() / 2]);
        std::printf("figure older_categories_longest_stall %.6f\n", longest);
    }
    SetFileCheckHook(nullptr);
    SetWriteAfterCheckHook(nullptr);
    CloseDB();
    removeCopy();
    return 0;
}

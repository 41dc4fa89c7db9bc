// The first opening of a catalogue written before the indexes of kAddedIndexes: ConnectDB gives
// it them once the catalogue's check at opening has passed (beside the window above the
// foreground limit). Builds a catalogue of generated files without those indexes (1,000,000
// files unless given), kept beside the program or in FIRSTOPEN_BENCH_DATA, and opens a copy of
// it once, serving events as the window does, until the indexes are there. Output lines:
//   figure older_catalogue_first_opening <seconds>         from ConnectDB until the indexes exist
//   figure older_catalogue_longest_stall <seconds>         the longest the event loop was held meanwhile
//   figure older_catalogue_mb <MB>    figure older_catalogue_growth_mb <MB>

#include "buildcatalogue.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "platform/db/recordset.h"
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tv;

namespace {

constexpr int kCategories = 500;

bool HasAddedIndexes()
{
    const QString last = QString::fromLatin1(std::end(kAddedIndexes)[-1]).section(QLatin1Char(' '), 5, 5);
    auto rs = goDB->OpenRecordset(QStringLiteral("Select name From sqlite_master Where type='index' And name='%1'").arg(last));
    const bool found = rs && !rs->IsEOF();
    if (rs) rs->Close();
    return found;
}

double Megabytes(const QString& path) { return double(QFileInfo(path).size()) / (1024.0 * 1024.0); }

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 1000000;
    if (files < 1) {
        std::fprintf(stderr, "usage: firstopen_bench [files]\n");
        return 2;
    }
    const QString folder = qEnvironmentVariableIsSet("FIRSTOPEN_BENCH_DATA") ? qEnvironmentVariable("FIRSTOPEN_BENCH_DATA")
                                                                             : QCoreApplication::applicationDirPath();
    const QString older = folder + QStringLiteral("/older_catalogue_%1.MDB").arg(files);

    QTemporaryDir program;
    InitProgramPaths(program.path());
    InitProgramValues();
    UseBackgroundReads();
    SetMsgBoxHook([](const QString& prompt, int, const QString&) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(prompt));
        return vbOK;
    });
    if (!QFile::exists(older)) {
        QElapsedTimer build;
        build.start();
        if (const QString error = BuildBenchCatalogue(older, files, kCategories, false); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("figure build_catalogue %.3f\n", double(build.nsecsElapsed()) / 1e9);
    }
    // The opening changes the file: a copy is opened.
    const QString copy = program.filePath(QStringLiteral("Older.MDB"));
    if (!QFile::copy(older, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(older));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    if (!ConnectDB(copy)) return 1;
    double stall = double(clock.nsecsElapsed()) / 1e9;
    while (!HasAddedIndexes()) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        stall = std::max(stall, double(step.nsecsElapsed()) / 1e9);
        if (clock.elapsed() > 3600 * 1000) {
            std::fprintf(stderr, "the indexes did not come within an hour\n");
            return 1;
        }
    }
    const double opening = double(clock.nsecsElapsed()) / 1e9;
    CloseDB();
    std::printf("figure older_catalogue_first_opening %.3f\n", opening);
    std::printf("figure older_catalogue_longest_stall %.3f\n", stall);
    std::printf("figure older_catalogue_mb %.1f\n", Megabytes(older));
    std::printf("figure older_catalogue_growth_mb %.1f\n", Megabytes(copy) - Megabytes(older));
    return 0;
}

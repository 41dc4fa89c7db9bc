// A stand-in for Tovarin in the process tests: starts a program through the process layer the
// way `mode` names, then lives until it is killed. The program is given the path of a file, into
// which it writes its process id once it runs.
//
//   tv_system_test_starter <mode> <program> <pid file>
//
// Modes: "wait" (RunAndWait), "lines" (RunAndReadLines), "thread" (RunInThread on a thread of
// its own), "timeout" (RunAndWait, which leaves the program running after a short time-out),
// "detached" (StartDetached), "watched" (StartWatched).
#include "platform/system/process.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <limits>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const QStringList arguments{QString::fromLocal8Bit(argv[3])};
    constexpr int kLong = std::numeric_limits<int>::max();
    if (mode == QLatin1String("wait")) {
        tv::RunAndWait(program, arguments, kLong, true);
    } else if (mode == QLatin1String("lines")) {
        tv::RunAndReadLines(program, arguments, kLong, [](const QByteArray&) {});
    } else if (mode == QLatin1String("thread")) {
        const std::atomic<bool> stop{false};
        std::thread([&] { tv::RunInThread(program, arguments, kLong, stop); }).join();
    } else if (mode == QLatin1String("timeout")) {
        tv::RunAndWait(program, arguments, 100, true);
    } else if (mode == QLatin1String("detached")) {
        if (!tv::StartDetached(program, arguments, QString())) return 1;
    } else if (mode == QLatin1String("watched")) {
        if (!tv::StartWatched(program, arguments, QString(), 100).started) return 1;
    } else {
        return 2;
    }
    for (;;) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

#include "process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tv {

namespace {
std::function<void(bool)>& indicatorRef()
{
    static std::function<void(bool)> indicator;
    return indicator;
}

// Whether a started program ends with Tovarin: one it waits for (an unpacker, a listing) must
// not run on after Tovarin was killed or crashed, filling the temporary folder for nobody; a
// desktop opener hands its file to a viewer the user keeps.
enum class Lifetime { EndsWithTovarin, Outlives };

// A program with the null device as input and outputs, in a session of its own.
std::unique_ptr<QProcess> QuietProcess(const QString& program, const QStringList& arguments,
                                       const QString& workingFolder, Lifetime lifetime)
{
    auto proc = std::make_unique<QProcess>();
    proc->setProgram(program);
    proc->setArguments(arguments);
    proc->setStandardInputFile(QProcess::nullDevice());
    proc->setStandardOutputFile(QProcess::nullDevice());
    proc->setStandardErrorFile(QProcess::nullDevice());
    const pid_t tovarin = ::getpid();
    proc->setChildProcessModifier([tovarin, lifetime] {
        // A new session has no controlling terminal: a program that would ask on /dev/tty fails
        // instead of waiting for an answer nobody sees. It also leads a process group of its
        // own, which Kill ends with everything it started.
        ::setsid();
        if (lifetime != Lifetime::EndsWithTovarin) return;
        // Apart from Tovarin's process group and terminal, no Ctrl+C and no kill of the group
        // reaches it: the kernel ends it when the thread that started it ends. Every caller
        // starts it from a thread that outlives it (the event loop's thread, or a thread that
        // waits for it), so that happens only when Tovarin ends. Started after Tovarin had
        // already ended, it ends at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != tovarin) ::_exit(127);
    });
    if (!workingFolder.isEmpty()) proc->setWorkingDirectory(workingFolder);
    return proc;
}

// Shows the wait indicator until the returned guard ends.
auto ShowWaiting()
{
    const auto indicator = indicatorRef();
    if (indicator) indicator(true);
    return qScopeGuard([indicator] {
        if (indicator) indicator(false);
    });
}

} // namespace

void SetWaitIndicator(std::function<void(bool waiting)> indicator) { indicatorRef() = std::move(indicator); }

namespace {

// Kills a started program and every program it started in its session (it leads a process
// group of its own), and reaps it. True when it has ended; a program that does not end even
// so is left to `proc`'s owner.
bool Kill(QProcess& proc)
{
    const qint64 pid = proc.processId();
    if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
    proc.kill();
    return proc.waitForFinished(5000);
}

// Waits for a started program in steps of `stepMs`, calling `goOn` after each; kills it when
// `goOn` says stop or `timeoutMs` has passed. Sets `exitCode` when it ended by itself.
void WaitOrKill(QProcess& proc, int stepMs, int timeoutMs, const std::function<bool()>& goOn, int* exitCode)
{
    QElapsedTimer clock;
    clock.start();
    while (!proc.waitForFinished(stepMs) && proc.state() != QProcess::NotRunning) {
        if (!goOn() || clock.elapsed() > timeoutMs) {
            Kill(proc);
            return;
        }
    }
    if (exitCode && proc.exitStatus() == QProcess::NormalExit) *exitCode = proc.exitCode();
}

// Destroying a running QProcess kills the program and waits for it: one that runs on is
// handed over and deleted once it has ended.
void KeepUntilEnd(std::unique_ptr<QProcess> proc)
{
    if (proc->state() == QProcess::NotRunning) return;
    QProcess* running = proc.release();
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
}

} // namespace

int RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs,
               bool keepResponsive, int* exitCode, const QString& workingFolder,
               const std::function<bool()>& stop)
{
    if (exitCode) *exitCode = -1;
    const auto waiting = ShowWaiting();
    auto proc = QuietProcess(program, arguments, workingFolder, Lifetime::EndsWithTovarin);
    proc->start();
    if (!proc->waitForStarted(5000)) return 1;

    int elapsed = 0;
    while (!proc->waitForFinished(50) && proc->state() != QProcess::NotRunning) {
        if (keepResponsive) QCoreApplication::processEvents();
        if (stop && stop()) {
            if (!Kill(*proc)) KeepUntilEnd(std::move(proc));
            return kRunStopped;
        }
        elapsed += 50;
        // Left to finish on its own, then gone.
        if (elapsed > timeoutMs) {
            KeepUntilEnd(std::move(proc));
            return 0;
        }
    }
    if (exitCode && proc->exitStatus() == QProcess::NormalExit) *exitCode = proc->exitCode();
    return 0;
}

int RunInThread(const QString& program, const QStringList& arguments, int timeoutMs,
                const std::atomic<bool>& stop, int* exitCode, const QString& workingFolder)
{
    if (exitCode) *exitCode = -1;
    auto proc = QuietProcess(program, arguments, workingFolder, Lifetime::EndsWithTovarin);
    proc->start();
    if (!proc->waitForStarted(5000)) return 1;
    // Nobody waits for this thread's events, so nothing could let the program run on: it is
    // killed at the time-out.
    WaitOrKill(*proc, 20, timeoutMs, [&stop] { return !stop; }, exitCode);
    return 0;
}

int RunAndReadLines(const QString& program, const QStringList& arguments, int timeoutMs,
                    const std::function<void(const QByteArray& line)>& onLine, int* exitCode,
                    const QString& workingFolder)
{
    if (exitCode) *exitCode = -1;
    auto proc = QuietProcess(program, arguments, workingFolder, Lifetime::EndsWithTovarin);
    proc->setStandardOutputFile(QString());  // back to a pipe
    proc->setReadChannel(QProcess::StandardOutput);
    proc->start();
    if (!proc->waitForStarted(5000)) return 1;
    const auto readLines = [&proc, &onLine] {
        while (proc->canReadLine()) {
            QByteArray line = proc->readLine();
            while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
            onLine(line);
        }
    };
    WaitOrKill(
        *proc, 50, timeoutMs,
        [&readLines] {
            readLines();
            QCoreApplication::processEvents();
            return true;
        },
        exitCode);
    readLines();
    if (proc->bytesAvailable() > 0) onLine(proc->readAll());  // a last line without its end
    return 0;
}

void WaitServingEvents(const std::function<bool(int waitMs)>& done)
{
    if (done(0)) return;
    const auto waiting = ShowWaiting();
    while (!done(50)) QCoreApplication::processEvents();
}

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList args;
    QString current;
    bool inArgument = false; // also true for an argument that is empty so far ("")
    bool quoted = false;
    const qsizetype n = commandLine.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype end = i;
            while (end < n && commandLine.at(end) == QLatin1Char('\\')) ++end;
            const qsizetype count = end - i;
            inArgument = true;
            if (end < n && commandLine.at(end) == QLatin1Char('"')) {
                current += QString(count / 2, QLatin1Char('\\'));
                if (count % 2 == 1) {
                    current += QLatin1Char('"');
                    i = end + 1;
                } else {
                    i = end; // the quote is handled below
                }
            } else {
                current += QString(count, QLatin1Char('\\'));
                i = end;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inArgument = true;
            if (quoted && i + 1 < n && commandLine.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument) args << current;
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        current += c;
        inArgument = true;
        ++i;
    }
    if (inArgument) args << current;
    return args;
}

bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& workingFolder, QString* error)
{
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(arguments);
    proc.setStandardInputFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty()) proc.setWorkingDirectory(workingFolder);
    if (proc.startDetached()) return true;
    if (error) *error = program + QStringLiteral(": ") + proc.errorString();
    return false;
}

QString ResolveProgram(const QString& path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('/'))) return path;
    const QString found = QStandardPaths::findExecutable(path);
    if (!found.isEmpty() || !IsWindowsProgram(path)) return found;
    // A Windows program runs through Wine and needs no execute bit (unpacked from a ZIP
    // archive it has none), so any file of that name on the PATH will do.
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QFileInfo candidate(QDir(folder), path);
        if (candidate.isFile()) return candidate.absoluteFilePath();
    }
    return QString();
}

bool IsWindowsProgram(const QString& path)
{
    return path.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

QString WineDrivePath(const QString& path)
{
    QString drive = QFileInfo(path).absoluteFilePath();
    drive.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + drive;
}

namespace {

// Waits up to `waitMs` for a started program to end, serving the event loop. True when it
// ended. Otherwise the program runs on by itself: destroying a running QProcess would kill
// it, so the process object is handed over and deleted once the program ends, after
// `onLateEnd` has seen it.
bool AwaitEnd(std::unique_ptr<QProcess>& proc, int waitMs, std::function<void(const QProcess&)> onLateEnd = {})
{
    QElapsedTimer clock;
    clock.start();
    while (!proc->waitForFinished(50) && proc->state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        if (clock.elapsed() > waitMs) {
            QProcess* running = proc.release();
            QObject::connect(running, &QProcess::finished, running, [running, onLateEnd] {
                if (onLateEnd) onLateEnd(*running);
                running->deleteLater();
            });
            return false;
        }
    }
    return true;
}

// The exit code of a program that ended; -1 for one that crashed (a failing code of a
// crashed program means nothing).
int ExitCodeOf(const QProcess& p) { return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1; }

} // namespace

namespace {

// How long the opener is given to say that it failed; an opener still running then has handed
// the target over (see OpenDocument).
constexpr int kVerdictWaitMs = 1000;

// Hands `target`, a path or an address, to the desktop's opener (see OpenDocument).
bool OpenWithDesktop(const QString& target, QString* error, int* exitCode, std::function<void(int exitCode)> lateEnd)
{
    if (exitCode) *exitCode = kOpenerNotStarted;
    const QString opener = QStringLiteral("xdg-open");
    auto proc = QuietProcess(opener, {target}, QString(), Lifetime::Outlives);
    proc->start();
    if (!proc->waitForStarted(5000)) {
        if (error) *error = opener + QStringLiteral(": ") + proc->errorString();
        return false;
    }
    // The opener hands the file over and may then wait for the viewer it started: an exit
    // after the first moment is the viewer's, not a failure to open.
    if (!AwaitEnd(proc, kVerdictWaitMs, [lateEnd](const QProcess& p) {
            if (lateEnd) lateEnd(ExitCodeOf(p));
        }))
        return true;
    const int code = ExitCodeOf(*proc);
    if (code == 0) return true;
    if (exitCode) *exitCode = code < 0 ? kOpenerCrashed : code;
    if (error) *error = code > 0 ? opener + QStringLiteral(": exit code %1").arg(code) : opener + QStringLiteral(": crashed");
    return false;
}

} // namespace

void OpenOnDesktopAtOnce(const QString& target, std::function<void(int failure)> ended)
{
    auto* proc = QuietProcess(QStringLiteral("xdg-open"), {target}, QString(), Lifetime::Outlives).release();
    QElapsedTimer clock;
    clock.start();
    // Once, whichever signal comes; the process object goes after its last signal.
    const auto finish = [proc, ended = std::move(ended)](int failure) {
        if (proc->property("ended").toBool()) return;
        proc->setProperty("ended", true);
        proc->deleteLater();
        if (ended) ended(failure);
    };
    QObject::connect(proc, &QProcess::errorOccurred, proc, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(kOpenerNotStarted);
    });
    QObject::connect(proc, &QProcess::finished, proc, [proc, clock, finish] {
        const int code = ExitCodeOf(*proc);
        // Within its first moment every failure is the opener's own; later only "no program",
        // which a slow opener finds late: another code is the exit of the program it started.
        if (clock.elapsed() <= kVerdictWaitMs) finish(code == 0 ? 0 : code < 0 ? kOpenerCrashed : code);
        else finish(code == kOpenerNoProgram ? code : 0);
    });
    proc->start();
}

bool OpenDocument(const QString& path, QString* error, int* exitCode, std::function<void(int exitCode)> lateEnd)
{
    // An absolute path never starts with "-", so the opener cannot take it for an option.
    return OpenWithDesktop(QFileInfo(path).absoluteFilePath(), error, exitCode, std::move(lateEnd));
}

WatchedStart StartWatched(const QString& program, const QStringList& arguments, const QString& workingFolder,
                          int verdictMs)
{
    WatchedStart result;
    // The program's output goes to a file nobody else can see, read only when it failed; once
    // it runs on, the file is removed, and what it writes later takes no room after its end.
    QTemporaryFile output(QDir::temp().filePath(QStringLiteral("tovarin-start-XXXXXX.log")));
    const bool logged = output.open();
    auto proc = std::make_unique<QProcess>();
    proc->setProgram(program);
    proc->setArguments(arguments);
    proc->setStandardInputFile(QProcess::nullDevice());
    proc->setStandardOutputFile(logged ? output.fileName() : QProcess::nullDevice(), QIODevice::Append);
    proc->setStandardErrorFile(logged ? output.fileName() : QProcess::nullDevice(), QIODevice::Append);
    // A session of its own: the program outlives Tovarin and is no part of its terminal.
    proc->setChildProcessModifier([] { ::setsid(); });
    if (!workingFolder.isEmpty()) proc->setWorkingDirectory(workingFolder);
    proc->start();
    if (!proc->waitForStarted(5000)) {
        result.error = program + QStringLiteral(": ") + proc->errorString();
        return result;
    }
    result.started = true;
    if (!AwaitEnd(proc, verdictMs)) return result;
    result.exitCode = ExitCodeOf(*proc);
    if (result.exitCode == 0) return result;
    result.failed = true;
    if (logged) {
        output.seek(0);
        // The last lines say why; a program that talks much has said it at the end.
        constexpr qint64 kTail = 4096;
        if (output.size() > kTail) output.seek(output.size() - kTail);
        QStringList lines = QString::fromLocal8Bit(output.readAll()).split(QLatin1Char('\n'));
        for (QString& line : lines) line = line.trimmed();
        lines.removeAll(QString());
        constexpr int kLines = 8;
        result.lastLines = lines.mid(std::max<qsizetype>(0, lines.size() - kLines));
    }
    return result;
}

} // namespace tv

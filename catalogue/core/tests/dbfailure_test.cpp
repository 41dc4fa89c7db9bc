// Why a write or a compaction failed, said so that the user can act on it. Whether another
// program has the catalogue open is asked without costing this program its own locks on it:
// without them another program takes the log away under this one's commits.
#include "catalogue/core/dbfailure.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modmain.h"
#include "platform/db/recordset.h"
#include "platform/gui/msgbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tv;

namespace {

// The engine's numbers: the general error, under which its copy function reports what failed
// inside it; an I/O error in a write; the same when a file it removes is gone already.
constexpr int kEngineError = 1;
constexpr int kEngineWriteError = 778;
constexpr int kEngineDeleteGone = 5898;
constexpr int kEngineBusy = 5;
constexpr int kEngineFull = 13;

constexpr char kRoleVariable[] = "TV_SECOND_PROGRAM";

// Another copy of the program on the same catalogue: this test binary started again in the
// test that starts it (runsAsSecondProgram), where it opens the catalogue as the program does
// and does what it is told, a line at a time, each answered by a line that starts with "@".
class SecondProgram {
public:
    explicit SecondProgram(const QString& path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRoleVariable), path);
        process.setProcessEnvironment(env);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    }
    ~SecondProgram()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(20000)) process.kill();
    }
    void Send(const QString& command)
    {
        process.write(command.toUtf8() + '\n');
        process.waitForBytesWritten();
    }
    // The next answer; empty when none came.
    QString Answer()
    {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QLatin1Char('@'))) return line.mid(1);
            }
            if (!process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        }
        return QString();
    }
    QString Ask(const QString& command)
    {
        Send(command);
        return Answer();
    }

private:
    QProcess process;
};

// The second program's side: "open" (as the program opens a catalogue), "open when <file>
// exists", "add" (a file's row), "count", "close"; "hello" answers once it runs.
void runSecondProgram(const QString& path)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        QString answer = QStringLiteral("ok");
        if (command.startsWith(QLatin1String("open"))) {
            const QString awaited = command.section(QLatin1Char(' '), 2, 2);
            const QDeadlineTimer deadline(60000);
            while (!awaited.isEmpty() && !QFileInfo::exists(awaited) && !deadline.hasExpired()) QThread::msleep(1);
            if (!ConnectDB(path)) answer = QStringLiteral("not opened");
        } else if (command == QLatin1String("add")) {
            if (!goDB || goDB->Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath) Values ('added', '/added')")))
                answer = QStringLiteral("not added");
        } else if (command == QLatin1String("count")) {
            auto rs = goDB ? goDB->OpenRecordset(QStringLiteral("Select count(*) From MainFiles")) : nullptr;
            answer = rs && !rs->IsEOF() ? rs->Fields(0).Value().text() : QStringLiteral("no count");
        } else if (command == QLatin1String("close")) {
            CloseDB();
        }
        std::cout << '@' << answer.toStdString() << std::endl;
    }
    CloseDB();
}

bool runsAsSecondProgram()
{
    if (!qEnvironmentVariableIsSet(kRoleVariable)) return false;
    runSecondProgram(qEnvironmentVariable(kRoleVariable));
    return true;
}

// The process that holds a lock on `bytes` bytes from `start` of the file at `path`, as
// another process finds it; 0 for none.
pid_t lockHolder(const QString& path, off_t start, off_t bytes)
{
    const QByteArray name = QFile::encodeName(path);
    int out[2];
    if (pipe(out) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(name.constData(), O_RDONLY);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = start;
        probe.l_len = bytes;
        const pid_t holder = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
        _exit(write(out[1], &holder, sizeof holder) == sizeof holder ? 0 : 1);
    }
    close(out[1]);
    pid_t holder = 0;
    if (child <= 0 || read(out[0], &holder, sizeof holder) != sizeof holder) holder = 0;
    close(out[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return holder;
}

class DbFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        InitProgramPaths(dir.path());
        SetMsgBoxHook([this](const QString& prompt, int, const QString&) {
            messages << prompt;
            return int(vbOK);
        });
        path = dir.filePath(QStringLiteral("cat.MDB"));
        gtDBPath = path;
    }
    void TearDown() override
    {
        CloseDB();
        SetMsgBoxHook(nullptr);
    }
    void catalogueWithRows(int rows)
    {
        DbError e;
        auto db = CreateCatalogue(path, kProgramKey, &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath, tMemo) With Recursive n(i) As (Select 1 "
                                                "Union All Select i + 1 From n Where i < %1) Select 'f' || i, '/p/f' || i, "
                                                "printf('%.100c', 'm') From n")
                                     .arg(rows)));
        db->Close();
    }
    void addRows(int rows)
    {
        for (int i = 0; i < rows; ++i)
            ASSERT_FALSE(goDB->Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath) Values ('n%1', '/n/n%1')").arg(i)));
    }
    qint32 rowsOnDisk()
    {
        DbError e;
        auto db = Database::Open(path, kProgramKey, &e);
        if (!db) return -1;
        auto rs = db->OpenRecordset(QStringLiteral("Select count(*) From MainFiles"));
        const qint32 rows = rs && !rs->IsEOF() ? rs->Fields(0).Value().toLong() : -1;
        rs.reset();
        db->Close();
        return rows;
    }
    QTemporaryDir dir;
    QString path;
    QStringList messages;
};

} // namespace

// The engine holds a read lock on byte 128 of the log's index and on the file's lock bytes for
// as long as the catalogue is open: after the question, another process still finds them.
TEST_F(DbFailure, AskingWhetherAnotherProgramHasTheCatalogueKeepsThisProgramsLocks)
{
    if (runsAsSecondProgram()) return;
    catalogueWithRows(20);
    ASSERT_TRUE(ConnectDB(path));
    const QString index = path + QStringLiteral("-shm");
    ASSERT_EQ(lockHolder(index, 128, 1), getpid());
    struct Case {
        const char* name;
        bool otherProgram;
        const char* reason;
    } const kCases[] = {
        {"nobody else has it open", false, "disk I/O error"},
        {"another program has it open", true, "Ein anderes Programm hat die Datenbank geöffnet (disk I/O error)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SecondProgram> other;
        if (c.otherProgram) {
            other = std::make_unique<SecondProgram>(path);
            ASSERT_EQ(other->Ask(QStringLiteral("open")), QStringLiteral("ok"));
        }
        EXPECT_EQ(DbFailureReason(DbError{kEngineWriteError, QStringLiteral("disk I/O error")}, path).toStdString(), c.reason);
        // The other program ends: finding the catalogue no longer held, it would take the log
        // and its index away.
        if (other) {
            ASSERT_EQ(other->Ask(QStringLiteral("close")), QStringLiteral("ok"));
        }
        EXPECT_EQ(lockHolder(index, 128, 1), getpid());
        EXPECT_EQ(lockHolder(path, 0x40000000, 512), getpid());
    }
    addRows(1);
}

// The open catalogue opened again under another of its names (a link to it, a path spelled
// otherwise): looking at the file before the opening (what kind of file it is, the salt its key
// comes from) must not drop the locks the engine holds on it, which the engine, sharing what it
// knows of the file between its handles, would not take again.
TEST_F(DbFailure, OpeningTheOpenCatalogueUnderAnotherNameKeepsItsLocks)
{
    if (runsAsSecondProgram()) return;
    catalogueWithRows(20);
    const QString link = dir.filePath(QStringLiteral("link.MDB"));
    ASSERT_TRUE(QFile::link(path, link));
    const QString otherwise = dir.path() + QStringLiteral("/./cat.MDB");
    for (const QString& name : {link, otherwise}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(ConnectDB(path));
        ASSERT_EQ(lockHolder(path, 0x40000000, 512), getpid());
        ASSERT_TRUE(ConnectDB(name));
        EXPECT_EQ(lockHolder(path, 0x40000000, 512), getpid());
        addRows(1);
        CloseDB();
    }
}

// Two programs on one catalogue; one meets an I/O error in its import and says why. Its rows
// committed afterwards stay, whatever the other program does with its own openings.
TEST_F(DbFailure, AnImportsIoErrorBesideAnotherProgramLosesNoCommit)
{
    if (runsAsSecondProgram()) return;
    catalogueWithRows(150);
    ASSERT_TRUE(ConnectDB(path));
    SecondProgram other(path);
    ASSERT_EQ(other.Ask(QStringLiteral("open")), QStringLiteral("ok"));
    EXPECT_EQ(DbFailureReason(DbError{kEngineWriteError, QStringLiteral("disk I/O error")}, gtDBPath).toStdString(),
              "Ein anderes Programm hat die Datenbank geöffnet (disk I/O error)");
    ASSERT_EQ(other.Ask(QStringLiteral("close")), QStringLiteral("ok"));
    addRows(10);
    ASSERT_EQ(other.Ask(QStringLiteral("open")), QStringLiteral("ok"));
    CloseDB();
    ASSERT_EQ(other.Ask(QStringLiteral("close")), QStringLiteral("ok"));
    EXPECT_EQ(rowsOnDisk(), 160);
}

// What the engine says of a failure under its own number, its extended numbers, or (inside
// the compaction's copy) only in words under the general error number, means the same.
TEST_F(DbFailure, TheCauseIsFoundWhateverNumberTheEngineGaveIt)
{
    if (runsAsSecondProgram()) return;
    catalogueWithRows(5);
    SecondProgram other(path);
    ASSERT_EQ(other.Ask(QStringLiteral("open")), QStringLiteral("ok"));
    struct Case {
        DbError error;
        DbFailureCause cause;
    } const kCases[] = {
        {{kEngineWriteError, QStringLiteral("disk I/O error")}, DbFailureCause::InUse},
        {{kEngineDeleteGone, QStringLiteral("disk I/O error")}, DbFailureCause::InUse},
        {{kEngineError, QStringLiteral("disk I/O error")}, DbFailureCause::InUse},
        {{kEngineError, QStringLiteral("database is locked")}, DbFailureCause::InUse},
        {{kEngineBusy, QStringLiteral("database is locked")}, DbFailureCause::InUse},
        {{kEngineError, QStringLiteral("database or disk is full")}, DbFailureCause::DiskFull},
        {{kEngineFull, QStringLiteral("database or disk is full")}, DbFailureCause::DiskFull},
        {{kEngineError, QStringLiteral("no such table: X")}, DbFailureCause::Other},
        {MakeDbError(dbErrNotUpdatable), DbFailureCause::Other},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.error.number).arg(c.error.description).toStdString());
        EXPECT_EQ(int(FailureCause(c.error, path)), int(c.cause));
    }
}

// Another program that opens the catalogue while it is being compacted takes the copy for one
// a stopped compaction left and removes it: the copy fails with whatever the engine met first
// (an I/O error, a file it takes for read-only), and the catalogue stays as it was. The user
// learns why in German.
TEST_F(DbFailure, ACompactionThatAnotherProgramOpenedTheCatalogueDuringSaysSo)
{
    if (runsAsSecondProgram()) return;
    catalogueWithRows(100000);
    SecondProgram other(path);
    ASSERT_EQ(other.Ask(QStringLiteral("hello")), QStringLiteral("ok"));
    // It opens the catalogue once the copy has begun.
    other.Send(QStringLiteral("open when ") + dir.filePath(QStringLiteral("cat.MDR")));
    EXPECT_FALSE(CompactDB());
    ASSERT_EQ(other.Answer(), QStringLiteral("ok"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("Fehler beim Komprimieren der Datenbank: Ein anderes Programm hat die Datenbank geöffnet")))
        << messages[0].toStdString();
    EXPECT_EQ(other.Ask(QStringLiteral("count")), QStringLiteral("100000"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cat.OLD"))));
}

// A program that opened the catalogue after the copy was written holds the file that would
// become the .OLD: the compaction leaves the catalogue in its place, and that program's
// writes stay in it.
TEST_F(DbFailure, ACompactionLeavesTheCatalogueToAProgramThatOpenedItAfterTheCopy)
{
    if (runsAsSecondProgram()) return;
    catalogueWithRows(1000);
    SecondProgram other(path);
    ASSERT_EQ(other.Ask(QStringLiteral("hello")), QStringLiteral("ok"));
    SetCompactStepHook([&other](CompactStep step) {
        if (step == CompactStep::CopyWritten) EXPECT_EQ(other.Ask(QStringLiteral("open")), QStringLiteral("ok"));
    });
    const auto unhook = qScopeGuard([] { SetCompactStepHook(nullptr); });
    EXPECT_FALSE(CompactDB());
    EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(),
              "Fehler beim Komprimieren der Datenbank: Ein anderes Programm hat die Datenbank geöffnet");
    EXPECT_EQ(other.Ask(QStringLiteral("add")), QStringLiteral("ok"));
    EXPECT_EQ(other.Ask(QStringLiteral("close")), QStringLiteral("ok"));
    EXPECT_EQ(rowsOnDisk(), 1001);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cat.OLD"))));
}

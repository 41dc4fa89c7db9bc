#include "coretest.h"

#include "catalogue/core/indexbuild.h"
#include "catalogue/core/moddatabase.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/filecheck.h"
#include "platform/db/querydef.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace tv;

namespace {

const QString kFull = QStringLiteral("Die Indizes des Katalogs konnten nicht angelegt werden: der Datenträger ist voll.");
const QString kMissing = QStringLiteral("Die Indizes des Katalogs fehlen: auf dem Datenträger ist zu wenig Platz frei.");

const QString kChecking = QStringLiteral("Der Katalog wird geprüft, danach bekommt er neue Indizes; bis dahin dauern "
                                         "manche Ansichten länger und Änderungen warten");
const QString kCheckingViewsIndexThere = QStringLiteral("Der Katalog wird geprüft, danach bekommt er neue Indizes; "
                                                        "Änderungen warten so lange");

QString building(int step, int steps)
{
    return QStringLiteral("Neue Indizes werden angelegt (%1/%2); Änderungen warten so lange").arg(step).arg(steps);
}
// While the index the views read most is built.
QString buildingViewsIndex(int steps)
{
    return QStringLiteral("Neue Indizes werden angelegt (1/%1); bis dahin dauern manche Ansichten länger und Änderungen warten")
        .arg(steps);
}

// An older catalogue of 500 files (without the indexes of kAddedIndexes, its free pages given
// back, as a copy of an older version's catalogue has none), opened as a large one: checked and
// given its indexes beside the window. What the status line said is kept in `shown`.
class OlderCatalogueIndexes : public ProgramFolderTest {
protected:
    virtual int files() const { return 500; }
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &fileLimit), 0);
        path = dir.filePath(QStringLiteral("older.MDB"));
        DbError e;
        auto db = CreateCatalogue(path, kProgramKey, &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        for (const char* sql : kAddedIndexes) ASSERT_FALSE(db->Execute(QStringLiteral("DROP INDEX ") + AddedIndexName(sql)));
        // Members of archives in deep folders: the index of archives and members is the largest.
        auto insert = db->CreateQueryDef(QString(), QStringLiteral(
            "PARAMETERS pFile Text, pPath Text, pMember Text; Insert Into MainFiles (tFile, tPath, tUnpackPath, "
            "Category_ID) Values (pFile, pPath, pMember, 1)"));
        ASSERT_TRUE(insert);
        ASSERT_FALSE(db->BeginTrans());
        for (int i = 0; i < files(); ++i) {
            insert->Parameters(0).Value = QStringLiteral("f%1").arg(i);
            insert->Parameters(1).Value =
                QStringLiteral("/home/atari/Sammlung/Spiele und Programme/Disketten aus den Achtzigern/Sammlung %1/a%1.zip").arg(i);
            insert->Parameters(2).Value = QStringLiteral("Disketten/Spiele/Ein Ordner mit langem Namen/f%1.atr").arg(i);
            ASSERT_FALSE(insert->Execute());
        }
        ASSERT_FALSE(db->CommitTrans());
        ASSERT_FALSE(db->Execute(QStringLiteral("VACUUM")));
        db->Close();
        SetForegroundCheckLimit(0);
        UseBackgroundReads();
        SetCatalogueWorkHandler([this](const QString& text) { shown << text; });
    }
    void TearDown() override
    {
        CloseDB();
        emptyDisk();
        SetCatalogueWorkHandler(nullptr);
        SetCatalogueFreeBytesHook(nullptr);
        SetWriteAfterCheckHook(nullptr);
        SetWriteAfterCheckSetUp(nullptr);
        SetFileCheckHook(nullptr);
        SetBackgroundReads(nullptr, 0);
        SetForegroundCheckLimit(8 * 1024 * 1024);
        ProgramFolderTest::TearDown();
    }
    // Events are served until `done`; a minute is only the bound of a test gone wrong.
    static bool serveUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer bound(60000);
        while (!done() && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Opens the catalogue and serves events until `ended`: the window learns through the event
    // loop how the check and the work after it ended.
    void openUntil(const std::function<bool()>& ended)
    {
        ASSERT_TRUE(ConnectDB(path));
        ASSERT_TRUE(serveUntil(ended)) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(goDB->Checking());
    }
    // The added indexes the open catalogue has, in the order of kAddedIndexes.
    static QStringList addedIndexes()
    {
        QStringList present, added;
        if (auto rs = goDB->OpenRecordset(QStringLiteral("Select name From sqlite_master Where type='index'"),
                                          dbOpenSnapshot, dbForwardOnly))
            for (; !rs->IsEOF(); rs->MoveNext()) present << rs->Fields(0).Value().text();
        for (const char* sql : kAddedIndexes)
            if (present.contains(AddedIndexName(sql))) added << AddedIndexName(sql);
        return added;
    }
    static QString noted()
    {
        QString where = QStringLiteral("tItem='") + QLatin1String(kIndexRoomItem) + QLatin1Char('\'');
        return LookupField(QStringLiteral("mConfig"), QStringLiteral("Config"), where);
    }
    static bool writes()
    {
        return !goDB->Execute(QStringLiteral("Insert Into Category (ID, tCategory) Values (7, 'neu')"))
               && !goDB->Execute(QStringLiteral("Delete * From Category Where ID = 7"));
    }
    // Serves events for `ms` milliseconds: what is due on the event loop comes meanwhile.
    static void serveFor(int ms)
    {
        const QDeadlineTimer end(ms);
        while (!end.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The disk is full from now on: the program reads that no room is free on it, and the
    // catalogue's files cannot grow past the size the catalogue has now (the process's limit
    // of a file's size), so that the engine meets the full disk where it would. Any thread.
    void fillDisk()
    {
        freeBytes = 0;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = fileLimit;
        limit.rlim_cur = rlim_t(QFileInfo(path).size());
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    void emptyDisk()
    {
        setrlimit(RLIMIT_FSIZE, &fileLimit);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    // The disk's free bytes as the program reads them, once the test has set the hook.
    void useFreeBytes(qint64 bytes)
    {
        freeBytes = bytes;
        SetCatalogueFreeBytesHook([this](const QString&) { return freeBytes.load(); });
    }
    // Opens the catalogue again with `bytes` free on the disk, until the status line spoke: no
    // index is built (`steps` stays empty), the line says that they are missing, and writes go.
    void openWithoutBuilding(qint64 bytes, QList<int>& steps)
    {
        freeBytes = bytes;
        steps.clear();
        shown.clear();
        openUntil([this] { return !shown.isEmpty(); });
        EXPECT_TRUE(steps.isEmpty());
        EXPECT_EQ(shown, QStringList{kMissing});
        EXPECT_TRUE(writes());
    }
    bool logLeft() const
    {
        const QFileInfo log(path + QStringLiteral("-wal"));
        return log.exists() && log.size() > 0;
    }

    QString path;
    QStringList shown;
    std::atomic<qint64> freeBytes{-1};
    rlimit fileLimit{};
};

// The same catalogue with 10,000 files, whose indexes take megabytes as a user's do.
class LargerOlderCatalogueIndexes : public OlderCatalogueIndexes {
protected:
    int files() const override { return 10000; }
};

} // namespace

// The disk fills while the third index is built: the work ends there (the rest would only fill
// it again), the status line and one message say why, and writes go ahead without the missing
// indexes. The catalogue notes the room the build began with: opened again on a disk with no
// more room, it builds nothing, holds no write, says on the status line that the indexes are
// missing and gives no second message; opened with more room, it builds what is missing.
TEST_F(OlderCatalogueIndexes, ABuildThatFillsTheDiskSaysSoAndIsTriedAgainOnlyWithMoreRoom)
{
    useFreeBytes(40'000'000);
    bool full = true;
    SetWriteAfterCheckSetUp([&full](int step) { return full && step == 3 ? QStringLiteral("PRAGMA max_page_count = 1") : QString(); });
    QList<int> steps;
    SetWriteAfterCheckHook([&steps](int step) { steps << step; });
    const int all = int(std::size(kAddedIndexes));

    openUntil([this] { return !messages.isEmpty(); });
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    shown.removeAll(kChecking);
    EXPECT_EQ(shown, (QStringList{buildingViewsIndex(all), building(2, all), building(3, all), kFull}));
    // The index the views read first, then the others in their order.
    EXPECT_EQ(addedIndexes(), (QStringList{QStringLiteral("History_C2"), QStringLiteral("MainFiles_C9")}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(kFull + QStringLiteral("\r\n") + path + QStringLiteral("\r\n\r\n"))) << messages[0].toStdString();
    EXPECT_TRUE(writes());
    EXPECT_EQ(noted(), QStringLiteral("40000000"));
    CloseDB();

    // The disk as full as it was, give or take what other programs' temporary files move.
    struct Case {
        const char* name;
        qint64 freeBytes;
    };
    for (const Case& c : {Case{"as full", 40'000'000}, Case{"a little less full", 40'500'000}}) {
        SCOPED_TRACE(c.name);
        openWithoutBuilding(c.freeBytes, steps);
        EXPECT_EQ(addedIndexes().size(), 2);
        CloseDB();
    }

    freeBytes = 140'000'000;
    full = false;
    steps.clear();
    shown.clear();
    openUntil([this] { return !shown.isEmpty() && shown.last().isEmpty(); });
    EXPECT_EQ(steps, (QList<int>{1, 2, 3, 4}));
    shown.removeAll(kCheckingViewsIndexThere);
    EXPECT_EQ(shown.value(0), building(1, all - 2));
    EXPECT_TRUE(shown.last().isEmpty());
    EXPECT_EQ(addedIndexes().size(), all);
    EXPECT_TRUE(noted().isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

// A view that lists the files with a category, or sorts them by size, reads every file's row
// until the index it reads stands: the status line says so from the opening on, while the check
// before the build runs, and that index is built first; after it the line says only that
// changes wait.
TEST_F(OlderCatalogueIndexes, TheIndexTheViewsReadComesFirstAndTheStatusLineSaysWhatIsSlowUntilThen)
{
    std::atomic<bool> checkReleased{false}, stepReleased{false};
    SetFileCheckHook([&checkReleased] {
        // Only against a hang when the test never lets it go.
        const QDeadlineTimer guard(30000);
        while (!checkReleased && !guard.hasExpired()) QThread::msleep(1);
    });
    SetWriteAfterCheckHook([&stepReleased](int step) {
        const QDeadlineTimer guard(30000);
        while (step == 2 && !stepReleased && !guard.hasExpired()) QThread::msleep(1);
    });
    const auto release = qScopeGuard([&] { checkReleased = stepReleased = true; });
    const int all = int(std::size(kAddedIndexes));
    ASSERT_TRUE(ConnectDB(path));
    ASSERT_TRUE(serveUntil([this] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{kChecking});
    checkReleased = true;
    ASSERT_TRUE(serveUntil([this] { return shown.size() == 3; }));
    EXPECT_EQ(shown.mid(1), (QStringList{buildingViewsIndex(all), building(2, all)}));
    EXPECT_EQ(addedIndexes(), QStringList{QStringLiteral("MainFiles_C9")});
    stepReleased = true;
    ASSERT_TRUE(serveUntil([this] { return shown.last().isEmpty(); }));
    EXPECT_EQ(addedIndexes().size(), all);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// An older catalogue a compaction left in the single-file journal: its opening waits with the
// switch to the write-ahead log until the check has passed, and the build after the check takes
// the log before its first index, so that the reads beside the build are not shut out by the
// single-file journal's locks.
TEST_F(OlderCatalogueIndexes, TheBuildRunsInTheWriteAheadLogOfAFileInTheSingleFileJournal)
{
    {
        DbError e;
        auto db = Database::Open(path, kProgramKey, &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        ASSERT_FALSE(db->Execute(QStringLiteral("PRAGMA journal_mode=DELETE")));
        db->Close();
    }
    ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    std::atomic<int> logAtStep{-1};
    SetWriteAfterCheckHook([this, &logAtStep](int step) {
        // The log is there once the first index has been written into it.
        if (step == 2) logAtStep = QFile::exists(path + QStringLiteral("-wal")) ? 1 : 0;
    });
    openUntil([this] { return !shown.isEmpty() && shown.last().isEmpty(); });
    EXPECT_EQ(logAtStep, 1) << "the first index was built in the single-file journal";
    EXPECT_EQ(addedIndexes().size(), int(std::size(kAddedIndexes)));
}


// The disk fills while the third index is built, with two indexes built before it. The index it
// could not take is undone before the log is given back, so that nothing the catalogue holds
// lives only in the log: once the catalogue closes, no log is left beside it (a user who
// deleted one to free room would lose what it held, and the file without it would lack the
// pages its first page names). A write the user makes after the failed build stays in the
// catalogue.
TEST_F(OlderCatalogueIndexes, AnIndexTheFullDiskCannotTakeIsUndoneAndNoLogOutlivesTheCatalogue)
{
    useFreeBytes(40'000'000);
    SetWriteAfterCheckHook([this](int step) {
        if (step == 3) fillDisk();
    });
    openUntil([this] { return !shown.isEmpty() && (shown.last() == kFull || shown.last().isEmpty()); });
    serveFor(300);
    EXPECT_EQ(shown.last(), kFull);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(addedIndexes(), (QStringList{QStringLiteral("History_C2"), QStringLiteral("MainFiles_C9")}));
    ASSERT_FALSE(goDB->Execute(QStringLiteral("Insert Into Category (ID, tCategory) Values (7, 'neu')")));
    CloseDB();
    EXPECT_FALSE(logLeft()) << "a log holding what the file lacks stays beside the closed catalogue";

    emptyDisk();
    shown.clear();
    openUntil([this] { return !shown.isEmpty(); });
    EXPECT_EQ(addedIndexes(), (QStringList{QStringLiteral("History_C2"), QStringLiteral("MainFiles_C9")}));
    QString where = QStringLiteral("ID=7");
    EXPECT_EQ(LookupField(QStringLiteral("tCategory"), QStringLiteral("Category"), where), QStringLiteral("neu"));
}

// A build that ran out of room is tried again only once the disk has the room the indexes
// still missing need, estimated from their table: two megabytes more than the disk had when the
// build began do not make it try again while those indexes need more than that.
TEST_F(LargerOlderCatalogueIndexes, TwoMegabytesMoreRoomDoNotBuildAgainIndexesThatNeedMore)
{
    useFreeBytes(1'500'000);
    std::atomic<bool> full{true};
    SetWriteAfterCheckSetUp([&full](int step) { return full && step == 3 ? QStringLiteral("PRAGMA max_page_count = 1") : QString(); });
    QList<int> steps;
    SetWriteAfterCheckHook([&steps](int step) { steps << step; });
    openUntil([this] { return !messages.isEmpty(); });
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    EXPECT_EQ(noted(), QStringLiteral("1500000"));
    CloseDB();
    full = false;

    openWithoutBuilding(3'500'000, steps);
    EXPECT_EQ(messages.size(), 1);
    CloseDB();

    freeBytes = 40'000'000;
    steps.clear();
    shown.clear();
    openUntil([this] { return !shown.isEmpty() && shown.last().isEmpty(); });
    EXPECT_EQ(steps, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(addedIndexes().size(), int(std::size(kAddedIndexes)));
    EXPECT_TRUE(noted().isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

// A catalogue up to 8 MB gets its indexes before it opens: a disk that cannot take them is said
// as for a larger catalogue (the status line and one message), the catalogue is written without
// them, and its later openings say on the status line that they are missing and build them
// again only once the disk has the room.
TEST_F(OlderCatalogueIndexes, ASmallCatalogueSaysThatTheDiskCannotTakeItsIndexes)
{
    SetForegroundCheckLimit(8 * 1024 * 1024);
    useFreeBytes(0);
    fillDisk();
    ASSERT_TRUE(ConnectDB(path));
    serveFor(300);
    EXPECT_EQ(shown, QStringList{kFull});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(kFull + QStringLiteral("\r\n") + path + QStringLiteral("\r\n\r\n"))) << messages[0].toStdString();
    EXPECT_FALSE(addedIndexes().contains(QStringLiteral("MainFiles_C8")));
    EXPECT_TRUE(writes());
    CloseDB();
    EXPECT_FALSE(logLeft());
    emptyDisk();

    QList<int> steps;
    SetWriteAfterCheckHook([&steps](int step) { steps << step; });
    shown.clear();
    ASSERT_TRUE(ConnectDB(path));
    serveFor(300);
    EXPECT_EQ(shown, QStringList{kMissing});
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(messages.size(), 1);
    CloseDB();

    freeBytes = 40'000'000;
    shown.clear();
    ASSERT_TRUE(ConnectDB(path));
    serveFor(300);
    EXPECT_EQ(addedIndexes().size(), int(std::size(kAddedIndexes)));
    EXPECT_TRUE(noted().isEmpty());
    EXPECT_EQ(messages.size(), 1);
}


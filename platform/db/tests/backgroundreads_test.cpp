// Reads run on the background connection: what the asking side sees while it waits, and the
// reads that must stay on the asking connection.
#include "dbfixture.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/filecheck.h"
#include "platform/db/recordset.h"
#include "tests/background_waits.h"

#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tv;

namespace {

// 3,000 files, read by key; every read goes to the background connection and is waited for
// by `onWait` (once per wait) and then by polling.
class BackgroundReads : public ::testing::Test, protected test::CountedBackgroundWaits {
protected:
    void SetUp() override
    {
        SetKeyedRowsThreshold(0);
        db = Database::Create(dir.filePath(QStringLiteral("b.MDB")), "k", &e);
        ASSERT_TRUE(db);
        db->SetReadInBackground(true);
        run("CREATE TABLE Files (ID INTEGER PRIMARY KEY, tFile VARCHAR(255) COLLATE TVTEXT)");
        run("BEGIN");
        for (int i = 1; i <= 3000; ++i)
            run(QStringLiteral("INSERT INTO Files VALUES (%1, 'F%2.ATR')").arg(i).arg(i, 4, 10, QLatin1Char('0')));
        run("COMMIT");
        waitAfter(-1);
    }
    void TearDown() override
    {
        SetBackgroundReads(nullptr, 0);
        SetKeyedRowsThreshold(kKeyedRowsDefault);
    }
    void run(const char* sql) { run(QString::fromUtf8(sql)); }
    void run(const QString& sql) { ASSERT_FALSE(db->Execute(sql)) << sql.toStdString(); }
    int count(const QString& sql)
    {
        auto rs = db->OpenRecordset(sql);
        return rs ? rs->RecordCount() : -1;
    }

    QTemporaryDir dir;
    DbError e;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_F(BackgroundReads, WhileWaitingTheListIsEmptyAndOtherReadsRunOnTheAskingConnection)
{
    auto rs = db->OpenRecordset(QStringLiteral("SELECT ID, tFile FROM Files ORDER BY tFile DESC"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 3000);
    EXPECT_GE(waits, 1);
    run("DELETE FROM Files WHERE ID > 2000");
    int seenWhileWaiting = -1, readWhileWaiting = -1;
    bool inRead = false;
    onWait = [&] {
        // A window painting meanwhile sees no rows, not half of them; and what it reads
        // itself is read at once, here.
        seenWhileWaiting = rs->RecordCount();
        inRead = InBackgroundRead();
        readWhileWaiting = count(QStringLiteral("SELECT ID FROM Files WHERE ID <= 10"));
        onWait = nullptr;
    };
    waits = 0;
    ASSERT_FALSE(rs->Requery());
    EXPECT_EQ(waits, 1);  // the read inside the wait was not waited for again
    EXPECT_EQ(seenWhileWaiting, 0);
    EXPECT_TRUE(inRead);
    EXPECT_EQ(readWhileWaiting, 10);
    EXPECT_FALSE(InBackgroundRead());
    EXPECT_EQ(rs->RecordCount(), 2000);
    EXPECT_EQ(rs->Fields(1).Value(), Variant("F2000.ATR"));
}

TEST_F(BackgroundReads, ReadsTheBackgroundConnectionCannotSeeStayOnTheAskingOne)
{
    // Rows of a transaction not yet committed, and a temporary table of this connection.
    run("BEGIN");
    run("INSERT INTO Files VALUES (5000, 'NEU.ATR')");
    waits = 0;
    EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Files")), 3001);
    EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Files WHERE tFile = 'NEU.ATR'")), 1);
    run("COMMIT");
    EXPECT_EQ(waits, 0);
    run("CREATE TEMP TABLE Picked (ID INTEGER PRIMARY KEY)");
    run("INSERT INTO Picked SELECT ID FROM Files WHERE ID <= 2500");
    EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Picked")), 2500);
    // Once committed, the background connection sees the rows.
    waits = 0;
    EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Files")), 3001);
    EXPECT_GE(waits, 1);
    // A job keeps its lookups where they are asked.
    waits = 0;
    {
        const ReadsWhereAsked lookups;
        EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Files")), 3001);
    }
    EXPECT_EQ(waits, 0);
}

// Whether its keys or its whole rows were being read, a read whose catalogue closed while it
// was waited for reports the close, not the interruption that ended it.
TEST_F(BackgroundReads, ClosingTheCatalogueWhileWaitingEndsTheReadAsClosed)
{
    const QString path = dir.filePath(QStringLiteral("b.MDB"));
    for (const char* sql : {"SELECT ID, tFile FROM Files ORDER BY tFile", "SELECT tFile, ID FROM Files ORDER BY tFile"}) {
        if (!db->IsOpen()) {
            db = Database::Open(path, "k", &e);
            ASSERT_TRUE(db);
            db->SetReadInBackground(true);
        }
        // Closed while the rows are being stepped through; they then come slowly, so that the
        // close lands before the read's end.
        std::atomic<bool> stepping{false}, closing{false};
        SetBackgroundRowFault([&] {
            stepping = true;
            if (closing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        });
        onWait = [&] {
            while (!stepping) {}
            closing = true;
            db->Close();
        };
        auto rs = db->OpenRecordset(QString::fromUtf8(sql));
        SetBackgroundRowFault(nullptr);
        EXPECT_FALSE(rs) << sql;
        EXPECT_EQ(db->LastError().number, dbErrObjectClosed) << sql << ": " << db->LastError().description.toStdString();
        EXPECT_FALSE(InBackgroundRead());
    }
}

// A read that fails on the background connection while its rows come (a disk error there) is
// read again on the asking connection, as one the background connection cannot prepare is:
// whole, and with none of the rows read before the failure twice.
TEST_F(BackgroundReads, AReadFailingInTheBackgroundIsReadAgainOnTheAskingConnection)
{
    // Keys first (the first column is the key), and rows read whole (it is not).
    for (const char* sql : {"SELECT ID, tFile FROM Files ORDER BY tFile DESC", "SELECT tFile, ID FROM Files ORDER BY tFile DESC"}) {
        std::atomic<int> stepped{0};
        SetBackgroundRowFault([&stepped] { return ++stepped == 1000; });
        waits = 0;
        auto rs = db->OpenRecordset(QString::fromUtf8(sql));
        SetBackgroundRowFault(nullptr);
        ASSERT_TRUE(rs) << sql << ": " << db->LastError().description.toStdString();
        EXPECT_GE(waits, 1) << sql;
        EXPECT_EQ(stepped, 1000) << sql;
        EXPECT_EQ(rs->RecordCount(), 3000) << sql;
        EXPECT_EQ(rs->Value(QStringLiteral("tFile")), Variant("F3000.ATR")) << sql;
        ASSERT_FALSE(rs->MoveLast());
        EXPECT_EQ(rs->Value(QStringLiteral("tFile")), Variant("F0001.ATR")) << sql;
    }
}

// A list whose keys come back none has no rows, and one whose keys are few has its rows read by
// them: neither runs its query a second time (at a million files, a search that finds nothing or
// a few hundred files would scan the catalogue twice).
TEST_F(BackgroundReads, AListWithoutRowsOrWithFewIsReadOnce)
{
    SetKeyedRowsThreshold(kKeyedRowsDefault);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT ID, tFile, ucase(tFile) AS Gross FROM Files"
                                               " WHERE tFile Like '*.BMP' ORDER BY tFile"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->Fields(2).Name(), QStringLiteral("Gross"));
    // A few rows are kept whole, read by their keys once those were read, and where they
    // were read: the keys (one read of the query), then their rows, each waited for, and the
    // rows in the query's order.
    waits = 0;
    int stepped = 0;
    SetBackgroundRowFault([&stepped] { return !++stepped; });
    const auto noFault = qScopeGuard([] { SetBackgroundRowFault(nullptr); });
    auto few = db->OpenRecordset(QStringLiteral("SELECT ID, tFile FROM Files WHERE tFile Like 'F00*' ORDER BY tFile DESC"));
    ASSERT_TRUE(few);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(stepped, 2 * 99);
    ASSERT_EQ(few->RecordCount(), 99);
    std::vector<int32_t> ids;
    for (; !few->IsEOF(); few->MoveNext()) ids.push_back(few->Fields(0).Value().toLong());
    EXPECT_EQ(ids.front(), 99);
    EXPECT_EQ(ids.back(), 1);
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
    few->MoveLast();
    EXPECT_EQ(few->Fields(1).Value(), Variant("F0001.ATR"));
}

// The rows of a short list, read by its keys beside the asking thread: a failure there reads
// them again on the asking connection, whole; a close of the catalogue while they are waited
// for ends the opening as closed.
TEST_F(BackgroundReads, AShortListsRowsFailingOrClosedWhileReadByKey)
{
    SetKeyedRowsThreshold(kKeyedRowsDefault);
    const QString path = dir.filePath(QStringLiteral("b.MDB"));
    const QString few = QStringLiteral("SELECT ID, tFile FROM Files WHERE tFile Like 'F00*' ORDER BY tFile DESC");
    for (const bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "closed" : "failing");
        if (!db->IsOpen()) {
            db = Database::Open(path, "k", &e);
            ASSERT_TRUE(db);
            db->SetReadInBackground(true);
        }
        // The 99 keys step first; the rows read by them after.
        std::atomic<int> stepped{0};
        SetBackgroundRowFault([&] { return ++stepped == 99 + 10 && !closes; });
        waits = 0;
        onWait = [&] {
            if (closes && waits == 2) db->Close();
        };
        auto rs = db->OpenRecordset(few);
        SetBackgroundRowFault(nullptr);
        onWait = nullptr;
        EXPECT_EQ(waits, 2);
        EXPECT_FALSE(InBackgroundRead());
        if (closes) {
            EXPECT_FALSE(rs);
            EXPECT_EQ(db->LastError().number, dbErrObjectClosed) << db->LastError().description.toStdString();
            continue;
        }
        ASSERT_TRUE(rs) << db->LastError().description.toStdString();
        ASSERT_EQ(rs->RecordCount(), 99);
        std::vector<int32_t> ids;
        for (; !rs->IsEOF(); rs->MoveNext()) ids.push_back(rs->Fields(0).Value().toLong());
        std::vector<int32_t> expected(99);
        for (int i = 0; i < 99; ++i) expected[size_t(i)] = 99 - i;
        EXPECT_EQ(ids, expected);
    }
}

// A recordset wakes the reader thread before it reads; one whose text the engine refuses never
// reads, and the thread, awake for nothing, still takes the reads asked after it, at once and
// once its watch ran out.
TEST_F(BackgroundReads, AReadAnnouncedButNeverAskedHoldsUpNoLaterRead)
{
    for (const auto pause : {std::chrono::milliseconds(0), std::chrono::milliseconds(5)}) {
        EXPECT_FALSE(db->OpenRecordset(QStringLiteral("SELECT Nothing FROM Nowhere")));
        std::this_thread::sleep_for(pause);
        waits = 0;
        EXPECT_EQ(count(QStringLiteral("SELECT ID FROM Files WHERE ID > 1000")), 2000);
        EXPECT_GE(waits, 1);  // read in the background, not where asked
    }
}

// The second connection keeps what it prepared for the next read of the same text; that read
// still sees the rows the file holds by then, and the engine's new ways to them.
TEST_F(BackgroundReads, AListReadAgainSeesTheFileAsItIsNow)
{
    const QString text = QStringLiteral("SELECT * FROM Files WHERE ID > 2990 ORDER BY ID");
    auto read = [&](int rows, int32_t lastId) {
        waits = 0;
        auto rs = db->OpenRecordset(text);
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->RecordCount(), rows);
        EXPECT_GE(waits, 1);  // read in the background
        rs->MoveLast();
        EXPECT_EQ(rs->Fields(0).Value().toLong(), lastId);
    };
    read(10, 3000);
    run("INSERT INTO Files VALUES (5000, 'NEU.ATR')");
    read(11, 5000);
    run("CREATE INDEX FilesByName ON Files (tFile)");
    run("DELETE FROM Files WHERE ID = 2995");
    read(10, 5000);
}

// A read stopped while it runs ends there, with the stop's error, and is not read again on the
// asking connection; every later read of the scope fails at once. Reads go on as before once
// the scope is over.
TEST_F(BackgroundReads, AStoppedReadEndsWhereItIsAndLaterReadsOfItsScopeDoNotRun)
{
    std::atomic<int> stepped{0};
    std::atomic<bool> stopped{false};
    // The read holds at its tenth row until the stop was asked.
    SetBackgroundRowFault([&] {
        if (++stepped == 10)
            while (!stopped) std::this_thread::yield();
        return false;
    });
    {
        StoppableReads reads;
        onWait = [&] {
            if (reads.Stopped()) return;
            while (stepped < 10) std::this_thread::yield();
            reads.Stop();
            stopped = true;
        };
        auto rs = db->OpenRecordset(QStringLiteral("SELECT tFile, ID FROM Files ORDER BY tFile DESC"));
        EXPECT_FALSE(rs);
        EXPECT_TRUE(IsStoppedRead(db->LastError())) << db->LastError().description.toStdString();
        EXPECT_LT(stepped, 3000) << "the read ran to its end";
        const int before = stepped;
        waits = 0;
        EXPECT_EQ(count(QStringLiteral("SELECT tFile FROM Files")), -1);
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(stepped, before);
    }
    SetBackgroundRowFault(nullptr);
    EXPECT_FALSE(ReadsStopped());
    EXPECT_EQ(count(QStringLiteral("SELECT tFile FROM Files")), 3000);
}

// The reads of one command share one patience: once the window was held for it, a further
// read is waited for with the program's wait, however short; reads outside such a command,
// and the first within one, keep a patience of their own.
TEST_F(BackgroundReads, ReadsSharingOnePatienceHoldTheWindowQuietlyNoLongerThanOneRead)
{
    // Each read runs until the asking side has chosen how to wait for it: quietly, within the
    // patience left to it, or with the program's wait. What it chose is seen, never guessed
    // from how long a read took; `quietEnds` false: only the program's wait ends the read (the
    // command's own work, which spends the patience). A minute ends it all the same, should
    // neither come.
    std::atomic<bool> waitBegun{false}, quietBegun{false};
    onWait = [&waitBegun] { waitBegun = true; };
    SetQuietWaitHook([&quietBegun](int) { quietBegun = true; });
    const auto noHook = qScopeGuard([] { SetQuietWaitHook(nullptr); });
    const auto readUntilWaited = [&waitBegun, &quietBegun](bool quietEnds = true) {
        waitBegun = false;
        quietBegun = false;
        return [&waitBegun, &quietBegun, quietEnds] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!waitBegun && !(quietEnds && quietBegun) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        };
    };
    waitAfter(60000);
    waits = 0;
    RunBeside(readUntilWaited());
    {
        const SharedPatience patience;
        RunBeside(readUntilWaited());
        RunBeside(readUntilWaited());
    }
    EXPECT_EQ(waits, 0);

    waitAfter(1000);
    {
        const SharedPatience patience;
        RunBeside(readUntilWaited(false));  // the command's own work spends the patience
        EXPECT_EQ(waits, 1);
        RunBeside(readUntilWaited());
        EXPECT_EQ(waits, 2);
        {
            const SharedPatience nested;  // shares the command's
            RunBeside(readUntilWaited());
        }
        EXPECT_EQ(waits, 3);
    }
    // A question answered in between (a password asked at the opening) takes no patience from
    // the reads after it.
    {
        const SharedPatience patience;
        RunBeside(readUntilWaited(false));  // the patience is spent, then the user answers
        EXPECT_EQ(waits, 4);
        SharedPatience::Restart();
        RunBeside(readUntilWaited());
        EXPECT_EQ(waits, 4);
    }
    waitAfter(60000);
    RunBeside(readUntilWaited());
    EXPECT_EQ(waits, 4);
}

// Work that gives way to the reads (a catalogue's check) waits while one runs, starts once the
// reads rested, and does not wait past its limit or once it is stopped.
TEST_F(BackgroundReads, WorkGivingWayToTheReadsWaitsForTheirRest)
{
    std::atomic<bool> release{false}, reading{false};
    std::thread reader([&] {
        RunBeside([&] {
            reading = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!reading) std::this_thread::yield();

    // The waiter asks whether it is stopped each time it has looked at the reads and found
    // them busy: those questions are what the test waits for.
    std::atomic<int> looks{0};
    std::atomic<bool> rested{false}, releasedWhenRested{false};
    std::thread waiter([&] {
        WaitForReadsToRest(std::chrono::milliseconds(20), std::chrono::minutes(1), [&looks] {
            ++looks;
            return false;
        });
        releasedWhenRested = release.load();
        rested = true;
    });
    // Not over its limit, nor stopped: it only returns at the read's rest.
    WaitForReadsToRest(std::chrono::milliseconds(20), std::chrono::milliseconds(50), [] { return false; });
    WaitForReadsToRest(std::chrono::milliseconds(20), std::chrono::minutes(1), [] { return true; });
    while (looks < 3 && !rested) std::this_thread::yield();  // found the read busy twice, then asked again
    EXPECT_FALSE(rested);
    release = true;
    reader.join();
    waiter.join();
    EXPECT_TRUE(rested);
    EXPECT_TRUE(releasedWhenRested);
}

// The long writes after a check (the indexes an older catalogue gains) give way to a read the
// user waits for: while one runs beside the window they wait where they are, and they go on
// once it rested.
TEST_F(BackgroundReads, WritesAfterACheckGiveWayToAReadThatRuns)
{
    std::atomic<bool> release{false}, reading{false}, gaveWay{false}, checked{false};
    SetWritesGiveWayHook([&gaveWay] { gaveWay = true; });
    // The check passed, and the first write starts once the read runs.
    SetWriteAfterCheckHook([&reading, &checked](int) {
        checked = true;
        while (!reading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::thread reader;
    const auto restore = qScopeGuard([&] {
        release = reading = true;
        if (reader.joinable()) reader.join();
        SetWritesGiveWayHook(nullptr);
        SetWriteAfterCheckHook(nullptr);
    });
    WritesAfterCheck index;
    index.statements = {QStringLiteral("CREATE INDEX Files_Name ON Files (tFile)")};
    ASSERT_FALSE(db->CheckBeforeWriting(true, nullptr, index));
    while (!checked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    reader = std::thread([&] {
        RunBeside([&] {
            reading = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!gaveWay && db->Checking()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(gaveWay) << "the index was built while the read ran";
    EXPECT_TRUE(db->Checking());
    release = true;
    reader.join();
    db->WaitForCheck();
    EXPECT_EQ(count(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'Files_Name'")), 1);
}

// The reading connection keeps what outgrows its memory in temporary files (a set of distinct
// values larger than the engine's few megabytes for it): the rows come whole all the same. Where
// no such file can be written the read fails there and is read again on the asking connection
// (AReadFailingInTheBackgroundIsReadAgainOnTheAskingConnection).
TEST_F(BackgroundReads, AReadOutgrowingMemoryGivesEveryRow)
{
    run("CREATE TABLE Notes (ID INTEGER PRIMARY KEY, tText VARCHAR(255))");
    // 20,000 texts of 206 characters: some 4 MB.
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO Notes SELECT i, printf('%06d%.200c', i, 'x') FROM n");
    waits = 0;
    auto rs = db->OpenRecordset(QStringLiteral("SELECT DISTINCT tText FROM Notes"));
    ASSERT_TRUE(rs) << db->LastError().description.toStdString();
    EXPECT_GE(waits, 1);
    EXPECT_EQ(rs->RecordCount(), 20000);
}

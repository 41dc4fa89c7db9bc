// The files whose path matches a pattern, read in ranges side by side: they must be the files
// the plain condition on the path finds, however the paths fall into the ranges.
#include "platform/db/database.h"
#include "platform/db/filecheck.h"
#include "platform/db/pathscan.h"
#include "platform/db/recordset.h"

#include <QScopeGuard>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tv;

namespace {

class PathScan : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // In ranges from the first file on, or on the connection alone as a small catalogue is.
        SetPathScanFilesPerRange(GetParam() ? 1 : 0);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("paths.MDB"));
        DbError e;
        db = Database::Create(path, "k", &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        exec("CREATE TABLE MainFiles (ID INTEGER PRIMARY KEY AUTOINCREMENT, tFile VARCHAR(255), tPath VARCHAR(255),"
             " Category_ID INTEGER)");
        exec("CREATE INDEX MainFiles_C2 ON MainFiles (Category_ID)");
        exec("CREATE INDEX MainFiles_C3 ON MainFiles (tPath)");
        // Paths many files share (the ranges' bounds fall on equal paths), umlauts in both
        // cases, a star, no path, an empty one, and files removed between others.
        exec("BEGIN");
        for (int n = 1; n <= 400; ++n) {
            const QString folder = n % 3 == 0 ? QStringLiteral("/home/a/Spiele/") : QStringLiteral("/home/a/Demos/%1/").arg(n % 17);
            exec(QStringLiteral("INSERT INTO MainFiles (tFile, tPath, Category_ID) VALUES ('F%1.ATR', '%2F%1.ATR', %3)")
                     .arg(n)
                     .arg(folder)
                     .arg(n % 5));
        }
        exec("INSERT INTO MainFiles (tFile, tPath) VALUES ('Ärger.atr', '/home/a/ÄRGER/Ärger.atr'),"
             " ('x.atr', NULL), ('y.atr', ''), ('Stern.atr', '/home/a/*/Stern.atr'), ('z.atr', '/Z/games/z.atr')");
        exec("DELETE FROM MainFiles WHERE ID % 7 = 0");
        exec("COMMIT");
    }
    void TearDown() override { SetPathScanFilesPerRange(0); }

    void exec(const QString& sql)
    {
        const DbError e = db->Execute(sql);
        ASSERT_FALSE(e) << sql.toStdString() << ": " << e.description.toStdString();
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    std::vector<long> ids(const QString& sql)
    {
        std::vector<long> out;
        auto rs = db->OpenRecordset(sql, dbOpenSnapshot);
        EXPECT_TRUE(rs) << sql.toStdString() << ": " << db->LastError().description.toStdString();
        if (!rs) return out;
        for (; !rs->IsEOF(); rs->MoveNext()) out.push_back(rs->Fields(0).Value().toLong());
        return out;
    }
    // How the engine reads `sql`, a step a line.
    QString plan(const QString& sql)
    {
        QStringList steps;
        auto rs = db->OpenRecordset(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, dbOpenSnapshot);
        if (!rs) return db->LastError().description;
        for (; !rs->IsEOF(); rs->MoveNext()) steps << rs->Fields(3).Value().text();
        return steps.join(QLatin1Char('\n'));
    }
    static std::vector<long> sorted(std::vector<long> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::vector<long> found(const QString& pattern)
    {
        return ids(QStringLiteral("SELECT ID FROM tv_pathfound('MainFiles','tPath','MainFiles_C3') WHERE Pattern='%1'")
                       .arg(pattern));
    }
    std::vector<long> plain(const QString& pattern)
    {
        return ids(QStringLiteral("SELECT ID FROM MainFiles WHERE tPath like '%1' ORDER BY ID").arg(pattern));
    }

    QTemporaryDir dir;
    QString path;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_P(PathScan, FindsTheFilesOfThePlainConditionInAscendingOrder)
{
    const char* patterns[] = {"*Spiele*", "*spiele*", "*/Demos/1*", "*ärger*", "*[*]*", "*", "/home/*",
                              "[!/]*", "*games*", "*nichts*", "*F3#.ATR"};
    for (const char* p : patterns) {
        SCOPED_TRACE(p);
        const QString pattern = QString::fromUtf8(p);
        const std::vector<long> expected = plain(pattern);
        EXPECT_EQ(found(pattern), expected);
    }
    EXPECT_FALSE(plain(QStringLiteral("*Spiele*")).empty());
    EXPECT_EQ(found(QStringLiteral("*ärger*")).size(), 1u);
}

// The views join the files to the table; the rows of a screen, read by key afterwards, are
// those of the files found.
TEST_P(PathScan, FilesJoinedByKeyAreTheFilesFound)
{
    const QString join = QStringLiteral("SELECT F.ID As ID, F.tFile FROM MainFiles As F Inner Join"
                                        " tv_pathfound('MainFiles','tPath','MainFiles_C3') As PF"
                                        " on PF.ID=F.ID And PF.Pattern='*Spiele*'");
    std::vector<long> joined = ids(join);
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, plain(QStringLiteral("*Spiele*")));
    const long in = joined.front(), out = plain(QStringLiteral("*Demos*")).front();
    EXPECT_EQ(ids(QStringLiteral("SELECT * FROM (%1) WHERE ID IN (%2, %3)").arg(join).arg(in).arg(out)),
              std::vector<long>{in});
}

// A read of the whole table finds what was written since the read before it, and a
// connection inside its own transaction finds what it has not committed yet.
TEST_P(PathScan, ReadsWhatWasWrittenSinceAndWhatTheConnectionHasNotCommitted)
{
    const size_t before = found(QStringLiteral("*neu*")).size();
    exec("INSERT INTO MainFiles (tFile, tPath) VALUES ('a.atr', '/neu/a.atr')");
    EXPECT_EQ(found(QStringLiteral("*neu*")).size(), before + 1);
    exec("BEGIN");
    exec("INSERT INTO MainFiles (tFile, tPath) VALUES ('b.atr', '/neu/b.atr')");
    EXPECT_EQ(found(QStringLiteral("*neu*")).size(), before + 2);
    exec("ROLLBACK");
}

// A list under a category node is read as the category's files, each then looked up in the
// table by its key. After files were added under the searched folder and paths were changed,
// by this connection or by another, every reading of the node gives the files the condition on
// the path gives now, not those the last search found before.
TEST_P(PathScan, ReadsByKeyGiveTheFilesOfTheCatalogueAsItIsNow)
{
    const QString pattern = QStringLiteral("*/Spiele/*");
    const QString node = QStringLiteral("SELECT F.ID FROM MainFiles As F Inner Join"
                                        " tv_pathfound('MainFiles','tPath','MainFiles_C3') As PF"
                                        " on PF.ID=F.ID And PF.Pattern='%1' WHERE F.Category_ID=2")
                             .arg(pattern);
    const QString condition =
        QStringLiteral("SELECT ID FROM MainFiles WHERE Category_ID=2 AND tPath like '%1' ORDER BY ID").arg(pattern);
    const QString byKey = plan(node);
    ASSERT_TRUE(byKey.contains(QStringLiteral("MainFiles_C2")) && byKey.contains(QStringLiteral("VIRTUAL TABLE INDEX 1:")))
        << byKey.toStdString();
    DbError e;
    auto other = Database::Open(path, "k", &e);
    ASSERT_TRUE(other) << e.description.toStdString();
    ASSERT_FALSE(other->CheckBeforeWriting());
    struct Case {
        const char* name;
        Database* writer;
    };
    for (const Case& c : {Case{"this connection", db.get()}, Case{"another connection", other.get()}}) {
        SCOPED_TRACE(c.name);
        // The search of every file, as the list before the node read it, then the node.
        EXPECT_EQ(found(pattern), plain(pattern));
        EXPECT_EQ(sorted(ids(node)), ids(condition));
        const std::vector<long> in = ids(condition);
        const std::vector<long> out =
            ids(QStringLiteral("SELECT ID FROM MainFiles WHERE Category_ID=2 AND tPath like '*/Demos/*' ORDER BY ID"));
        ASSERT_FALSE(in.empty());
        ASSERT_FALSE(out.empty());
        // An import under the searched folder, a file moved out of it and one moved into it.
        for (const QString& sql :
             {QStringLiteral("INSERT INTO MainFiles (tFile, tPath, Category_ID) VALUES ('neu.atr', '/home/a/Spiele/neu.atr', 2)"),
              QStringLiteral("UPDATE MainFiles SET tPath='/home/a/Demos/raus.atr' WHERE ID=%1").arg(in.front()),
              QStringLiteral("UPDATE MainFiles SET tPath='/home/a/Spiele/rein.atr' WHERE ID=%1").arg(out.back())})
            ASSERT_FALSE(c.writer->Execute(sql)) << sql.toStdString();
        const std::vector<long> now = ids(condition);
        ASSERT_NE(now, in);
        for (int again = 0; again < 3; ++again) EXPECT_EQ(sorted(ids(node)), now);
    }
}

// The table reads the table, column and index its arguments name, whatever those names hold;
// without them it cannot be read at all.
TEST_P(PathScan, ReadsTheTableItsArgumentsName)
{
    exec("CREATE TABLE [Alte \"Dateien\"] (Nr INTEGER PRIMARY KEY, [Pfad' {C}] VARCHAR(255))");
    exec("CREATE INDEX [Alte Pfade] ON [Alte \"Dateien\"] ([Pfad' {C}])");
    exec("INSERT INTO [Alte \"Dateien\"] VALUES (3, '/x/eins'), (5, '/y/zwei'), (8, '/x/drei'), (9, NULL), (12, '/z/x')");
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM tv_pathfound('Alte \"Dateien\"', 'Pfad'' {C}', 'Alte Pfade')"
                                 " WHERE Pattern='/x/*'")),
              (std::vector<long>{3, 8}));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT ID FROM tv_pathfound WHERE Pattern='*'"), dbOpenSnapshot);
    EXPECT_FALSE(rs);
    EXPECT_TRUE(db->LastError().description.contains(QStringLiteral("tv_pathfound")))
        << db->LastError().description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, PathScan, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "InRanges" : "OnTheConnection"; });

// A catalogue whose check still runs refuses writes to its file; the table, which the engine
// sets up with a CREATE TABLE of its columns, is no write and is read all the same.
TEST(PathScanWhileChecking, IsReadWhileTheFileIsChecked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("check.MDB"));
    DbError e;
    {
        auto db = Database::Create(path, "k", &e);
        ASSERT_TRUE(db);
        ASSERT_FALSE(db->Execute(QStringLiteral("CREATE TABLE MainFiles (ID INTEGER PRIMARY KEY, tPath VARCHAR(255))")));
        ASSERT_FALSE(db->Execute(QStringLiteral("INSERT INTO MainFiles VALUES (1, '/a/games/x'), (2, '/b/y')")));
        db->Close();
    }
    std::atomic<bool> release{false};
    SetFileCheckHook([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const auto restore = qScopeGuard([&release] {
        release = true;
        SetFileCheckHook(nullptr);
    });
    auto db = Database::Open(path, "k", &e);
    ASSERT_TRUE(db) << e.description.toStdString();
    ASSERT_FALSE(db->CheckBeforeWriting(true));
    ASSERT_TRUE(db->Checking());
    auto rs = db->OpenRecordset(QStringLiteral("SELECT ID FROM tv_pathfound('MainFiles','tPath','MainFiles_C3')"
                                               " WHERE Pattern='*games*'"),
                                dbOpenSnapshot);
    ASSERT_TRUE(rs) << db->LastError().description.toStdString();
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Fields(0).Value().toLong(), 1);
    // Writes still wait for the check.
    EXPECT_TRUE(db->Checking());
    release = true;
    db->WaitForCheck();
}

// The bounds of the ranges come from a sample of the paths. A step of it that fails (its
// statement interrupted by a newer search, the file locked or damaged) ends the sample; with
// no path read, the connection compares every path itself.
class PathScanSample : public PathScan {};

TEST_P(PathScanSample, AFailedStepEndsTheSample)
{
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one processor: the paths are never read in ranges";
    struct Case {
        const char* name;
        int failsFrom;
    };
    for (const Case& c : {Case{"no path read", 0}, Case{"a few paths read", 3}}) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        SetPathSampleFault([&asked, &c](int step) {
            ++asked;
            return step >= c.failsFrom;
        });
        const auto restore = qScopeGuard([] { SetPathSampleFault(nullptr); });
        for (const QString& pattern : {QStringLiteral("*Spiele*"), QStringLiteral("*")})
            EXPECT_EQ(found(pattern), plain(pattern));
        EXPECT_EQ(asked, 2 * (c.failsFrom + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(, PathScanSample, ::testing::Values(true), [](const auto&) { return "InRanges"; });

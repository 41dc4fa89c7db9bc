// Whether a row has a value, answered from its column's index: seeking each key or reading the
// keys with a Null whole, it must give what the plain condition on the column gives, on the
// catalogue as it is at each run, and fail a statement whose read failed.
#include "platform/db/database.h"
#include "platform/db/nullkeys.h"
#include "platform/db/recordset.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tv;

namespace {

constexpr int kSqliteInterrupt = 9;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteIoErrRead = 266;

struct Layout {
    const char* name;
    int seeksBeforeWhole;   // 0: the default, never reached by these few rows
    bool farKeys;           // keys with a Null far apart, as a list of keys rather than bits
};

class NullKeys : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        SetNullKeysSeeksBeforeWhole(GetParam().seeksBeforeWhole);
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("nulls.MDB"));
        DbError e;
        db = Database::Create(path, "k", &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        exec("CREATE TABLE MainFiles (ID INTEGER PRIMARY KEY, tFile VARCHAR(255), Category_ID INTEGER)");
        exec("CREATE INDEX MainFiles_C2 ON MainFiles (Category_ID)");
        exec("BEGIN");
        // Every fourth file without a category, in runs and alone; negative and zero keys;
        // keys past 64 and 128 (the edges of the bits' words); files removed between others.
        for (int n = -3; n <= 300; ++n)
            exec(QStringLiteral("INSERT INTO MainFiles VALUES (%1, 'F%2.ATR', %3)")
                     .arg(n)
                     .arg((n * 37) % 301)
                     .arg(n % 4 == 0 || (n >= 60 && n < 70) ? QStringLiteral("NULL") : QString::number(n % 5)));
        if (GetParam().farKeys)
            exec("INSERT INTO MainFiles VALUES (5000000000, 'weit.atr', NULL), (5000000001, 'weiter.atr', 2),"
                 " (-9000000000000000000, 'ganz.atr', NULL)");
        exec("DELETE FROM MainFiles WHERE ID % 7 = 3");
        exec("COMMIT");
    }
    void TearDown() override
    {
        SetNullKeysSeeksBeforeWhole(0);
        SetNullKeysStepFault(nullptr);
    }

    void exec(const QString& sql)
    {
        const DbError e = db->Execute(sql);
        ASSERT_FALSE(e) << sql.toStdString() << ": " << e.description.toStdString();
    }
    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }

    std::vector<qint64> ids(const QString& sql)
    {
        std::vector<qint64> out;
        auto rs = db->OpenRecordset(sql, dbOpenSnapshot);
        EXPECT_TRUE(rs) << sql.toStdString() << ": " << db->LastError().description.toStdString();
        if (!rs) return out;
        for (; !rs->IsEOF(); rs->MoveNext()) out.push_back(qint64(rs->Fields(0).Value().toDouble()));
        return out;
    }
    // The files with a category, by name, through the function and through the column.
    std::vector<qint64> found() { return ids(kFound); }
    std::vector<qint64> plain() { return ids(QStringLiteral("SELECT ID FROM MainFiles WHERE Category_ID Is Not Null ORDER BY tFile, ID")); }

    const QString kFound = QStringLiteral(
        "SELECT ID FROM MainFiles WHERE tv_notnull(ID,'MainFiles','Category_ID','MainFiles_C2') ORDER BY tFile, ID");
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<Database> db;
};

} // namespace

TEST_P(NullKeys, FindsTheRowsOfThePlainCondition)
{
    const std::vector<qint64> expected = plain();
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(found(), expected);
    // Keys of no row have no Null; a Null key gives no answer.
    const std::vector<qint64> absent =
        ids(QStringLiteral("SELECT tv_notnull(K,'MainFiles','Category_ID','MainFiles_C2') FROM (SELECT 3 As K UNION ALL"
                           " SELECT 301 UNION ALL SELECT -4 UNION ALL SELECT 4999999999 UNION ALL SELECT 9000000000000000000)"));
    EXPECT_EQ(absent, (std::vector<qint64>{1, 1, 1, 1, 1}));
    auto rs = db->OpenRecordset(QStringLiteral("SELECT tv_notnull(Null,'MainFiles','Category_ID','MainFiles_C2')"), dbOpenSnapshot);
    ASSERT_TRUE(rs);
    EXPECT_TRUE(rs->Fields(0).Value().isNull());
}

// A run reads the catalogue as it is then: after another program gave files a category and
// took it from others, and while this connection has changed files it has not committed, the
// same statement run again gives what the column gives.
TEST_P(NullKeys, EachRunReadsTheCatalogueAsItIsNow)
{
    EXPECT_EQ(found(), plain());
    DbError e;
    auto other = Database::Open(path, "k", &e);
    ASSERT_TRUE(other) << e.description.toStdString();
    ASSERT_FALSE(other->CheckBeforeWriting());
    const std::vector<qint64> before = plain();
    ASSERT_FALSE(other->Execute(QStringLiteral("UPDATE MainFiles SET Category_ID = 1 WHERE ID In (4, 64, 200)")));
    ASSERT_FALSE(other->Execute(QStringLiteral("UPDATE MainFiles SET Category_ID = Null WHERE ID In (1, 71, 299)")));
    ASSERT_NE(plain(), before);
    EXPECT_EQ(found(), plain());
    exec("BEGIN");
    exec("UPDATE MainFiles SET Category_ID = Null WHERE ID In (2, 5, 150)");
    exec("INSERT INTO MainFiles VALUES (400, 'neu.atr', 3), (401, 'neu2.atr', NULL)");
    EXPECT_EQ(found(), plain());
    exec("ROLLBACK");
    EXPECT_EQ(found(), plain());
}

INSTANTIATE_TEST_SUITE_P(, NullKeys,
                         ::testing::Values(Layout{"Seeks", 0, false}, Layout{"WholeAsBits", 1, false},
                                           Layout{"WholeAsKeys", 1, true}, Layout{"SeeksThenWhole", 50, true}),
                         [](const auto& p) { return p.param.name; });

// A step of the function's own read that fails (interrupted by a newer read, the file damaged
// or unreadable) fails the statement that asked with the same error, never with an answer; so
// do an index or table that is not there.
class NullKeysFailing : public NullKeys {};

TEST_P(NullKeysFailing, AFailedReadFailsTheAskingStatement)
{
    struct Case {
        const char* name;
        int code;
        int failingStep;   // 1: the first key's; 3: with the whole read, one of its keys
    };
    for (const Case& c : {Case{"interrupted at once", kSqliteInterrupt, 1}, Case{"damaged at once", kSqliteCorrupt, 1},
                          Case{"interrupted later", kSqliteInterrupt, 3}, Case{"unreadable later", kSqliteIoErrRead, 3}}) {
        SCOPED_TRACE(c.name);
        SetNullKeysStepFault([&c](int step) { return step == c.failingStep ? c.code : 0; });
        auto rs = db->OpenRecordset(kFound, dbOpenSnapshot);
        SetNullKeysStepFault(nullptr);
        EXPECT_FALSE(rs);
        EXPECT_EQ(db->LastError().number, c.code) << db->LastError().description.toStdString();
        // The next run reads again.
        EXPECT_EQ(found(), plain());
    }
    for (const char* missing : {"'MainFiles','Category_ID','MainFiles_C9'", "'Dateien','Category_ID','MainFiles_C2'",
                                "'MainFiles','Kategorie','MainFiles_C2'", "'MainFiles',Null,'MainFiles_C2'"}) {
        SCOPED_TRACE(missing);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT ID FROM MainFiles WHERE tv_notnull(ID,%1)").arg(QLatin1String(missing)),
                                    dbOpenSnapshot);
        EXPECT_FALSE(rs);
        EXPECT_TRUE(db->LastError()) << db->LastError().description.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(, NullKeysFailing, ::testing::Values(Layout{"Seeks", 0, false}, Layout{"WholeAsBits", 1, false}),
                         [](const auto& p) { return p.param.name; });

// The work an opening does before its first read, started ahead for the catalogue the program
// will open: the opening of that file takes the key derived ahead, any other opening does the
// work itself.
#include "platform/db/database.h"
#include "platform/db/filekey.h"
#include "platform/db/openahead.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <cstdio>

using namespace tv;

TEST(OpenAhead, TheOpeningOfTheFilePreparedTakesItsKeyAndAnyOtherDoesItsOwnWork)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ahead.MDB"));
    const QString other = dir.filePath(QStringLiteral("other.MDB"));
    DbError e;
    for (const QString& p : {path, other}) {
        auto db = Database::Create(p, "k", &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        ASSERT_FALSE(db->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)")));
        db->Close();
    }
    struct Case {
        const char* name;
        QString prepared, opened;
        QByteArray preparedKey, openedKey;
        bool taken;
    } cases[] = {
        {"the same file and key", path, path, "k", "k", true},
        {"another file", other, path, "k", "k", false},
        {"another key", path, path, "x", "k", false},
        {"no file", dir.filePath(QStringLiteral("none.MDB")), path, "k", "k", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareOpening(c.prepared, c.preparedKey);
        QByteArray key;
        EXPECT_EQ(TakePreparedOpening(c.opened, c.openedKey, &key), c.taken);
        if (c.taken) {
            EXPECT_EQ(key, DerivedFileKey(c.opened, c.openedKey));
        }
        // Taken once: the next opening finds nothing prepared.
        EXPECT_FALSE(TakePreparedOpening(c.opened, c.openedKey, &key));
        PrepareOpening(c.prepared, c.preparedKey);
        auto db = Database::Open(c.opened, c.openedKey, &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        EXPECT_FALSE(db->Execute(QStringLiteral("INSERT INTO T DEFAULT VALUES")));
    }
}

// Another program's compaction at its exit puts a new file under the catalogue's name while
// this program makes its window: the key prepared from the salt of the file that was there
// would not open the new one, which then passed for a file that needs a password. Whether
// the new file comes by a rename or is written into the old one, the opening derives its key
// from the file it opens.
TEST(OpenAhead, AFileReplacedSinceThePreparationOpensWithItsOwnKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cat.MDB"));
    const QString copy = dir.filePath(QStringLiteral("cat.MDR"));
    const auto create = [](const QString& p, int rows) {
        DbError e;
        auto db = Database::Create(p, "k", &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        ASSERT_FALSE(db->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)")));
        for (int i = 0; i < rows; ++i) ASSERT_FALSE(db->Execute(QStringLiteral("INSERT INTO T DEFAULT VALUES")));
        db->Close();
    };
    struct Case {
        const char* name;
        std::function<void()> replace;
    } const cases[] = {
        {"a copy renamed onto the name",
         [&] { ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()), 0); }},
        {"the file written anew in place",
         [&] {
             QFile from(copy), to(path);
             ASSERT_TRUE(from.open(QIODevice::ReadOnly));
             ASSERT_TRUE(to.open(QIODevice::ReadWrite));
             ASSERT_EQ(to.write(from.readAll()), from.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        create(path, 3);
        // The same catalogue compacted: the same rows, a salt of its own.
        create(copy, 3);
        PrepareOpening(path, "k");
        // The key is derived within this while; were it not, it would come from the new file.
        QThread::msleep(500);
        c.replace();
        DbError e;
        auto db = Database::Open(path, "k", &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        auto rs = db->OpenRecordset(QStringLiteral("SELECT count(*) FROM T"));
        ASSERT_TRUE(rs && !rs->IsEOF());
        EXPECT_EQ(rs->Fields(0).Value().toLong(), 3);
        db->Close();
        QFile::remove(copy);
    }
}

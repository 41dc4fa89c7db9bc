// The work an opening does before its first read, started ahead for the catalogue the program
// will open: the opening of that file takes the key derived ahead, any other opening does the
// work itself.
#include "platform/db/database.h"
#include "platform/db/filekey.h"
#include "platform/db/openahead.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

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

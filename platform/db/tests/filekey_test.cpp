// The key derived once for a file opens it as its passphrase does, and only that passphrase's.
#include "platform/db/database.h"
#include "platform/db/filekey.h"
#include "platform/db/recordset.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tv;

TEST(DerivedFileKey, OpensTheFileAsItsPassphraseDoesAndNoOtherPassphrasesKeyDoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("k.MDB"));
    DbError e;
    {
        auto db = Database::Create(path, "Geheim", &e);
        ASSERT_TRUE(db) << e.description.toStdString();
        ASSERT_FALSE(db->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, tName TEXT)")));
        ASSERT_FALSE(db->Execute(QStringLiteral("INSERT INTO T VALUES (7, 'Boulder')")));
        db->Close();
    }
    const QByteArray key = DerivedFileKey(path, "Geheim");
    ASSERT_TRUE(key.startsWith("x'") && key.endsWith('\'')) << key.constData();
    EXPECT_EQ(key.size(), 3 + 64);

    auto db = Database::Open(path, key, &e);
    ASSERT_TRUE(db) << e.description.toStdString();
    auto rs = db->OpenRecordset(QStringLiteral("SELECT tName FROM T WHERE ID = 7"));
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->Fields(0).Value().text(), QStringLiteral("Boulder"));
    rs->Close();
    db->Close();

    // A wrong passphrase's key is refused as the wrong passphrase is: asked for again.
    EXPECT_FALSE(Database::Open(path, DerivedFileKey(path, "geheim"), &e));
    EXPECT_EQ(e.number, dbErrNeedsPassword);
}

TEST(DerivedFileKey, WhatCannotBeDerivedComesBackAsItIs)
{
    QTemporaryDir dir;
    const QString shortFile = dir.filePath(QStringLiteral("short.MDB"));
    QFile f(shortFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789");  // too short to hold a salt
    f.close();
    // A pipe is never waited on for a writer.
    const QString pipe = dir.filePath(QStringLiteral("pipe.MDB"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        const char* what;
        QString path;
        QByteArray passphrase;
    } cases[] = {
        {"no encryption", shortFile, QByteArray()},
        {"a file without a salt", shortFile, "Geheim"},
        {"a file not there", dir.filePath(QStringLiteral("none.MDB")), "Geheim"},
        {"a pipe", pipe, "Geheim"},
        {"a key already derived", shortFile, "x'00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF'"},
    };
    for (const auto& c : cases) EXPECT_EQ(DerivedFileKey(c.path, c.passphrase), c.passphrase) << c.what;
}

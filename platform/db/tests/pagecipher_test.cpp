#include "platform/db/database.h"
#include "platform/db/pagecipher.h"
#include "platform/db/recordset.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A catalogue of a few hundred pages: 3,000 rows of 75 characters each, and an index on them.
void writeRows(const QString& path)
{
    tv::DbError e;
    auto db = tv::Database::Create(path, "k", &e);
    ASSERT_TRUE(db) << e.description.toStdString();
    ASSERT_FALSE(db->Execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, tText VARCHAR(255))")));
    ASSERT_FALSE(db->Execute(QStringLiteral("CREATE INDEX T_Text ON T (tText)")));
    ASSERT_FALSE(db->BeginTrans());
    for (int i = 1; i <= 3000; ++i) {
        const QByteArray noise = QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toHex();
        ASSERT_FALSE(db->Execute(QStringLiteral("INSERT INTO T (ID, tText) VALUES (%1, 'row %2 %3')")
                                     .arg(i)
                                     .arg(i, 6, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(noise))));
    }
    ASSERT_FALSE(db->CommitTrans());
}

// What the rows read back: their number and the sums of their keys and text lengths through
// the table, and their number through the index; an error's text when a read failed.
QString readRows(const QString& path, QString* error)
{
    tv::DbError e;
    auto db = tv::Database::Open(path, "k", &e);
    if (!db) {
        *error = e.description;
        return {};
    }
    EXPECT_EQ(tv::PageCipherInUse(), tv::PageCipher::Own);
    QStringList found;
    for (const char* sql : {"SELECT Count(*) AS n, Sum(ID) AS s, Sum(Len(tText)) AS l FROM T",
                            "SELECT Count(*) AS n FROM T WHERE tText >= 'row'"}) {
        auto rs = db->OpenRecordset(QString::fromLatin1(sql));
        if (!rs) {
            *error = db->LastError().description;
            return {};
        }
        for (int f = 0; f < rs->FieldCount(); ++f) found << rs->Fields(f).Value().text();
    }
    return found.join(QLatin1Char(' '));
}

class PageCipherTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        tv::ChoosePageCipher(tv::PageCipher::Own);
        tv::SetPageCipherFault(nullptr);
    }
    QTemporaryDir dir;
};

} // namespace

// The file's format is the engine's: a catalogue written with either cipher reads with ours,
// and the rows come back whole, through the table and through the index.
TEST_F(PageCipherTest, ACatalogueEitherCipherWroteReadsWithOurs)
{
    const QString expected = QStringLiteral("3000 4501500 225000 3000");
    for (const tv::PageCipher writer : {tv::PageCipher::Engines, tv::PageCipher::Own}) {
        const QString path = dir.filePath(writer == tv::PageCipher::Own ? QStringLiteral("own.MDB") : QStringLiteral("engine.MDB"));
        tv::ChoosePageCipher(writer);
        writeRows(path);
        tv::ChoosePageCipher(tv::PageCipher::Own);
        QString error;
        EXPECT_EQ(readRows(path, &error), expected) << error.toStdString();
    }
}

// And ours writes what the engine's own cipher reads.
TEST_F(PageCipherTest, WhatOursWroteTheEnginesOwnCipherReads)
{
    const QString path = dir.filePath(QStringLiteral("own.MDB"));
    writeRows(path);
    tv::ChoosePageCipher(tv::PageCipher::Engines);
    tv::DbError e;
    auto db = tv::Database::Open(path, "k", &e);
    ASSERT_TRUE(db) << e.description.toStdString();
    EXPECT_EQ(tv::PageCipherInUse(), tv::PageCipher::Engines);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT Count(*) AS n, Sum(Len(tText)) AS l FROM T"));
    ASSERT_TRUE(rs) << db->LastError().description.toStdString();
    EXPECT_EQ(rs->Fields(0).Value().text() + QLatin1Char(' ') + rs->Fields(1).Value().text(), QStringLiteral("3000 225000"));
}

// A page changed on the disk no longer passes its check: the read fails, and neither a wrong
// row nor a guess comes back. The same file with the byte put back reads whole again.
TEST_F(PageCipherTest, APageChangedOnTheDiskIsRefused)
{
    const QString path = dir.filePath(QStringLiteral("own.MDB"));
    writeRows(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 200 * 1024);
    const qint64 at = file.size() / 2 + 100;  // inside a page of rows, well past the schema
    file.seek(at);
    const char was = file.read(1).at(0);
    file.seek(at);
    file.write(QByteArray(1, char(was ^ 0x20)));
    file.flush();
    QString error;
    EXPECT_TRUE(readRows(path, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    file.seek(at);
    file.write(QByteArray(1, was));
    file.close();
    error.clear();
    EXPECT_EQ(readRows(path, &error), QStringLiteral("3000 4501500 225000 3000")) << error.toStdString();
}

// A page whose cipher fails (the library's call returns an error) never becomes rows: read, it
// comes out as zeros, which the engine refuses, where the bytes left from the page deciphered
// before it would pass for a page of rows; written, it gets a check that fails, so that it is
// refused when read. The engine takes no error from the cipher, so the write itself goes through.
TEST_F(PageCipherTest, APageWhoseCipherFailedIsRefusedNotMisread)
{
    const QString expected = QStringLiteral("3000 4501500 225000 3000");
    for (const bool enciphering : {false, true}) {
        SCOPED_TRACE(enciphering ? "enciphering" : "deciphering");
        const QString path = dir.filePath(enciphering ? QStringLiteral("write.MDB") : QStringLiteral("read.MDB"));
        writeRows(path);
        QString error;
        // One page among the table's, past the schema: the pages beside it read well.
        int seen = 0, failed = 0;
        tv::SetPageCipherFault([&](bool encrypting) {
            const bool fail = encrypting == enciphering && ++seen == 20;
            failed += fail;
            return fail;
        });
        if (enciphering) {
            // Rewritten rows: every page of the table is enciphered again as the write commits.
            tv::DbError e;
            auto db = tv::Database::Open(path, "k", &e);
            ASSERT_TRUE(db) << e.description.toStdString();
            ASSERT_FALSE(db->Execute(QStringLiteral("UPDATE T SET tText = tText")));
            db.reset();
            tv::SetPageCipherFault(nullptr);
        }
        EXPECT_TRUE(readRows(path, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(failed, 1);
        tv::SetPageCipherFault(nullptr);
        if (!enciphering) {
            // Nothing was written: with the cipher working again the file reads whole.
            error.clear();
            EXPECT_EQ(readRows(path, &error), expected) << error.toStdString();
        }
    }
}

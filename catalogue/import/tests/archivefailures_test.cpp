// Archives that cannot be unpacked: one notice row each, nothing catalogued, nothing kept.

#include "archivefixtures.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/import/clsfilemanager.h"
#include "platform/gui/msgbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace tv {

namespace {

// Keeps what a clsFileManager reports through ShowMessage. The connection has no context object,
// so it lasts as long as the manager; each Recorder is declared after its manager and so is
// destroyed first.
class Recorder {
public:
    explicit Recorder(clsFileManager& fm)
    {
        QObject::connect(&fm, &clsFileManager::ShowMessage, [this](const QString& t, int n) {
            // Type 0 is dropped. Any other type is kept as its number, a space and the text, for
            // example "8 DISK.XFD".
            if (n != 0) lines << QString::number(n) + QLatin1Char(' ') + t;
        });
    }
    QStringList lines;  // result rows and notices, "type text"
};

// Notices arrive with type -1.
QString Notice(const QString& text) { return QStringLiteral("-1 ") + text; }

} // namespace

TEST(ArchiveFailures, BrokenArchivesGiveOneNoticeAndNoRows)
{
    // One broken archive: how to make it, and the notice text expected before the archive's path.
    struct Case {
        const char* name;
        const char* ext;
        std::function<bool(const QString& archive, const QString& src)> make;
        const char* notice = "Fehler beim Entpacken: ";  // followed by the archive
    };
    // Shared by every password case, ZIP and 7Z alike, in place of the default text.
    const char* const kPassword = "Archiv ist kennwortgeschützt und wurde nicht durchsucht: ";
    const Case kCases[] = {
        {"password ZIP", "ZIP",
         [](const QString& a, const QString& src) {
             // zip runs in the source folder so the member is stored as GAME.XEX and encrypted
             // with -P. The archive counts as made only on exit code 0.
             QProcess p;
             p.setWorkingDirectory(src);
             p.start("zip", {"-q", "-P", "secret", a, "GAME.XEX"});
             return p.waitForFinished() && p.exitCode() == 0;
         },
         kPassword},
        {"password 7Z", "7Z", [](const QString& a, const QString& src) { return test::Make7zWithPassword(a, src, false); },
         kPassword},
        {"password 7Z with hidden names", "7Z",
         [](const QString& a, const QString& src) { return test::Make7zWithPassword(a, src, true); }, kPassword},
        {"truncated 7Z", "7Z",
         [](const QString& a, const QString& src) {
             // A real 7Z is made first and cut to its first 60 bytes, so the file begins like a 7Z
             // but ends before its data.
             if (!test::Make7z(a + ".full.7z", src)) return false;
             return test::WriteFile(a, test::ReadFile(a + ".full.7z").left(60));
         }},
        {"not a CAB at all", "CAB", [](const QString& a, const QString&) { return test::WriteFile(a, "junk"); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh program folder for each case, so the temporary folder, the catalogue and the
        // boxes start empty.
        test::AppFolder app;
        const QString src = app.path("src");
        ASSERT_TRUE(test::WriteFile(src + "/GAME.XEX", test::Compressible("xex ")));
        const QString ext = QString::fromUtf8(c.ext);
        const QString archive = app.path("in/BROKEN." + ext);
        QDir().mkpath(app.path("in"));
        // An ASSERT stops the whole test, not only this case.
        ASSERT_TRUE(c.make(archive, src));
        clsFileManager fm;
        Recorder rec(fm);
        fm.InitSearch();
        // 0 from LoadFile: nothing was catalogued.
        EXPECT_EQ(fm.LoadFile("BROKEN." + ext, archive, 1, QString(), false, 0), 0);
        // Exactly one line, the notice with the archive's full path, and no result rows.
        EXPECT_EQ(rec.lines, QStringList{Notice(QString::fromUtf8(c.notice) + archive)});
        // The half-written folder is gone and forgotten: a second try unpacks afresh.
        EXPECT_TRUE(QDir(gtTempPath).isEmpty());
        // The second load must reach the unpacker again and add exactly one more notice.
        fm.LoadFile("BROKEN." + ext, archive, 1, QString(), false, 0);
        EXPECT_EQ(rec.lines.size(), 2);
        EXPECT_TRUE(fm.ExtractFileFromArchiv("GAME.XEX", "GAME.XEX", archive).isEmpty());
    }
}

TEST(ArchiveFailures, UnpackerStillRunningAtTheTimeOutIsAFailure)
{
    // No 7za link is made, so the script written next is the only 7za here.
    test::AppFolder app(false, true);
    // A stand-in unpacker that writes a member, then takes its time.
    const QString tool = gtToolsPath + "7za";
    // The script writes GAME.XEX and then sleeps 2 seconds; listings go to the real 7za.
    ASSERT_TRUE(test::WriteFile(tool, test::ListingThroughReal7za("#!/bin/sh\necho half > GAME.XEX\nexec sleep 2\n")));
    ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString zip = app.path("in/SLOW.ZIP");
    ASSERT_TRUE(test::WriteStoredZip(zip, {{"GAME.XEX", "x"}}));
    clsFileManager fm;
    Recorder rec(fm);
    // 100 ms against a 2-second sleep: the unpack is still running at the time-out, although a
    // member was already written.
    fm.lUnpackTimeoutMs = 100;
    fm.InitSearch();
    EXPECT_EQ(fm.LoadFile("SLOW.ZIP", zip, 1, QString(), false, 0), 0);
    EXPECT_EQ(rec.lines, QStringList{Notice("Fehler beim Entpacken: " + zip)});
    // One row holding 0: no file was catalogued.
    EXPECT_EQ(test::CatalogueRows("Select Count(ID) From MainFiles"), (std::vector<QStringList>{{"0"}}));
    // Its folder is forgotten: the next try does not take what it left for a finished unpack.
    EXPECT_TRUE(fm.ExtractFileFromArchiv("GAME.XEX", "GAME.XEX", zip).isEmpty());
    // The extraction ran the unpacker again, timed out and added the second notice.
    EXPECT_EQ(rec.lines.size(), 2);
}

TEST(ArchiveFailures, Missing7zaStopsArchivesUntilTheNextJob)
{
    test::AppFolder app(false, true);
    const QString zip = app.path("in/A.ZIP");
    ASSERT_TRUE(test::WriteStoredZip(zip, {{"GAME.XEX", "x"}}));
    const QString plain = app.path("in/B.XEX");
    ASSERT_TRUE(test::WriteFile(plain, "prog"));
    clsFileManager fm;
    fm.InitSearch();
    // A file added before: its row waits in the open batch, which is committed before the
    // message about the unpacker waits for the user.
    ASSERT_GT(fm.LoadFile("B.XEX", plain, 1, QString(), false, 0), 0);
    // B.XEX's row still waits in an open transaction.
    ASSERT_TRUE(goDB->InTransaction());
    bool batchOpenAtMessage = true;
    // This replaces AppFolder's hook: it records the prompt, notes whether a transaction is open
    // when the box appears, and answers 1.
    SetMsgBoxHook([&](const QString& prompt, int, const QString&) {
        app.boxes << prompt;
        batchOpenAtMessage = goDB->InTransaction();
        return 1;
    });
    Recorder rec(fm);
    // The missing tool is reported by a box, not by a notice row.
    EXPECT_EQ(fm.LoadFile("A.ZIP", zip, 1, QString(), false, 0), 0);
    EXPECT_FALSE(batchOpenAtMessage);
    // A second try in the same job shows no second box.
    EXPECT_EQ(fm.LoadFile("A.ZIP", zip, 1, QString(), false, 0), 0);
    ASSERT_EQ(app.boxes.size(), 1);
    EXPECT_EQ(app.boxes[0], "Datei nicht gefunden: " + gtToolsPath + "7za");
    EXPECT_TRUE(rec.lines.isEmpty());
    // InitSearch starts a new job, and with it the message comes again.
    fm.InitSearch();
    fm.LoadFile("A.ZIP", zip, 1, QString(), false, 0);
    EXPECT_EQ(app.boxes.size(), 2);
}

TEST(ArchiveFailures, MissingUnrarDropsRarForTheRunButKeepsTheStoredList)
{
    test::AppFolder app(true, false);
    const QString rar = app.path("in/A.RAR");
    ASSERT_TRUE(test::WriteStoredRar(rar, {{"GAME.XEX", "x"}}));
    const QString zip = app.path("in/B.ZIP");
    ASSERT_TRUE(test::WriteStoredZip(zip, {{"DISK.XFD", "x"}}));
    // Kept to show that the missing unrar leaves gtImportFiles unchanged.
    const QString before = gtImportFiles;
    clsFileManager fm;
    Recorder rec(fm);
    fm.InitSearch();
    EXPECT_EQ(fm.LoadFile("A.RAR", rar, 1, QString(), false, 0), 0);
    EXPECT_EQ(app.boxes, QStringList{"Datei nicht gefunden: " + gtToolsPath + "unrar"});
    // Unlike a missing 7za, a missing unrar stays remembered across InitSearch: the new job shows
    // no box.
    fm.InitSearch();
    EXPECT_EQ(fm.LoadFile("A.RAR", rar, 1, QString(), false, 0), 0);
    EXPECT_EQ(app.boxes.size(), 1);
    EXPECT_EQ(gtImportFiles, before);
    // ZIPs still unpack through 7za.
    EXPECT_GT(fm.LoadFile("B.ZIP", zip, 1, QString(), false, 0), 0);
    EXPECT_EQ(rec.lines, QStringList{"8 DISK.XFD"});
}

TEST(ArchiveFailures, SizeLimitAsksAboveTheLimitOnly)
{
    test::AppFolder app;
    // With a limit of 1, the 1048576-byte file is exactly at the limit and is not asked about;
    // 5557453 bytes (5557453 / 1048576 ≈ 5.3) is shown as "5,3 Mb".
    gtSkipZipSize = "1";
    const QString exact = app.path("in/EXACT.ZIP"), above = app.path("in/ABOVE.ZIP"), empty = app.path("in/EMPTY.ZIP");
    ASSERT_TRUE(test::WriteFile(exact, QByteArray(1048576, 'z')));
    ASSERT_TRUE(test::WriteFile(above, QByteArray(5557453, 'z')));   // 5.3 MiB
    ASSERT_TRUE(test::WriteFile(empty, QByteArray()));
    clsFileManager fm;
    Recorder rec(fm);
    fm.InitSearch();
    app.answer = 7;  // vbNo
    // At the limit there is no question; the 'z' bytes go to the unpacker, which fails.
    EXPECT_TRUE(fm.CreateTempPathIfFileArchiv("EXACT.ZIP", QString(), exact).isEmpty());  // unpack fails
    EXPECT_TRUE(app.boxes.isEmpty());
    // Above the limit and answered No: an empty path and no notice.
    EXPECT_TRUE(fm.CreateTempPathIfFileArchiv("ABOVE.ZIP", QString(), above).isEmpty());
    EXPECT_EQ(app.boxes, QStringList{"Die Datei '" + above + "' hat eine Größe von 5,3 Mb.\nSoll die Datei entpackt werden?"});
    // A zero-byte archive is rejected before unpacking, with its own notice.
    EXPECT_TRUE(fm.CreateTempPathIfFileArchiv("EMPTY.ZIP", QString(), empty).isEmpty());
    EXPECT_EQ(rec.lines, (QStringList{Notice("Fehler beim Entpacken: " + exact),
                                      Notice("Fehler in der Datei: '" + empty + "'")}));
    // With the check off an empty archive goes to the unpacker.
    gtSkipZipSize = "0";
    // With the check off, the unpacker reports the empty file instead.
    fm.CreateTempPathIfFileArchiv("EMPTY.ZIP", QString(), empty);
    EXPECT_EQ(rec.lines.last(), Notice("Fehler beim Entpacken: " + empty));
}

} // namespace tv

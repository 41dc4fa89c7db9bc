// A re-import of catalogued archives reads their directories in the program: no unpacker starts
// for an archive whose members are all catalogued, members the import refuses are not taken for
// missing ones, and the log names the number of members added.

#include "archivefixtures.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/import/archivedir.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/core/modlang.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/filetype.h"
#include "catalogue/import/frmprocess.h"
#include "controls/grid/listview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tv {

namespace {

struct Imported {
    QString status;
    QStringList log;
};

// As in a later run of the program, which starts with an empty temporary folder.
void LaterRun(clsFileManager& fm)
{
    fm.DeleteTempCol();
    QDir(gtTempPath).removeRecursively();
    QDir().mkpath(gtTempPath);
}

// An add-folder job in a later run of the program.
Imported Import(clsFileManager& fm, const QString& root)
{
    LaterRun(fm);
    auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
    job->Form_Activate();
    Imported result{job->StatusMsg, {}};
    for (int32_t r = 0; r < job->ResultList()->RowCount(); ++r)
        result.log << job->ResultList()->Data(Variant(QStringLiteral("Name")), r).text();
    return result;
}

// Both unpackers replaced by stand-ins that note each start (its first argument: "l" for a
// listing, "x" for an unpack) in `log` and then run the real program.
void RecordUnpackerStarts(const QString& log)
{
    for (const char* tool : {"7za", "unrar"}) {
        const QString path = gtToolsPath + QLatin1String(tool);
        QFile::remove(path);
        ASSERT_TRUE(test::WriteFile(path, "#!/bin/sh\necho \"" + QByteArray(tool) + " $1\" >> '" + log.toUtf8() +
                                              "'\nexec /usr/bin/" + tool + " \"$@\"\n"));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
}

QStringList UnpackerStarts(const QString& log)
{
    const QStringList starts = QString::fromUtf8(test::ReadFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile::remove(log);
    return starts;
}

// An archive of `members`: ZIP and RAR written byte by byte (names as raw bytes), the others
// made by their programs from a folder.
bool MakeArchive(const QString& archive, const std::vector<test::RawMember>& members, const QString& scratch)
{
    if (archive.endsWith(QLatin1String(".zip"))) return test::WriteStoredZip(archive, members);
    if (archive.endsWith(QLatin1String(".rar"))) {
        std::vector<test::RawMember> raw;
        for (test::RawMember m : members) raw.push_back({m.name.replace('/', '\\'), m.data});
        return test::WriteStoredRar(archive, raw);
    }
    for (const test::RawMember& m : members)
        if (!test::WriteFile(scratch + QLatin1Char('/') + QString::fromUtf8(m.name), m.data)) return false;
    return archive.endsWith(QLatin1String(".cab")) ? test::MakeCab(archive, scratch) : test::Make7z(archive, scratch);
}

qint32 Rows() { return test::CatalogueRows(QStringLiteral("Select Count(*) From MainFiles"))[0][0].toInt(); }

} // namespace

// Every catalogued archive whose members are all in the catalogue is named as present at its
// re-import, and no unpacker starts for it, also where member names are not plain ASCII: in
// UTF-8, or in the old code page of a name that is not valid UTF-8.
TEST(ArchiveDirectory, ReImportOfWholeArchivesStartsNoUnpacker)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    struct Case {
        const char* archive;
        std::vector<test::RawMember> members;
    };
    const std::vector<Case> cases{
        {"Utf8.7z", {{"Müller.xex", "m"}, {"DIR/Spiel.atr", test::AtrImage()}}},
        {"Plain.7z", {{"A.XEX", "a"}, {"B.COM", "b"}}},
        {"Cp850.zip", {{"M\x81LLER.XEX", "m"}, {"DIR/\x84RGER.COM", "r"}}},
        {"Utf8.zip", {{"Größe.xex", "g"}, {"Ä.atr", test::AtrImage()}}},
        {"Cp850.rar", {{"M\x81LLER.XEX", "m"}, {"DIR/B.ATR", test::AtrImage()}}},
        {"Utf8.cab", {{"Müller.xex", "m"}, {"B.COM", "b"}}},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(MakeArchive(root + QLatin1Char('/') + QLatin1String(c.archive), c.members,
                                app.path(QStringLiteral("src/") + QLatin1String(c.archive))))
            << c.archive;
    ASSERT_TRUE(test::WriteFile(root + QStringLiteral("/P.XEX"), "p"));
    const QString log = app.path(QStringLiteral("starts"));
    RecordUnpackerStarts(log);
    clsFileManager fm;
    fm.InitCount();
    const Imported first = Import(fm, root);
    ASSERT_EQ(first.status, QStringLiteral("Hinzugefügte Dateien: 13")) << first.log.join('\n').toStdString();
    EXPECT_FALSE(UnpackerStarts(log).isEmpty());

    const Imported again = Import(fm, root);
    EXPECT_EQ(again.status, QStringLiteral("Hinzugefügte Dateien: 0")) << again.log.join('\n').toStdString();
    EXPECT_EQ(UnpackerStarts(log), QStringList());
    for (const Case& c : cases)
        EXPECT_TRUE(again.log.contains(QStringLiteral("Datei ist schon vorhanden: ") + QLatin1String(c.archive)))
            << c.archive << '\n' << again.log.join('\n').toStdString();
    EXPECT_EQ(Rows(), 13);
    EXPECT_EQ(app.boxes, QStringList());
}

// Members the import does not catalogue are not missing: an ATR image with a wrong signature,
// the resource fork of another system's copy (named like an ATR), a link. Such an archive is
// present at its re-import, and is not unpacked again; a member really missing beside them is
// still found and added back.
TEST(ArchiveDirectory, MembersTheImportRefusesAreNotMissing)
{
    for (const char* archiveName : {"Refused.zip", "Refused.7z", "Refused.rar"}) {
        SCOPED_TRACE(archiveName);
        test::AppFolder app;
        const QString root = app.path(QStringLiteral("in"));
        const QString archive = root + QLatin1Char('/') + QLatin1String(archiveName);
        std::vector<test::RawMember> members{{"GAME.XEX", "g"},
                                             {"GOOD.ATR", test::AtrImage()},
                                             {"BAD.ATR", "not an image"},
                                             {"__MACOSX/._GOOD.ATR", QByteArray("\0\5\26\7\0\2\0\0Mac OS X", 16)}};
        if (QByteArray(archiveName).endsWith(".zip")) members.push_back({"LINK.XEX", "GAME.XEX", false, true});
        ASSERT_TRUE(MakeArchive(archive, members, app.path(QStringLiteral("src"))));
        const QString log = app.path(QStringLiteral("starts"));
        RecordUnpackerStarts(log);
        clsFileManager fm;
        fm.InitCount();
        const Imported first = Import(fm, root);
        ASSERT_EQ(first.status, QStringLiteral("Hinzugefügte Dateien: 2")) << first.log.join('\n').toStdString();
        UnpackerStarts(log);

        const Imported again = Import(fm, root);
        EXPECT_EQ(again.status, QStringLiteral("Hinzugefügte Dateien: 0"));
        EXPECT_EQ(again.log.filter(QLatin1String(archiveName)),
                  QStringList{QStringLiteral("Datei ist schon vorhanden: ") + QLatin1String(archiveName)});
        EXPECT_EQ(UnpackerStarts(log), QStringList());

        ASSERT_FALSE(goDB->Execute(QStringLiteral("Delete * from MainFiles where tUnpackPath='GAME.XEX'")));
        const Imported completed = Import(fm, root);
        EXPECT_EQ(completed.status, QStringLiteral("Hinzugefügte Dateien: 1"));
        EXPECT_TRUE(completed.log.contains(
            QStringLiteral("Archiv war nur zum Teil im Katalog, fehlende Dateien (1) wurden aufgenommen: ") + archive))
            << completed.log.join('\n').toStdString();
        EXPECT_EQ(Rows(), 2);
    }
}

// Members missing from the archive and from an archive inside it: the log gives the number
// added, which only the unpacking of the inner archive tells; in English too.
TEST(ArchiveDirectory, LogNamesTheMembersAddedInsideAnInnerArchive)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    const QString inner = app.path(QStringLiteral("INNER.ZIP"));
    ASSERT_TRUE(test::WriteStoredZip(inner, {{"C.XEX", "c"}, {"D.XEX", "d"}}));
    const QString archive = root + QStringLiteral("/OUTER.zip");
    ASSERT_TRUE(test::WriteStoredZip(archive, {{"A.XEX", "a"}, {"B.XEX", "b"}, {"INNER.ZIP", test::ReadFile(inner)}}));
    clsFileManager fm;
    fm.InitCount();
    ASSERT_EQ(Import(fm, root).status, QStringLiteral("Hinzugefügte Dateien: 4"));
    ASSERT_FALSE(goDB->Execute(QStringLiteral("Delete * from MainFiles where tFile in ('A.XEX', 'C.XEX', 'D.XEX')")));

    const Imported again = Import(fm, root);
    EXPECT_EQ(again.status, QStringLiteral("Hinzugefügte Dateien: 3"));
    const QString line = QStringLiteral("Archiv war nur zum Teil im Katalog, fehlende Dateien (3) wurden aufgenommen: ") + archive;
    EXPECT_EQ(again.log.filter(QStringLiteral("Archiv")), QStringList{line}) << again.log.join('\n').toStdString();
    EXPECT_EQ(Rows(), 4);

    const QString savedPath = gtLangPath;
    gtLangPath = QStringLiteral(TOVARIN_SHIPPED_LANG);
    gtLanguageFile = QStringLiteral("English.lng");
    ASSERT_TRUE(LoadLanguage());
    const QString english =
        Translate(QStringLiteral("Archiv war nur zum Teil im Katalog, fehlende Dateien (@1) wurden aufgenommen: "), QStringLiteral("3"));
    gtLanguageFile.clear();
    gtLangPath = savedPath;
    LoadLanguage();
    EXPECT_EQ(english, QStringLiteral("Archive was only partly in the catalogue, its missing files (3) were added: "));
}

// A large directory is read with the window's events served every few hundred members, as the
// job serves them between an archive's members, and a stop asked meanwhile ends the read: the
// archive is not unpacked to complete it.
TEST(ArchiveDirectory, StopAskedWhileALargeDirectoryIsReadUnpacksNothing)
{
    for (const char* archiveName : {"Large.zip", "Large.7z"}) {
        SCOPED_TRACE(archiveName);
        test::AppFolder app;
        const QString root = app.path(QStringLiteral("in"));
        const QString archive = root + QLatin1Char('/') + QLatin1String(archiveName);
        std::vector<test::RawMember> members;
        for (int i = 0; i < 2000; ++i) members.push_back({QByteArray("M") + QByteArray::number(i) + ".XEX", "m"});
        ASSERT_TRUE(MakeArchive(archive, members, app.path(QStringLiteral("src"))));
        clsFileManager fm;
        fm.InitCount();
        ASSERT_EQ(Import(fm, root).status, QStringLiteral("Hinzugefügte Dateien: 2000"));
        ASSERT_FALSE(goDB->Execute(QStringLiteral("Delete * from MainFiles where tFile='M7.XEX'")));
        const QString log = app.path(QStringLiteral("starts"));
        RecordUnpackerStarts(log);

        QStringList asked;
        LaterRun(fm);
        fm.BetweenMembers = [&asked](const QString& member) {
            asked << member;
            return false;
        };
        fm.LoadFile(QLatin1String(archiveName), archive, clsFileManager::lfImportListOnly, QString(), false, 0);
        EXPECT_EQ(asked, QStringList{archive});
        EXPECT_EQ(UnpackerStarts(log), QStringList());
        EXPECT_EQ(Rows(), 1999);
    }
}

// An archive the program cannot read, which its unpacker can (a ZIP under a 7Z's name): its
// missing members are found by the unpacker's listing, as before. Its refused member, which
// that listing cannot tell, costs an unpack at every import, and the archive is still named as
// present when nothing was added.
TEST(ArchiveDirectory, ArchiveTheProgramCannotReadIsListedByItsUnpacker)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    const QString archive = root + QStringLiteral("/ZipInside.7z");
    ASSERT_TRUE(test::WriteStoredZip(archive, {{"A.XEX", "a"}, {"B.XEX", "b"}, {"BAD.ATR", "no image"}}));
    clsFileManager fm;
    fm.InitCount();
    ASSERT_EQ(Import(fm, root).status, QStringLiteral("Hinzugefügte Dateien: 2"));
    const Imported whole = Import(fm, root);
    EXPECT_TRUE(whole.log.contains(QStringLiteral("Datei ist schon vorhanden: ZipInside.7z"))) << whole.log.join('\n').toStdString();
    EXPECT_TRUE(whole.log.filter(QStringLiteral("Archiv nur zum Teil")).isEmpty());
    ASSERT_FALSE(goDB->Execute(QStringLiteral("Delete * from MainFiles where tFile='A.XEX'")));
    const Imported again = Import(fm, root);
    EXPECT_EQ(again.status, QStringLiteral("Hinzugefügte Dateien: 1"));
    EXPECT_TRUE(again.log.contains(QStringLiteral("Archiv war nur zum Teil im Katalog, fehlende Dateien (1) wurden aufgenommen: ") + archive))
        << again.log.join('\n').toStdString();
}

// Archives whose data the library meets damaged, though their directories read: reading the
// first bytes of members stops at the first failure and names the archive unreadable (reading
// on crashed inside the library), whichever members are asked for. The same members in a sound
// block are read.
TEST(ArchiveDirectory, MemberHeadsOfAnArchiveWithADamagedBlockAreNotRead)
{
    QTemporaryDir dir;
    const std::vector<test::RawMember> members{{"A.ATR", "\x96\x02" "a"}, {"B.ATR", "\x96\x02" "b"}, {"C.ATR", "\x96\x02" "c"}};
    const QString sound = dir.filePath(QStringLiteral("SOUND.CAB"));
    ASSERT_TRUE(test::WriteStoredCab(sound, members));
    const QString damaged = dir.filePath(QStringLiteral("DAMAGED.CAB"));
    ASSERT_TRUE(test::WriteCabWithDamagedBlock(damaged, members));
    // Found by the fuzzer: two members in one block whose header is damaged.
    const QString found = dir.filePath(QStringLiteral("FOUND.CAB"));
    ASSERT_TRUE(test::WriteFile(found, QByteArray::fromBase64(
                                           "A01TQ0YAAAAAegAAAAAAAAAsAAAAAAAAAAMBAQACAAAAAAAAAFoAAAABAAAADAAAAAAAAAAAAI1d1Z4gAEYxLlhF"
                                           "WAAMAAAADAAAAAAAjV3VniAARjJrAAAALlhFWAAYABgDGAAYAP//ACAFIGhlbGxvMf9rAAAA/wAgBSBoZWxsbzI=")
                                           .mid(1)));
    struct Case {
        const char* name;
        QString archive;
        QSet<QByteArray> asked;
        QStringList listed;
    };
    const QStringList threeListed{"A.ATR", "B.ATR", "C.ATR"};
    const std::vector<Case> cases{
        {"all three", damaged, {"A.ATR", "B.ATR", "C.ATR"}, threeListed},
        {"the first two", damaged, {"A.ATR", "B.ATR"}, threeListed},
        {"the last two", damaged, {"B.ATR", "C.ATR"}, threeListed},
        {"the fuzzer's", found, {"F1.XEX", "F2k"}, {"F1.XEX", "F2k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto listed = ReadArchiveDirectory(c.archive);
        ASSERT_TRUE(listed.has_value());
        QStringList paths;
        for (const ArchiveMember& m : *listed) paths << m.path;
        EXPECT_EQ(paths, c.listed);
        EXPECT_EQ(ReadMemberHeads(c.archive, c.asked, kSignatureSize), std::nullopt);
    }
    const QHash<QByteArray, QByteArray> heads{{"A.ATR", "\x96\x02"}, {"C.ATR", "\x96\x02"}};
    EXPECT_EQ(ReadMemberHeads(sound, {"A.ATR", "C.ATR"}, kSignatureSize), std::optional(heads));
}

// A catalogued CAB with members the catalogue lacks and a damaged data block: the re-import says
// that the archive could not be unpacked, and goes on with the folder's next file.
TEST(ArchiveDirectory, ReImportOfACabWithADamagedBlockSaysSoAndGoesOn)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    const QString archive = root + QStringLiteral("/DAMAGED.cab");
    ASSERT_TRUE(test::WriteCabWithDamagedBlock(
        archive, {{"A.ATR", "\x96\x02" "a"}, {"B.ATR", "\x96\x02" "b"}, {"C.ATR", "\x96\x02" "c"}}));
    ASSERT_TRUE(test::WriteFile(root + QStringLiteral("/Z.XEX"), "z"));
    // Catalogued while it was whole, with one member since deleted from the catalogue.
    ASSERT_FALSE(goDB->Execute(QStringLiteral("Insert Into MainFiles (ID, tFile, tPath, tUnpackPath, iFileType, lSize) "
                                              "Values (1, 'C.ATR', '") +
                               archive + QStringLiteral("', 'C.ATR', 1, 3)")));
    clsFileManager fm;
    fm.InitCount();
    const Imported again = Import(fm, root);
    EXPECT_EQ(again.status, QStringLiteral("Hinzugefügte Dateien: 1, Nicht durchsuchte Archive: 1")) << again.log.join('\n').toStdString();
    EXPECT_TRUE(again.log.contains(QStringLiteral("Fehler beim Entpacken: ") + archive)) << again.log.join('\n').toStdString();
    EXPECT_EQ(again.log.filter(QStringLiteral("Z.XEX")), QStringList{QStringLiteral("Z.XEX")});
    EXPECT_EQ(Rows(), 2);
}

} // namespace tv

// Archives with many members, and members with names no log line can show as they are: the
// job window stays answerable and can be stopped between members, each member is looked up
// through an index, and the log shows every name on one line.

#include "archivefixtures.h"
#include "catalogue/core/moddatabase.h"
#include "catalogue/core/modglobals.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"
#include "controls/grid/listview.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace tv {

namespace {

std::vector<test::RawMember> Programs(int count)
{
    std::vector<test::RawMember> members;
    for (int i = 0; i < count; ++i)
        members.push_back({QStringLiteral("M%1.XEX").arg(i, 5, 10, QLatin1Char('0')).toLatin1(), QByteArray("x")});
    return members;
}

QStringList LogRows(const frmProcess& job)
{
    QStringList rows;
    for (int32_t r = 0; r < job.ResultList()->RowCount(); ++r)
        rows << job.ResultList()->Data(Variant(QStringLiteral("Name")), r).text();
    return rows;
}

qint32 Count(const char* sql) { return test::CatalogueRows(QString::fromLatin1(sql))[0][0].toInt(); }

} // namespace

TEST(ArchiveMembers, LookupOfAMemberUsesAnIndexInNewAndOlderCatalogues)
{
    test::AppFolder app;
    const QString catalogue = app.path(QStringLiteral("db/Test.MDB"));
    EXPECT_EQ(test::CatalogueRows("EXPLAIN QUERY PLAN Select Top 1 ID From MainFiles where tPath='/a.zip' and tUnpackPath='X.XEX'")
                  .at(0)
                  .join(' ')
                  .contains(QLatin1String("INDEX MainFiles_Member (tPath=? AND tUnpackPath=?)")),
              true);
    const auto hasIndex = [](Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("Select name From sqlite_master where name='MainFiles_Member'"));
        return rs && !rs->IsEOF();
    };
    // A catalogue written before the index gets it when it is opened.
    ASSERT_FALSE(goDB->Execute(QStringLiteral("DROP INDEX MainFiles_Member")));
    CloseDB();
    DbError e;
    auto older = Database::Open(catalogue, QByteArray(), &e);
    ASSERT_TRUE(older);
    EXPECT_FALSE(hasIndex(*older));
    older->Close();
    ASSERT_TRUE(ConnectDB(catalogue));
    EXPECT_TRUE(hasIndex(*goDB));
}

TEST(ArchiveMembers, CancelStopsBetweenMembersAndTheNextImportAddsTheRest)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    ASSERT_TRUE(test::WriteFile(root + QStringLiteral("/A.XEX"), "a"));
    const int members = 3000;
    ASSERT_TRUE(test::WriteStoredZip(root + QStringLiteral("/B.ZIP"), Programs(members)));
    clsFileManager fm;
    fm.InitCount();

    auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
    auto* cancel = job->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    int added = 0, addedWhenClicked = 0;
    QString shownWhenClicked;
    const auto click = QObject::connect(&fm, &clsFileManager::ShowMessage, [&](const QString&, int type) {
        if (type <= 0 || ++added != 100) return;
        // A click that waits in the event queue: it acts only when the job serves events.
        QMetaObject::invokeMethod(
            cancel,
            [&] {
                addedWhenClicked = added;
                shownWhenClicked = job->ProcessText();
                cancel->click();
            },
            Qt::QueuedConnection);
    });
    job->Form_Activate();
    QObject::disconnect(click);

    ASSERT_GT(addedWhenClicked, 0) << "the job served no events";
    EXPECT_LT(addedWhenClicked, members);
    // While it went through the members, the window named the one it was at.
    EXPECT_TRUE(shownWhenClicked.startsWith(root + QStringLiteral("/B.ZIP\\M"))) << shownWhenClicked.toStdString();
    // The stop does not wait for the members added so far to be taken out again: they stay,
    // counted as what the catalogue holds, and the log names the archive as held in part.
    const int kept = Count("Select Count(*) From MainFiles where tUnpackPath is not null");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, members);
    EXPECT_EQ(job->StatusMsg, QStringLiteral("Hinzugefügte Dateien: %1").arg(kept + 1));
    EXPECT_EQ(Count("Select Count(*) From MainFiles"), kept + 1);
    EXPECT_TRUE(LogRows(*job).contains(QStringLiteral("Archiv nur zum Teil aufgenommen, der nächste Import ergänzt es: ") + root +
                                       QStringLiteral("/B.ZIP")));

    // The next import adds the rest, each member once.
    auto again = test::LoadedJob(fm, frmProcess::actAddFolder, root);
    again->Form_Activate();
    EXPECT_EQ(again->StatusMsg, QStringLiteral("Hinzugefügte Dateien: %1").arg(members - kept));
    EXPECT_EQ(Count("Select Count(*) From MainFiles where tUnpackPath is not null"), members);
    EXPECT_EQ(Count("Select Count(*) From (Select Distinct tUnpackPath From MainFiles where tUnpackPath is not null)"), members);
    EXPECT_EQ(app.boxes, QStringList());
}

TEST(ArchiveMembers, CancelWhileAnUnpackerRunsEndsItAndKeepsTheCountsTrue)
{
    struct Case {
        const char* name;
        const char* sizeLimit;  // over it, the user is asked, and the archive is unpacked when the import reaches it
        bool nested;            // the slow unpacker is that of an archive inside B.ZIP
    };
    const Case kCases[] = {
        {"unpacked ahead", "5", false},
        {"unpacked when reached", "1", false},
        {"nested archive", "0", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::AppFolder app(false, true);
        gtSkipZipSize = QString::fromLatin1(c.sizeLimit);
        const QString root = app.path(QStringLiteral("in"));
        const QString pidFile = app.path(QStringLiteral("unpacker.pid"));
        // A stand-in unpacker that writes a member and then would take a minute for the slow
        // archive; every other archive it unpacks as 7za does.
        const QString tool = gtToolsPath + QStringLiteral("7za");
        ASSERT_TRUE(test::WriteFile(tool, test::ListingThroughReal7za("#!/bin/sh\ncase \"$2\" in *" +
                                                                      QByteArray(c.nested ? "INNER.ZIP" : "B.ZIP") +
                                                                      ") echo half > HALF.XEX; echo $$ > '" + pidFile.toUtf8() +
                                                                      "'; exec sleep 60;; esac\nexec /usr/bin/7za \"$@\"\n")));
        ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(test::WriteFile(root + QStringLiteral("/A.XEX"), "a"));
        std::vector<test::RawMember> members = Programs(3);
        // Over a megabyte that does not compress, for the size question.
        QByteArray noise(1200000, Qt::Uninitialized);
        for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + i / 251) & 0xFF);
        members.push_back({"NOISE.BIN", noise});
        if (c.nested) {
            const QString inner = app.path(QStringLiteral("INNER.ZIP"));
            ASSERT_TRUE(test::WriteStoredZip(inner, Programs(2)));
            members.push_back({"INNER.ZIP", test::ReadFile(inner)});
        }
        ASSERT_TRUE(test::WriteStoredZip(root + QStringLiteral("/B.ZIP"), members));
        clsFileManager fm;
        fm.InitCount();

        auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
        auto* cancel = job->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        // The click comes once the slow unpacker runs, and acts when the job serves events.
        std::function<void()> clickWhenRunning = [&] {
            if (QFile::exists(pidFile) && !test::ReadFile(pidFile).trimmed().isEmpty())
                cancel->click();
            else
                QMetaObject::invokeMethod(cancel, clickWhenRunning, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(cancel, clickWhenRunning, Qt::QueuedConnection);
        job->Form_Activate();

        const QString pid = QString::fromLatin1(test::ReadFile(pidFile).trimmed());
        ASSERT_FALSE(pid.isEmpty());
        // Ended and reaped by the time the job says it is done.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/") + pid)) << "the unpacker still runs";
        // A stopped unpack is no failure to report, and nothing of the archive stays catalogued.
        EXPECT_EQ(fm.ArchivesNotSearched(), 0);
        EXPECT_TRUE(LogRows(*job).filter(QStringLiteral("Fehler beim Entpacken")).isEmpty()) << LogRows(*job).join('\n').toStdString();
        EXPECT_EQ(job->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 1"));
        EXPECT_EQ(test::CatalogueRows(QStringLiteral("Select tFile From MainFiles")), (std::vector<QStringList>{{"A.XEX"}}));
        EXPECT_EQ(app.boxes.size(), c.sizeLimit == std::string_view("1") ? 1 : 0) << app.boxes.join('\n').toStdString();
        // What the stopped unpacker wrote is removed.
        fm.DeleteTempCol();
        QDirIterator left(gtTempPath, {QStringLiteral("HALF.XEX")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    }
}

TEST(ArchiveMembers, NamesWithControlCharactersAreCataloguedExactlyAndLoggedOnOneLine)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    ASSERT_TRUE(test::WriteStoredZip(root + QStringLiteral("/C.ZIP"),
                                     {{"TWO\nLINES.XEX", "a"}, {"RED\x1b[31mTEXT.XEX", "b"}, {"TAB\tBELL\a.XEX", "c"}}));
    clsFileManager fm;
    fm.InitCount();
    auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
    job->Form_Activate();
    ASSERT_EQ(job->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 3"));

    std::vector<QStringList> names = test::CatalogueRows("Select tFile, tUnpackPath From MainFiles order by tFile");
    EXPECT_EQ(names, (std::vector<QStringList>{{"RED\x1b[31mTEXT.XEX", "RED\x1b[31mTEXT.XEX"},
                                               {"TAB\tBELL\a.XEX", "TAB\tBELL\a.XEX"},
                                               {"TWO\nLINES.XEX", "TWO\nLINES.XEX"}}));
    const QStringList log = LogRows(*job);
    for (const char* shown : {"TWO<0A>LINES.XEX", "RED<1B>[31mTEXT.XEX", "TAB<09>BELL<07>.XEX"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(shown))) << shown << '\n' << log.join('\n').toStdString();
    for (const QString& row : log)
        for (const QChar c : row) EXPECT_NE(c.category(), QChar::Other_Control) << row.toStdString();
}

// Members of a catalogued archive deleted from the catalogue (by the user, or by a delete cut
// short): the next import of its folder adds them back, each once, and its log names the
// archive and how many were missing. An archive whose members are all catalogued is not
// unpacked again.
TEST(ArchiveMembers, PartlyCataloguedArchiveGetsItsMissingMembersBack)
{
    struct Case {
        const char* archive;
        bool rar;  // written byte by byte; the others by 7za from a folder
    };
    for (const Case c : {Case{"Z5.zip", false}, Case{"Z5.7z", false}, Case{"Z5.rar", true}}) {
        SCOPED_TRACE(c.archive);
        test::AppFolder app;
        const QString root = app.path(QStringLiteral("in"));
        const QString archive = root + QLatin1Char('/') + QLatin1String(c.archive);
        // Five members an import catalogues; a text of a type it does not know, and a program in
        // a hidden folder, which it leaves out.
        const std::vector<test::RawMember> members{{"A1.XEX", "1"},           {"A2.XEX", "2"},
                                                   {"A3.XEX", "3"},           {"DIR/B.ATR", test::AtrImage()},
                                                   {"DIR/C.COM", "c"},        {"NOTES.DOC", "n"},
                                                   {".HIDDEN/X.XEX", "x"}};
        if (c.rar) {
            std::vector<test::RawMember> raw{{"DIR", "", true}, {".HIDDEN", "", true}};
            for (test::RawMember m : members) raw.push_back({m.name.replace('/', '\\'), m.data});
            ASSERT_TRUE(test::WriteStoredRar(archive, raw));
        } else {
            const QString source = app.path(QStringLiteral("source"));
            for (const test::RawMember& m : members)
                ASSERT_TRUE(test::WriteFile(source + QLatin1Char('/') + QString::fromLatin1(m.name), m.data));
            ASSERT_TRUE(test::Make7z(archive, source));
        }
        ASSERT_TRUE(test::WriteFile(root + QStringLiteral("/P.XEX"), "p"));
        clsFileManager fm;
        fm.InitCount();
        QStringList unpacked;
        QObject::connect(&fm, &clsFileManager::ShowMessage, [&](const QString& text, int type) {
            if (type == 0 && text.startsWith(QStringLiteral("Entpacke Archiv: "))) unpacked << text;
        });
        // Each import as in a later run of the program, which starts with an empty temporary folder.
        const auto import = [&] {
            fm.DeleteTempCol();
            QDir(gtTempPath).removeRecursively();
            QDir().mkpath(gtTempPath);
            auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
            job->Form_Activate();
            return job;
        };
        ASSERT_EQ(import()->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 6"));
        ASSERT_FALSE(goDB->Execute(
            QStringLiteral("Delete * from MainFiles where tUnpackPath in ('A2.XEX', 'DIR\\B.ATR', 'DIR\\C.COM')")));
        ASSERT_EQ(Count("Select Count(*) From MainFiles"), 3);

        unpacked.clear();
        auto again = import();
        EXPECT_EQ(again->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 3"));
        EXPECT_EQ(test::CatalogueRows("Select tUnpackPath, Count(*) From MainFiles group by tUnpackPath order by tUnpackPath"),
                  (std::vector<QStringList>{{"<Null>", "1"},
                                            {"A1.XEX", "1"},
                                            {"A2.XEX", "1"},
                                            {"A3.XEX", "1"},
                                            {"DIR\\B.ATR", "1"},
                                            {"DIR\\C.COM", "1"}}));
        const QStringList log = LogRows(*again);
        // The members it held already pass silently; the missing ones are listed as added, and
        // after them the archive is named with what was done.
        const qsizetype named =
            log.indexOf(QStringLiteral("Archiv war nur zum Teil im Katalog, fehlende Dateien (3) wurden aufgenommen: ") + archive);
        EXPECT_GE(named, 0) << log.join('\n').toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("schon vorhanden")), QStringList{QStringLiteral("Datei ist schon vorhanden: P.XEX")});
        for (const char* added : {"A2.XEX", "B.ATR", "C.COM"}) {
            EXPECT_TRUE(log.contains(QLatin1String(added))) << added;
            EXPECT_LT(log.indexOf(QLatin1String(added)), named) << added;
        }
        EXPECT_EQ(unpacked.size(), 1);

        // Whole again: named as present, and not unpacked.
        unpacked.clear();
        auto whole = import();
        EXPECT_EQ(whole->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 0"));
        EXPECT_TRUE(LogRows(*whole).contains(QStringLiteral("Datei ist schon vorhanden: ") + QLatin1String(c.archive)));
        EXPECT_EQ(unpacked, QStringList());
        EXPECT_EQ(app.boxes, QStringList());
    }
}

// An archive replaced on the disk within a run (a newer version of a collection) is unpacked
// again when an import meets it or a member of it is started: the folder its earlier version
// went to lacks the new members and holds the old ones.
TEST(ArchiveMembers, AnArchiveReplacedWithinARunIsUnpackedAgain)
{
    test::AppFolder app;
    const QString root = app.path(QStringLiteral("in"));
    const QString archive = root + QStringLiteral("/C.zip");
    const auto write = [&](const std::vector<test::RawMember>& members, const QString& version) {
        const QString source = app.path(version);
        for (const test::RawMember& m : members)
            ASSERT_TRUE(test::WriteFile(source + QLatin1Char('/') + QString::fromLatin1(m.name), m.data));
        QFile::remove(archive);
        ASSERT_TRUE(test::Make7z(archive, source));
    };
    write({{"A1.XEX", "1"}}, QStringLiteral("v1"));
    clsFileManager fm;
    fm.InitCount();
    const auto import = [&] {
        auto job = test::LoadedJob(fm, frmProcess::actAddFolder, root);
        job->Form_Activate();
        return job;
    };
    ASSERT_EQ(import()->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 1"));
    write({{"A1.XEX", "1"}, {"A2.XEX", "22"}}, QStringLiteral("v2"));
    auto again = import();
    EXPECT_EQ(again->StatusMsg, QStringLiteral("Hinzugefügte Dateien: 1")) << LogRows(*again).join('\n').toStdString();
    EXPECT_EQ(test::CatalogueRows("Select tUnpackPath, lSize From MainFiles Where tUnpackPath Is Not Null Order By tUnpackPath"),
              (std::vector<QStringList>{{"A1.XEX", "1"}, {"A2.XEX", "2"}}));
    // A member started from the archive comes from the archive as it is now as well.
    const auto started = [&] {
        QFile member(fm.ExtractFileFromArchiv(QStringLiteral("A1.XEX"), QStringLiteral("A1.XEX"), archive));
        return member.open(QIODevice::ReadOnly) ? member.readAll() : QByteArray("(none)");
    };
    EXPECT_EQ(started(), QByteArray("1"));
    write({{"A1.XEX", "333"}, {"A2.XEX", "22"}}, QStringLiteral("v3"));
    EXPECT_EQ(started(), QByteArray("333"));
    // One taken away since is still started from what was unpacked of it.
    ASSERT_TRUE(QFile::remove(archive));
    EXPECT_EQ(started(), QByteArray("333"));
    EXPECT_EQ(app.boxes, QStringList());
}

} // namespace tv

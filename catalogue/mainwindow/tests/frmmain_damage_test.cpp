#include "mainwindowtest.h"

#include "catalogue/import/clsfilemanager.h"
#include "catalogue/import/frmprocess.h"
#include "platform/db/filecheck.h"
#include "catalogue/reports/simplereport.h"
#include "platform/db/database.h"
#include "platform/gui/statuspanel.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace tv;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The main window over a catalogue of 3000 files (1 KB pages) whose pages from two fifths to
// three fifths of the file were overwritten with zeros: every table and index has pages there.
class DamagedCatalogueWindow : public MainFolderTest {
protected:
    void SetUp() override
    {
        MainFolderTest::SetUp();
        path = dir.filePath(QStringLiteral("cat.MDB"));
        writeCatalogue(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 1024;
        ASSERT_TRUE(f.seek(pages * 2 / 5 * 1024));
        f.write(QByteArray(int(pages / 5) * 1024, '\0'));
        f.close();
        before = fileBytes(path);
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + path + QStringLiteral("\r\n"));
    }
    // A catalogue of 3000 files, with `starts` rows of History after them (at the file's end).
    static void writeCatalogue(const QString& file, int starts = 0)
    {
        DbError e;
        auto db = CreateCatalogue(file, kProgramKey, &e);
        ASSERT_TRUE(db);
        ASSERT_FALSE(db->BeginTrans());
        for (int i = 0; i < 3000; ++i)
            ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath, iFileType) Values ('f%1.atr', '/p/f%1.atr', 1)").arg(i)));
        for (int i = 0; i < starts; ++i)
            ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into History (MainFiles_ID, tsStarted) Values (%1, 46000)").arg(i % 3000 + 1)));
        ASSERT_FALSE(db->CommitTrans());
        db->Close();
    }
    void TearDown() override
    {
        window.reset();
        SetFileCheckHook(nullptr);
        SetForegroundCheckLimit(8 * 1024 * 1024);
        MainFolderTest::TearDown();
    }
    void open()
    {
        window = std::make_unique<frmMain>();
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
    }
    bool enabled(const char* name) const
    {
        const auto* action = window->findChild<QAction*>(QLatin1String(name));
        EXPECT_TRUE(action) << name;
        return action && action->isEnabled();
    }
    // The commands that write: both imports in the menu and the toolbar, and deleting.
    void expectWriteCommands(bool on) const
    {
        for (const char* name : {"mnuAddFile", "mnuAddDir", "tbAddFile", "tbAddDir"}) EXPECT_EQ(enabled(name), on) << name;
        window->lstMainFiles()->setSelectedIndex(0);
        if (window->lstMainFiles()->ItemCount() > 0) {
            EXPECT_EQ(enabled("mnuDel"), on);
            EXPECT_EQ(enabled("tbDel"), on);
        }
    }

    // The notices of damage among the messages; the others may only say what a compaction
    // kept: a list that meets the damage leaves the word to the notice.
    QStringList damageNotices() const
    {
        QStringList notices;
        for (const QString& m : messages) {
            if (m.startsWith(QStringLiteral("Die Datenbank ist beschädigt: ") + path)) {
                notices << m;
            } else {
                EXPECT_TRUE(m.startsWith(QStringLiteral("Aus der beschädigten Datenbank wurden "))) << m.toStdString();
            }
        }
        return notices;
    }

    // Whether the status line says that the catalogue is damaged and open for reading only.
    void expectDamageOnTheStatusLine(bool shown) const
    {
        const auto* panel = window->findChild<StatusPanel*>(QStringLiteral("lblDamaged"));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->isVisible(), shown);
        if (shown) {
            EXPECT_EQ(panel->text(), QStringLiteral("Die Datenbank ist beschädigt und nur zum Lesen geöffnet"));
        }
    }

    // The texts the job windows showed, as the compaction offered for the damage runs in one.
    struct JobTexts : QObject {
        QStringList texts;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                if (auto* job = qobject_cast<frmProcess*>(o); job && !job->ProcessText().isEmpty() &&
                                                               !texts.contains(job->ProcessText()))
                    texts << job->ProcessText();
            return false;
        }
    };

    QString path;
    QByteArray before;
    std::unique_ptr<frmMain> window;
    JobCloser closer;
};

} // namespace

// Opened, the damaged catalogue is named; answered No, it is browsed for reading only: the
// commands that could only fail are off, the count that failed shows as unknown, and the file
// is byte for byte as it was after the window closed.
TEST_F(DamagedCatalogueWindow, OpensForReadingWithItsWriteCommandsOffAndIsNeverWritten)
{
    answer = vbNo;
    open();
    ASSERT_TRUE(goDB);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Datenbank ist beschädigt: ") + path)) << messages[0].toStdString();
    EXPECT_EQ(damageNotices().size(), 1);
    EXPECT_TRUE(goDB->IsReadOnly());
    expectWriteCommands(false);
    EXPECT_TRUE(enabled("mnuCompactDB"));
    EXPECT_TRUE(window->CountText().endsWith(QStringLiteral("/?"))) << window->CountText().toStdString();
    for (int view = 1; view <= 4; ++view) window->BuildView(view);
    window->close();
    window.reset();
    EXPECT_FALSE(goDB);
    EXPECT_EQ(damageNotices().size(), 1);
    EXPECT_TRUE(fileBytes(path) == before) << "the damaged catalogue was written to";
}

// Checked beside the window, the catalogue shows at once; the damage the check finds gives the
// same notice when it is known, the write commands go, and Yes compacts the catalogue into a
// copy of what is readable, which opens for writing in its place.
TEST_F(DamagedCatalogueWindow, DamageFoundBesideTheWindowIsOfferedForCompaction)
{
    SetForegroundCheckLimit(0);
    answer = vbYes;
    JobTexts jobs;
    qApp->installEventFilter(&jobs);
    const auto unwatched = qScopeGuard([&jobs] { qApp->removeEventFilter(&jobs); });
    open();
    ASSERT_TRUE(goDB);
    QElapsedTimer clock;
    clock.start();
    while (damageNotices().isEmpty() && clock.elapsed() < 10000) QApplication::processEvents();
    const QStringList notices = damageNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("Soll sie jetzt komprimiert werden?")));
    ASSERT_TRUE(goDB);
    EXPECT_FALSE(goDB->IsReadOnly());
    EXPECT_FALSE(goDB->QuickCheck());
    expectWriteCommands(true);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("cat.DEFEKT"))));
    // What the copy kept is said, and what it says is what the window counts.
    const QStringList kept = messages.filter(QStringLiteral("Aus der beschädigten Datenbank wurden "));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].contains(QStringLiteral("wurden %1 von ").arg(window->CountText().section(QLatin1Char('/'), -1))))
        << kept[0].toStdString() << " / " << window->CountText().toStdString();
    EXPECT_FALSE(window->CountText().endsWith(QStringLiteral("/?"))) << window->CountText().toStdString();
    expectDamageOnTheStatusLine(false);
    // The copy ran in the job window, which said what it did, as a compaction from the menu.
    EXPECT_TRUE(jobs.texts.contains(QStringLiteral("Datenbank wird komprimiert..."))) << jobs.texts.join('|').toStdString();
}

// Checked beside the window and offered for compaction, the catalogue whose copy lost files is
// kept when the user answers No to that loss: it opens again for reading only, and nothing
// offers the compaction again, whatever is answered to the boxes after (Return takes each
// box's default).
TEST_F(DamagedCatalogueWindow, CompactionDeclinedAfterItsLossIsNotOfferedAgain)
{
    SetForegroundCheckLimit(0);
    // Return at every box: Yes to the offer, No to the loss, which is that question's default.
    SetMsgBoxHook([this](const QString& prompt, int style, const QString&) {
        messages << prompt;
        if ((style & 7) != vbYesNo) return int(vbOK);
        return (style & vbDefaultButton2) ? int(vbNo) : int(vbYes);
    });
    const QString lossQuestion = QStringLiteral("Soll die neue Datei trotzdem an die Stelle der Datenbank treten?");
    open();
    QElapsedTimer clock;
    clock.start();
    // Until the copy's loss was declined and the catalogue opened again.
    while (!(messages.join(QLatin1Char('|')).contains(lossQuestion) && goDB) && clock.elapsed() < 20000)
        QApplication::processEvents();
    ASSERT_TRUE(messages.join(QLatin1Char('|')).contains(lossQuestion)) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(goDB);
    // Its check ends, and whatever notice of it is due comes now.
    goDB->WaitForCheck();
    GiveDamageNotice();
    QApplication::processEvents();
    EXPECT_EQ(damageNotices().size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages.filter(lossQuestion).size(), 1);
    ASSERT_TRUE(goDB);
    EXPECT_TRUE(goDB->IsReadOnly());
    expectWriteCommands(false);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("cat.DEFEKT"))));
    window.reset();
    CloseDB();
    EXPECT_TRUE(fileBytes(path) == before) << "the damaged catalogue was written to";
}

// Answered No, the damaged catalogue is read as it is: the views meet its damage at every
// switch, yet the notice stays the one message about it, and no box repeats the engine's
// English; the status line says, for as long as it is open and in the language chosen, that it
// is damaged and open for reading only. So whether the opening found the damage or the check
// beside the window.
TEST_F(DamagedCatalogueWindow, ReadAsItIsItsDamageIsSaidOnceAndTheStatusLineKeepsSayingIt)
{
    // A copy of its own for each: a compaction declined is not offered again for that file.
    const QString copy = dir.filePath(QStringLiteral("beside.MDB"));
    ASSERT_TRUE(QFile::copy(path, copy));
    QDir().mkpath(gtLangPath);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVARIN_SHIPPED_LANG "English.lng"), gtLangPath + QStringLiteral("English.lng")));
    answer = vbNo;
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "checked beside the window" : "checked at the opening");
        const QString file = beside ? copy : path;
        messages.clear();
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + file + QStringLiteral("\r\n"));
        SetForegroundCheckLimit(beside ? 0 : 8 * 1024 * 1024);
        open();
        ASSERT_TRUE(goDB);
        QElapsedTimer clock;
        clock.start();
        while (messages.isEmpty() && clock.elapsed() < 10000) QApplication::processEvents();
        ASSERT_TRUE(goDB);
        EXPECT_TRUE(goDB->IsReadOnly());
        for (int round = 0; round < 2; ++round) {
            for (int view = 1; view <= 4; ++view) {
                window->BuildView(view);
                QApplication::processEvents();
            }
        }
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Datenbank ist beschädigt: ") + file)) << messages[0].toStdString();
        expectDamageOnTheStatusLine(true);
        if (beside) {
            // In the language the user switches to, and still without a box.
            QAction* english = window->languageMenu()->actions().value(1);
            ASSERT_TRUE(english);
            english->trigger();
            EXPECT_EQ(window->findChild<StatusPanel*>(QStringLiteral("lblDamaged"))->text(),
                      QStringLiteral("The database is damaged and open for reading only"));
            EXPECT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
            window->languageMenu()->actions().value(0)->trigger();
            expectDamageOnTheStatusLine(true);
        }
        window.reset();
        CloseDB();
    }
}

// A sound catalogue that cannot be written opens for reading with its notice; importing,
// deleting and compacting it are off.
TEST_F(DamagedCatalogueWindow, CatalogueThatCannotBeWrittenHasNoWriteCommands)
{
    const QString sound = dir.filePath(QStringLiteral("sound.MDB"));
    DbError e;
    auto db = CreateCatalogue(sound, kProgramKey, &e);
    ASSERT_TRUE(db);
    ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath, iFileType) Values ('a.atr', '/p/a.atr', 1)")));
    db->Close();
    writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + sound + QStringLiteral("\r\n"));
    Database::SetOpenReadOnly(true);
    const auto writable = qScopeGuard([] { Database::SetOpenReadOnly(false); });
    open();
    ASSERT_TRUE(goDB);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Datenbank kann nicht geschrieben werden"))) << messages[0].toStdString();
    ASSERT_EQ(window->lstMainFiles()->ItemCount(), 1);
    expectWriteCommands(false);
    EXPECT_FALSE(enabled("mnuCompactDB"));
    EXPECT_EQ(window->CountText(), QStringLiteral("Dateien: 1/1"));
    expectDamageOnTheStatusLine(false);
}

// A list whose rows cannot be read shows none: not blank rows of the keys an intact index still
// holds (page 2, the root of the files' table, lost), nor a count of 0 for a list that failed to
// open (pages in the middle lost). The status line says why (the notice was the one message),
// the list's count is unknown, and nothing is offered to start or to edit.
TEST_F(DamagedCatalogueWindow, ListWhoseRowsCannotBeReadShowsNoneAndCountsUnknown)
{
    const QString rootLost = dir.filePath(QStringLiteral("root.MDB"));
    writeCatalogue(rootLost);
    QFile f(rootLost);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(1024));
    f.write(QByteArray(1024, '\0'));
    f.close();
    answer = vbNo;
    for (const QString& file : {rootLost, path}) {
        SCOPED_TRACE(file.toStdString());
        messages.clear();
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + file + QStringLiteral("\r\n"));
        open();
        ASSERT_TRUE(goDB);
        QApplication::processEvents();
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Datenbank ist beschädigt: ") + file)) << messages[0].toStdString();
        expectDamageOnTheStatusLine(true);
        EXPECT_EQ(window->lstMainFiles()->ItemCount(), 0);
        EXPECT_TRUE(window->CountText().startsWith(QStringLiteral("Dateien: ?/"))) << window->CountText().toStdString();
        window->lstMainFiles()->setSelectedIndex(0);
        EXPECT_FALSE(enabled("mnuDetails"));
        EXPECT_FALSE(window->findChild<QMenu*>(QStringLiteral("mnuStart"))->menuAction()->isEnabled());
        window.reset();
        CloseDB();
    }
}

// An import asked for while the catalogue is still checked beside the window waits for the
// check and says so. On a sound catalogue it then adds its file; on a damaged one the damage
// notice is the first word, then why nothing was added, in German, never the engine's English;
// the damaged file stays as it was.
TEST_F(DamagedCatalogueWindow, ImportDuringTheCheckWaitsForItAndTheDamageIsTheFirstWord)
{
    const QString sound = dir.filePath(QStringLiteral("sound.MDB"));
    writeCatalogue(sound);
    // Damage the window's first reads do not meet, only the check: the history's last page.
    const QString damaged = dir.filePath(QStringLiteral("history.MDB"));
    writeCatalogue(damaged, 3000);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() - 1024));
        f.write(QByteArray(1024, '\0'));
    }
    const QByteArray damagedBytes = fileBytes(damaged);
    const QString program = dir.filePath(QStringLiteral("NEW.XEX"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xff new");
    }
    SetForegroundCheckLimit(0);
    answer = vbNo;
    for (const QString& file : {sound, damaged}) {
        SCOPED_TRACE(file.toStdString());
        messages.clear();
        // The check is held until the job window has been seen waiting for it.
        std::atomic<bool> release{false};
        SetFileCheckHook([&release] {
            // Only against a hang when the job never waits where it can be seen.
            const QDeadlineTimer guard(20000);
            while (!release && !guard.hasExpired()) QThread::msleep(1);
        });
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + file + QStringLiteral("\r\n"));
        open();
        ASSERT_TRUE(goDB);
        ASSERT_TRUE(goDB->Checking());
        EXPECT_EQ(FirstJobText(*window, program, release), QStringLiteral("Warten auf die Prüfung der Datenbank..."));
        for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("Cannot update"))) << m.toStdString();
        if (file == sound) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(window->lstMainFiles()->ItemCount(), 1);   // the new files
        } else {
            ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Datenbank ist beschädigt: ") + damaged)) << messages[0].toStdString();
            EXPECT_EQ(messages[1], QStringLiteral("Die Datenbank kann nicht geschrieben werden und ist nur zum Lesen geöffnet: ")
                                       + damaged + QStringLiteral("\r\n\r\nHinzugefügte Dateien: 0"));
        }
        window.reset();
        CloseDB();
    }
    EXPECT_TRUE(fileBytes(damaged) == damagedBytes) << "the damaged catalogue was written to";
}

#include "mainwindowtest.h"

#include "catalogue/import/frmprocess.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/tree/usertree.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/database.h"
#include "platform/db/filecheck.h"
#include "platform/gui/eventwait.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <atomic>

using namespace tv;

namespace {

// The main window, reading as the program reads, over a catalogue of 3000 files in three
// categories written before the indexes of kAddedIndexes, opened as a large one: checked and
// given its indexes beside the window. The first index is held until the test lets it go.
class OlderCatalogueWindow : public MainFolderTest {
protected:
    void SetUp() override
    {
        MainFolderTest::SetUp();
        path = dir.filePath(QStringLiteral("older.MDB"));
        DbError e;
        auto db = CreateCatalogue(path, kProgramKey, &e);
        ASSERT_TRUE(db);
        for (const char* sql : kAddedIndexes) ASSERT_FALSE(db->Execute(QStringLiteral("DROP INDEX ") + AddedIndexName(sql)));
        ASSERT_FALSE(db->BeginTrans());
        for (int c = 1; c <= 3; ++c)
            ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into Category (ID, tCategory) Values (%1, 'Kategorie %1')").arg(c)));
        for (int i = 0; i < 3000; ++i)
            ASSERT_FALSE(db->Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath, iFileType, Category_ID) "
                                                    "Values ('f%1.atr', '/p/f%1.atr', 1, %2)").arg(i).arg(i % 3 + 1)));
        ASSERT_FALSE(db->CommitTrans());
        db->Close();
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + path + QStringLiteral("\r\n"));
        SetForegroundCheckLimit(0);
        SetBackgroundReads([](const std::function<bool()>& finished) { WaitWithEvents(finished); }, -1);
        SetWriteAfterCheckHook([this](int step) {
            if (step != 1) return;
            held = true;
            // Only against a hang when the test never lets it go.
            const QDeadlineTimer guard(30000);
            while (!released && !guard.hasExpired()) QThread::msleep(1);
        });
    }
    void TearDown() override
    {
        released = true;
        window.reset();
        CloseDB();
        SetWriteAfterCheckHook(nullptr);
        SetBackgroundReads(nullptr, 0);
        SetForegroundCheckLimit(8 * 1024 * 1024);
        MainFolderTest::TearDown();
    }
    static bool serveUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer bound(60000);
        while (!done() && !bound.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QString path;
    std::atomic<bool> held{false}, released{false};
    std::unique_ptr<frmMain> window;
};

} // namespace

// While the first index is built, the user chooses "Kategorien": the view is read and shown
// while the index is still being built, then an import asked for waits for the indexes (the
// job says so) and adds its file once they stand.
TEST_F(OlderCatalogueWindow, AViewChosenDuringTheIndexBuildIsReadAndAnImportAskedThenRunsAfterIt)
{
    window = std::make_unique<frmMain>();
    window->show();
    ASSERT_TRUE(serveUntil([this] { return held.load(); }));
    ASSERT_TRUE(goDB && goDB->Name() == path);

    window->BuildView(kViewCategories);
    EXPECT_TRUE(goDB->Checking()) << "the view waited for the indexes";
    EXPECT_EQ(window->treeMain()->ItemCount(), 4);   // "Kategorien" and the three categories
    EXPECT_EQ(window->lstMain()->ItemCount(), 3000);

    const QString program = dir.filePath(QStringLiteral("NEW.XEX"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xff new");
    }
    EXPECT_EQ(FirstJobText(*window, program, released), QStringLiteral("Warten auf die Prüfung der Datenbank..."));
    EXPECT_FALSE(goDB->Checking());
    QString none;
    EXPECT_EQ(LookupField(QStringLiteral("count(*)"), QStringLiteral("MainFiles"), none), QStringLiteral("3001"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

#include "olderwindow.h"

#include "catalogue/import/frmprocess.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/tree/usertree.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/database.h"
#include "platform/db/filecheck.h"
#include "platform/gui/eventwait.h"
#include "platform/gui/statuspanel.h"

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
class OlderCatalogueWindow : public OlderCatalogueWindowTest {
protected:
    void SetUp() override
    {
        OlderCatalogueWindowTest::SetUp();
        MakeOlderCatalogue([](Database& db) {
            for (int i = 0; i < 3000; ++i)
                ASSERT_FALSE(db.Execute(QStringLiteral("Insert Into MainFiles (tFile, tPath, iFileType, Category_ID) "
                                                       "Values ('f%1.atr', '/p/f%1.atr', 1, %2)").arg(i).arg(i % 3 + 1)));
        });
    }
};

} // namespace

// While the first index is built, the user chooses "Kategorien": the view is read and shown
// while the index is still being built, then an import asked for waits for the indexes (the
// job says so, in words of their own: the check is over) and adds its file once they stand.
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
    // The window has learnt that the build began.
    const auto* work = window->findChild<StatusPanel*>(QStringLiteral("lblCatalogueWork"));
    ASSERT_TRUE(work);
    ASSERT_TRUE(serveUntil([work] { return work->text().startsWith(QStringLiteral("Neue Indizes werden angelegt (1/")); }))
        << work->text().toStdString();
    EXPECT_EQ(FirstJobText(*window, program, released), QStringLiteral("Warten auf die neuen Indizes der Datenbank..."));
    EXPECT_FALSE(goDB->Checking());
    QString none;
    EXPECT_EQ(LookupField(QStringLiteral("count(*)"), QStringLiteral("MainFiles"), none), QStringLiteral("3001"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

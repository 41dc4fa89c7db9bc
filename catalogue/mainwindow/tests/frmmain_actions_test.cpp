#include "readingtest.h"

#include "catalogue/core/frminputbox.h"
#include "catalogue/import/clsfilemanager.h"
#include "catalogue/mainwindow/frmmain.h"
#include "catalogue/mainwindow/homepage.h"
#include "catalogue/mainwindow/searchpane.h"
#include "catalogue/mainwindow/sidepane.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/reports/frmcolumnheader.h"
#include "catalogue/reports/reportview.h"
#include "catalogue/reports/simplereport.h"
#include "catalogue/tree/ctreeitem.h"
#include "catalogue/tree/usertree.h"
#include "controls/grid/column.h"
#include "controls/grid/columns.h"
#include "controls/grid/listview.h"
#include "platform/db/recordset.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/systimer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace tv;

namespace {

// The window over the small catalogue of CatalogueTest, its flat list sorted by type: rows 0
// to 4 hold the files 1 BOULDER.ATR, 4 INNER.ATR, 5 TAPE.CAS, 3 PIC.GIF and 2 IT'S.XEX. The
// message boxes are answered by the test (Yes unless `answer` says otherwise); the search
// timer runs by hand.
class MainWindowActions : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        CloseDB();
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + dir.filePath(QStringLiteral("test.MDB")) + QStringLiteral("\r\n"));
        answer = vbYes;
        SysTimer::SetManualMode(true);
        window = std::make_unique<frmMain>();
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(goDB);
    }
    void TearDown() override
    {
        window.reset();
        SysTimer::SetManualMode(false);
        SetInputTextHook(nullptr);
        CatalogueTest::TearDown();
    }
    QAction* command(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }
    SimpleReport* files() const { return window->lstMainFiles(); }
    void type(int box, const QString& text) const { window->searchPane()->cboSearch(box)->setEditText(text); }
    // The tree of view 3 or 4 as the active control, with a node selected.
    void selectNode(const QString& key, int level) const
    {
        window->treeMain()->setFocus();
        window->treeMain()->MouseDown.raise(1, 0, 0, 0);
        ASSERT_TRUE(window->treeMain()->SelectItem(key, level));
    }
    // Types into a search box as a user does: the box's text is taken away with Backspace,
    // the text typed key by key and the search started with Return.
    void search(int box, const QString& text) const
    {
        QLineEdit* edit = window->searchPane()->cboSearch(box)->lineEdit();
        QApplication::setActiveWindow(window.get());
        edit->setFocus();
        while (!edit->text().isEmpty()) {
            edit->end(false);
            QTest::keyClick(edit, Qt::Key_Backspace);
        }
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString categoryName() const
    {
        auto rs = goDB->OpenRecordset(QStringLiteral("SELECT tCategory FROM Category WHERE ID=1"));
        return rs && !rs->IsEOF() ? rs->Fields(0).Value().toString() : QString();
    }
    std::unique_ptr<frmMain> window;
};

// Typing restarts the pause; the search runs once when it ends, and again only after a change.
// Quotes in the text are literal; the stop button empties the boxes and shows every file again.
TEST_F(MainWindowActions, SearchRunsAfterThePauseAndStopRestoresTheList)
{
    SearchPane* pane = window->searchPane();
    EXPECT_FALSE(pane->cmdStopSearch()->isEnabled());
    for (const char* text : {"i", "it", "it'", "it's"}) type(1, QString::fromUtf8(text));
    EXPECT_TRUE(pane->moTimer()->Enabled());
    EXPECT_EQ(files()->ItemCount(), 5);
    // The pause passes (the start pane's tip timer may tick with it).
    pane->moTimer()->fire();
    EXPECT_FALSE(pane->moTimer()->Enabled());
    ASSERT_EQ(files()->ItemCount(), 1);
    EXPECT_EQ(files()->FieldValue(Variant(QStringLiteral("Datei")), 0).text(), QStringLiteral("IT'S.XEX"));
    EXPECT_TRUE(pane->cmdStopSearch()->isEnabled());
    EXPECT_EQ(pane->History(1), QStringList{QStringLiteral("it's")});

    // Typed and taken back before the pause ends: nothing differs, nothing is rebuilt.
    type(2, QStringLiteral("games"));
    type(2, QString());
    files()->setSelectedIndex(0);
    SysTimer::TickAll();
    EXPECT_EQ(window->SelectedFileID(), -2);

    // Enter searches at once; the path box narrows too.
    type(1, QString());
    type(2, QStringLiteral("games"));
    QTest::keyClick(pane->cboSearch(2)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(files()->ItemCount(), 3);
    EXPECT_EQ(pane->History(2), QStringList{QStringLiteral("games")});

    pane->cmdStopSearch()->click();
    EXPECT_EQ(files()->ItemCount(), 5);
    EXPECT_TRUE(pane->Texts().join(QString()).isEmpty());
    EXPECT_FALSE(pane->cmdStopSearch()->isEnabled());
    EXPECT_EQ(pane->History(1), QStringList{QStringLiteral("it's")});

    // The hidden first box counts as a search but narrows nothing.
    type(0, QStringLiteral("x"));
    window->moTimer_Timer();
    EXPECT_TRUE(pane->cmdStopSearch()->isEnabled());
    EXPECT_EQ(files()->ItemCount(), 5);
}

// The box searches for what was typed: an earlier search in its history is not put in place of
// a shorter or differently written text.
TEST_F(MainWindowActions, SearchBoxesTakeTheTypedTextAsItStands)
{
    SearchPane* pane = window->searchPane();
    search(1, QStringLiteral("pic"));
    EXPECT_EQ(files()->ItemCount(), 1);
    ASSERT_EQ(pane->History(1), QStringList{QStringLiteral("pic")});
    search(1, QStringLiteral("p"));  // PIC.GIF and TAPE.CAS
    EXPECT_EQ(pane->cboSearch(1)->currentText(), QStringLiteral("p"));
    EXPECT_EQ(files()->ItemCount(), 2);
    search(1, QStringLiteral("PI"));
    EXPECT_EQ(pane->cboSearch(1)->currentText(), QStringLiteral("PI"));
    EXPECT_EQ(files()->ItemCount(), 1);
}

// Words of SQL typed into a search box are text to look for, in every view and both boxes: the
// list finds the one file whose name and path hold them and keeps its columns.
TEST_F(MainWindowActions, SqlWordsInASearchAreLookedForAsText)
{
    ASSERT_FALSE(goDB->Execute(QStringLiteral(
        "INSERT INTO MainFiles (ID, tFile, tPath, iFileType, lSize, Category_ID, tsLastStarted, lStartCount)"
        " VALUES (6, 'SONGS FROM WHERE UNION ORDER BY GROUP BY HAVING X.ATR',"
        " '/songs from where union order by group by having x/X.ATR', 1, 100, 1, #12/03/2024 10:00:00 am#, 1)")));
    ASSERT_FALSE(goDB->Execute(
        QStringLiteral("INSERT INTO History (MainFiles_ID, tsStarted) VALUES (6, #12/03/2024 10:00:00 am#)")));
    // Each word with a blank on both sides, as the statement's own keywords stand.
    const char* words[] = {"songs from where", "from where union", "where union order", "union order by group",
                           "order by group by", "group by having x", "order by"};
    for (int view = 1; view <= 4; ++view) {
        window->BuildView(view);
        for (int box = 1; box <= 2; ++box) {
            for (const char* word : words) {
                SCOPED_TRACE(QStringLiteral("view %1, box %2: %3").arg(view).arg(box).arg(QLatin1String(word)).toStdString());
                search(box, QString::fromUtf8(word));
                EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
                messages.clear();
                if (view <= 2) {
                    EXPECT_EQ(files()->ItemCount(), 1);  // added after the opening: new in view 2 too
                    EXPECT_TRUE(files()->Columns()->Item(Variant(QStringLiteral("Datei"))));
                } else {
                    EXPECT_EQ(window->lstMain()->ItemCount(), 1);
                    EXPECT_TRUE(window->lstMain()->Columns()->Item(Variant(QStringLiteral("Datei"))));
                }
            }
            search(box, QString());
        }
    }
}

// A search in the categories view keeps the chosen category and narrows its files.
TEST_F(MainWindowActions, SearchNarrowsTheCategoriesView)
{
    window->BuildView(3);
    selectNode(QStringLiteral("2"), 2);  // "Demos"
    type(1, QStringLiteral("t"));
    window->moTimer_Timer();
    ASSERT_TRUE(window->treeMain()->SelectedItem());
    EXPECT_EQ(window->treeMain()->SelectedItem()->Key, QStringLiteral("2"));
    EXPECT_EQ(window->lstMain()->ItemCount(), 1);
    type(1, QStringLiteral("boulder"));
    window->moTimer_Timer();
    EXPECT_EQ(window->lstMain()->ItemCount(), 0);
}

// Several selected rows go at once after the question; No deletes nothing.
TEST_F(MainWindowActions, DeleteSeveralFiles)
{
    files()->setSelectedIndex(0);
    files()->setItemSelected(2, true);
    files()->setItemSelected(4, true);
    answer = vbNo;
    command("mnuDel")->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Anzahl der zu löschenden Dateien aus der Datenbank: 3"));
    EXPECT_EQ(files()->ItemCount(), 5);
    answer = vbYes;
    command("mnuDel")->trigger();
    EXPECT_EQ(window->StatusText(), QStringLiteral("Gelöschte Dateien: 3"));
    EXPECT_EQ(files()->ItemCount(), 2);
    EXPECT_EQ(window->CountText(), QStringLiteral("Dateien: 2/2"));
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM MainFiles ORDER BY ID")), (std::vector<int>{3, 4}));
    EXPECT_EQ(ids(QStringLiteral("SELECT MainFiles_ID FROM History ORDER BY ID")), (std::vector<int>{1, 1, 2}));
}

// The user types into "Datei", then, before the typing pause ends, clicks a row and presses Entf:
// the question about that row stands in front of the list, and the pause passing meanwhile
// changes nothing behind it (the list and its chosen row stay as the question found them). "Ja"
// deletes the row the user saw chosen and "Nein" nothing; the search runs once the question is
// answered. A window opened on the chosen rows (Strg+D on two rows) holds the search the same way.
TEST_F(MainWindowActions, TheListStaysAsItIsWhileTheUserIsAskedAboutIt)
{
    QApplication::setActiveWindow(window.get());
    QLineEdit* box = window->searchPane()->cboSearch(1)->lineEdit();
    const QPoint boxPoint = box->mapTo(window.get(), box->rect().center());
    const auto fileAt = [this](int row) { return files()->FieldValue(Variant(QStringLiteral("Datei")), row).text(); };
    // Typed, then a row clicked (and a second one with Ctrl) before the pause ends.
    const auto typeThenChoose = [&](std::vector<int> rows) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, boxPoint);
        typeInto(window->windowHandle(), QStringLiteral("pic"));
        ASSERT_EQ(box->text(), QStringLiteral("pic"));
        ASSERT_TRUE(window->searchPane()->moTimer()->Enabled());
        for (size_t i = 0; i < rows.size(); ++i)
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                              RowPoint(files()->grid(), window.get(), rows[i]));
    };
    const auto searchAgain = [&] {
        EXPECT_EQ(SysTimer::TickAll(), 1);
        ASSERT_EQ(files()->ItemCount(), 1);
        EXPECT_EQ(fileAt(0), QStringLiteral("PIC.GIF"));
        type(1, QString());
        SysTimer::TickAll();
    };

    for (const int reply : {int(vbNo), int(vbYes)}) {
        SCOPED_TRACE(reply);
        typeThenChoose({0});
        ASSERT_EQ(fileAt(files()->SelectedIndex()), QStringLiteral("BOULDER.ATR"));
        int asked = 0, rowsBehind = -1;
        QString chosenBehind;
        SetMsgBoxHook([&](const QString&, int, const QString&) {
            ++asked;
            // The pause ends while the question is open.
            SysTimer::TickAll();
            rowsBehind = files()->ItemCount();
            chosenBehind = fileAt(files()->SelectedIndex());
            return reply;
        });
        QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
        SetMsgBoxHook(nullptr);
        ASSERT_EQ(asked, 1);
        EXPECT_EQ(rowsBehind, 5);
        EXPECT_EQ(chosenBehind, QStringLiteral("BOULDER.ATR"));
        EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM MainFiles ORDER BY ID")),
                  reply == vbYes ? (std::vector<int>{2, 3, 4, 5}) : (std::vector<int>{1, 2, 3, 4, 5}));
        searchAgain();
    }

    // The rows now: INNER.ATR, TAPE.CAS, PIC.GIF, IT'S.XEX.
    typeThenChoose({0, 3});
    int rowsBehind = -1;
    bool answered = false;
    QTimer details;
    details.setInterval(10);
    QObject::connect(&details, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answered || !modal || modal->objectName() != QLatin1String("frmCategory")) return;
        answered = true;
        SysTimer::TickAll();
        rowsBehind = files()->ItemCount();
        QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
    });
    details.start();
    QTest::keyClick(window->windowHandle(), Qt::Key_D, Qt::ControlModifier);
    details.stop();
    ASSERT_TRUE(answered);
    EXPECT_EQ(rowsBehind, 4);
    searchAgain();
}

// An open menu stands in front of the list as a question does. Typed into "Datei", then the
// edit menu opened by a right click on a row, or "Bearbeiten" opened with Alt+B: the pause
// passing while the menu is open changes nothing behind it (the list keeps its rows, the clicked
// row stays chosen for the menu's command), and the search runs once the menu is closed.
TEST_F(MainWindowActions, TheListStaysAsItIsWhileAMenuIsOpenOverIt)
{
    QApplication::setActiveWindow(window.get());
    QLineEdit* box = window->searchPane()->cboSearch(1)->lineEdit();
    const QPoint boxPoint = box->mapTo(window.get(), box->rect().center());
    const auto fileAt = [this](int row) { return files()->FieldValue(Variant(QStringLiteral("Datei")), row).text(); };
    auto* edit = qobject_cast<QMenu*>(command("mnuDel")->parent());
    ASSERT_TRUE(edit);
    struct Case {
        const char* name;
        bool rightClick;  // else Alt+B
    };
    for (const Case& c : {Case{"right click on a row", true}, Case{"Alt+B", false}}) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, boxPoint);
        typeInto(window->windowHandle(), QStringLiteral("pic"));
        ASSERT_TRUE(window->searchPane()->moTimer()->Enabled());
        const QString clicked = fileAt(2);
        if (c.rightClick)
            QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, RowPoint(files()->grid(), window.get(), 2));
        else
            QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::AltModifier);
        ASSERT_EQ(QApplication::activePopupWidget(), edit);
        SysTimer::TickAll();
        EXPECT_EQ(files()->ItemCount(), 5);
        if (c.rightClick) {
            EXPECT_EQ(fileAt(files()->SelectedIndex()), clicked);
        }
        QTest::keyClick(edit->windowHandle(), Qt::Key_Escape);
        ASSERT_FALSE(QApplication::activePopupWidget());
        SysTimer::TickAll();
        ASSERT_EQ(files()->ItemCount(), 1);
        EXPECT_EQ(fileAt(0), QStringLiteral("PIC.GIF"));
        type(1, QString());
        SysTimer::TickAll();
        ASSERT_EQ(files()->ItemCount(), 5);
    }
}

// A text typed into "Datei" that its list holds already is no choice from the list: a click on a
// row takes the row out of the list on screen, and the search waits for the typing pause.
TEST_F(MainWindowActions, LeavingTheBoxWithAKnownTextWaitsForThePause)
{
    search(1, QStringLiteral("pic"));
    ASSERT_EQ(files()->ItemCount(), 1);
    QPushButton* stop = window->searchPane()->cmdStopSearch();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, stop->mapTo(window.get(), stop->rect().center()));
    ASSERT_EQ(files()->ItemCount(), 5);
    QLineEdit* box = window->searchPane()->cboSearch(1)->lineEdit();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, box->mapTo(window.get(), box->rect().center()));
    typeInto(window->windowHandle(), QStringLiteral("pic"));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, RowPoint(files()->grid(), window.get(), 0));
    EXPECT_EQ(files()->ItemCount(), 5);
    EXPECT_EQ(files()->FieldValue(Variant(QStringLiteral("Datei")), files()->SelectedIndex()).text(),
              QStringLiteral("BOULDER.ATR"));
    // The pause passes (the list's own timers may tick with it).
    SysTimer::TickAll();
    EXPECT_EQ(files()->ItemCount(), 1);
}

// A delete that fails part-way says so and the list shows what the catalogue still holds.
TEST_F(MainWindowActions, FailedDeleteReportsAndReReads)
{
    ASSERT_FALSE(goDB->Execute(QStringLiteral(
        "CREATE TRIGGER KeepPic BEFORE DELETE ON MainFiles WHEN old.ID=3 BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    files()->setSelectedIndex(0);
    for (int row : {1, 2, 3}) files()->setItemSelected(row, true);
    command("mnuDel")->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Del-Error: Fehler beim Löschen aus der Datenbank: ")))
        << messages[1].toStdString();
    // The list is in name order: rows 0 to 3 are the files 1, 4, 2 and 3.
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM MainFiles ORDER BY ID")), (std::vector<int>{3, 5}));
    EXPECT_EQ(files()->ItemCount(), 2);
    EXPECT_EQ(window->CountText(), QStringLiteral("Dateien: 2/2"));
}

// The check's closing text shows in the status bar before the lists are read again, and is
// still there once they are read, although the re-read selects a row or a node, in the flat
// list and in the categories' tree alike.
TEST_F(MainWindowActions, CheckShowsItsTextBeforeTheListsAreReadAgain)
{
    const QString kept = dir.filePath(QStringLiteral("KEPT.ATR"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_FALSE(goDB->Execute(QStringLiteral("UPDATE MainFiles SET tPath='%1', tUnpackPath=Null").arg(kept)));
    // Once the check has ended: its "Löschen" (answered Yes), then its "OK".
    bool deleted = false, closed = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* job = QApplication::activeModalWidget();
        if (closed || !job || job->objectName() != QLatin1String("frmProcess")) return;
        auto* ok = job->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        if (!ok || ok->text() != QLatin1String("OK")) return;
        if (!std::exchange(deleted, true)) {
            job->findChild<QPushButton*>(QStringLiteral("cmdDelete"))->click();
            return;
        }
        closed = true;
        ok->click();
    });
    driver.start();
    QStringList statusAtReads;   // the status bar as each query of the re-read starts
    SetRecordsetQueryHook([&](const QString&, const std::vector<Variant>&, const QList<bool>&) {
        if (closed) statusAtReads << window->StatusText();
    });
    const auto unhook = qScopeGuard([] { SetRecordsetQueryHook(nullptr); });

    const QString text = QStringLiteral("Nicht gefundene Dateien: 0, Gelöschte Dateien: 1");
    for (const int view : {kViewFiles, kViewCategories}) {
        SCOPED_TRACE(view);
        window->BuildView(view);
        ASSERT_FALSE(goDB->Execute(
            QStringLiteral("INSERT INTO MainFiles (tFile, tPath, iFileType, Category_ID) VALUES ('GONE.ATR', '/gone/GONE.ATR', 1, 1)")));
        deleted = closed = false;
        statusAtReads.clear();
        command("mnuCheckFiles")->trigger();
        ASSERT_TRUE(closed);
        ASSERT_FALSE(statusAtReads.isEmpty());
        EXPECT_EQ(statusAtReads.first(), text);
        EXPECT_EQ(window->StatusText(), text);
        EXPECT_EQ(ids(QStringLiteral("SELECT COUNT(*) FROM MainFiles WHERE tFile='GONE.ATR'")), std::vector<int>{0});
    }
}

// A category goes with its row only; its files stay without category.
TEST_F(MainWindowActions, DeleteCategory)
{
    window->BuildView(3);
    selectNode(QStringLiteral("1"), 2);
    command("mnuDel")->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Möchten Sie die Kategorie 'Spiele' löschen?"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Gelöschte Dateien: 0"));
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM Category")), std::vector<int>{2});
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM MainFiles WHERE Category_ID IS NULL ORDER BY ID")),
              (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(window->treeMain()->ItemCount(), 2);
}

// A start day goes whole: the start in the evening as well as the one in the morning; the other
// day and the files stay.
TEST_F(MainWindowActions, DeleteHistoryDayTakesTheWholeCalendarDay)
{
    window->BuildView(4);
    selectNode(QStringLiteral("45627"), 2);  // 1 Dec 2024
    command("mnuDel")->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Möchten Sie die Chronik '01.12.2024' löschen?"));
    EXPECT_EQ(ids(QStringLiteral("SELECT MainFiles_ID FROM History")), std::vector<int>{2});
    EXPECT_EQ(ids(QStringLiteral("SELECT COUNT(*) FROM MainFiles")), std::vector<int>{5});
    EXPECT_EQ(window->treeMain()->ItemCount(), 2);
}

// The history view counts its start days in the status bar as the categories view counts its
// categories, down to none; emptied day by day, its list never shows the column that is kept
// for the icons, and keeps its own start-time column, which the file list never had.
TEST_F(MainWindowActions, HistoryViewCountsItsDaysAndKeepsItsColumnsWhenEmptied)
{
    window->BuildView(3);
    EXPECT_EQ(window->CountText(), QStringLiteral("Kategorien: 2"));
    window->BuildView(4);
    EXPECT_EQ(window->CountText(), QStringLiteral("Tage: 2"));
    const auto shown = [this](const char* key) {
        const auto column = window->lstMain()->Columns()->Item(Variant(QString::fromUtf8(key)));
        return column && column->Hidden() == 0;
    };
    EXPECT_TRUE(shown("Zuletzt gestartet"));
    struct Case {
        const char* day;
        const char* count;
    } cases[] = {{"45628", "Tage: 1"}, {"45627", "Tage: 0"}};  // 2 and 1 Dec 2024
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        selectNode(QString::fromUtf8(c.day), 2);
        EXPECT_TRUE(shown("Zuletzt gestartet"));
        command("mnuDel")->trigger();
        EXPECT_FALSE(shown("IsArchiv"));
        EXPECT_TRUE(shown("Zuletzt gestartet"));
        EXPECT_TRUE(shown("Datei"));
        EXPECT_EQ(window->CountText(), QString::fromUtf8(c.count));
    }
    EXPECT_TRUE(ids(QStringLiteral("SELECT MainFiles_ID FROM History")).empty());

    ASSERT_FALSE(goDB->Execute(QStringLiteral("UPDATE MainFiles SET Category_ID = Null")));
    ASSERT_FALSE(goDB->Execute(QStringLiteral("DELETE FROM Category")));
    window->BuildView(3);
    EXPECT_EQ(window->CountText(), QStringLiteral("Kategorien: 0"));
}

// In the categories view the list is sorted by the file name and type-ahead searches it, as
// in the flat list: typed keys land on the file whose name begins with them.
TEST_F(MainWindowActions, TypeAheadInTheCategoriesViewSearchesTheFileNames)
{
    window->BuildView(3);
    selectNode(QStringLiteral("-1"), 1);  // every file with a category: BOULDER.ATR, IT'S.XEX
    SimpleReport* list = window->lstMain()->SimpleReport_();
    const auto sortColumn = list->grid()->Columns()->Item(Variant(int32_t(list->SortColumn())));
    ASSERT_TRUE(sortColumn);
    EXPECT_EQ(sortColumn->Key(), QStringLiteral("Datei"));
    QApplication::setActiveWindow(window.get());
    list->grid()->ScrollWnd()->setFocus(Qt::TabFocusReason);
    list->setSelectedIndex(0);
    for (const char key : {'i', 't'}) QTest::keyClick(window->windowHandle(), key);
    EXPECT_EQ(list->FieldValue(Variant(QStringLiteral("Datei"))).text(), QStringLiteral("IT'S.XEX"));
    // The typing pause ends: its timer's tick searches what was typed, and the next key starts
    // a new search.
    ASSERT_TRUE(list->typeAheadTimer());
    list->typeAheadTimer()->fire();
    EXPECT_EQ(list->FieldValue(Variant(QStringLiteral("Datei"))).text(), QStringLiteral("IT'S.XEX"));
    QTest::keyClick(window->windowHandle(), 'b');
    EXPECT_EQ(list->FieldValue(Variant(QStringLiteral("Datei"))).text(), QStringLiteral("BOULDER.ATR"));
}

// Delete acts on the tree or the drill-down list, whichever has the focus; with the focus in a
// side pane it deletes nothing, whatever was used last.
TEST_F(MainWindowActions, DeleteInTheTreeViewsNeedsTheFocusInTreeOrList)
{
    window->BuildView(3);
    selectNode(QStringLiteral("2"), 2);  // "Demos"
    window->lvViews()->list()->setFocus();
    QTest::keyClick(window->lvViews()->list(), Qt::Key_Delete);
    command("mnuDel")->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ids(QStringLiteral("SELECT COUNT(*) FROM Category")), std::vector<int>{2});

    window->treeMain()->setFocus();
    answer = vbNo;
    command("mnuDel")->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Möchten Sie die Kategorie 'Demos' löschen?")});
}

// A double click on a category renames it; a name with an apostrophe is kept as typed, the own
// name changes nothing and another category's name is refused.
TEST_F(MainWindowActions, RenameCategoryOnDoubleClick)
{
    window->BuildView(3);
    selectNode(QStringLiteral("1"), 2);
    QString name;
    QString offered;
    SetInputTextHook([&](const QString&, const QString&, const QString& text) {
        offered = text;
        return name;
    });
    name = QStringLiteral("Jack's");
    window->treeMain()->DblClick.raise();
    EXPECT_EQ(offered, QStringLiteral("Spiele"));
    EXPECT_EQ(categoryName(), name);
    ASSERT_TRUE(window->treeMain()->SelectedItem());
    EXPECT_EQ(window->treeMain()->SelectedItem()->Text, name);
    name = QStringLiteral("demos");
    command("mnuDetails")->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Diese Kategorie besteht schon!")});
    EXPECT_EQ(categoryName(), QStringLiteral("Jack's"));
    // The root node and the history's days are not renamed.
    selectNode(QStringLiteral("-1"), 1);
    offered.clear();
    window->treeMain()->DblClick.raise();
    EXPECT_TRUE(offered.isEmpty());
}

// Which commands the selection allows, and the selected file kept for start and preview.
TEST_F(MainWindowActions, CommandsFollowTheSelection)
{
    struct State {
        bool del, details, start, newCat;
    };
    auto expectState = [this](const State& s) {
        EXPECT_EQ(command("mnuDel")->isEnabled(), s.del);
        EXPECT_EQ(command("tbDel")->isEnabled(), s.del);
        EXPECT_EQ(command("mnuDetails")->isEnabled(), s.details);
        EXPECT_EQ(command("tbEdit")->isEnabled(), s.details);
        EXPECT_EQ(command("mnuFilepath")->isEnabled(), s.start);
        EXPECT_EQ(command("tbStart")->isEnabled(), s.start);
        EXPECT_EQ(window->lvStart()->isEnabled(), s.start);
        EXPECT_EQ(command("mnuNewCat")->isVisible(), s.newCat);
    };
    files()->setSelectedIndex(2);  // IT'S.XEX in the name-ordered list
    {
        SCOPED_TRACE("flat list");
        expectState({true, true, true, false});
        EXPECT_EQ(window->SelectedFileID(), -2);
        EXPECT_EQ(window->CurrentFileType(), 11);
        EXPECT_EQ(window->StatusText(), QStringLiteral("IT'S.XEX"));
    }
    window->BuildView(3);
    selectNode(QStringLiteral("2"), 2);
    {
        SCOPED_TRACE("category node");
        expectState({true, true, false, true});
        EXPECT_EQ(window->SelectedFileID(), 0);
        EXPECT_EQ(window->StatusText(), QStringLiteral("Demos"));
    }
    window->lstMain()->ItemClick.raise(0, 1, 0);
    window->lstMain()->setSelectedIndex(0);
    {
        SCOPED_TRACE("drill-down row");
        expectState({true, true, true, true});
        EXPECT_EQ(window->SelectedFileID(), 2);
    }
    window->BuildView(4);
    selectNode(QStringLiteral("45628"), 2);
    {
        SCOPED_TRACE("start day");
        expectState({true, false, false, false});
    }
    selectNode(QStringLiteral("-1"), 1);
    {
        SCOPED_TRACE("root node");
        expectState({false, false, false, false});
    }
}

// Details on several rows opens the category window for them; its choice reaches every row.
TEST_F(MainWindowActions, DetailsOnSeveralRowsSetsTheirCategory)
{
    files()->setSelectedIndex(2);
    files()->setItemSelected(4, true);
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("frmCategory")) return;
        modal->findChild<QComboBox*>()->setEditText(QStringLiteral("Neu"));
        modal->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    });
    timer.start();
    command("mnuDetails")->trigger();
    EXPECT_EQ(ids(QStringLiteral("SELECT F.ID FROM MainFiles F JOIN Category C ON F.Category_ID=C.ID"
                                 " WHERE C.tCategory='Neu' ORDER BY F.ID")),
              (std::vector<int>{2, 5}));
}

// A right click on a row opens the edit menu; one on the header the list's column menu.
TEST_F(MainWindowActions, RightClicksOpenTheMenus)
{
    files()->ItemClick.raise(0, 2, 0);
    auto* edit = qobject_cast<QWidget*>(command("mnuDel")->parent());
    ASSERT_TRUE(qobject_cast<QMenu*>(edit));
    EXPECT_TRUE(edit->isVisible());
    edit->hide();
    files()->grid()->HeaderClick.raise(4, 2);
    ASSERT_TRUE(files()->contextMenu());
    EXPECT_TRUE(files()->contextMenu()->isVisible());
    files()->contextMenu()->hide();
}

// The keyboard opens the edit menu too: the Menu key and Shift+F10 on the focused list, in
// the files view and in the categories view, at the list's current row.
TEST_F(MainWindowActions, TheMenuKeyAndShiftF10OpenTheEditMenu)
{
    auto* edit = qobject_cast<QMenu*>(command("mnuDel")->parent());
    ASSERT_TRUE(edit);
    for (const int view : {1, 3}) {
        SCOPED_TRACE(view);
        window->BuildView(view);
        SimpleReport* list = view == 1 ? files() : window->lstMain()->SimpleReport_();
        if (view == 3) selectNode(QStringLiteral("1"), 2);  // "Spiele": one file
        list->setSelectedIndex(0);
        for (const auto& [key, modifier] : {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QApplication::setActiveWindow(window.get());
            list->grid()->ScrollWnd()->setFocus();
            ASSERT_TRUE(list->grid()->ScrollWnd()->HasFocus());
            QTest::keyClick(window->windowHandle(), key, modifier);
            EXPECT_TRUE(edit->isVisible()) << key;
            // At the list, not wherever the mouse pointer happens to be.
            const QRect shown(list->mapToGlobal(QPoint(0, 0)), list->size());
            EXPECT_TRUE(shown.contains(edit->pos())) << key;
            edit->hide();
        }
    }
}

// "Spalten anordnen" leaves the rows the user selected selected, whether the dialog hides a
// column or adds the category column (which reads the list again).
TEST_F(MainWindowActions, TheColumnDialogKeepsTheSelection)
{
    for (const int row : {2 /* "Größe" */, -1 /* the category row, last */}) {
        SCOPED_TRACE(row);
        files()->setSelectedIndex(1);
        files()->setItemSelected(3, true);
        QTimer::singleShot(0, [row] {
            auto* dialog = qobject_cast<frmColumnHeader*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* headers = dialog->lvHeaders();
            headers->SetBookmark(row < 0 ? headers->RowCount() - 1 : row, -1, 0);
            dialog->cmdAction(dialog->cmdAction(3)->isEnabled() ? 3 : 2)->click();
            dialog->cmdOk()->click();
        });
        command("mnuEditHeader")->trigger();
        QStringList selected;
        const Collection<cListItem> items = files()->SelectedItems();
        for (int i = 1; i <= items.count(); ++i) selected << QString::number(items.item(i)->Row);
        EXPECT_EQ(selected, (QStringList{"1", "3"}));
    }
}

// The selection pane: a click on the active selection opens the selection window, a click on
// the header switches the selection off.
TEST_F(MainWindowActions, SelectionPaneClicks)
{
    vantile::ListView* pane = window->lvFilter()->list();
    // Row 4 of the name-ordered pane is "Kassetten".
    window->lvFilter()->list()->SetBookmark(4, -1, 0);
    EXPECT_EQ(files()->ItemCount(), 1);
    bool opened = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("frmMainFilter")) return;
        opened = true;
        modal->close();
    });
    timer.start();
    int16_t button = 1, shift = 0;
    bool cancel = false;
    pane->MouseDown.raise(button, shift, 0, 0, cancel);
    pane->ItemClick.raise(4, 0, 1, 0, 0, 0);
    EXPECT_TRUE(opened);
    pane->HeaderClick.raise(0, 1);
    EXPECT_EQ(window->lvFilter()->CurrentRow(), 0);
    EXPECT_EQ(files()->ItemCount(), 5);
}

// The home page opens in the desktop's browser, the English page while a language is chosen;
// a desktop without a browser is said so, as the opener finds it at once or after a while.
TEST_F(MainWindowActions, HomepageOpensTheLanguagesPageOrSaysWhyNot)
{
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString opened = dir.filePath(QStringLiteral("opened.txt"));
    const auto writeOpener = [&](const QByteArray& script) { ASSERT_TRUE(WriteOpener(bin, script)); };
    const QByteArray oldPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&oldPath] { qputenv("PATH", oldPath); });
    qputenv("PATH", bin.toUtf8() + ':' + oldPath);

    writeOpener("echo \"$1\" >> '" + opened.toUtf8() + "'\n");
    // The opener is waited for by the event loop; its sign goes when it has ended.
    const auto openerEnded = [&] { return QTest::qWaitFor([&] { return window->cursor().shape() != Qt::BusyCursor; }, 10000); };
    command("mnuHomepage")->trigger();
    ASSERT_TRUE(openerEnded());
    gtLanguageFile = QStringLiteral("English.lng");
    window->mnuHomepage_Click();
    gtLanguageFile.clear();
    ASSERT_TRUE(openerEnded());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    QFile record(opened);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(record.readAll()), kHomepageGerman + QLatin1Char('\n') + kHomepageEnglish + QLatin1Char('\n'));

    for (const char* opener : {"exit 3\n", "/bin/sleep 2\nexit 3\n"}) {
        SCOPED_TRACE(opener);
        messages.clear();
        writeOpener(opener);
        command("mnuHomepage")->trigger();
        QDeadlineTimer deadline(10000);
        while (messages.isEmpty() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        EXPECT_EQ(messages, QStringList{QStringLiteral("Die Homepage konnte nicht geöffnet werden: ") + kHomepageGerman
                                        + QStringLiteral("\n\nDer Desktop kennt keinen Browser.")});
    }
}

} // namespace



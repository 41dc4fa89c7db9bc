// Where the keyboard focus goes around the main window's reads and menus: the control the user
// clicked into last keeps it when a read ends or a menu is closed, and the keys typed next go there.

#include "readingtest.h"

#include "catalogue/mainwindow/searchpane.h"
#include "catalogue/mainwindow/sidepane.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/tree/treepaint.h"
#include "catalogue/tree/usertree.h"
#include "controls/scrollview/scrollview.h"
#include "platform/gui/surface.h"
#include "platform/gui/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace tv;

namespace {

// A point on the text of the tree's row `row` (0: the root) of level `level`, as a point of
// `window`.
QPoint TreeRowPoint(UserTree* tree, QWidget* window, int row, int level)
{
    const int x = RowGeometry(level, tree->Indentation(), tree->Style() == 1).textX + 8;
    QWidget* surface = tree->scrollView()->findChild<OwnerDrawSurface*>();
    return surface->mapTo(window, QPoint(x, row * kTreeRowHeight + kTreeRowHeight / 2));
}

} // namespace

// A click that starts a read (a view chosen in the "Ansicht" pane, a category in the tree), and
// while the read runs the button goes up, a click into the "Datei" box and some letters: the
// letters show, and once the read is over the box still has the focus, so that what the user
// types next goes on in it.
TEST_F(MainWindowReadingInBackground, TheSearchBoxClickedIntoDuringAReadKeepsTheFocusAfterIt)
{
    const auto window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QComboBox* box = window->searchPane()->cboSearch(1);
    const QPoint boxPoint = box->lineEdit()->mapTo(window.get(), box->lineEdit()->rect().center());
    struct Case {
        const char* name;
        int from;
        std::function<QPoint()> where;  // what the click that starts the read is on
        int to;
    };
    const Case cases[] = {
        {"Dateien in the view pane", kViewCategories,
         [&] { return RowPoint(window->lvViews()->list(), window.get(), kViewFiles - 1); }, kViewFiles},
        {"Kategorien in the view pane", kViewFiles,
         [&] { return RowPoint(window->lvViews()->list(), window.get(), kViewCategories - 1); }, kViewCategories},
        {"a category in the tree", kViewCategories, [&] { return TreeRowPoint(window->treeMain(), window.get(), 1, 2); },
         kViewCategories},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->BuildView(c.from);
        box->setEditText(QString());
        window->moTimer_Timer();
        QApplication::processEvents();
        const QPoint at = c.where();
        bool read = false;
        holdNextRead([&] {
            read = true;
            QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, boxPoint);
            typeInto(window->windowHandle(), QStringLiteral("dash"));
        });
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(read) << "the click started no read";
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(window->ViewMode(), c.to);
        EXPECT_TRUE(box->hasFocus());
        typeInto(window->windowHandle(), QStringLiteral("x"));
        EXPECT_EQ(box->currentText(), QStringLiteral("dashx"));
    }
}

// A menu of the menu bar opened with the mouse and closed with Escape: the search box the user
// was in has the focus again, shown, and Strg+O opens its dialog. Without that the bar held
// the focus with nothing drawn for it, and letters went to its access letters.
TEST_F(MainWindowView, AMenuClosedWithEscapeGivesTheFocusBackToTheControlItWasIn)
{
    auto window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QComboBox* box = window->searchPane()->cboSearch(1);
    const QPoint boxPoint = box->lineEdit()->mapTo(window.get(), box->lineEdit()->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, boxPoint);
    ASSERT_TRUE(box->hasFocus());
    QMenuBar* bar = window->menuBar();
    QAction* extras = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("mnuExtras")) extras = a;
    ASSERT_TRUE(extras);
    const QPoint title = bar->mapTo(window.get(), bar->actionGeometry(extras).center());
    const auto openExtras = [&]() -> QMenu* {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, title);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    // An item ticked, then the menu opened again and closed with Escape.
    QMenu* menu = openExtras();
    ASSERT_TRUE(menu);
    QAction* compact = nullptr;
    for (QAction* a : menu->actions())
        if (a->isCheckable()) compact = a;
    ASSERT_TRUE(compact);
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(compact).center());
    ASSERT_TRUE(compact->isChecked());
    menu = openExtras();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_TRUE(box->hasFocus());
    int dialogs = 0;
    SetFileDialogHook([&](const FileDialogRequest&) {
        ++dialogs;
        return QString();
    });
    QTest::keyClick(window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs, 1);
    typeInto(window->windowHandle(), QStringLiteral("a"));
    EXPECT_EQ(box->currentText(), QStringLiteral("a"));
}

// A menu of the menu bar opened by its letter (Alt+D, Alt+B) and closed with Escape: the search
// box the user was in has the focus again, and "ab" typed next goes into it, not to the bar's
// access letters (A opened "Ansicht").
TEST_F(MainWindowView, AMenuOpenedByItsLetterAndClosedWithEscapeGivesTheFocusBack)
{
    auto window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QComboBox* box = window->searchPane()->cboSearch(1);
    const QPoint boxPoint = box->lineEdit()->mapTo(window.get(), box->lineEdit()->rect().center());
    for (const Qt::Key letter : {Qt::Key_D, Qt::Key_B}) {
        SCOPED_TRACE(letter);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, boxPoint);
        box->setEditText(QString());
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(window->windowHandle(), letter, Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_TRUE(box->hasFocus());
        typeInto(window->windowHandle(), QStringLiteral("ab"));
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(box->currentText(), QStringLiteral("ab"));
        if (QWidget* open = QApplication::activePopupWidget()) open->hide();
    }
}

// Where the keyboard focus goes around the main window's reads: the control the user clicked
// into last keeps it when a read ends, and the keys typed after the read go there.

#include "readingtest.h"

#include "catalogue/mainwindow/searchpane.h"
#include "catalogue/mainwindow/sidepane.h"
#include "catalogue/mainwindow/viewsql.h"
#include "catalogue/tree/treepaint.h"
#include "catalogue/tree/usertree.h"
#include "controls/scrollview/scrollview.h"
#include "platform/gui/surface.h"

#include <QComboBox>
#include <QLineEdit>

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

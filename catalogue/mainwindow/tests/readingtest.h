#pragma once

#include "mainwindowtest.h"

#include "catalogue/mainwindow/frmmain.h"
#include "controls/grid/listview.h"
#include "platform/db/backgroundreads.h"
#include "platform/db/recordset.h"
#include "platform/gui/eventwait.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// The main window over the small catalogue of CatalogueTest, as tests of its views and of input
// during its reads use it.

// The window over the small catalogue, named in the settings as the last one used.
class MainWindowView : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        catalogue = dir.filePath(QStringLiteral("test.MDB"));
        tv::CloseDB();
        writeIni(QStringLiteral("[MAIN]\r\nDatabase=") + catalogue + QStringLiteral("\r\n"));
        tv::SetMsgBoxHook([this](const QString& prompt, int, const QString&) {
            messages << prompt;
            return tv::vbOK;
        });
    }
    void TearDown() override
    {
        tv::SetMsgBoxHook(nullptr);
        tv::SetFileDialogHook(nullptr);
        CatalogueTest::TearDown();
    }
    std::unique_ptr<tv::frmMain> openWindow()
    {
        auto window = std::make_unique<tv::frmMain>();
        window->show();
        QApplication::processEvents();
        QApplication::processEvents();
        return window;
    }
    QString catalogue;
    QStringList messages;
};

// The window as the program runs it on a large catalogue: every list read by key, each read on
// the background connection, and the window's events handled while every read is waited for.
class MainWindowReadingInBackground : public MainWindowView {
protected:
    void SetUp() override
    {
        MainWindowView::SetUp();
        tv::SetKeyedRowsThreshold(0);
        tv::SetBackgroundReads(
            [this](const std::function<bool()>& finished) {
                ++waits;
                tv::WaitWithEvents([&] {
                    if (onWait) onWait();
                    return finished();
                });
            },
            -1);
    }
    void TearDown() override
    {
        tv::SetBackgroundRowFault(nullptr);
        tv::SetBackgroundReads(nullptr, 0);
        tv::SetKeyedRowsThreshold(tv::kKeyedRowsDefault);
        // The end of the last wait is queued for the event loop, and the input meanwhile is
        // taken as the wait's until it runs: let it run, or the next test's windows miss the
        // keys and clicks sent to them.
        QCoreApplication::sendPostedEvents();
        MainWindowView::TearDown();
    }
    // Holds the next background read at its first row until `duringRead` has run in the wait
    // for it: the read runs while the user's input meanwhile is handled.
    void holdNextRead(std::function<void()> duringRead)
    {
        held.armed = true;
        held.reached = false;
        held.released = false;
        tv::SetBackgroundRowFault([this] {
            if (held.armed.exchange(false)) {
                held.reached = true;
                while (!held.released) QThread::yieldCurrentThread();
            }
            return false;
        });
        onWait = [this, duringRead = std::move(duringRead)] {
            if (!held.reached || held.released) return;
            duringRead();
            held.released = true;
        };
    }
    struct {
        std::atomic<bool> armed{false}, reached{false}, released{false};
    } held;
    int waits = 0;
    std::function<void()> onWait;
};

// Types `text` as key presses on `window`, through the window's own key handling.
inline void typeInto(QWindow* window, const QString& text)
{
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

// The middle of a row's first shown cell in a grid, as a point of `window`.
inline QPoint RowPoint(vantile::ListView* grid, QWidget* window, int row)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (int32_t col = 0; col < 4; ++col)
        if (grid->GetBounds(col, row, left, top, right, bottom) && right > left) break;
    return grid->ScrollWnd()->mapTo(window, QPoint((left + right) / 2, (top + bottom) / 2));
}


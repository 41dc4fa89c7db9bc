#include "menufocus.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace tv {

namespace {

// Watches the bar (the menus it gains) and its menus (Escape), a child of the bar.
class MenuEscapeWatch : public QObject {
public:
    explicit MenuEscapeWatch(QMenuBar* bar) : QObject(bar), bar_(bar)
    {
        bar->installEventFilter(this);
        for (QAction* action : bar->actions()) watch(action);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == bar_) {
            if (event->type() == QEvent::ActionAdded) watch(static_cast<QActionEvent*>(event)->action());
            return false;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            QMetaObject::invokeMethod(this, [this] { leaveKeyboardMode(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void watch(QAction* action)
    {
        if (QMenu* menu = action ? action->menu() : nullptr) menu->installEventFilter(this);
    }
    // Escape on the bar itself ends its keyboard mode, and the bar hands the focus back to the
    // control that had it when the mode began.
    void leaveKeyboardMode()
    {
        if (!bar_ || !bar_->hasFocus() || QApplication::activePopupWidget()) return;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar_, &escape);
    }

    QPointer<QMenuBar> bar_;
};

} // namespace

void ReturnFocusAfterMenuEscape(QMenuBar* bar)
{
    if (bar) new MenuEscapeWatch(bar);
}

} // namespace tv

#include "eventwait.h"

#include "paintbands.h"

#include <QCoreApplication>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace tv {

namespace {

int depth = 0;

std::vector<WaitCover*>& covers()
{
    static std::vector<WaitCover*> live;
    return live;
}

void ShowCovers(bool shown)
{
    for (WaitCover* cover : covers()) cover->Cover(shown);
}

// A control that takes typed text (line edits, editable combo boxes, text fields).
bool IsTextEntry(const QWidget* widget) { return widget->testAttribute(Qt::WA_InputMethodEnabled); }

// A key that opens a text entry's drop-down list instead of editing its text.
bool OpensList(const QKeyEvent* key)
{
    return key->key() == Qt::Key_F4 ||
           ((key->modifiers() & Qt::AltModifier) && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down));
}

// A key that moves the focus on to the next control.
bool MovesFocus(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Whether `global` lies on the button of the drop-down box `box`, which opens its list.
bool OnListButton(const QComboBox* box, const QPoint& global)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    return box->style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, box->mapFromGlobal(global), box)
           == QStyle::SC_ComboBoxArrow;
}

// The line of text the pointer of `event` is on, if any: its own receiver, or, for the
// window that receives the event first, the control under the pointer there. The frame of a
// drop-down box that takes typed text, round its line, is part of that line: a click there
// puts the keys into it at any other time, so it does during a wait. A click on the button of
// a drop-down box is not on it.
QLineEdit* LineUnder(QObject* receiver, const QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    QWidget* widget = receiver->isWidgetType() ? static_cast<QWidget*>(receiver) : QApplication::widgetAt(global);
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit() && !OnListButton(box, global))
        widget = box->lineEdit();
    auto* line = qobject_cast<QLineEdit*>(widget);
    return line && line->isEnabled() && line->isVisible() ? line : nullptr;
}

// Sees the user's input before any control does and decides what of it a wait lets through,
// keeps for later or drops (see WaitWithEvents). One for the application, made at its first
// wait.
class WaitInput : public QObject {
public:
    static WaitInput& instance()
    {
        static QPointer<WaitInput> input;
        if (!input) input = new WaitInput(QCoreApplication::instance());
        return *input;
    }

    void waitStarts()
    {
        busy_ = true;
        // First in line, ahead of the mouse hooks installed since: a click dropped here must
        // not close or open anything on its way.
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }
    // The command that waited goes on, and input made meanwhile queues up unseen: the screen
    // still shows what lay under the covers. It is taken as input of the wait until the program
    // is back at its event loop, with what queued up drained; then the covers go and the kept
    // input is handed over.
    void waitEnded() { postOnce(endScheduled_, &WaitInput::endBusy); }

    bool keepForEnd(QObject* context, std::function<void()> step)
    {
        if (depth == 0) return false;
        afterWait_.push_back({context, std::move(step)});
        return true;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event == replaying_ || !takes(receiver, event)) return false;
        // Taken: accepted, so that it is not offered to the parents of its receiver as well.
        event->accept();
        return true;
    }

private:
    explicit WaitInput(QObject* parent) : QObject(parent) {}

    // Whether `event` is kept from its receiver: dropped, or held for later.
    bool takes(QObject* receiver, QEvent* event)
    {
        const bool waiting = busy();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!waiting) return false;
            // A line of text is no list: a click into it places the cursor and gives it the
            // focus, also during a wait, so that typing can go on there; it keeps the focus
            // once the wait is over, whatever the command that waited does with it.
            if (QLineEdit* line = LineUnder(receiver, static_cast<QMouseEvent*>(event))) {
                clickedInto_ = line;
                return false;
            }
            droppedButtons_ |= static_cast<QMouseEvent*>(event)->button();
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (waiting && !(droppedButtons_ & mouse->button()) && LineUnder(receiver, mouse)) return false;
            // The press was dropped: so is its release, also after the wait (a right button
            // released over a new list would open its menu).
            if (droppedButtons_ & mouse->button()) {
                droppedButtons_ &= ~mouse->button();
                return true;
            }
            // A press made before the wait: the window finds the control that had it, which
            // gets the release once the command is over.
            if (!waiting || !receiver->isWidgetType()) return false;
            hold(static_cast<QWidget*>(receiver), event);
            return true;
        }
        case QEvent::MouseMove:
            // Selecting in a line of text that was clicked into.
            if (waiting) return !LineUnder(receiver, static_cast<QMouseEvent*>(event));
            droppedButtons_ &= static_cast<QMouseEvent*>(event)->buttons();
            return false;
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return waiting;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod: {
            // The window hands keys to the control with the focus; the decision is made there.
            if (!receiver->isWidgetType() || (!waiting && held_.empty())) return false;
            auto* widget = static_cast<QWidget*>(receiver);
            // A text entry shows what is typed at once, also during a wait (a search box whose
            // text changes stops the search it made obsolete). Its drop-down list is a list.
            if (IsTextEntry(widget)) {
                if (waiting && event->type() == QEvent::KeyPress && MovesFocus(static_cast<QKeyEvent*>(event)))
                    clickedInto_ = nullptr;  // the user leaves the line the focus is kept for
                return waiting && event->type() != QEvent::InputMethod && OpensList(static_cast<QKeyEvent*>(event));
            }
            return waiting;
        }
        default:
            return false;
        }
    }

    bool busy() const { return depth > 0 || busy_; }
    void endBusy()
    {
        // A wait runs again: its end asks again.
        if (depth > 0 || !busy_) return;
        // Until nothing more is pending: input read from the display in one pass is handed to
        // the window in the next.
        constexpr int kDrainMs = 100;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, kDrainMs);
        busy_ = false;
        ShowCovers(false);
        replay();
        keepClickedFocus();
        runAfterWait();
    }

    // What was kept for the end of the wait. A step that runs a command that waits again
    // leaves those after it to that wait's end.
    void runAfterWait()
    {
        while (!busy() && !afterWait_.empty()) {
            AfterStep next = std::move(afterWait_.front());
            afterWait_.pop_front();
            if (next.context) next.step();
        }
    }

    // The line the user clicked into during the wait keeps the focus: a control that took it
    // when its command went on after the wait, or a release handed over since, took it from
    // where the user was typing. Not from a window opened since, nor from a menu.
    void keepClickedFocus()
    {
        if (busy()) return;  // a release handed over ran a command that waits: after it
        const QPointer<QWidget> line = std::exchange(clickedInto_, nullptr);
        if (!line || line->hasFocus() || !line->isVisible() || !line->isEnabled()) return;
        if (QApplication::activePopupWidget() || QApplication::activeWindow() != line->window()) return;
        if (const QWindow* modal = QGuiApplication::modalWindow(); modal && modal != line->window()->windowHandle())
            return;
        line->setFocus(Qt::MouseFocusReason);
    }

    void hold(QWidget* target, const QEvent* event)
    {
        held_.push_back({target, std::unique_ptr<QEvent>(event->clone())});
        if (!busy()) postOnce(replayScheduled_, &WaitInput::replay);
    }
    // Runs `step` when the event loop comes round, once however often it is asked meanwhile.
    void postOnce(bool& pending, void (WaitInput::*step)())
    {
        if (pending) return;
        pending = true;
        QMetaObject::invokeMethod(
            this,
            [this, &pending, step] {
                pending = false;
                (this->*step)();
            },
            Qt::QueuedConnection);
    }
    // Hands the kept input to its controls, in order. Not inside a wait (its end asks again),
    // and not twice at once: a key handed over may run a command that waits and keeps more,
    // which this loop then hands over after it.
    void replay()
    {
        if (busy() || replayRunning_) return;
        replayRunning_ = true;
        while (!held_.empty()) {
            Held next = std::move(held_.front());
            held_.pop_front();
            QWidget* target = next.target;
            if (!target || !target->isVisible() || !target->isEnabled()) continue;
            // A window opened since stands in front of the control: what was typed before it
            // appeared is no answer to it, nor meant for what lies behind it.
            if (const QWindow* modal = QGuiApplication::modalWindow();
                modal && modal != target->window()->windowHandle())
                continue;
            replaying_ = next.event.get();
            QCoreApplication::sendEvent(target, next.event.get());
            replaying_ = nullptr;
        }
        replayRunning_ = false;
    }

    struct Held {
        QPointer<QWidget> target;
        std::unique_ptr<QEvent> event;
    };
    std::deque<Held> held_;
    struct AfterStep {
        QPointer<QObject> context;
        std::function<void()> step;
    };
    std::deque<AfterStep> afterWait_;
    // The line of text clicked into during the wait.
    QPointer<QWidget> clickedInto_;
    Qt::MouseButtons droppedButtons_;
    const QEvent* replaying_ = nullptr;
    bool replayRunning_ = false;
    bool replayScheduled_ = false;
    bool endScheduled_ = false;
    // From a wait's start until the program is back at its event loop.
    bool busy_ = false;
};

} // namespace

InputAsInWait::InputAsInWait()
{
    if (depth++ == 0) WaitInput::instance().waitStarts();
}

InputAsInWait::~InputAsInWait()
{
    if (--depth == 0) WaitInput::instance().waitEnded();
}

void WaitWithEvents(const std::function<bool()>& finished)
{
    const bool first = depth == 0;
    const InputAsInWait input;
    if (first) ShowCovers(true);
    while (!finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool InEventWait() { return depth > 0; }

bool AfterWait(QObject* context, std::function<void()> step)
{
    return WaitInput::instance().keepForEnd(context, std::move(step));
}

WaitCover::WaitCover(QWidget* area) : QWidget(area->window()), area_(area)
{
    setObjectName(QStringLiteral("WaitCover"));
    setFocusPolicy(Qt::NoFocus);
    hide();
    covers().push_back(this);
}

WaitCover::~WaitCover() { std::erase(covers(), this); }

void WaitCover::Cover(bool shown)
{
    QWidget* window = parentWidget();
    if (!shown || !area_ || !window || !area_->isVisible()) {
        hide();
        return;
    }
    setGeometry(QRect(area_->mapTo(window, QPoint(0, 0)), area_->size()));
    raise();
    show();
}

void WaitCover::paintEvent(QPaintEvent*)
{
    // The rows stay faintly readable under the wash.
    QColor wash = palette().color(QPalette::Window);
    wash.setAlpha(170);
    QPainter p(this);
    FillInBands(p, rect(), wash);
}

} // namespace tv

#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tv {

// Waits until `finished` turns true while the windows keep painting. For work done in another
// thread that the asking code needs before it can go on.
//
// The command that waits still runs, and what it shows may change under the pointer before it
// ends, so the user's input meanwhile is taken as a busy program takes it: clicks, wheel turns
// and shortcut keys are dropped, and so are keys for any control but a text entry. A text entry
// (a search box) is no list: keys typed into it reach it at once, but for those that open its
// drop-down list, and a click into its line of text gives it the focus, which it keeps once
// the wait is over (but for a window or menu opened since, or a Tab typed). A button released
// during the wait ends the press it belongs to on the control that had it once the program is
// back at its event loop; never while a window opened since stands in front of it. Input made after the wait while the command still
// ran is taken the same way: the screen showed the state of the wait until then. The program's
// timers (SysTimer) hold their ticks while a wait runs, and every WaitCover is shown from the
// wait's start until the program is back at its event loop.
void WaitWithEvents(const std::function<bool()>& finished);
// True while such a wait runs.
bool InEventWait();
// Keeps `step` for the end of the wait that runs: it runs once the program is back at its
// event loop with the input made meanwhile handed over. For what the user asked during a wait
// that cannot happen in its middle (the window closed from the window system). Steps kept
// meanwhile run in the order asked, none whose `context` is gone. False, and `step` not kept,
// when no wait runs.
bool AfterWait(QObject* context, std::function<void()> step);

// While one lives, the user's input is taken as during a wait (see WaitWithEvents), and the
// program counts as waiting, but no WaitCover shows: for a command that works through a long
// job serving events itself (a copy of a whole list), whose windows must not act meanwhile.
// Nothing the covers lie over is replaced by such a job. It may end and start again, to take
// an answer from the user in between.
class InputAsInWait {
public:
    InputAsInWait();
    ~InputAsInWait();
    InputAsInWait(const InputAsInWait&) = delete;
    InputAsInWait& operator=(const InputAsInWait&) = delete;
};

// A wash over the area of `area` while a wait runs: what it covers is being replaced and
// cannot be clicked meanwhile. Hidden otherwise. A child of the area's window, laid over the
// area, so that the area's own layout does not take it for one of its panes.
class WaitCover : public QWidget {
public:
    explicit WaitCover(QWidget* area);
    ~WaitCover() override;
    // Over the area when it is shown; hidden otherwise.
    void Cover(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> area_;
};

} // namespace tv

#pragma once

// SysTimer: raises Timer each time its interval passes while it is enabled. A new timer is
// stopped; enabling (also again) starts a fresh interval. A handler may disable or release
// the timer that called it.
//
// A timer may work for a control (setOwner): its ticks then wait while the user is asked
// something in front of that control, a message box, a modal window or an open menu the control
// does not lie in, so that nothing the timer does changes what the question or the menu's
// command is about. The next tick after the answer (or once the menu is closed) runs. A timer
// without an owner ticks on.
//
// Tests run timers by hand: in manual mode no real timer starts, and TickAll raises Timer
// once on every enabled timer.

#include "platform/component/event.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QTimer;

namespace tv {

class SysTimer {
public:
    SysTimer();
    ~SysTimer();
    SysTimer(const SysTimer&) = delete;
    SysTimer& operator=(const SysTimer&) = delete;

    int Interval() const { return interval_; }
    void setInterval(int ms);
    // True while a tick is pending.
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);

    // The control the timer works for (see above); it may go before the timer.
    void setOwner(QWidget* owner) { owner_ = owner; }
    // True while the user is asked something in front of the owner: a tick now waits.
    bool Held() const;

    tv::Event<> Timer;

    // Raises Timer as if the interval had passed (nothing when disabled).
    void fire();

    static void SetManualMode(bool on);
    static bool ManualMode();
    // Raises Timer once on each timer enabled at the call and not held; returns how many ticked.
    static int TickAll();

private:
    void start();
    // The interval passed: Timer is raised unless a wait or a question holds it.
    void tick();

    int interval_ = 0;
    bool enabled_ = false;
    QTimer* timer_ = nullptr;   // freed later: the timer may die inside its own tick
    QPointer<QWidget> owner_;
};

} // namespace tv

#include "systimer.h"

#include "eventwait.h"
#include "msgbox.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace tv {

namespace {
std::vector<SysTimer*>& liveTimers()
{
    static std::vector<SysTimer*> v;
    return v;
}
bool& manual()
{
    static bool m = false;
    return m;
}
bool isLive(SysTimer* t)
{
    const auto& v = liveTimers();
    return std::find(v.begin(), v.end(), t) != v.end();
}

// Whether `window` lies in `modal`: is it, or a window opened from it.
bool LiesIn(const QWidget* window, const QWidget* modal)
{
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == modal) return true;
    return false;
}

// Whether a modal window stands in front of `control`. One modal to its own window blocks only
// the windows it was opened from.
bool BehindModal(const QWidget* control)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    const QWidget* window = control->window();
    if (LiesIn(window, modal)) return false;
    if (modal->windowModality() == Qt::WindowModal)
        return modal->parentWidget() && LiesIn(modal->parentWidget()->window(), window);
    return true;
}

// Whether a menu (or another pop-up: a drop-down list) is open in front of `control`: one
// opened from the control's window, or over it, that the control does not lie in. A command
// chosen there acts on what the window showed when the menu opened.
bool BehindMenu(const QWidget* control)
{
    const QWidget* popup = QApplication::activePopupWidget();
    return popup && !LiesIn(control->window(), popup);
}
} // namespace

SysTimer::SysTimer() { liveTimers().push_back(this); }

SysTimer::~SysTimer()
{
    auto& v = liveTimers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (timer_) {
        timer_->stop();
        timer_->disconnect();
        timer_->deleteLater();
    }
}

void SysTimer::setInterval(int ms)
{
    interval_ = std::max(0, ms);
    if (enabled_) start();
}

void SysTimer::setEnabled(bool on)
{
    enabled_ = on;
    if (on) {
        start();
    } else if (timer_) {
        timer_->stop();
    }
}

void SysTimer::start()
{
    if (manual()) return;
    if (!timer_) {
        timer_ = new QTimer;
        // A tick that comes while the program waits for work of another thread is left to the
        // next: its handler would run in the middle of the command that waits.
        QObject::connect(timer_, &QTimer::timeout, [this] {
            if (!InEventWait()) tick();
        });
    }
    timer_->start(interval_);
}

void SysTimer::fire()
{
    if (!enabled_) return;
    // The handler may release this timer: nothing of it is touched after the raise.
    Timer.raise();
}

bool SysTimer::Held() const { return owner_ && (MsgBoxOpen() || BehindModal(owner_) || BehindMenu(owner_)); }

void SysTimer::tick()
{
    if (!Held()) fire();
}

void SysTimer::SetManualMode(bool on) { manual() = on; }
bool SysTimer::ManualMode() { return manual(); }

int SysTimer::TickAll()
{
    const std::vector<SysTimer*> now = liveTimers();
    std::vector<SysTimer*> enabled;
    for (SysTimer* t : now)
        if (t->enabled_ && !t->Held()) enabled.push_back(t);
    int n = 0;
    for (SysTimer* t : enabled) {
        if (!isLive(t) || !t->enabled_) continue;   // released or stopped by an earlier tick
        t->fire();
        ++n;
    }
    return n;
}

} // namespace tv

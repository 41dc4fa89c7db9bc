#include "afterpaint.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <vector>

namespace tv {

namespace {

// Holds what was dropped until a zero timer fires. Such a timer is the event dispatcher's own,
// not a posted event: it fires in the loop's next turn, after the paints the change posted,
// where a queued call would run before them.
class Releaser : public QObject {
public:
    using QObject::QObject;
    void hold(std::shared_ptr<const void> dropped)
    {
        // A loop that does not turn (a job filling a list again and again) holds only a few.
        if (held_.size() >= kMostHeld) held_.erase(held_.begin());
        held_.push_back(std::move(dropped));
        if (!timer_) timer_ = startTimer(0);
    }
    void releaseNow()
    {
        if (timer_) killTimer(timer_);
        timer_ = 0;
        // Moved out first: a value freed may drop another into `held_`.
        auto held = std::move(held_);
        held_.clear();
    }

protected:
    void timerEvent(QTimerEvent* e) override
    {
        if (e->timerId() == timer_) releaseNow();
        else QObject::timerEvent(e);
    }

private:
    static constexpr size_t kMostHeld = 8;
    std::vector<std::shared_ptr<const void>> held_;
    int timer_ = 0;
};

QPointer<Releaser>& releaser()
{
    static QPointer<Releaser> one;
    return one;
}

} // namespace

void ReleaseAfterPaint(std::shared_ptr<const void> dropped)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!dropped || !app || QThread::currentThread() != app->thread()) return;
    QPointer<Releaser>& r = releaser();
    // A child of the application: what it holds goes with it at the latest.
    if (!r) r = new Releaser(app);
    r->hold(std::move(dropped));
}

void ReleaseDroppedNow()
{
    if (Releaser* r = releaser()) r->releaseNow();
}

} // namespace tv

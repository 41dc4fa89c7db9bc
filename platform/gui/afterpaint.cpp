#include "afterpaint.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <vector>

namespace tv {

namespace {

// Holds what was dropped until the paints posted with it are done, and the loop has turned
// once more. A posted event of the lowest priority comes after every paint posted before it;
// it starts a zero timer, which is the event dispatcher's own and fires in the loop's next
// turn. A zero timer started at once would fire in the turn that paints, before or after it.
class Releaser : public QObject {
public:
    using QObject::QObject;
    void hold(std::shared_ptr<const void> dropped)
    {
        // A loop that does not turn (a job filling a list again and again) holds only a few.
        if (held_.size() >= kMostHeld) held_.erase(held_.begin());
        held_.push_back(std::move(dropped));
        // One release at a time: what is dropped meanwhile goes with it.
        if (!posted_ && !timer_) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(kPaintsDone), kAfterPaints);
        }
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != kPaintsDone) return QObject::event(e);
        posted_ = false;
        timer_ = startTimer(0);
        return true;
    }
    void timerEvent(QTimerEvent* e) override
    {
        if (e->timerId() != timer_) return QObject::timerEvent(e);
        killTimer(timer_);
        timer_ = 0;
        // Moved out first: a value freed may drop another into `held_`.
        auto held = std::move(held_);
        held_.clear();
    }

private:
    static constexpr size_t kMostHeld = 8;
    static constexpr QEvent::Type kPaintsDone = QEvent::Type(QEvent::User + 1);
    // Below the priority of the paints a widget posts.
    static constexpr int kAfterPaints = int(Qt::LowEventPriority) - 1;
    std::vector<std::shared_ptr<const void>> held_;
    bool posted_ = false;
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

} // namespace tv

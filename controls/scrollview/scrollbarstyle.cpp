#include "scrollbarstyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSemaphore>
#include <QStyleOptionSlider>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <tuple>

namespace vantile {

namespace {

int gLooksPainted = 0;

// Everything of a scroll bar's option that the style paints from: two bars alike in all of it
// look alike.
struct LookKey {
    QSize size;
    int orientation, minimum, maximum, position, value, singleStep, pageStep;
    bool upsideDown;
    int state, subControls, activeSubControls, direction, hints;
    qint64 palette;
    qreal ratio;

    auto tied() const
    {
        return std::make_tuple(size.width(), size.height(), orientation, minimum, maximum, position, value, singleStep,
                               pageStep, upsideDown, state, subControls, activeSubControls, direction, hints, palette,
                               ratio);
    }
    bool operator==(const LookKey& o) const { return tied() == o.tied(); }
};

class CachedScrollBarStyle : public QProxyStyle {
public:
    // A base style of the application's kind, owned by the proxy (a proxy takes over the
    // style it is given, and the application's own must stay the application's).
    explicit CachedScrollBarStyle(const QString& key) : QProxyStyle(key) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // A bar that fades in and out changes without its option changing: painted each time.
        if (control != CC_ScrollBar || !painter || !bar || styleHint(SH_ScrollBar_Transient, option, widget)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const LookKey key{bar->rect.size(),      int(bar->orientation), bar->minimum,   bar->maximum,
                          bar->sliderPosition,   bar->sliderValue,      bar->singleStep, bar->pageStep,
                          bar->upsideDown,       int(bar->state),       int(bar->subControls),
                          int(bar->activeSubControls), int(bar->direction), int(painter->renderHints()),
                          bar->palette.cacheKey(), ratio};
        // A list repaints its bars with everything around them (a view switched, a column
        // set up) far more often than they change: a look painted lately is drawn again.
        auto found = std::find_if(looks_.begin(), looks_.end(), [&key](const Look& l) { return l.key == key; });
        if (found == looks_.end()) {
            looks_.push_front({key, paintLook(option, painter, widget, ratio)});
            if (looks_.size() > kLooks) looks_.pop_back();
            found = looks_.begin();
        }
        painter->drawImage(bar->rect.topLeft(), found->image);
    }

private:
    // The whole bar on an image of its own, painted by a thread of Qt's own pool. The raster
    // engine hands a fill that covers many scan lines (the gradient groove of a tall bar) or a
    // line of many pixels (along a wide one, drawn a pixel at a time) to that pool and waits
    // for it, unless it runs there already: a thread of the pool fills in place. One hand-over
    // per look costs less than the dozens a look's fills made: 200 in the first switch to a
    // view, 2.5 ms of its 5. The window's thread waits meanwhile, so that nothing it owns
    // changes while the style reads it. A reserved thread starts even when the pool is busy.
    QImage paintLook(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget, qreal ratio) const
    {
        ++gLooksPainted;
        const QPainter::RenderHints hints = painter->renderHints();
        const QFont font = painter->font();
        QImage look(option->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        look.setDevicePixelRatio(ratio);
        look.fill(Qt::transparent);
        auto paint = [&] {
            QPainter p(&look);
            p.setRenderHints(hints);
            p.setFont(font);
            p.translate(-option->rect.topLeft());
            QProxyStyle::drawComplexControl(CC_ScrollBar, option, &p, widget);
        };
        QThreadPool* pool = QThreadPool::globalInstance();
        if (!pool || !qApp || QThread::currentThread() != qApp->thread()) {
            paint();
            return look;
        }
        QSemaphore painted;
        pool->reserveThread();
        pool->startOnReservedThread([&] {
            paint();
            painted.release();
        });
        painted.acquire();
        return look;
    }

    struct Look {
        LookKey key;
        QImage image;
    };
    // The looks painted lately, the latest first: a few lists' two bars in a few states.
    static constexpr size_t kLooks = 16;
    mutable std::deque<Look> looks_;
};

} // namespace

QStyle* ScrollBarStyle()
{
    static QPointer<QStyle> style;
    if (!style && qApp) {
        style = new CachedScrollBarStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

int ScrollBarLooksPainted() { return gLooksPainted; }

} // namespace vantile

#include "scrollbarstyle.h"

#include "platform/gui/paintbands.h"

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
#include <functional>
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
        // set up) far more often than they change: a look painted lately is drawn again. It is
        // kept from its second painting: a look shown once (the first list after a start, a
        // bar's range passing by) takes no image of its own, whose fresh memory cost more to
        // touch than the painting itself.
        auto found = std::find_if(looks_.begin(), looks_.end(), [&key](const Look& l) { return l.key == key; });
        if (found == looks_.end()) {
            if (!seenBefore(key)) {
                paintInPieces(option, painter, widget, ratio, [&](const QRect& piece, const QImage& image, const QRect& pixels) {
                    tv::DrawImageInBands(*painter, bar->rect.topLeft() + piece.topLeft(), image, pixels);
                });
                return;
            }
            QImage look(bar->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            look.setDevicePixelRatio(ratio);
            {
                QPainter onLook(&look);
                onLook.setCompositionMode(QPainter::CompositionMode_Source);
                paintInPieces(option, painter, widget, ratio, [&](const QRect& piece, const QImage& image, const QRect& pixels) {
                    onLook.drawImage(piece, image, pixels);
                });
            }
            looks_.push_front({key, std::move(look)});
            if (looks_.size() > kLooks) looks_.pop_back();
            found = looks_.begin();
        }
        tv::DrawImageInBands(*painter, bar->rect.topLeft(), found->image, found->image.rect());
    }

private:
    // Whether `key` was painted lately and not kept; if not, it is remembered as painted now.
    bool seenBefore(const LookKey& key) const
    {
        const auto seen = std::find(seenOnce_.begin(), seenOnce_.end(), key);
        if (seen != seenOnce_.end()) {
            seenOnce_.erase(seen);
            return true;
        }
        seenOnce_.push_front(key);
        if (seenOnce_.size() > kLooks) seenOnce_.pop_back();
        return false;
    }

    // The whole bar, piece by piece, each on pixels kept for the next painting (whose memory
    // is then touched already): `take` gets the piece, in the bar's own coordinates, with the
    // image and its pixels that hold it. Qt's raster engine hands a fill that covers many scan
    // lines (the gradient groove of a tall bar, its border lines) to a pool of threads and waits
    // for them, and so it does with a line along a wide bar, which it draws a pixel at a time;
    // unless it runs on a thread of that pool already. A tall bar is painted in bands, each on an
    // image of the band's height: the image's bounds, not a clip, keep every fill small (a
    // painter's clip rectangle changes how the raster engine keeps its pen, and the lines came
    // out in the wrong colour). Bands across a wide bar would cut its lines, whose ends then came
    // out in other shades: a wide bar is painted whole by a thread of the pool, while the
    // window's thread waits (nothing it owns changes while the style reads it). One hand-over per
    // painting costs less than the dozens its lines made: some 200 in the first switch of views,
    // half of its 5 ms. A tall bar's look changes with each page a list shows, which bands on the
    // window's thread serve best.
    template <typename Take>
    void paintInPieces(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget, qreal ratio,
                       Take&& take) const
    {
        ++gLooksPainted;
        const QRect all = option->rect;
        const QPainter::RenderHints hints = painter->renderHints();
        const QFont font = painter->font();
        // The bar from `top` down, on `image`.
        auto paintOn = [&](QImage& image, int top) {
            QPainter p(&image);
            p.setRenderHints(hints);
            p.setFont(font);
            p.translate(-all.left(), -(all.top() + top));
            QProxyStyle::drawComplexControl(CC_ScrollBar, option, &p, widget);
        };
        const bool wide = all.width() > all.height();
        const QSize pieceSize = wide ? all.size() : QSize(all.width(), std::min(all.height(), kScrollBarBand));
        QImage piece = pieceIn(wide ? wideRoom_ : bandRoom_, pieceSize, ratio, wide);
        if (wide) {
            piece.fill(Qt::transparent);
            onPoolThread([&] { paintOn(piece, 0); });
            take(QRect(QPoint(0, 0), all.size()), piece, piece.rect());
            return;
        }
        tv::ForEachPaintBand(QRect(QPoint(0, 0), all.size()), [&](const QRect& band) {
            piece.fill(Qt::transparent);
            paintOn(piece, band.top());
            take(band, piece, QRect(QPoint(0, 0), band.size() * ratio));
        });
    }

    // An image of `size` in `room`'s pixels, as a view of them: a wide bar a tall bar's breadth
    // longer or shorter (a list's tall bar shown or hidden as a view switches) is painted on
    // pixels touched already. Fresh pixels, handed out by the system a page fault at a time,
    // cost a view switch more than painting its bar. A room too small grows with that breadth
    // to spare along the bar (`wide`: its width).
    static QImage pieceIn(QImage& room, const QSize& size, qreal ratio, bool wide)
    {
        const QSize pixels = size * ratio;
        if (room.width() < pixels.width() || room.height() < pixels.height() || room.devicePixelRatio() != ratio) {
            const int spare = wide ? pixels.height() : 0;
            room = QImage((pixels + QSize(spare, 0)).expandedTo(room.size()), QImage::Format_ARGB32_Premultiplied);
            room.setDevicePixelRatio(ratio);
        }
        QImage piece(room.bits(), pixels.width(), pixels.height(), room.bytesPerLine(), room.format());
        piece.setDevicePixelRatio(ratio);
        return piece;
    }

    // Runs `work` on a thread of Qt's global pool and waits for it; in place off the window's
    // thread, and when no thread of the pool is free (its fills then go to the pool as before).
    static void onPoolThread(const std::function<void()>& work)
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        QSemaphore done;
        const bool started = pool && qApp && QThread::currentThread() == qApp->thread() && pool->tryStart([&] {
            work();
            done.release();
        });
        if (!started) {
            work();
            return;
        }
        done.acquire();
    }

    struct Look {
        LookKey key;
        QImage image;
    };
    // The looks painted lately, the latest first: a few lists' two bars in a few states.
    static constexpr size_t kLooks = 16;
    mutable std::deque<Look> looks_;
    // Looks painted once lately and not kept, the latest first.
    mutable std::deque<LookKey> seenOnce_;
    // The pixels the pieces are painted on (pieceIn): a band of a tall bar, a wide bar whole.
    mutable QImage bandRoom_, wideRoom_;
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

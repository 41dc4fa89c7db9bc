#include "scrollbarstyle.h"

#include "platform/gui/paintbands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QSemaphore>
#include <QStyleOptionSlider>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace vantile {

namespace {

int gLooksPainted = 0;
int gLooksPaintedAhead = 0;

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

LookKey keyOf(const QStyleOptionSlider& bar, QPainter::RenderHints hints, qreal ratio)
{
    return {bar.rect.size(),        int(bar.orientation),  bar.minimum,    bar.maximum,
            bar.sliderPosition,     bar.sliderValue,       bar.singleStep, bar.pageStep,
            bar.upsideDown,         int(bar.state),        int(bar.subControls),
            int(bar.activeSubControls), int(bar.direction), int(hints),
            bar.palette.cacheKey(), ratio};
}

// A piece of work handed to a thread of the pool, as the window's thread waits for it or looks
// whether it is done.
class PoolWork {
public:
    void reset() { done_.store(false, std::memory_order_relaxed); }
    // On the pool's thread, as the work ends.
    void end()
    {
        done_.store(true, std::memory_order_release);
        finished_.release();
    }
    bool done() const { return done_.load(std::memory_order_acquire); }
    // Waits until the work is done. It takes a few hundred microseconds: waking from a sleep
    // after it costs the window's thread a good part of that again, so where another
    // processor runs the work the wait spins a while, giving way to any thread waiting for
    // this processor.
    void wait()
    {
        if (QThread::idealThreadCount() > 1) {
            QElapsedTimer spun;
            spun.start();
            while (!done() && spun.nsecsElapsed() < 5'000'000)
                QThread::yieldCurrentThread();
        }
        finished_.acquire();
    }

private:
    std::atomic<bool> done_{false};
    QSemaphore finished_;
};

class CachedScrollBarStyle : public QProxyStyle {
public:
    // A base style of the application's kind, owned by the proxy (a proxy takes over the
    // style it is given, and the application's own must stay the application's).
    explicit CachedScrollBarStyle(const QString& key) : QProxyStyle(key) {}
    ~CachedScrollBarStyle() override
    {
        if (ahead_.inFlight) ahead_.work.wait();
    }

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
        const LookKey key = keyOf(*bar, painter->renderHints(), ratio);
        if (bar->rect.width() > bar->rect.height()) wideHints_ = painter->renderHints();
        // A list repaints its bars with everything around them (a view switched, a column
        // set up) far more often than they change: a look painted lately is drawn again. It is
        // kept from its second painting: a look shown once (the first list after a start, a
        // bar's range passing by) takes no image of its own, whose fresh memory cost more to
        // touch than the painting itself.
        auto found = std::find_if(looks_.begin(), looks_.end(), [&key](const Look& l) { return l.key == key; });
        if (found == looks_.end()) {
            if (!seenBefore(key)) {
                paintInPieces(key, option, painter, widget, ratio, [&](const QRect& piece, const QImage& image, const QRect& pixels) {
                    tv::DrawImageInBands(*painter, bar->rect.topLeft() + piece.topLeft(), image, pixels);
                });
                return;
            }
            QImage look(bar->rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            look.setDevicePixelRatio(ratio);
            {
                QPainter onLook(&look);
                onLook.setCompositionMode(QPainter::CompositionMode_Source);
                paintInPieces(key, option, painter, widget, ratio, [&](const QRect& piece, const QImage& image, const QRect& pixels) {
                    onLook.drawImage(piece, image, pixels);
                });
            }
            looks_.push_front({key, std::move(look)});
            if (looks_.size() > kLooks) looks_.pop_back();
            found = looks_.begin();
        }
        tv::DrawImageInBands(*painter, bar->rect.topLeft(), found->image, found->image.rect());
    }

    // As `bar`'s window sets out to paint, or as its owner settled it (`settled`): a wide bar
    // whose look is not kept is painted on a thread of the pool, while the window's thread goes
    // on (to the widgets before the bar); the bar's painting then takes it (takeAhead). A look
    // painted once lately is painted ahead as well: a list repaints its bars with what lies
    // around them, and the look's second painting is the one kept. As its window sets out to
    // paint, a look painted ahead lately is not painted again: a bar under the mouse, which
    // paints another look, would otherwise be painted anew at every update of its window. An
    // owner settles a bar as it rebuilds its list, which paints the bar again. The painting
    // has no widget to read, which the window's thread may change meanwhile: the style paints
    // a bar of ours alike without.
    void paintAhead(const StyledScrollBar& bar, bool settled) const
    {
        // With one processor nothing is painted meanwhile: the bar paints as before.
        if (!wideHints_ || !bar.isVisible() || bar.width() <= bar.height() || QThread::idealThreadCount() < 2) return;
        QStyleOptionSlider option = bar.lookOption();
        if (styleHint(SH_ScrollBar_Transient, &option, &bar)) return;
        const qreal ratio = bar.devicePixelRatio();
        const LookKey key = keyOf(option, *wideHints_, ratio);
        const auto has = [&key](const auto& keys, auto keyOfEntry) {
            return std::any_of(keys.begin(), keys.end(), [&](const auto& e) { return keyOfEntry(e) == key; });
        };
        const auto itself = [](const LookKey& k) { return k; };
        if (has(looks_, [](const Look& l) { return l.key; }) || (!settled && has(aheadKeys_, itself))) return;
        if (ahead_.inFlight && ahead_.key == key) return;
        // The pixels painted ahead before serve the next look once taken, or once done if not.
        if (ahead_.inFlight) {
            if (!ahead_.work.done()) return;
            ahead_.work.wait();
            ahead_.inFlight = false;
            ahead_.image = QImage();
        }
        option.styleObject = nullptr;
        const QImage image = pieceIn(aheadRoom_, option.rect.size(), ratio, true);
        // The thread paints on a view of its own: a view shared with the window's thread would
        // be copied as it is painted on, and the pixels would stay unpainted.
        uchar* const pixels = aheadRoom_.bits();
        const QPainter::RenderHints hints = *wideHints_;
        const QFont font = bar.font();
        ahead_.work.reset();
        QThreadPool* pool = QThreadPool::globalInstance();
        if (!pool || !pool->tryStart([this, option, pixels, size = image.size(), line = image.bytesPerLine(),
                                      format = image.format(), ratio, hints, font] {
                QImage on(pixels, size.width(), size.height(), line, format);
                on.setDevicePixelRatio(ratio);
                paintBar(on, option, hints, font, nullptr, 0);
                ahead_.work.end();
            }))
            return;
        ahead_.inFlight = true;
        ahead_.key = key;
        ahead_.image = image;
        if (!has(aheadKeys_, itself)) aheadKeys_.push_front(key);
        if (aheadKeys_.size() > kLooks) aheadKeys_.pop_back();
        ++gLooksPainted;
        ++gLooksPaintedAhead;
    }

private:
    // The look painted ahead for `key`, if it was: waited for, and the pixels free for the next.
    bool takeAhead(const LookKey& key, QImage& image) const
    {
        if (!ahead_.inFlight || !(ahead_.key == key)) return false;
        ahead_.work.wait();
        ahead_.inFlight = false;
        image = std::exchange(ahead_.image, QImage());
        return true;
    }

    // The bar of `option` on `image` (cleared first), from `top` down.
    void paintBar(QImage& image, const QStyleOptionComplex& option, QPainter::RenderHints hints, const QFont& font,
                  const QWidget* widget, int top) const
    {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(hints);
        p.setFont(font);
        p.translate(-option.rect.left(), -(option.rect.top() + top));
        QProxyStyle::drawComplexControl(CC_ScrollBar, &option, &p, widget);
    }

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
    // A wide bar painted ahead (paintAhead) is taken as it was painted.
    template <typename Take>
    void paintInPieces(const LookKey& key, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget,
                       qreal ratio, Take&& take) const
    {
        const QRect all = option->rect;
        const QPainter::RenderHints hints = painter->renderHints();
        const QFont font = painter->font();
        const bool wide = all.width() > all.height();
        if (wide) {
            QImage piece;
            if (!takeAhead(key, piece)) {
                ++gLooksPainted;
                piece = pieceIn(wideRoom_, all.size(), ratio, true);
                onPoolThread([&] { paintBar(piece, *option, hints, font, widget, 0); });
            }
            take(QRect(QPoint(0, 0), all.size()), piece, piece.rect());
            return;
        }
        ++gLooksPainted;
        QImage piece = pieceIn(bandRoom_, QSize(all.width(), std::min(all.height(), kScrollBarBand)), ratio, false);
        tv::ForEachPaintBand(QRect(QPoint(0, 0), all.size()), [&](const QRect& band) {
            paintBar(piece, *option, hints, font, widget, band.top());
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
        PoolWork handed;
        const bool started = pool && qApp && QThread::currentThread() == qApp->thread() && pool->tryStart([&] {
            work();
            handed.end();
        });
        if (!started) {
            work();
            return;
        }
        handed.wait();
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
    // The pixels the pieces are painted on (pieceIn): a band of a tall bar, a wide bar whole,
    // a wide bar painted ahead.
    mutable QImage bandRoom_, wideRoom_, aheadRoom_;
    // The look painted ahead (paintAhead): its painting is under way or done, until taken.
    struct Ahead {
        LookKey key{};
        QImage image;  // a view of aheadRoom_
        PoolWork work;
        bool inFlight = false;  // the window's thread's own
    };
    mutable Ahead ahead_;
    // Looks painted ahead lately, the latest first.
    mutable std::deque<LookKey> aheadKeys_;
    // The hints the last wide bar was painted with: a bar's painter has those of its window.
    mutable std::optional<QPainter::RenderHints> wideHints_;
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
int ScrollBarLooksPaintedAhead() { return gLooksPaintedAhead; }

StyledScrollBar::StyledScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    if (QStyle* style = ScrollBarStyle()) setStyle(style);
}

QStyleOptionSlider StyledScrollBar::lookOption() const
{
    // As the bar's own painting sets it up.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

void StyledScrollBar::PaintAhead() { paintAhead(true); }

void StyledScrollBar::paintAhead(bool settled)
{
    if (const auto* style = dynamic_cast<const CachedScrollBarStyle*>(this->style())) style->paintAhead(*this, settled);
}

bool StyledScrollBar::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::UpdateRequest && watched == window_) paintAhead(false);
    return QScrollBar::eventFilter(watched, e);
}

void StyledScrollBar::showEvent(QShowEvent* e)
{
    QScrollBar::showEvent(e);
    // The window may be another since the bar last showed.
    QWidget* shownIn = window();
    if (shownIn == window_ || shownIn == this) return;
    if (window_) window_->removeEventFilter(this);
    window_ = shownIn;
    window_->installEventFilter(this);
}

} // namespace vantile

/*
 * Wraps up to two Qt scroll bars, horizontal at index 0 and vertical at index 1, behind one pair
 * object that raises Changed, ThumbTrack, ScrollBegin and ScrollEnd. Each ScrollBarEx keeps its
 * own min, max, page, step and value, and syncWidget copies that state onto its QScrollBar. The
 * widget's signals bring user input back through track or applyValue. HandleEvent and
 * HandleMouseWheelEvent feed packed integer messages into the same paths, and Setup must create
 * the bars first.
 */
#include "scrollbarsex.h"

#include "scrollbarstyle.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace vantile {

namespace {
// Raises ScrollBegin and ScrollEnd around each mouse action on a bar.
class PressWatcher : public QObject {
public:
    PressWatcher(ScrollbarsEx* pair, int which, QObject* parent) : QObject(parent), pair_(pair), which_(which) {}
    // Returns false, so the bar still gets every press and release it only observes.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) pair_->ScrollBegin.raise(int16_t(which_));
        if (e->type() == QEvent::MouseButtonRelease) pair_->ScrollEnd.raise(int16_t(which_));
        return false;
    }

private:
    ScrollbarsEx* pair_;
    int which_;
};
} // namespace

ScrollBarEx::ScrollBarEx(ScrollbarsEx* pair, int which, QWidget* host)
    : pair_(pair), which_(which), bar_(new StyledScrollBar(which ? Qt::Vertical : Qt::Horizontal, host))
{
    bar_->setFocusPolicy(Qt::NoFocus);
    // Filled before the style paints it, so that a bar moved or stretched is repainted alone,
    // not with every widget beneath it.
    bar_->setAutoFillBackground(true);
    bar_->hide();
    bar_->installEventFilter(new PressWatcher(pair, which, bar_));
    // syncing_ is set while syncWidget writes the widget, so its own writes are not taken as user
    // changes; during a drag the value goes through track instead.
    QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int v) {
        if (syncing_) return;
        if (bar_->isSliderDown())
            track(v, ThumbTrackProgress);
        else
            applyValue(v, false);
    });
    QObject::connect(bar_, &QScrollBar::sliderPressed, bar_, [this] {
        trackPending_ = -1;
        track(value_, ThumbTrackBegin);
    });
    QObject::connect(bar_, &QScrollBar::sliderReleased, bar_, [this] {
        // A value held back during the drag, because a ThumbTrack handler set cancelUpdate, is
        // applied only once the drag ends.
        const int32_t pending = trackPending_;
        track(bar_->sliderPosition(), ThumbTrackDone);
        QToolTip::hideText();
        if (pending >= 0) applyValue(pending, false);
        trackPending_ = -1;
    });
    syncWidget();
}

ScrollBarEx::~ScrollBarEx() { delete bar_; }

QScrollBar* ScrollBarEx::widget() const { return bar_; }

void ScrollBarEx::PaintAhead()
{
    if (isShown()) bar_->PaintAhead();
}

void ScrollBarEx::syncWidget()
{
    syncing_ = true;
    // Only what differs is set: a list rebuilt sets its bars' ranges many times over, mostly
    // to what they show already.
    const int32_t highest = highestValue(), page = std::max(1, page_), step = std::max(1, step_);
    if (bar_->minimum() != min_ || bar_->maximum() != highest) bar_->setRange(min_, highest);
    if (bar_->pageStep() != page) bar_->setPageStep(page);
    if (bar_->singleStep() != step) bar_->setSingleStep(step);
    // While the slider is held, the widget's value is left alone so the thumb does not jump under
    // the cursor.
    if (!bar_->isSliderDown() && bar_->value() != value_) bar_->setValue(value_);
    bar_->setEnabled(!disabled_);
    syncing_ = false;
    // Visibility is touched only when isShown changes, and only then is LayoutChanged called, if
    // it is set.
    if (isShown() != wasShown_) {
        wasShown_ = isShown();
        bar_->setVisible(wasShown_);
        if (pair_->LayoutChanged) pair_->LayoutChanged();
    }
}

void ScrollBarEx::SetRange(int32_t min, int32_t max, int32_t page)
{
    min_ = min;
    max_ = max;
    page_ = std::max(0, page);
    syncWidget();
    applyValue(value_, false);   // the value may have to come back into the new range
}

void ScrollBarEx::setSingleStep(int32_t step)
{
    step_ = std::max(1, step);
    syncWidget();
}

void ScrollBarEx::setDisableScrollBar(bool off)
{
    disabled_ = off;
    syncWidget();
}

void ScrollBarEx::applyValue(int32_t v, bool thumbTrack)
{
    // With a range of 0 to a highestValue() of 90, a v of 120 clamps to 90; if value_ is already
    // 90, no event is raised but the widget is still resynced.
    const int32_t clamped = std::clamp(v, min_, highestValue());
    if (clamped == value_) {
        syncWidget();
        return;
    }
    // The signed delta sent with Changed, so moving from 40 to 55 gives 15.
    const int32_t change = clamped - value_;
    value_ = clamped;
    syncWidget();
    int32_t value = clamped;
    pair_->Changed.raise(int32_t(which_), value, change, thumbTrack);
}

void ScrollBarEx::track(int32_t v, int32_t state)
{
    QString tip;
    bool cancelUpdate = false;
    // Handlers may fill tip, which is shown at the cursor, and set cancelUpdate to defer the
    // value; only a ThumbTrackProgress state applies anything.
    pair_->ThumbTrack.raise(int32_t(which_), v, state, tip, cancelUpdate);
    if (!tip.isEmpty()) QToolTip::showText(QCursor::pos(), tip, bar_);
    if (state != ThumbTrackProgress) return;
    if (cancelUpdate)
        trackPending_ = v;
    else
        applyValue(v, true);
}

void ScrollBarEx::MoveThumb(int32_t motion)
{
    switch (motion) {
    case sbLineUp: applyValue(value_ - step_, false); break;
    case sbLineDown: applyValue(value_ + step_, false); break;
    case sbPageUp: applyValue(value_ - std::max(1, page_), false); break;
    case sbPageDown: applyValue(value_ + std::max(1, page_), false); break;
    case sbTop: applyValue(min_, false); break;
    // max_ may exceed highestValue(), and applyValue clamps it.
    case sbBottom: applyValue(max_, false); break;
    default: break;
    }
}

ScrollbarsEx::ScrollbarsEx() = default;
ScrollbarsEx::~ScrollbarsEx() = default;

void ScrollbarsEx::Setup(QWidget* host, int32_t style)
{
    style_ = style;
    // Old bars are dropped first, so a negative style or a null host leaves no bars.
    bars_[0].reset();
    bars_[1].reset();
    if (style < 0 || !host) return;
    if (style == sbStyleHorz || style == sbStyleBoth) bars_[0] = std::make_unique<ScrollBarEx>(this, 0, host);
    if (style == sbStyleVert || style == sbStyleBoth) bars_[1] = std::make_unique<ScrollBarEx>(this, 1, host);
}

ScrollBarEx* ScrollbarsEx::Item(int n) const
{
    return n == 0 || n == 1 ? bars_[n].get() : nullptr;
}

void ScrollbarsEx::HandleEvent(uint32_t uMsg, int32_t wParam)
{
    // Only 276 and 277 pick a bar, 0 and 1; any other message gives -1, for which Item returns
    // null.
    ScrollBarEx* bar = Item(uMsg == 276 ? 0 : uMsg == 277 ? 1 : -1);
    if (!bar) return;
    const int32_t code = wParam & 0xFFFF;
    // The high half is read as a signed 16-bit value, so a high half of 0xFFFF gives -1.
    const int32_t pos = int16_t(uint32_t(wParam) >> 16);
    switch (code) {
    case SB_THUMBPOSITION: bar->applyValue(pos, false); break;
    case SB_THUMBTRACK: bar->track(pos, ThumbTrackProgress); break;
    case SB_ENDSCROLL: ScrollEnd.raise(int16_t(bar->which())); break;
    // Unknown codes fall through to MoveThumb, which ignores them.
    default: bar->MoveThumb(code); break;
    }
}

int ScrollbarsEx::wheelLines() const { return std::max(1, QApplication::wheelScrollLines()); }

void ScrollbarsEx::HandleMouseWheelEvent(int32_t wParam)
{
    // The vertical bar takes the wheel when it exists.
    ScrollBarEx* bar = Item(1) ? Item(1) : Item(0);
    if (!bar) return;
    const int delta = int16_t(uint32_t(wParam) >> 16);
    // Partial turns carry over: a delta of 60 with 3 wheel lines adds 180, scrolls 1 line and
    // keeps 60; a positive delta moves the value toward min.
    wheelAccum_ += delta * wheelLines();
    const int lines = wheelAccum_ / 120;
    wheelAccum_ -= lines * 120;
    if (lines != 0) bar->applyValue(bar->Value() - lines * bar->SingleStep(), false);
}

} // namespace vantile

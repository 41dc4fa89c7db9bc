/*
 * An owner-drawn scrolling list: a QFrame that holds a client widget for the rows, an optional
 * pair of scroll bars (ScrollbarsEx) and a corner patch between them. Rows are only counted
 * (itemCount_) and each carries one integer tag. The vertical bar's value is the first visible
 * row, and the horizontal bar's value is a pixel origin; without a vertical bar, firstVisible_
 * holds the row. Each bar change ends in scrollRoutine, which raises Scroll and shifts the painted
 * pixels through ScrollEx. Because a shown bar narrows the client, and the client's size sets the
 * bars' ranges, layoutChildren runs a few rounds until the client's geometry stops changing.
 */
#include "scrollview.h"

#include "controls/scrollview/popupwnd.h"
#include "controls/scrollview/scrollviewclient.h"
#include "platform/gui/dc.h"
#include "platform/gui/wnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace vantile {

// client_ and corner_ exist before anything below runs. font_ is made before applyFont
// dereferences it. InitProperties comes last because its setters reach the client's device context
// and palette, and applyFrame lays out the corner and the client.
ScrollView::ScrollView(QWidget* parent) : QFrame(parent), client_(new ScrollViewClient(this)), corner_(new QWidget(this))
{
    // The corner between two bars must be painted, or it stays black.
    corner_->setAutoFillBackground(true);
    corner_->setBackgroundRole(QPalette::Button);
    corner_->hide();
    setFocusProxy(client_);
    hoverTimer_.setInterval(400);
    // With setInterval(400), onHover runs 400 ms after the timer is started.
    hoverTimer_.Timer.connect([this] { onHover(); });
    font_ = std::make_shared<tv::StdFont>();
    applyFont();
    InitProperties();
}

ScrollView::~ScrollView()
{
    // Teardown: the client (and with it the message handling and the tip) goes first, so
    // that no event reaches a half-destroyed control; then the bars, the brush, the region.
    panTimer_.reset();
    if (toolTip_) delete toolTip_.data();
    delete client_;
    client_ = nullptr;
    bars_.reset();
    backBrush_.reset();
    deleteUpdateRegion();
}

// ---- persistence --------------------------------------------------------------------------

namespace {
const QString kFont = QStringLiteral("Font");
const QString kAppearance = QStringLiteral("Appearance");
const QString kBorderStyle = QStringLiteral("BorderStyle");
const QString kForeColor = QStringLiteral("ForeColor");
const QString kBackColor = QStringLiteral("BackColor");
const QString kRowHeight = QStringLiteral("RowHeight");
const QString kColumnWidth = QStringLiteral("ColumnWidth");
const QString kScrollbarStyle = QStringLiteral("ScrollbarStyle");
const QString kHoverTracking = QStringLiteral("HoverTracking");
constexpr uint32_t kDefaultForeColor = 0x80000008;   // window text
constexpr uint32_t kDefaultBackColor = 0x80000005;   // window background

// Colours are stored as signed 32-bit values, and ReadProperties casts them back to uint32_t, so a
// value with the high bit set survives the round trip.
tv::Variant colorValue(uint32_t c) { return tv::Variant(int32_t(c)); }
} // namespace

// scrollbarStyle_ is assigned directly, so no bar pair is built here and bars_ stays null until
// setScrollbarStyle or applyCount builds one.
void ScrollView::InitProperties()
{
    setAppearance(cc3D);
    setBorderStyle(bsFixedSingle);
    setForeColor(kDefaultForeColor);
    setBackColor(kDefaultBackColor);
    rowHeight_ = 16;
    columnWidth_ = 4;
    scrollbarStyle_ = sbStyleNone;
}

void ScrollView::ReadProperties(const tv::PropertyBag& bag)
{
    const auto ambient = std::make_shared<tv::StdFont>();
    // The bag's default is a fresh font, and a null result also falls back to it.
    auto font = bag.ReadProperty(kFont, tv::Variant(std::static_pointer_cast<tv::Object>(ambient))).as<tv::StdFont>();
    setFont(font ? font->clone() : ambient);
    setAppearance(bag.ReadProperty(kAppearance, int32_t(1)).toLong());
    setBorderStyle(bag.ReadProperty(kBorderStyle, int32_t(1)).toLong());
    setForeColor(uint32_t(bag.ReadProperty(kForeColor, colorValue(kDefaultForeColor)).toLong()));
    // Row height and column width are clamped to at least 1, because VisibleRows divides by
    // rowHeight_.
    rowHeight_ = std::max(1, bag.ReadProperty(kRowHeight, int32_t(16)).toLong());
    columnWidth_ = std::max(1, bag.ReadProperty(kColumnWidth, int32_t(4)).toLong());
    // columnWidth_ is read before this call, so the newly built horizontal bar takes it as its
    // single step.
    setScrollbarStyle(bag.ReadProperty(kScrollbarStyle, int32_t(-1)).toLong());
    hoverTracking_ = bag.ReadProperty(kHoverTracking, false).toBool();
    // The back colour is set last, and its RedrawItems call runs after the scroll-bar style has
    // been rebuilt.
    setBackColor(uint32_t(bag.ReadProperty(kBackColor, colorValue(kDefaultBackColor)).toLong()));
    // Loading forgets every row's tag. A count the host set before stays, so the tags are
    // zeroed rather than dropped: one tag per row is what every row access relies on.
    tags_.assign(size_t(itemCount_), 0);
}

void ScrollView::WriteProperties(tv::PropertyBag& bag) const
{
    bag.WriteProperty(kFont, tv::Variant(std::static_pointer_cast<tv::Object>(font_)));
    bag.WriteProperty(kAppearance, appearance_, int32_t(1));
    bag.WriteProperty(kBorderStyle, borderStyle_, int32_t(1));
    bag.WriteProperty(kForeColor, colorValue(foreColor_), colorValue(kDefaultForeColor));
    bag.WriteProperty(kBackColor, colorValue(backColor_), colorValue(kDefaultBackColor));
    bag.WriteProperty(kRowHeight, rowHeight_, int32_t(16));
    bag.WriteProperty(kColumnWidth, columnWidth_, int32_t(4));
    bag.WriteProperty(kScrollbarStyle, scrollbarStyle_, int32_t(-1));
    bag.WriteProperty(kHoverTracking, hoverTracking_, false);
}

// Every setter that reports a change raises PropertyChanged with the property's name.
void ScrollView::changed(const char* property) { PropertyChanged.raise(QString::fromLatin1(property)); }

// ---- plain properties ---------------------------------------------------------------------

tv::HandleId ScrollView::hdc() const { return client_->hdc(); }
tv::HandleId ScrollView::hwnd() const { return client_->hwnd(); }

void ScrollView::setForeColor(uint32_t oleColor)
{
    foreColor_ = oleColor;
    // The OLE colour is kept as given, and only its translation reaches the device context.
    tv::SetTextColor(hdc(), tv::TranslateOleColor(oleColor));
    changed("ForeColor");
}

void ScrollView::setBackColor(uint32_t oleColor)
{
    backColor_ = oleColor;
    // The new brush is selected into the client's device context, and the client palette's Base
    // role gets the same colour, so Qt's background fill and the drawn background agree.
    backBrush_ = tv::ColorBrush(oleColor);
    tv::SelectObject(hdc(), backBrush_->Handle());
    tv::SetBkColor(hdc(), tv::TranslateOleColor(oleColor));
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Base, tv::OleToQColor(oleColor));
    client_->setPalette(pal);
    changed("BackColor");
    // The arguments -1, -1 repaint every row with the new background.
    RedrawItems(-1, -1, 0, 0, false);
}

// None gives no frame, flat gives a 1-pixel plain box and anything else gives a 2-pixel sunken
// panel. The frame width changes contentsRect, so the children are laid out again.
void ScrollView::applyFrame()
{
    if (borderStyle_ == bsNone) {
        setFrameStyle(QFrame::NoFrame);
    } else if (appearance_ == ccFlat) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(2);
    }
    layoutChildren();
}

void ScrollView::setAppearance(int32_t v)
{
    appearance_ = v;
    applyFrame();
    changed("Appearance");
}

void ScrollView::setBorderStyle(int32_t v)
{
    borderStyle_ = v;
    applyFrame();
    changed("BorderStyle");
}

void ScrollView::applyFont()
{
    // The handle is kept in hFont_ so the font stays alive while it is selected into the device
    // context; the client also gets the matching QFont.
    hFont_ = tv::MakeGdiObject(tv::CreateFontFromObject(*font_, hdc()));
    tv::SelectObject(hdc(), hFont_->Handle());
    client_->setFont(font_->toQFont());
}

void ScrollView::setFont(std::shared_ptr<tv::StdFont> font)
{
    // A null font is replaced by a default StdFont.
    font_ = font ? std::move(font) : std::make_shared<tv::StdFont>();
    applyFont();
    changed("Font");
}

void ScrollView::setRowHeight(int32_t v)
{
    if (v < 1) return;
    rowHeight_ = v;
    changed("RowHeight");
}

void ScrollView::setColumnWidth(int32_t v)
{
    if (v < 1) return;
    columnWidth_ = v;
    // One arrow step on the horizontal bar moves one column width in pixels.
    if (bars_ && bars_->Item(0)) bars_->Item(0)->setSingleStep(v);
    changed("ColumnWidth");
}

bool ScrollView::HasFocus() const { return tv::GetFocus() == hwnd(); }

void ScrollView::setStretchMode(bool v)
{
    stretchMode_ = v;
    changed("StretchMode");
}

int32_t ScrollView::ScaleWidth() const { return client_->width(); }
int32_t ScrollView::ScaleHeight() const { return client_->height(); }

void ScrollView::setVirtualWidth(int32_t v)
{
    // The virtual width is the scrollable width in pixels, and it becomes the horizontal bar's
    // range.
    virtualWidth_ = v;
    updateScrollbars();
}

void ScrollView::setBorderWidth(int32_t v)
{
    borderWidth_ = v;
    // The bars are not updated here, so the new width reaches them at the next updateScrollbars.
    virtualWidth_ = contentsWidth_ + borderWidth_;
}

void ScrollView::SetHorizontalExt(int32_t newContentsWidth, int32_t newBorderWidth, bool update)
{
    contentsWidth_ = newContentsWidth;
    borderWidth_ = newBorderWidth;
    // For example, contents 800 plus border 20 gives a virtual width of 820, which is a range of
    // 0..819.
    virtualWidth_ = contentsWidth_ + borderWidth_;
    if (update) updateScrollbars();
}

void ScrollView::setHoverTracking(bool v)
{
    hoverTracking_ = v;
    if (v)
        startHoverTracking();
    else
        stopHoverTracking();
    changed("HoverTracking");
}

void ScrollView::Refresh()
{
    // Refresh paints at once, while RefreshLater only invalidates and leaves painting to the event
    // loop.
    client_->invalidateAll();
    client_->paintNow();
}

void ScrollView::RefreshLater() { client_->invalidateAll(); }

int32_t ScrollView::TextWidth(const QString& text) const
{
    // The width is measured with the Qt font made from font_, not the handle held in hFont_.
    return QFontMetrics(font_->toQFont()).horizontalAdvance(text);
}

// ---- rows and geometry --------------------------------------------------------------------

int32_t ScrollView::VisibleRows()
{
    // Counts a partly shown bottom row and records in integral_ whether the rows fit exactly. For
    // example, an area of 100 with rows of 16 gives 6 rows remainder 4, so integral_ is false and
    // 7 is returned; an area of 96 gives 6. setFirstVisibleItem and EnsureVisible read integral_,
    // so they call VisibleRows first.
    if (rowHeight_ < 1) return 0;
    const int32_t area = ScrollAreaHeight();
    const int32_t q = area / rowHeight_;
    integral_ = area % rowHeight_ < 1;
    return integral_ ? q : q + 1;
}

bool ScrollView::IntegralHeight() const { return rowHeight_ >= 1 && ScrollAreaHeight() % rowHeight_ == 0; }

int32_t ScrollView::FirstVisibleItem() const
{
    // Without any bar pair this is 0; without a vertical bar, firstVisible_ is used.
    if (!bars_) return 0;
    if (ScrollBarEx* v = bars_->Item(1)) return v->Value();
    return firstVisible_;
}

void ScrollView::setFirstVisibleItem(int32_t a)
{
    if (!bars_) return;
    if (ScrollBarEx* v = bars_->Item(1)) {
        // The bar clamps the value itself and raises Changed, which reaches scrollRoutine.
        v->setValue(a);
        return;
    }
    if (a == firstVisible_) return;
    const int32_t rows = VisibleRows();
    // This is the same top limit the vertical bar keeps. For example, 50 items and 7 rows with a
    // partial one give 50 - 7 + 1 = 44, so row 49 is the last full row and the partial row below
    // it is empty.
    a = std::min(itemCount_ - rows + (integral_ ? 0 : 1), a);
    a = std::max(0, a);
    const int32_t old = firstVisible_;
    if (a == old) return;
    firstVisible_ = a;
    int32_t value = a;
    // scrollRoutine takes the value by reference, so a local copy is passed.
    scrollRoutine(1, value, a - old, false);
}

int32_t ScrollView::LastVisibleItem()
{
    // A partly shown bottom row counts, and the result never passes the last item.
    return std::min(FirstVisibleItem() + VisibleRows() - 1, itemCount_ - 1);
}

void ScrollView::setLastVisibleItem(int32_t v) { setFirstVisibleItem(v - VisibleRows() + 1); }

bool ScrollView::IsVisible(int32_t index)
{
    // The row counts as visible even when only part of it shows.
    return index < itemCount_ && FirstVisibleItem() <= index && index <= LastVisibleItem();
}

int32_t ScrollView::HorizontalOrigin() const
{
    ScrollBarEx* h = bars_ ? bars_->Item(0) : nullptr;
    // The origin is in pixels, and 0 without a horizontal bar.
    return h ? h->Value() : 0;
}

void ScrollView::setHorizontalOrigin(int32_t v)
{
    if (ScrollBarEx* h = bars_ ? bars_->Item(0) : nullptr) h->setValue(v);
}

void ScrollView::setItemCount(int32_t n)
{
    // A negative count becomes 0, and every tag is reset.
    itemCount_ = std::max(0, n);
    tags_.assign(size_t(itemCount_), 0);
    applyCount();
}

void ScrollView::applyCount()
{
    // With no pair yet, one is built from the stored style; sbStyleNone builds a pair without
    // bars, so later calls only update it.
    if (!bars_)
        setScrollbarStyle(scrollbarStyle_);
    else
        updateScrollbars();
}

int32_t ScrollView::ItemTag(int32_t index, bool* ok) const
{
    const bool in = index >= 0 && index < itemCount_;
    if (ok) *ok = in;
    // An index out of range gives 0, and *ok reports it.
    return in ? tags_[size_t(index)] : 0;
}

bool ScrollView::setItemTag(int32_t index, int32_t tag)
{
    if (index < 0 || index >= itemCount_) return false;
    tags_[size_t(index)] = tag;
    return true;
}

int32_t ScrollView::InsertItems(int32_t count, int32_t startIndex)
{
    if (count < 1) return itemCount_;
    const int32_t old = itemCount_;
    tags_.resize(size_t(old + count), 0);
    // startIndex -1 appends. Otherwise the tags from startIndex up move count places, and the
    // freed slots are zeroed. For example, 5 tags with count 2 at index 1 end as t0, 0, 0, t1, t2,
    // t3, t4. An index past the end moves nothing.
    if (startIndex != -1) {
        for (int32_t i = old - 1; i >= startIndex && i >= 0; --i) {
            tags_[size_t(i + count)] = tags_[size_t(i)];
            tags_[size_t(i)] = 0;
        }
    }
    itemCount_ = old + count;
    applyCount();
    return itemCount_;
}

int32_t ScrollView::RemoveItems(int32_t count, int32_t startIndex, bool* ok)
{
    if (ok) *ok = true;
    if (count < 1) return itemCount_;
    // The whole span must lie inside the rows, or nothing changes and *ok is false. A count below
    // 1 changes nothing and is not reported as a failure.
    if (startIndex < 0 || startIndex + count > itemCount_) {
        if (ok) *ok = false;
        return itemCount_;
    }
    tags_.erase(tags_.begin() + startIndex, tags_.begin() + startIndex + count);
    itemCount_ -= count;
    applyCount();
    return itemCount_;
}

void ScrollView::EnsureVisible(int32_t startIndex, int32_t endIndex, bool partialItemOK)
{
    if (endIndex == -1) endIndex = startIndex;
    if (IsVisible(startIndex)) {
        if (!IsVisible(endIndex)) {
            // This makes endIndex the last visible row without scrolling startIndex above the top.
            // For example, with first 10, last 16 and end 20, the new first is min(start, 20 - 16
            // + 10) = 14.
            setFirstVisibleItem(std::min(startIndex, endIndex - LastVisibleItem() + FirstVisibleItem()));
            // If the move did not bring startIndex to the top, the same target is computed again
            // from the new first and last rows.
            if (startIndex != FirstVisibleItem())
                setFirstVisibleItem(std::min(startIndex, endIndex - LastVisibleItem() + FirstVisibleItem()));
        }
    } else {
        setFirstVisibleItem(startIndex);
    }
    // When endIndex sits in the partly shown bottom row, one more row is scrolled so it shows
    // whole, unless startIndex would leave the top.
    if (!partialItemOK && !integral_ && endIndex == LastVisibleItem() && startIndex != FirstVisibleItem())
        setFirstVisibleItem(FirstVisibleItem() + 1);
}

void ScrollView::MoveThumb(int32_t scrollbar, int32_t motion)
{
    if (!bars_) return;
    if (scrollbar == 0) {
        if (ScrollBarEx* h = bars_->Item(0)) h->MoveThumb(motion);
        return;
    }
    if (scrollbar != 1) return;
    if (ScrollBarEx* v = bars_->Item(1)) {
        v->MoveThumb(motion);
        return;
    }
    // Without a vertical bar the motions are done here, and setFirstVisibleItem clamps the result;
    // sbBottom asks for itemCount_ and lands on the highest first row.
    const int32_t first = FirstVisibleItem();
    switch (motion) {
    case sbLineUp: setFirstVisibleItem(first - 1); break;
    case sbLineDown: setFirstVisibleItem(first + 1); break;
    case sbPageUp: setFirstVisibleItem(first - VisibleRows()); break;
    case sbPageDown: setFirstVisibleItem(first + VisibleRows()); break;
    case sbTop: setFirstVisibleItem(0); break;
    case sbBottom: setFirstVisibleItem(itemCount_); break;
    default: break;
    }
}

void ScrollView::SetScrollbarStep(int32_t vertStep, int32_t horizStep)
{
    if (!bars_) return;
    if (ScrollBarEx* v = bars_->Item(1)) v->setSingleStep(vertStep);
    if (ScrollBarEx* h = bars_->Item(0)) h->setSingleStep(horizStep);
}

void ScrollView::setDisableScrollBars(bool v)
{
    // The flag is kept, so bars built later get it through updateScrollbars.
    disableScrollBars_ = v;
    if (!bars_) return;
    for (int i = 0; i < 2; ++i)
        if (ScrollBarEx* b = bars_->Item(i)) b->setDisableScrollBar(v);
}

void ScrollView::setScrollbarStyle(int32_t style)
{
    scrollbarStyle_ = style;
    // Each call replaces the pair and its bars with a new one and connects its events again.
    bars_ = std::make_unique<ScrollbarsEx>();
    bars_->LayoutChanged = [this] { layoutChildren(); };
    bars_->Changed.connect([this](int32_t bar, int32_t& value, int32_t change, bool track) {
        scrollRoutine(bar, value, change, track);
    });
    bars_->ThumbTrack.connect([this](int32_t bar, int32_t value, int32_t state, QString& tip, bool& cancel) {
        ScrollTrack.raise(bar, value, state, tip, cancel);
    });
    bars_->ScrollEnd.connect([this](int16_t bar) { ScrollEnd.raise(bar); });
    // Scrolling with a bar hides the tip and takes focus before the host hears of it.
    bars_->ScrollBegin.connect([this](int16_t bar) {
        hideToolTip();
        takeFocus();
        ScrollBegin.raise(bar);
    });
    if (style == sbStyleNone) {
        // With no host, Setup places no scroll bars.
        bars_->Setup(nullptr, sbStyleNone);
    } else {
        bars_->Setup(this, style);
        if (ScrollBarEx* h = bars_->Item(0)) h->setSingleStep(columnWidth_);
        updateScrollbars();
    }
    // A pair that has or lost bars changes the client's room, so the layout runs again.
    layoutChildren();
    changed("ScrollbarStyle");
}

void ScrollView::updateScrollbars()
{
    if (scrollbarStyle_ == sbStyleNone || !bars_) return;
    setDisableScrollBars(disableScrollBars_);
    if (ScrollBarEx* h = bars_->Item(0)) {
        // With no scroll area width the horizontal bar is disabled whatever the flag says.
        h->setDisableScrollBar(ScrollAreaWidth() > 0 ? disableScrollBars_ : true);
        // For example, a virtual width of 820 with a 300-pixel area lets the origin run from 0 to
        // 520.
        h->SetRange(0, virtualWidth_ - 1, ScrollAreaWidth());
    }
    if (ScrollBarEx* v = bars_ ? bars_->Item(1) : nullptr) {
        const int32_t rows = VisibleRows();
        // A partial bottom row adds one to the range's maximum, so the top limit becomes
        // itemCount_ - rows + 1, the same as the no-bar clamp.
        v->SetRange(0, IntegralHeight() ? itemCount_ - 1 : itemCount_, rows);
    }
}

void ScrollView::scrollRoutine(int32_t bar, int32_t& value, int32_t change, bool thumbTrack)
{
    // setHorizontalOrigin below raises Changed again, and this guard drops that nested call.
    if (inScroll_) return;   // a change notification while scrolling is dropped
    inScroll_ = true;
    if (bar == 0) {
        Scroll.raise(0, value, change, thumbTrack);
        if (value != HorizontalOrigin()) {
            // If a Scroll handler moved value, the shift is widened to cover the whole move from
            // the old origin. For example, if the bar stands at 140 after a move of 40 and a
            // handler sets 120, the change becomes 120 + 40 - 140 = 20.
            change = value + change - HorizontalOrigin();
            setHorizontalOrigin(value);
        }
        if (ScaleWidth() >= fixedLeft_) {
            // Only the area right of the fixed columns is shifted.
            ScrollEx(change, 0, fixedLeft_, 0, ScrollAreaWidth(), -1, 0);
            FirstVisibleChanged.raise();
        }
    } else {
        Scroll.raise(1, value, change, thumbTrack);
        // A handler that sets value to -1 cancels the shift. Otherwise the rows below fixedTop_
        // move by change times the row height.
        if (value != -1) {
            ScrollEx(0, change * rowHeight_, 0, fixedTop_, -1, ScrollAreaHeight(), 0);
            FirstVisibleChanged.raise();
        }
    }
    inScroll_ = false;
}

int32_t ScrollView::ScrollEx(int32_t dx, int32_t dy, int32_t posx, int32_t posy, int32_t w, int32_t h,
                             tv::HandleId hdcDest)
{
    // A destination of 0 means the control's own device context.
    const tv::HandleId dc = hdcDest ? hdcDest : hdc();
    const tv::Rect client{0, 0, ScaleWidth(), ScaleHeight()};
    tv::Rect area = client;
    area.Left = posx;
    area.Top = posy;
    // A width or height of -1 runs the area to the client's edge.
    if (w != -1) area.Right = posx + w;
    if (h != -1) area.Bottom = posy + h;
    const tv::HandleId rgn = tv::CreateRectRgn(0, 0, 0, 0);
    // The region that scrolling uncovers is added to the pending update region and painted right
    // away by paintLoop.
    tv::ScrollDC(dc, -dx, -dy, &area, &client, rgn, nullptr);
    addToUpdateRegion(*tv::RegionOf(rgn));
    tv::DeleteObject(rgn);
    paintLoop(-1, -1, 0, dc, true);
    return 1;
}

// ---- layout -------------------------------------------------------------------------------

void ScrollView::layoutChildren()
{
    // Setting the client's geometry can lead back here through the bars' LayoutChanged, and
    // inLayout_ stops that nesting.
    if (inLayout_) return;
    inLayout_ = true;
    // Showing one bar can call for the other; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        const QRect r = contentsRect();
        const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        ScrollBarEx* h = bars_ ? bars_->Item(0) : nullptr;
        ScrollBarEx* v = bars_ ? bars_->Item(1) : nullptr;
        const bool hShown = h && h->isShown();
        const bool vShown = v && v->isShown();
        const QRect clientRect(r.x(), r.y(), std::max(0, r.width() - (vShown ? ext : 0)),
                               std::max(0, r.height() - (hShown ? ext : 0)));
        // Hidden bars still get their geometry; the corner shows only when both bars are shown.
        if (v) v->widget()->setGeometry(r.right() + 1 - ext, r.y(), ext, clientRect.height());
        if (h) h->widget()->setGeometry(r.x(), r.bottom() + 1 - ext, clientRect.width(), ext);
        corner_->setGeometry(r.right() + 1 - ext, r.bottom() + 1 - ext, ext, ext);
        corner_->setVisible(hShown && vShown);
        // The loop stops once a round leaves the client where it already is.
        if (clientRect == client_->geometry()) break;
        client_->setGeometry(clientRect);
        if (!client_->isVisible()) {   // hidden widgets get their resize event when shown
            client_->syncBackStore();
            onClientResize();
        }
    }
    inLayout_ = false;
}

void ScrollView::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    layoutChildren();
}

void ScrollView::onClientResize()
{
    // Resize handlers run before the ranges are set, so any width or count they change is
    // reflected in the bars.
    Resize.raise();
    updateScrollbars();
    // In stretch mode the whole client is repainted after a resize.
    if (stretchMode_) client_->invalidateAll();
}

// ---- tool tip -----------------------------------------------------------------------------

ToolTipWnd* ScrollView::toolTip() const { return toolTip_.data(); }

void ScrollView::hideToolTip()
{
    if (toolTip_ && toolTip_->isShown()) toolTip_->Hide();
}

void ScrollView::ShowToolTip(int32_t px, int32_t py, int32_t pixelWidth, int32_t pixelHeight, int32_t hotAreaX,
                             int32_t hotAreaY, int32_t hotAreaWidth, int32_t hotAreaHeight, const QString& toolText,
                             int32_t fontStyle)
{
    // The old tip is deleted later rather than at once, so code still running for it is not cut
    // off.
    if (toolTip_) toolTip_->deleteLater();
    auto* tip = new ToolTipWnd(client_, *font_);
    toolTip_ = tip;
    tip->setBackColor(0x80000018);
    const QPoint hot = client_->mapToGlobal(QPoint(hotAreaX, hotAreaY));
    // The hot area and the tip's position are both converted from client to screen coordinates.
    tip->setHotArea(QRect(hot, QSize(hotAreaWidth, hotAreaHeight)));
    // The tip is placed in screen pixels: the client point is converted first.
    const QPoint at = client_->mapToGlobal(QPoint(px, py));
    tip->Move(at.x(), at.y(), pixelWidth, pixelHeight);
    tip->setFontStyle(fontStyle);
    tip->DrawTip(toolText);
    tip->HideEvent.connect([this, tip] {
        // A newer tip may already have replaced this one, so toolTip_ is cleared only if it still
        // points to this tip.
        if (toolTip_ == tip) toolTip_ = nullptr;
        tip->deleteLater();
    });
    tip->Show();
    // Hover tracking stops while a tip is shown.
    stopHoverTracking();
}

} // namespace vantile

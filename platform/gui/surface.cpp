#include "surface.h"

#include "dc.h"
#include "paintbands.h"
#include "pixelroom.h"
#include "wnd.h"

#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <memory>
#include <vector>

namespace tv {

namespace {

// Rooms given up by surfaces the program hid: as many as the lists of one view switch take.
constexpr size_t kSpareRooms = 2;
std::vector<std::shared_ptr<QImage>>& spareRooms()
{
    static std::vector<std::shared_ptr<QImage>> rooms;
    return rooms;
}

qint64 areaOf(const QSize& s) { return qint64(s.width()) * s.height(); }

// The smallest spare room that holds `size`, taken from the spares; none when every one is too
// small or more than twice as large (a small pane would take what a large list shown after it
// needs).
std::shared_ptr<QImage> takeSpareRoom(const QSize& size)
{
    auto& spares = spareRooms();
    auto best = spares.end();
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        const QSize room = (*it)->size();
        if (room.width() < size.width() || room.height() < size.height() || areaOf(room) > 2 * areaOf(size)) continue;
        if (best == spares.end() || areaOf(room) < areaOf((*best)->size())) best = it;
    }
    if (best == spares.end()) return nullptr;
    std::shared_ptr<QImage> room = std::move(*best);
    spares.erase(best);
    return room;
}

} // namespace

int SpareSurfaceRooms() { return int(spareRooms().size()); }

OwnerDrawSurface::OwnerDrawSurface(QWidget* parent) : QWidget(parent)
{
    // Every pixel comes from the back store: Qt need not clear or compose the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    store_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    store_.fill(palette().color(QPalette::Base));
    hdc_ = CreateSurfaceDC(&store_);
    DcOf(hdc_)->onDrawn = [this](const QRect& r) { onDrawn(r); };
    DcOf(hdc_)->holdsFills = true;
    invalid_ = QRegion(rect());
}

OwnerDrawSurface::~OwnerDrawSurface() { DeleteDC(hdc_); }

HandleId OwnerDrawSurface::hwnd() { return HwndOf(this); }

const QImage& OwnerDrawSurface::backStore()
{
    DcOf(hdc_)->flush();
    return store_;
}

void OwnerDrawSurface::invalidate(const QRegion& r)
{
    const QRegion add = r & rect();
    if (add.isEmpty()) return;
    invalid_ |= add;
    update(add.boundingRect());
}

void OwnerDrawSurface::paintNow()
{
    if (invalid_.isEmpty()) return;
    runPaintInvalid();
}

void OwnerDrawSurface::runPaintInvalid()
{
    const QRegion r = invalid_;
    invalid_ = QRegion();
    paintInvalid(r);
}

void OwnerDrawSurface::paintInvalid(const QRegion& region)
{
    const HandleId brush = GetSysColorBrush(COLOR_WINDOW);
    for (const QRect& r : region) FillRect(hdc_, Rect::fromQRect(r), brush);
}

void OwnerDrawSurface::onDrawn(const QRect& device)
{
    dirty_ |= device;
    if (inPaint_ || flushPosted_) return;
    flushPosted_ = true;
    QMetaObject::invokeMethod(this, &OwnerDrawSurface::flushDirty, Qt::QueuedConnection);
}

void OwnerDrawSurface::flushDirty()
{
    flushPosted_ = false;
    if (!dirty_.isEmpty()) update(dirty_);
    dirty_ = QRect();
}

void OwnerDrawSurface::paintEvent(QPaintEvent* e)
{
    inPaint_ = true;
    if (!invalid_.isEmpty()) runPaintInvalid();
    inPaint_ = false;
    Dc* dc = DcOf(hdc_);
    dc->endPainter();
    QPainter p(this);
    // A held fill is filled here, on the screen; the store gets it once something draws there.
    QRegion copied = e->region();
    for (const Dc::HeldFill& f : dc->heldFills()) {
        const QRegion filled = copied & f.area;
        for (const QRect& r : filled) FillInBands(p, r, f.colour);
        copied -= filled;
    }
    for (const QRect& r : copied) DrawImageInBands(p, r.topLeft(), store_, r);
    // What the owner drew outside this paint's area reaches the screen with the next one.
    const QRegion rest = QRegion(dirty_) - e->region();
    dirty_ = QRect();
    if (!rest.isEmpty()) {
        dirty_ = rest.boundingRect();
        if (!flushPosted_) {
            flushPosted_ = true;
            QMetaObject::invokeMethod(this, &OwnerDrawSurface::flushDirty, Qt::QueuedConnection);
        }
    }
}

void OwnerDrawSurface::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    syncBackStore();
}

void OwnerDrawSurface::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous() || !room_) return;
    // The store becomes a pixel of the base colour: what the owner draws while the surface is
    // hidden is drawn again when it shows.
    Dc* dc = DcOf(hdc_);
    dc->replaceTarget(nullptr);
    store_ = QImage(1, 1, QImage::Format_RGB32);
    store_.fill(palette().color(QPalette::Base));
    dc->setTarget(&store_);
    dirty_ = QRect();
    roomLent_ = true;
    // A room someone still views (a copy of the store kept) stays theirs.
    if (room_.use_count() == 1) {
        auto& spares = spareRooms();
        spares.push_back(std::move(room_));
        // The largest stay: a closed pop-up's room serves no list.
        if (spares.size() > kSpareRooms)
            spares.erase(std::min_element(spares.begin(), spares.end(), [](const auto& a, const auto& b) {
                return areaOf(a->size()) < areaOf(b->size());
            }));
    }
    room_.reset();
}

void OwnerDrawSurface::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    syncBackStore();
}

void OwnerDrawSurface::syncBackStore()
{
    const QSize sz(std::max(1, width()), std::max(1, height()));
    if (sz == store_.size()) return;
    Dc* dc = DcOf(hdc_);
    dc->flush();
    const QRect old = store_.rect();
    const QColor base = palette().color(QPalette::Base);
    // The pixels live in a room as large as the surface has been. A size within it (a list's
    // scroll bar hidden and shown again as its rows are replaced) keeps every pixel where it
    // was, with nothing allocated or copied; the back store is a view of the room. Drawing on
    // a copy of the view that someone holds makes the view a copy of its own: then, as on
    // growing past the room, the pixels move to a new room.
    const bool inRoom = room_ && store_.constBits() == room_->constBits() && room_->width() >= sz.width() &&
                        room_->height() >= sz.height();
    if (!inRoom) {
        // A new room leaves a scroll bar's breadth beside and below the size: a list whose bar
        // hides as its rows are replaced (the first switch of views after the program's start)
        // widens into it. A room of the size alone was allocated anew then, five megabytes of
        // fresh memory for a full-screen list, whose pages the system hands out one fault at a
        // time while the user waits: 50-150 ms of the switch on a loaded machine. A room a
        // hidden surface gave up serves as well.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const QSize wanted = room_ ? (sz + QSize(bar, bar)).expandedTo(room_->size()) : sz + QSize(bar, bar);
        std::shared_ptr<QImage> grown = takeSpareRoom(sz);
        if (!grown) grown = std::make_shared<QImage>(NewPixelRoom(wanted));
        grown->fill(base);
        {
            QPainter p(grown.get());
            DrawImageInBands(p, QPoint(0, 0), store_, store_.rect());
        }
        room_ = std::move(grown);
    }
    // Each view keeps the room alive, with every copy of it.
    auto* keep = new std::shared_ptr<QImage>(room_);
    store_ = QImage(
        room_->bits(), sz.width(), sz.height(), room_->bytesPerLine(), QImage::Format_RGB32,
        [](void* room) { delete static_cast<std::shared_ptr<QImage>*>(room); }, keep);
    const QRegion exposed = QRegion(store_.rect()) - QRegion(old);
    dc->setTarget(&store_);
    // What the room held there came from a larger size: new to the surface. Held, not
    // filled: the owner paints it at once, mostly with the blank of a list's empty rows, and
    // a strip where a scroll bar was crosses every line of the room.
    if (inRoom) dc->hold(exposed, base);
    invalid_ &= rect();
    // Only the newly exposed part needs the owner: the rest keeps its pixels. A surface shown
    // again after it lent its room has none of its own.
    if (roomLent_) {
        roomLent_ = false;
        invalidateAll();
        return;
    }
    invalidate(exposed);
}

} // namespace tv

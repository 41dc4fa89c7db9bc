/*
 * Emulates a device-context drawing API on Qt. Each context is a Dc in the handle table that draws
 * through a QPainter, opened only when needed, into a QImage: either one the caller supplies or
 * the image of the bitmap selected into a memory context. The free functions find the context with
 * DcOf and change its state `s` (selected objects, colours, a clip kept in device pixels, the
 * viewport origin); after a change of clip or origin they call stateChanged so an open painter
 * matches. Large opaque solid fills are held in fills_ instead of painted, and go into the pixels
 * when painter() is next asked for (only within the clip), when a fifth area is held, or when the
 * context is flushed or retargeted. Drawing calls report the device rectangle they touched to
 * onDrawn, and a bitmap's selectedIn counts each current or saved state of a memory context that
 * holds it.
 */
#include "dc.h"

namespace tv {

Dc::Dc(ObjectTypeEnum kind) : GdiData(kind)
{
    // A new context starts with the stock GUI font, the window colour's brush and black text.
    s.font = GetStockGuiFont();
    s.brush = GetSysColorBrush(COLOR_WINDOW);
    s.textColor = 0;
}

Dc::~Dc() { flush(); }

void Dc::setTarget(QImage* image)
{
    // Held fills belong to the old image, so they are painted into it and its painter is closed
    // before the target changes.
    flush();
    target_ = image;
}

bool Dc::openPainter()
{
    // Without an image, or with a null one, no painter opens and every drawing call that needs one
    // does nothing.
    if (!target_ || target_->isNull()) return false;
    if (!painter_) {
        painter_.emplace(target_);
        // -1 matches no font handle, so the next painter() sets the font on this fresh painter;
        // stateChanged gives it the current clip and origin.
        painterFont_ = -1;
        stateChanged();
    }
    return true;
}

QPainter* Dc::painter()
{
    if (!openPainter()) return nullptr;
    // What is drawn now lands over the held fills within the clip: those parts go into the
    // pixels first. Nothing is drawn outside the clip, so the rest stays held (a header drawn
    // above a list's blank rows does not fill them into the pixels).
    if (!fills_.empty()) settle(s.clip ? &*s.clip : nullptr);
    if (painterFont_ != s.font) {
        painter_->setFont(currentFont());
        painterFont_ = s.font;
    }
    return &*painter_;
}

void Dc::settle(const QRegion* within)
{
    // Held areas are in device pixels and were clipped when held, so the transform and clip are
    // dropped while they are painted and restored afterwards.
    painter_->save();
    painter_->resetTransform();
    painter_->setClipping(false);
    for (auto f = fills_.begin(); f != fills_.end();) {
        // Only the part inside `within` is painted; that part is taken off the held area and an
        // area left empty is erased, so no pixel is filled twice.
        const QRegion part = within ? f->area & *within : f->area;
        for (const QRect& r : part) painter_->fillRect(r, f->colour);
        f->area -= part;
        f = f->area.isEmpty() ? fills_.erase(f) : f + 1;
    }
    painter_->restore();
}

void Dc::settleFills()
{
    // With no usable image the fills stay held.
    if (!fills_.empty() && openPainter()) settle(nullptr);
}

void Dc::flush()
{
    settleFills();
    painter_.reset();
}

bool Dc::holdFill(const QRect& logical, const QBrush& brush)
{
    // Small fills (a cell, a row) are drawn: text follows them at once, which would put them
    // into the pixels anyway.
    if (!holdsFills || !target_ || target_->isNull() || brush.style() != Qt::SolidPattern
        || brush.color().alpha() != 255)
        return false;
    QRegion area = QRegion(logical.translated(s.origin) & target_->rect());
    if (s.clip) area &= *s.clip;
    const QRect box = area.boundingRect();
    // The bounding box is compared with an eighth of the image: on 800x600 the limit is 60000
    // pixels, so an 800x20 row (16000) is drawn at once and an 800x100 block (80000) is held.
    if (qint64(box.width()) * box.height() < qint64(target_->width()) * target_->height() / 8) return false;
    hold(std::move(area), brush.color());
    return true;
}

void Dc::hold(QRegion area, const QColor& colour)
{
    // A few held areas at most, so that the paint event stays simple.
    constexpr size_t kMostHeld = 4;
    // Clipping to the image keeps an area lying wholly off it from being held or counting toward
    // the limit.
    area &= target_ ? QRegion(target_->rect()) : QRegion();
    if (area.isEmpty()) return;
    // A fifth area first settles the held ones into the pixels, which leaves the list empty.
    if (fills_.size() >= kMostHeld) settleFills();
    for (auto f = fills_.begin(); f != fills_.end();) {
        // The newer fill covers the older ones, so its area is taken out of each; held areas then
        // never overlap and the order they are painted in does not matter.
        f->area -= area;
        f = f->area.isEmpty() ? fills_.erase(f) : f + 1;
    }
    fills_.push_back({std::move(area), colour});
}

void Dc::stateChanged()
{
    if (!painter_) return;
    // The clip is set while the transform is the identity, so its region stays in device pixels;
    // only the translation after it moves the drawing calls into logical coordinates.
    painter_->resetTransform();
    if (s.clip)
        painter_->setClipRegion(*s.clip);
    else
        painter_->setClipping(false);
    painter_->translate(s.origin);
    // Patterns follow the device's pixel grid, not the logical origin.
    painter_->setBrushOrigin(-s.origin);
}

void Dc::drawn(const QRect& logical)
{
    if (!onDrawn || !target_) return;
    QRect dev = logical.translated(s.origin) & target_->rect();
    // Only the clip's bounding box limits the report, so it can be larger than what the clip let
    // through.
    if (s.clip) dev &= s.clip->boundingRect();
    if (!dev.isEmpty()) onDrawn(dev);
}

QFont Dc::currentFont() const
{
    auto* f = GdiLookupAs<FontData>(s.font, ObjFont);
    // A handle that is no font falls back to the stock GUI font.
    if (!f) f = GdiLookupAs<FontData>(GetStockGuiFont(), ObjFont);
    return f->font;
}

QRegion Dc::clipOrAll() const
{
    if (s.clip) return *s.clip;
    return target_ ? QRegion(target_->rect()) : QRegion();
}

Dc* DcOf(HandleId hdc)
{
    GdiData* d = GdiLookup(hdc);
    // Any other object kind gives nullptr, so each function below fails on a handle that is not a
    // context.
    return d && (d->type == ObjDC || d->type == ObjMemDC) ? static_cast<Dc*>(d) : nullptr;
}

HandleId CreateSurfaceDC(QImage* target)
{
    // The context draws into the caller's image through the pointer it is given.
    auto dc = std::make_unique<Dc>(ObjDC);
    dc->setTarget(target);
    return GdiRegister(std::move(dc));
}

HandleId CreateCompatibleDC(HandleId)
{
    // The argument is not used; every memory context starts on the stock default bitmap.
    auto dc = std::make_unique<Dc>(ObjMemDC);
    HandleId bmp = GetStockDefaultBitmap();
    dc->s.bitmap = bmp;
    auto* b = GdiLookupAs<BitmapData>(bmp, ObjBitmap);
    // The new state holds the stock bitmap and counts it like any bitmap selected later.
    ++b->selectedIn;
    dc->setTarget(&b->image);
    return GdiRegister(std::move(dc));
}

namespace {
void releaseBitmap(HandleId bmp)
{
    // A handle that is no bitmap leaves every count as it is.
    if (auto* b = GdiLookupAs<BitmapData>(bmp, ObjBitmap)) --b->selectedIn;
}
void holdBitmap(HandleId bmp)
{
    if (auto* b = GdiLookupAs<BitmapData>(bmp, ObjBitmap)) ++b->selectedIn;
}

// Makes a memory context draw into the bitmap its state names.
void applyBitmap(Dc* dc)
{
    if (dc->type != ObjMemDC) return;
    // setTarget flushes the held fills into the bitmap being left before switching to the one
    // selected.
    dc->setTarget(BitmapImage(dc->s.bitmap));
}
} // namespace

bool DeleteDC(HandleId hdc)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return false;
    // Held fills go into the image before the context is removed.
    dc->flush();
    if (dc->type == ObjMemDC) {
        releaseBitmap(dc->s.bitmap);
        // SaveDC took a hold for each saved state, so each is released along with the current one.
        for (const auto& st : dc->saved) releaseBitmap(st.bitmap);
    }
    dc->type = ObjNone;   // lets DeleteObject take it out of the table
    return DeleteObject(hdc);
}

HandleId GetStockGuiFont()
{
    // Created on the first call; each later call returns the same handle.
    static HandleId font = [] {
        auto f = std::make_unique<FontData>();
        f->font = QFont(QStringLiteral("DejaVu Sans"));
        f->font.setPixelSize(11);
        return GdiRegister(std::move(f));
    }();
    return font;
}

HandleId SelectObject(HandleId hdc, HandleId object)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return 0;
    HandleId prev = 0;
    switch (GetObjectType(object)) {
    // Each kind returns the handle previously selected of that kind.
    case ObjFont: prev = dc->s.font; dc->s.font = object; break;
    case ObjBrush: prev = dc->s.brush; dc->s.brush = object; break;
    case ObjPen: prev = dc->s.pen; dc->s.pen = object; break;
    case ObjBitmap:
        // Only a memory context can take a bitmap.
        if (dc->type != ObjMemDC) return 0;
        prev = dc->s.bitmap;
        // The new bitmap is held before the old one is released, so selecting the bitmap already
        // selected never lets its count reach zero in between.
        holdBitmap(object);
        releaseBitmap(prev);
        dc->s.bitmap = object;
        applyBitmap(dc);
        break;
    // A region becomes the clip, and the result is its region kind rather than a handle.
    case ObjRegion: return SelectClipRgn(hdc, object);
    default: return 0;
    }
    return prev;
}

HandleId GetCurrentObject(HandleId hdc, ObjectTypeEnum type)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return 0;
    switch (type) {
    case ObjFont: return dc->s.font;
    case ObjBrush: return dc->s.brush;
    case ObjPen: return dc->s.pen;
    case ObjBitmap: return dc->s.bitmap;
    default: return 0;
    }
}

ColorRef SetTextColor(HandleId hdc, ColorRef color)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return 0xFFFFFFFF;
    // Only the low 24 bits are kept (0x12345678 is stored as 0x345678); the previous colour is
    // returned, and 0xFFFFFFFF marks a handle that is no context.
    return std::exchange(dc->s.textColor, color & 0xFFFFFF);
}

ColorRef GetTextColor(HandleId hdc)
{
    Dc* dc = DcOf(hdc);
    return dc ? dc->s.textColor : 0xFFFFFFFF;
}

ColorRef SetBkColor(HandleId hdc, ColorRef color)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return 0xFFFFFFFF;
    return std::exchange(dc->s.bkColor, color & 0xFFFFFF);
}

int SetBkMode(HandleId hdc, int mode)
{
    Dc* dc = DcOf(hdc);
    // Any other mode fails with 0 and leaves the state as it is.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->s.bkMode, mode);
}

int SetStretchBltMode(HandleId hdc, int mode)
{
    Dc* dc = DcOf(hdc);
    // Modes run from 1 to 4; StretchBlt smooths only in mode 4.
    if (!dc || mode < 1 || mode > 4) return 0;
    return std::exchange(dc->s.stretchMode, mode);
}

int SaveDC(HandleId hdc)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    // The saved copy holds its bitmap too; the returned depth starts at 1 and is what RestoreDC
    // takes.
    if (dc->type == ObjMemDC) holdBitmap(dc->s.bitmap);
    return int(dc->saved.size());
}

bool RestoreDC(HandleId hdc, int level)
{
    Dc* dc = DcOf(hdc);
    if (!dc || dc->saved.empty()) return false;
    const int n = int(dc->saved.size());
    // Negative levels count back from the latest: with three saved states, -1 gives 3 and -3 gives
    // 1; 0 or more than the depth fails.
    if (level < 0) level = n + 1 + level;
    if (level < 1 || level > n) return false;
    const bool mem = dc->type == ObjMemDC;
    if (mem) releaseBitmap(dc->s.bitmap);
    dc->s = dc->saved[size_t(level - 1)];
    // The restored state takes over the hold of its saved copy; the dropped ones let go.
    if (mem)
        for (int i = level; i < n; ++i) releaseBitmap(dc->saved[size_t(i)].bitmap);
    // The restored copy and every later one leave the stack: restoring level 2 of 3 leaves one
    // saved state.
    dc->saved.resize(size_t(level - 1));
    applyBitmap(dc);
    // applyBitmap retargets a memory context to the restored bitmap; stateChanged gives the
    // painter the restored clip and origin.
    dc->stateChanged();
    return true;
}

// ---- clipping -------------------------------------------------------------------------------

namespace {
int setClip(Dc* dc, std::optional<QRegion> clip)
{
    dc->s.clip = std::move(clip);
    dc->stateChanged();
    // Removing the clip reports SIMPLEREGION.
    return dc->s.clip ? RegionKindOf(*dc->s.clip) : SIMPLEREGION;
}

QRect deviceRect(const Dc* dc, int left, int top, int right, int bottom)
{
    // Clip arithmetic is done in device pixels, so logical edges are shifted by the origin.
    return Rect{left, top, right, bottom}.toQRect().translated(dc->s.origin);
}
} // namespace

int SelectClipRgn(HandleId hdc, HandleId rgn)
{
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

int ExtSelectClipRgn(HandleId hdc, HandleId rgn, int mode)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return RGN_ERROR;
    if (rgn == 0) {
        // A null region can only remove the clip; combining with it fails.
        if (mode != RGN_COPY) return RGN_ERROR;
        return setClip(dc, std::nullopt);
    }
    QRegion* r = RegionOf(rgn);
    if (!r) return RGN_ERROR;
    // Without a clip the current one counts as the whole image, so RGN_OR then gives the whole
    // image and RGN_AND gives the region cut to it.
    const QRegion cur = dc->clipOrAll();
    switch (mode) {
    // The region's value is copied into the state, so later changes to the region handle do not
    // move the clip.
    case RGN_COPY: return setClip(dc, *r);
    case RGN_AND: return setClip(dc, cur & *r);
    case RGN_OR: return setClip(dc, cur | *r);
    case RGN_XOR: return setClip(dc, cur ^ *r);
    case RGN_DIFF: return setClip(dc, cur - *r);
    default: return RGN_ERROR;
    }
}

int IntersectClipRect(HandleId hdc, int left, int top, int right, int bottom)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return RGN_ERROR;
    return setClip(dc, dc->clipOrAll() & deviceRect(dc, left, top, right, bottom));
}

int ExcludeClipRect(HandleId hdc, int left, int top, int right, int bottom)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return RGN_ERROR;
    return setClip(dc, dc->clipOrAll() - QRegion(deviceRect(dc, left, top, right, bottom)));
}

int GetClipBox(HandleId hdc, Rect& box)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return RGN_ERROR;
    const QRegion r = dc->clipOrAll();
    // The box is returned in logical coordinates; an empty clip gives an empty Rect.
    box = r.isEmpty() ? Rect{} : Rect::fromQRect(r.boundingRect().translated(-dc->s.origin));
    return RegionKindOf(r);
}

int GetClipRgn(HandleId hdc, HandleId rgn)
{
    Dc* dc = DcOf(hdc);
    QRegion* r = RegionOf(rgn);
    if (!dc || !r) return -1;
    // -1 for a bad handle, 0 when no clip is set, 1 after copying the clip, which is in device
    // pixels.
    if (!dc->s.clip) return 0;
    *r = *dc->s.clip;
    return 1;
}

bool SetViewportOrgEx(HandleId hdc, int x, int y, QPoint* old)
{
    Dc* dc = DcOf(hdc);
    if (!dc) return false;
    if (old) *old = dc->s.origin;
    // The clip stays where it is in device pixels; only later drawing moves with the origin.
    dc->s.origin = QPoint(x, y);
    dc->stateChanged();
    return true;
}

QPoint GetViewportOrg(HandleId hdc)
{
    Dc* dc = DcOf(hdc);
    return dc ? dc->s.origin : QPoint();
}

// ---- filling and lines ------------------------------------------------------------------------

int FillRect(HandleId hdc, const Rect& r, HandleId brush)
{
    Dc* dc = DcOf(hdc);
    QBrush b;
    if (!dc || !ResolveBrush(brush, b)) return 0;
    if (r.isEmpty()) return 1;
    const QRect q = r.toQRect();
    // A held fill is not painted yet but is still reported to onDrawn, since it will reach those
    // pixels.
    if (!dc->holdFill(q, b)) {
        QPainter* p = dc->painter();
        // With no image nothing is drawn, yet the call still succeeds.
        if (!p) return 1;
        p->fillRect(q, b);
    }
    dc->drawn(q);
    return 1;
}

namespace {
// A one-pixel frame just inside q.
void fillFrame(QPainter* p, const QRect& q, const QBrush& b)
{
    // QRect's right() and bottom() are the last pixels inside, so all four strips lie inside q.
    p->fillRect(QRect(q.left(), q.top(), q.width(), 1), b);
    p->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), b);
    p->fillRect(QRect(q.left(), q.top(), 1, q.height()), b);
    p->fillRect(QRect(q.right(), q.top(), 1, q.height()), b);
}
} // namespace

int FrameRect(HandleId hdc, const Rect& r, HandleId brush)
{
    Dc* dc = DcOf(hdc);
    QBrush b;
    if (!dc || !ResolveBrush(brush, b)) return 0;
    QPainter* p = dc->painter();
    if (!p || r.isEmpty()) return 1;
    fillFrame(p, r.toQRect(), b);
    dc->drawn(r.toQRect());
    return 1;
}

bool InvertRect(HandleId hdc, const Rect& r)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    if (r.isEmpty()) return true;
    // NotDestination ignores the black source and inverts every pixel; SourceOver is restored so
    // later drawing blends normally.
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    p->fillRect(r.toQRect(), Qt::black);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->drawn(r.toQRect());
    return true;
}

bool DrawFocusRect(HandleId hdc, const Rect& r)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    if (r.isEmpty()) return true;
    // XOR with the checkerboard: its white dots invert, its black ones leave the pixel.
    QBrush dots;
    ResolveBrush(FocusPatternBrush(), dots);
    QImage pattern = dots.textureImage();
    pattern.invertPixels();
    const QBrush b(pattern);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Each edge is drawn once: XOR twice over a pixel would restore it, so the bottom row needs a
    // height above 1, the sides need rows between top and bottom, and the right side a width above
    // 1. Bottom - 1 is taken as the last row.
    p->fillRect(QRect(r.Left, r.Top, r.width(), 1), b);
    if (r.height() > 1) p->fillRect(QRect(r.Left, r.Bottom - 1, r.width(), 1), b);
    if (r.height() > 2) {
        p->fillRect(QRect(r.Left, r.Top + 1, 1, r.height() - 2), b);
        if (r.width() > 1) p->fillRect(QRect(r.Right - 1, r.Top + 1, 1, r.height() - 2), b);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->drawn(r.toQRect());
    return true;
}

namespace {
QColor penColor(const Dc* dc, bool* none)
{
    auto* pen = GdiLookupAs<PenData>(dc->s.pen, ObjPen);
    *none = pen && pen->style == PS_NULL;
    return pen ? pen->color : QColor(Qt::black);
}
QPoint& currentPos()
{
    static QPoint pos;   // one drawing thread; the position of the last MoveToEx/LineTo
    return pos;
}
} // namespace

bool Rectangle(HandleId hdc, int left, int top, int right, int bottom)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    const Rect r{left, top, right, bottom};
    if (r.isEmpty()) return true;
    bool noPen = false;
    const QColor pc = penColor(dc, &noPen);
    QBrush b;
    if (ResolveBrush(dc->s.brush, b) && b.style() != Qt::NoBrush)
        p->fillRect(noPen ? r.toQRect() : r.toQRect().adjusted(1, 1, -1, -1), b);
    if (!noPen) fillFrame(p, r.toQRect(), pc);
    dc->drawn(r.toQRect());
    return true;
}

bool MoveToEx(HandleId hdc, int x, int y)
{
    if (!DcOf(hdc)) return false;
    // The position is shared by every context, so a MoveToEx on one sets where LineTo starts on
    // another.
    currentPos() = QPoint(x, y);
    return true;
}

bool LineTo(HandleId hdc, int x, int y)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    const QPoint a = currentPos(), b(x, y);
    // The position moves even when nothing is drawn, with a null pen or a zero-length line.
    currentPos() = b;
    bool noPen = false;
    const QColor c = penColor(dc, &noPen);
    if (noPen || a == b) return true;
    // The end point is not drawn.
    QRect span;
    // From (2,5) to (6,5) fills x 2..5; from (6,5) to (2,5) fills x 3..6, so in both directions
    // the start is drawn and the end is not.
    if (a.y() == b.y())
        span = a.x() < b.x() ? QRect(a.x(), a.y(), b.x() - a.x(), 1) : QRect(b.x() + 1, a.y(), a.x() - b.x(), 1);
    else if (a.x() == b.x())
        span = a.y() < b.y() ? QRect(a.x(), a.y(), 1, b.y() - a.y()) : QRect(a.x(), b.y() + 1, 1, a.y() - b.y());
    // A default QRect is null, so only lines neither horizontal nor vertical reach drawLine, and
    // their reported area is the box of both ends.
    if (!span.isNull()) {
        p->fillRect(span, c);
    } else {
        p->setPen(c);
        p->drawLine(a, b);
        span = QRect(a, b).normalized();
    }
    dc->drawn(span);
    return true;
}

// ---- blits ------------------------------------------------------------------------------------

namespace {
bool compositionOf(uint32_t rop, QPainter::CompositionMode& mode)
{
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    // Any other ROP code makes the blit fail.
    default: return false;
    }
}

// Copies (or stretches) source pixels onto the destination with a raster operation.
bool blit(HandleId dest, const QRect& to, HandleId src, const QRect& fromLogical, uint32_t rop, bool smooth)
{
    // These operations read no source and go to PatBlt.
    if (rop == DSTINVERT || rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS)
        return PatBlt(dest, to.x(), to.y(), to.width(), to.height(), rop);
    Dc* d = DcOf(dest);
    Dc* s = DcOf(src);
    QPainter::CompositionMode mode;
    if (!d || !s || !s->target() || !compositionOf(rop, mode)) return false;
    QPainter* p = d->painter();
    if (!p) return false;
    // The source rectangle is shifted by the source's own origin into its image; `to` stays
    // logical because the destination painter is translated.
    const QRect from = fromLogical.translated(s->s.origin);
    // Drawing an image onto itself needs a copy of the source first.
    const QImage& srcImg = *s->target();
    QImage part;
    QRect partRect = from;
    if (s->image() == d->image()) {
        // The copied part starts at the origin, so the source rectangle is moved to match.
        part = srcImg.copy(from);
        partRect = QRect(QPoint(0, 0), from.size());
    }
    p->setCompositionMode(mode);
    if (smooth) p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(to, part.isNull() ? srcImg : part, partRect);
    if (smooth) p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The mode and hint are put back so later drawing on this painter blends normally.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d->drawn(to);
    return true;
}
} // namespace

bool PatBlt(HandleId hdc, int x, int y, int w, int h, uint32_t rop)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    const QRect r(x, y, w, h);
    switch (rop) {
    // Inversion goes through InvertRect, which reports its own drawn area.
    case DSTINVERT: return InvertRect(hdc, Rect::fromQRect(r));
    case BLACKNESS: p->fillRect(r, Qt::black); break;
    case WHITENESS: p->fillRect(r, Qt::white); break;
    case PATCOPY: {
        QBrush b;
        // A brush handle that cannot be resolved fails the call with nothing drawn.
        if (!ResolveBrush(dc->s.brush, b)) return false;
        p->fillRect(r, b);
        break;
    }
    default: return false;
    }
    dc->drawn(r);
    return true;
}

bool BitBlt(HandleId dest, int x, int y, int w, int h, HandleId src, int sx, int sy, uint32_t rop)
{
    return blit(dest, QRect(x, y, w, h), src, QRect(sx, sy, w, h), rop, false);
}

bool StretchBlt(HandleId dest, int x, int y, int w, int h, HandleId src, int sx, int sy, int sw, int sh,
                uint32_t rop)
{
    Dc* d = DcOf(dest);
    const bool smooth = d && d->s.stretchMode == 4;   // HALFTONE
    // Source and destination sizes may differ; drawImage scales between them.
    return blit(dest, QRect(x, y, w, h), src, QRect(sx, sy, sw, sh), rop, smooth);
}

bool ScrollDC(HandleId hdc, int dx, int dy, const Rect* scroll, const Rect* clip, HandleId updateRgn,
              Rect* update)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    // Only the part that moves is read: a scroll past the whole area settles no held fill.
    QRect area = dc->image()->rect();
    // The scroll and clip rectangles come in logical coordinates; the context's own clip is not
    // applied to the copy.
    if (scroll) area &= scroll->toQRect().translated(dc->s.origin);
    if (clip) area &= clip->toQRect().translated(dc->s.origin);
    // With area 0,0 100x100 and dy=10, moved is y 10..99, copied from y 0..89, and the uncovered
    // part is the top strip y 0..9.
    const QRect moved = area.translated(dx, dy) & area;
    if (!moved.isEmpty()) {
        const QImage part = dc->target()->copy(moved.translated(-dx, -dy));
        p->save();
        p->resetTransform();
        p->setClipping(false);
        // moved is in device pixels, so the transform and clip are dropped; Source mode copies the
        // pixels unchanged, alpha included.
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->drawImage(moved.topLeft(), part);
        p->restore();
        // onDrawn is called directly because moved is already in device pixels; drawn would shift
        // it by the origin a second time.
        if (dc->onDrawn) dc->onDrawn(moved);
    }
    const QRegion uncovered = QRegion(area) - QRegion(moved);
    if (QRegion* r = RegionOf(updateRgn)) *r = uncovered;
    if (update)
        *update = uncovered.isEmpty() ? Rect{}
                                      : Rect::fromQRect(uncovered.boundingRect().translated(-dc->s.origin));
    return true;
}

ColorRef GetPixel(HandleId hdc, int x, int y)
{
    Dc* dc = DcOf(hdc);
    if (!dc || !dc->target()) return 0xFFFFFFFF;
    const QPoint pt = QPoint(x, y) + dc->s.origin;
    // Points off the image give 0xFFFFFFFF, as a bad handle does.
    if (!dc->target()->rect().contains(pt)) return 0xFFFFFFFF;
    return FromQColor(QColor::fromRgb(dc->target()->pixel(pt)));
}

bool SetPixel(HandleId hdc, int x, int y, ColorRef color)
{
    Dc* dc = DcOf(hdc);
    QPainter* p = dc ? dc->painter() : nullptr;
    if (!p) return false;
    // The painter's transform and clip apply, so x and y are logical and a point outside the clip
    // changes nothing.
    p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    dc->drawn(QRect(x, y, 1, 1));
    return true;
}

} // namespace tv

// ListView: painting the header and footer bands, the rows and the empty rows through the
// inner view's drawing events, cell tips and drag images. Cells are composed in a one-row
// back buffer and copied to the view, so a row never flickers.

#include "listview.h"

#include "cellpainter.h"
#include "column.h"
#include "columngroup.h"
#include "platform/gui/dc.h"
#include "platform/gui/modfont.h"
#include "platform/gui/textedge.h"
#include "platform/gui/wnd.h"

#include <algorithm>

namespace vantile {

namespace {
// Highlight colour used instead of highlightColor_ while the view has no focus and IgnoreFocus is
// off; onBeforeDraw copies it into selected_.style.BackColor for the whole paint pass.
constexpr uint32_t kGrayText = 0x80000011;
constexpr int32_t kHeaderEdge = vtl3DEdgeRaised;
constexpr int32_t kHeaderFlags = tv::BF_RECT | tv::BF_MIDDLE | tv::BF_SOFT;
// Same as kHeaderFlags but without the right edge, so the filler cell after the last column shows
// no closing divider on its right.
constexpr int32_t kEmptyHeaderFlags = tv::BF_LEFT | tv::BF_TOP | tv::BF_BOTTOM | tv::BF_MIDDLE | tv::BF_SOFT;
} // namespace

// Fonts are created lazily from the view's font, one per style, and cached in fonts_; reset drops
// the whole cache so the next calls rebuild every font from the current view font, and 0 comes
// back while the view has no font.
tv::HandleId ListView::fontFor(int32_t style, bool reset)
{
    if (reset) fonts_ = {};
    // Only the low four bits pick the slot, so fonts_ needs 16 entries; for example style 17 and
    // style 1 share slot 1.
    style &= 15;
    if (!fonts_[size_t(style)] && sv_->Font())
        fonts_[size_t(style)] = tv::MakeGdiObject(tv::CreateFontFromObject(*sv_->Font(), sv_->hdc(), style));
    return fonts_[size_t(style)] ? fonts_[size_t(style)]->Handle() : 0;
}

void ListView::prepareBackBuffer()
{
    // The buffer holds one row: one pixel wider than the view and as tall as the tallest of a row,
    // the header band and the footer band, plus one.
    const int32_t w = sv_->ScaleWidth() + 1;
    const int32_t h = std::max({sv_->RowHeight(), columns_->Headers()->Height(), columns_->Footers()->Height()}) + 1;
    // A buffer is replaced only when it is too small in either direction, so it grows but never
    // shrinks.
    if (backBuffer_ && (backBuffer_->Width() < w || backBuffer_->Height() < h)) backBuffer_.reset();
    if (!backBuffer_) {
        // A scroll bar's breadth more: a list whose bar hides as its rows are replaced (the
        // first switch to a view with few rows) widens into it. Allocated anew, the buffer's
        // fresh pages cost that switch a tenth of its time.
        backBuffer_ = std::make_unique<tv::DDBitmap>(w + tv::GetSystemMetrics(tv::SM_CXVSCROLL), h);
        // Font and transparent mode are set only on a new buffer; painters that need another font
        // select it themselves.
        tv::SelectObject(backBuffer_->hdc(), fontFor(baseFontStyle_));
        tv::SetBkMode(backBuffer_->hdc(), tv::TRANSPARENT);
    }
    // Cleared on every call, so each caller starts from the grid's background.
    tv::FillRect(backBuffer_->hdc(), {0, 0, backBuffer_->Width(), backBuffer_->Height()}, normal_.brush);
}

// Entries are built in paint order: scrolled centre columns from the one under the origin, then
// the right group, then the left group, so fixed columns paint over any centre column they
// overlap. Each entry caches its screen span, text format, border type and whether it meets the
// update region.
void ListView::buildPaintEntries()
{
    entries_.clear();
    const tv::HandleId rgn = sv_->UpdateRgn();
    const int32_t height = sv_->ScaleHeight();
    tv::SelectObject(backBuffer_->hdc(), fontFor(baseFontStyle_));
    // Rows count as low when the text is taller than the row minus one pixel, for example 16-pixel
    // text in a 16-pixel row; the flag reaches each cell as lowRow.
    lowRows_ = tv::GetTextExtent(backBuffer_->hdc(), QString()).height() > sv_->RowHeight() - 1;
    auto add = [&](const std::shared_ptr<Column>& c) {
        if (!c || c->Width() == 0) return;
        PaintEntry e;
        e.column = c;
        e.left = c->ScreenLeft();
        e.right = e.left + c->Width() - 1;
        e.format = c->Style()->DrawTextFlags();
        e.borderType = ColumnBorderType(*c->Style(), BorderType());
        const auto g = c->Group();
        // Dividers against the scrolled area: the first right-fixed column gets a left edge and
        // the last left-fixed column a right edge.
        if (c->Fixed() == vtlFixedRight && g && e.left == g->Position()) e.edge = tv::BF_LEFT;
        if (c->Fixed() == vtlFixedLeft && g && g->Width() == e.right + 1) e.edge = tv::BF_RIGHT;
        // With no update region the whole view repaints, so every entry is in it.
        e.inRegion = !rgn || tv::RectInRegion(rgn, {e.left, 0, e.right + 1, height});
        entries_.push_back(std::move(e));
    };
    const auto center = columns_->Groups(vtlGrpCenter);
    const auto right = columns_->Groups(vtlGrpRight);
    bool taken = false;
    // The column under the origin is always taken; later centre columns stop once one starts at or
    // beyond the right group, which covers them.
    for (auto c = center->HitTest(sv_->HorizontalOrigin()); c; c = c->NextItem(true)) {
        if (c->ScreenLeft() >= right->Position() && taken) break;
        add(c);
        taken = true;
    }
    for (int32_t i = 0; i < right->Count(); ++i) add(right->Item(i));
    const auto left = columns_->Groups(vtlGrpLeft);
    for (int32_t i = 0; i < left->Count(); ++i) add(left->Item(i));
    // Merge runs are built only when rows exist and some are visible; mergedCount_ is read by
    // onScroll and by direct-mode drawing in onDrawRow.
    mergedCount_ = 0;
    for (PaintEntry& e : entries_)
        if (e.column->Merged && RowCount() > 0 && sv_->VisibleRows() > 0) {
            buildMergeRuns(e);
            ++mergedCount_;
        }
}

// runs gets one pair per visible row, indexed by row minus first: the first and last row of the
// run holding it. Adjacent rows join when their formatted text is equal; for texts A, A, B in rows
// 10 to 12 the result is {10,11}, {10,11}, {12,12}.
void ListView::buildMergeRuns(PaintEntry& entry)
{
    const int32_t first = sv_->FirstVisibleItem();
    const int32_t last = std::min(sv_->LastVisibleItem(), RowCount() - 1);
    entry.mergeFirst = first;
    entry.runs.clear();
    const tv::VariantArray* a = store_.array();
    const int32_t col = entry.column->Index();
    // Rows the store does not hold compare unequal, so they show their own cell.
    auto text = [&](int32_t row) -> std::optional<QString> {
        if (!a || !a->inBounds(col, row)) return std::nullopt;
        return FormatCellValue(a->at(col, row), entry.column->Format).text();
    };
    std::optional<QString> previous;
    for (int32_t row = first; row <= last; ++row) {
        const std::optional<QString> value = text(row);
        // The first row always starts a run, which also guarantees runs.back() exists for the rows
        // after it.
        if (row > first && value && previous && *value == *previous) {
            entry.runs.push_back({entry.runs.back().first, row});
            // Every earlier row of the run is given the new last row, so any row in it knows the
            // whole span.
            for (int32_t r = entry.runs.back().first; r < row; ++r) entry.runs[size_t(r - first)].second = row;
        } else {
            entry.runs.push_back({row, row});
        }
        previous = value;
    }
}

// Called before the rows of startIndex..endIndex are drawn. The back buffer must be ready before
// buildPaintEntries, which measures text on it; the highlight colour and brush follow the focus
// for every row painted after.
void ListView::onBeforeDraw(int32_t startIndex, int32_t endIndex, tv::HandleId hdc)
{
    fetchRows(startIndex, endIndex);
    prepareBackBuffer();
    buildPaintEntries();
    const bool focused = sv_->HasFocus() || IgnoreFocus;
    currentHighlight_ = focused ? highlightColor_ : kGrayText;
    currentHighlightBrush_ = focused ? highlightBrush_->Handle() : tv::COLOR_GRAYTEXT + 1;
    selected_.style.BackColor = int32_t(currentHighlight_);
    selected_.brush = currentHighlightBrush_;
    // A repaint of marked rows (a move of the selection) leaves the bands as they are.
    if (sv_->PaintingTaggedRows()) return;
    paintBand(kHeaderCells, hdc);
    paintBand(kFooterCells, hdc);
}

namespace {
// One cell of a band as it is drawn: by the grid, or by its owner.
struct BandCell {
    // Band-relative corners, inclusive on every side.
    int32_t x1, y1, x2, y2;
    CellPaint paint;
    // For an owner-drawn cell, paint stays empty and ownerRow holds the band row.
    int32_t ownerRow = 0, ownerColumn = -1;   // a column >= 0: drawn by the owner
};

// Raw bytes of the value; the result is only ever compared for equality with another key built the
// same way.
template <typename T> void appendValue(QByteArray& to, const T& value)
{
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendText(QByteArray& to, const QString& text)
{
    // The length prefix keeps "ab" then "c" apart from "a" then "bc".
    appendValue(to, text.size());
    to.append(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar)));
}

// `fontKey`: what the cell's font draws with (the handle may be new for the same font, or old
// for another one).
void appendCell(QByteArray& to, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CellPaint& p,
                const QString& fontKey)
{
    // Every numeric field of the cell, with the icon count written before the icon numbers so
    // lists of different length never run together.
    for (int32_t v : {x1, y1, x2, y2, p.format, p.textColor, p.edgeStyle, p.edgeMode, p.extraDivider, p.dividerWidth,
                      p.iconSizeX, p.iconSizeY, int32_t(p.focus), int32_t(p.invert), int32_t(p.lowRow),
                      int32_t(p.icons.list), int32_t(p.icons.numbers.size())})
        appendValue(to, v);
    for (int32_t n : p.icons.numbers) appendValue(to, n);
    // Handles are compared by their value only.
    for (tv::HandleId h : {p.brush, p.dividerBrush, p.iconList}) appendValue(to, h);
    appendText(to, p.text);
    appendText(to, fontKey);
}
} // namespace

// Draws a header or footer band into the back buffer and copies only its part of the update region
// onto target. Whole bands without owner-drawn cells are described as bytes; a description seen
// twice in a row is kept with its pixels in bandPixels_, and a later match is copied from there
// without drawing.
void ListView::paintBand(int32_t kind, tv::HandleId target)
{
    const auto& cells = kind == kHeaderCells ? columns_->Headers() : columns_->Footers();
    const int32_t bandHeight = cells->Height();
    if (!cells->Visible() || cells->Rows() == 0 || columns_->Count() == 0 || bandHeight == 0) return;
    // The header sits at the top of the view, the footer at the bottom.
    const int32_t top = kind == kHeaderCells ? 0 : sv_->ScaleHeight() - bandHeight;
    const int32_t width = sv_->ScaleWidth();
    const tv::HandleId dc = backBuffer_->hdc();
    const QRegion* update = tv::RegionOf(sv_->UpdateRgn());
    const QRect whole(0, top, width, bandHeight);
    QRegion region = update ? *update & whole : QRegion(whole);
    if (region.isEmpty()) return;
    // Only a whole-band paint can be kept, since a partial one skips cells outside the region and
    // its pixels are incomplete.
    const bool wholeBand = region == QRegion(whole);
    // Only the band's part of the update region is copied: the rest of the band stays as it is.
    const tv::GdiObjectPtr clip = tv::MakeGdiObject(tv::CreateRegion(region));
    const auto copyTo = [&](tv::HandleId from) {
        tv::SelectClipRgn(target, clip->Handle());
        tv::BitBlt(target, 0, top, width, bandHeight, from, 0, 0, tv::SRCCOPY);
        tv::SelectClipRgn(target, 0);
    };

    std::vector<BandCell> drawn;
    if (EmptyHeader) {
        const int32_t end = sv_->ContentsWidth() - sv_->HorizontalOrigin();
        // The filler runs from where the scrolled content ends to just before the right group;
        // with contents 300 wide, origin 0 and an area of 500, it starts 300 pixels after the left
        // group.
        if (end < sv_->ScrollAreaWidth()) {
            CellPaint gap;
            gap.edgeStyle = kHeaderEdge;
            gap.edgeMode = kEmptyHeaderFlags;
            drawn.push_back({sv_->FixedLeftSize() + end, 0, width - sv_->FixedRightSize() - 1, bandHeight - 1, gap});
        }
    }
    const int32_t rowHeight = cells->RowHeight();
    bool ownerDrawn = false;
    for (const PaintEntry& e : entries_) {
        if (!e.inRegion) continue;
        for (int32_t n = 0; n < cells->Rows(); ++n) {
            // One band row by default; a cell's own bounds may replace these when it spans more.
            int32_t x1 = e.left, y1 = n * rowHeight, x2 = e.right, y2 = y1 + rowHeight - 1;
            if (e.column->OwnerDraw) {
                drawn.push_back({x1, y1, x2, y2, {}, n, e.column->Index()});
                ownerDrawn = true;
                continue;
            }
            const auto cell = e.column->GetCell(kind, n);
            if (!cell) continue;
            cell->GetBounds(x1, y1, x2, y2);
            const QRect r(x1, y1 + top, x2 - x1 + 1, y2 - y1 + 1);
            if (!region.intersects(r)) continue;   // also a merged run painted already
            CellPaint p = bandCellPaint(*cell, e.edge);
            // Only a header cell of the pressed column draws inverted, and only while headerPress_
            // is 1.
            p.invert = kind == kHeaderCells && headerPress_ == 1 && pressCol_ == e.column->Index();
            drawn.push_back({x1, y1, x2, y2, std::move(p)});
            // Taking the cell out of the region makes later entries that fall inside it fail the
            // test above, so a spanning cell is drawn once.
            region -= r;
        }
    }

    // What the pixels of the whole band follow from: its cells, the context they are drawn in
    // and the system colours of their edges. Cells their owner draws are not known here.
    std::vector<BandPixels>& kept = bandPixels_[kind == kHeaderCells ? 0 : 1];
    QByteArray drawnFrom;
    // With cells drawn by their owner the pixels cannot be predicted, so no description is built
    // and nothing is kept.
    if (wholeBand && !ownerDrawn) {
        for (int32_t v : {width, bandHeight, normal_.style.BackColor, headerIconsGiven_})
            appendValue(drawnFrom, v);
        appendValue(drawnFrom, tv::GetTextColor(dc));
        appendText(drawnFrom, tv::FontOfHandle(tv::GetCurrentObject(dc, tv::ObjFont)).key());
        // All system colours go in, as edges draw with them and a change must miss the cache.
        for (int c = 0; c < tv::COLOR_COUNT; ++c) appendValue(drawnFrom, tv::GetSysColor(c));
        // The cells of a band mostly share one font: its description is taken once.
        tv::HandleId keyedFont = 0;
        QString fontKey;
        for (const BandCell& c : drawn) {
            if (c.paint.font != keyedFont) {
                keyedFont = c.paint.font;
                fontKey = keyedFont ? tv::FontOfHandle(keyedFont).key() : QString();
            }
            appendCell(drawnFrom, c.x1, c.y1, c.x2, c.y2, c.paint, fontKey);
        }
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const BandPixels& b) { return b.drawnFrom == drawnFrom; });
        if (same != kept.end()) {
            // The match moves to the front and the others keep their order, so the front is always
            // the most recently used.
            std::rotate(kept.begin(), same, same + 1);
            copyTo(kept.front().pixels->hdc());
            return;
        }
    }

    for (const BandCell& c : drawn) {
        // Band rows reach the owner as negative rows: band row 0 as -1, row 1 as -2, apart from
        // data rows, which start at 0.
        if (c.ownerColumn >= 0) DrawCell.raise(dc, -1 - c.ownerRow, c.ownerColumn, c.x1, c.y1, c.x2, c.y2);
        else DrawCellContent(dc, c.x1, c.y1, c.x2, c.y2, c.paint);
    }
    copyTo(dc);
    QByteArray& seenOnce = bandSeenOnce_[kind == kHeaderCells ? 0 : 1];
    // A first sighting only records the description; the bitmap is kept when the same description
    // comes twice in a row, and any other description replaces the record.
    if (!drawnFrom.isEmpty() && seenOnce != drawnFrom) {
        seenOnce = std::move(drawnFrom);
    } else if (!drawnFrom.isEmpty()) {
        seenOnce.clear();
        // The oldest goes, its bitmap kept when it has the size.
        if (kept.size() == kBandsKept) std::rotate(kept.begin(), kept.end() - 1, kept.end());
        else kept.insert(kept.begin(), BandPixels{});
        BandPixels& newest = kept.front();
        // The old bitmap is reused only when its size matches the band exactly.
        if (!newest.pixels || newest.pixels->Width() != width || newest.pixels->Height() != bandHeight)
            newest.pixels = std::make_unique<tv::DDBitmap>(width, bandHeight);
        tv::BitBlt(newest.pixels->hdc(), 0, 0, width, bandHeight, dc, 0, 0, tv::SRCCOPY);
        newest.drawnFrom = std::move(drawnFrom);
    }
    // The buffer is left filled with the background for the next row painter.
    tv::FillRect(dc, {0, 0, backBuffer_->Width(), backBuffer_->Height()}, normal_.brush);
}

CellPaint ListView::bandCellPaint(const Cell& cell, int32_t edge)
{
    CellPaint p;
    p.text = cell.Text;
    p.format = cell.Style()->DrawTextFlags();
    p.textColor = cell.Style()->TextColor();
    p.font = fontFor(baseFontStyle_);
    p.edgeStyle = kHeaderEdge;
    p.edgeMode = kHeaderFlags;
    p.extraDivider = edge;
    p.iconList = headerIcons_ ? headerIcons_->Handle : 0;
    p.icons = ResolveIcons(cell.Icons);
    // Header and footer icons draw at a fixed 8 by 8.
    p.iconSizeX = p.iconSizeY = 8;
    return p;
}

// Draws each header row of the column at x 0 into dragColumn_, stacked by band row height.
void ListView::paintDraggedHeader(const Column& column)
{
    const auto& headers = columns_->Headers();
    const tv::HandleId dc = dragColumn_->hdc();
    tv::SetBkMode(dc, tv::TRANSPARENT);
    const int32_t rowHeight = headers->RowHeight();
    for (int32_t n = 0; n < headers->Rows(); ++n)
        if (const auto cell = column.Header(n))
            DrawCellContent(dc, 0, n * rowHeight, column.Width() - 1, (n + 1) * rowHeight - 1, bandCellPaint(*cell, 0));
}

void ListView::resolveBrush(RowStyle& s) const
{
    // The brush object is kept in the RowStyle next to its handle, so the handle stays valid while
    // that RowStyle lives.
    s.brushObject = tv::ColorBrush(uint32_t(s.style.BackColor));
    s.brush = s.brushObject->Handle();
}

ListView::RowStyle ListView::rowStyle(int32_t row, bool selected)
{
    // A copy, so a host's changes stay with this row.
    RowStyle s = selected ? selected_ : normal_;
    if (FetchRowStyle) {
        const int32_t back = s.style.BackColor;
        tv::Variant value = tv::Variant::null();
        FetchStyle(FetchStyleEx, row, -1, selected ? 1 : 0, value, s.style);
        // A new brush is made only when the host changed the back colour.
        if (s.style.BackColor != back) resolveBrush(s);
    }
    return s;
}

CellContent ListView::cellContent(const Column& column, int32_t row, const CellPaintStyle& style, int32_t status)
{
    CellContent content = GetCellContent(column, row, storedValue(column.Index(), row), rowLookup(row), style, status,
                                         FetchContents, FetchStyleEx);
    // Ensures the font for the content's style exists before the cell is drawn.
    fontFor(content.Style.FontStyle);
    return content;
}

void ListView::onDrawRow(int32_t index, int16_t state, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         tv::HandleId hdc)
{
    // Rows are painted in the back buffer and copied to hdc, except in direct mode; each in-region
    // entry draws one cell.
    const bool selected = selSet_->Contains(index);
    const int32_t h = y2 - y1;
    RowStyle normal = rowStyle(index, false);
    RowStyle select = selected ? rowStyle(index, true) : normal;
    // A drop target row is bold with a fixed text colour in both its normal and selected style.
    if (state & kTagDrop) {
        for (RowStyle* s : {&normal, &select}) {
            s->style.FontStyle = vtlFntBold;
            s->style.TextColor = 255;
        }
    }
    // The focus frame marks the current row; without one, the first row, where the keys start,
    // so that a grid the focus moved to shows it.
    const bool focusRow = (state & kTagCurrent) || (currentRow_ < 0 && index == 0);
    // Direct mode (option 1) paints rows other than the focus row straight into the view.
    const bool direct = !focusRow && options_ == 1 && mergedCount_ == 0;
    const tv::HandleId dc = direct ? hdc : backBuffer_->hdc();
    // In the buffer the row starts at 0; in direct mode it keeps its screen position.
    const int32_t y0 = direct ? y1 : 0;
    if (!direct) tv::FillRect(dc, {0, 0, x2 - x1 + 1, h + 1}, normal_.brush);
    const bool cellSelect = SelectionMode == vtlCellSelect;
    for (const PaintEntry& e : entries_) {
        if (!e.inRegion) continue;
        const Column& column = *e.column;
        if (column.OwnerDraw) {
            tv::SelectObject(dc, fontFor(baseFontStyle_));
            DrawCell.raise(dc, index, column.Index(), e.left, y0, std::min(e.right, x2), y0 + h);
            continue;
        }
        int32_t top = y0, bottom = y0 + h;
        // The index check covers rows outside the visible range the runs were built for.
        if (column.Merged && index >= e.mergeFirst && index - e.mergeFirst < int32_t(e.runs.size())) {
            const auto& run = e.runs[size_t(index - e.mergeFirst)];
            // A merged cell spans its run relative to this row; for run {10,12} drawn as row 11
            // with rows 20 high, top is -20 and bottom 39, and the drawing outside the row is cut
            // off.
            top = (run.first - index) * RowHeight();
            bottom = (run.second - index + 1) * RowHeight() - 1;
        }
        // With cell selection only the current column shows it; otherwise every column except
        // those with HideSelection.
        const bool shows = selected && (cellSelect ? column.Index() == currentCol_ : !column.HideSelection);
        // In cell selection, selected cells other than the current one lose the current flag.
        int32_t status = selected ? (cellSelect && !shows ? state & ~kTagCurrent : state) : 0;
        const bool highlight = shows && MarqueeStyle == vtlMarqueeHighlight;
        const bool solid = shows && MarqueeStyle == vtlMarqueeSolid;
        // Only the highlight style paints in the selected colours; the solid style keeps the
        // normal ones and adds a frame.
        const RowStyle& chosen = highlight ? select : normal;
        const CellPaintStyle style = ApplyColumnStyle(chosen.style, *column.Style(), !highlight, BorderAppearance());
        const CellContent content = cellContent(column, index, style, status);
        RowStyle painted{content.Style, chosen.brushObject, chosen.brush};
        // A new brush is made only when the content changed the back colour.
        if (content.Style.BackColor != chosen.style.BackColor) resolveBrush(painted);

        CellPaint p;
        p.text = content.Value.isNull() ? QString() : content.Value.text();
        p.format = e.format;
        p.lowRow = lowRows_;
        p.textColor = content.Style.TextColor;
        p.font = fontFor(content.Style.FontStyle);
        // The row was filled with the grid's background just now: a cell of that same brush
        // needs no fill of its own (a merged cell reaches past the row, a custom border frames
        // its fill).
        const bool filled = !direct && !column.Merged && painted.brush == normal_.brush
                            && content.Style.BorderAppearance != kEdgeCustomBrush;
        p.brush = filled ? 0 : painted.brush;
        p.edgeStyle = content.Style.BorderAppearance;
        p.edgeMode = e.borderType;
        p.extraDivider = e.edge;
        if (solid) {
            // The solid marquee frames the row as one box: every cell draws its top and bottom,
            // the first and last showing columns close its ends, and in cell selection the cell
            // gets all four sides.
            p.extraDivider = cellSelect ? tv::BF_RECT : tv::BF_TOP | tv::BF_BOTTOM;
            if (column.Index() == marqueeFirst_) p.extraDivider |= tv::BF_LEFT;
            if (column.Index() == marqueeLast_) p.extraDivider |= tv::BF_RIGHT;
            p.dividerBrush = currentHighlightBrush_;
            p.dividerWidth = marqueeWidth_;
        }
        p.iconList = icons_ ? icons_->Handle : 0;
        p.icons = content.Icons;
        DrawCellContent(dc, e.left, top, e.right, bottom, p);
    }
    // The frame is drawn after the cells, so they cannot cover it, and before the row is copied
    // out.
    if (!direct && focusRow && !cellSelect && !HideFocusRect && sv_->HasFocus())
        drawFocusFrame(hdc, y1, y2, h);
    if (!direct) tv::BitBlt(hdc, 0, y1, x2 - x1 + 1, h + 1, dc, 0, 0, tv::SRCCOPY);
    bool ok = false;
    const int32_t tag = sv_->ItemTag(index, &ok);
    // The repaint flag is cleared once the row is painted; rows without a tag are left alone.
    if (ok) sv_->setItemTag(index, tag & ~kTagRepaint);
}

// Draws into the back buffer at the row's height; with a partial update region, the frame's top
// and bottom lines are added to the target's clip so the row's copy carries them across the whole
// width.
void ListView::drawFocusFrame(tv::HandleId hdc, int32_t y1, int32_t y2, int32_t h)
{
    const tv::HandleId dc = backBuffer_->hdc();
    // The frame's top and bottom lines run across the whole row, also outside the part of the
    // row being repainted; the bottom line stays off the footer.
    if (sv_->UpdateRgn() != 0) {
        QRegion lines(0, y1, sv_->ScaleWidth(), 1);
        if (y2 < sv_->ScaleHeight() - columns_->Footers()->Height()) lines += QRect(0, y2, sv_->ScaleWidth(), 1);
        const tv::GdiObjectPtr rgn = tv::MakeGdiObject(tv::CreateRegion(lines));
        tv::ExtSelectClipRgn(hdc, rgn->Handle(), tv::RGN_OR);
    }
    const auto center = columns_->Groups(vtlGrpCenter);
    const auto rightGroup = columns_->Groups(vtlGrpRight);
    const int32_t leftWidth = columns_->Groups(vtlGrpLeft)->Width();
    const int32_t rightWidth = rightGroup->Width();
    const int32_t centerEnd = center->Position() + center->Width() - sv_->HorizontalOrigin();
    // The gap between the end of the centre columns and the right group is kept free of the frame.
    if (rightWidth > 0 && centerEnd < rightGroup->Position())
        tv::ExcludeClipRect(dc, centerEnd, 0, rightGroup->Position(), h + 1);
    // Without a left group the frame starts at the scrolled content's left; without a right group
    // it ends at the content's right instead of the view's edge.
    const int32_t left = leftWidth > 0 ? 0 : -sv_->HorizontalOrigin();
    const int32_t right = rightWidth > 0 ? sv_->ScaleWidth()
                                         : std::max(sv_->ContentsWidth() - sv_->HorizontalOrigin() + leftWidth,
                                                    leftWidth + rightWidth - 1);
    DrawFocusFrame(dc, {left, 0, right, h + 1});
    // The exclusion above is dropped so later rows paint freely.
    tv::SelectClipRgn(dc, 0);
}

void ListView::onEraseBackgroundEx(tv::HandleId hdc, int16_t& state)
{
    if (!EmptyRows || columns_->Count() == 0) return;
    // The low bit of options_ goes back to the caller as the state.
    state = int16_t(options_ & 1);
    paintEmptyRows(hdc);
}

// Fills the visible slots below the last row with empty rows, keeping clear of the footer.
void ListView::paintEmptyRows(tv::HandleId hdc)
{
    const int32_t first = sv_->FirstVisibleItem();
    const int32_t rh = RowHeight();
    const int32_t footer = columns_->Footers()->Height();
    if (footer > 0) tv::ExcludeClipRect(hdc, 0, sv_->ScaleHeight() - footer, sv_->ScaleWidth(), sv_->ScaleHeight());
    const tv::HandleId dc = backBuffer_->hdc();
    // Without a host to style them, the empty rows are all alike: the row is drawn once and
    // copied into every slot.
    const bool alike = !FetchRowStyle && std::none_of(entries_.begin(), entries_.end(), [](const PaintEntry& e) {
        return e.inRegion && e.column->FetchStyle;
    });
    // The first empty slot is the first one past the last row, or the first visible one when rows
    // end above it.
    const int32_t firstEmpty = std::max(RowCount(), first);
    const int32_t lastSlot = first + sv_->VisibleRows() - 1;
    for (int32_t slot = firstEmpty; slot <= lastSlot; ++slot) {
        // Slot tops start below the header band.
        const int32_t top = sv_->FixedTopSize() + (slot - first) * rh;
        if (!alike || slot == firstEmpty) {
            // A row of nothing but the background, as most lists without grid lines draw it,
            // fills the rest of the view in one go.
            if (paintEmptyRow(dc, slot, rh) && alike) {
                const int32_t bottom = sv_->FixedTopSize() + (lastSlot - first + 1) * rh;
                tv::FillRect(hdc, {0, top, sv_->ScaleWidth(), bottom}, normal_.brush);
                break;
            }
        }
        tv::BitBlt(hdc, 0, top, sv_->ScaleWidth(), rh, dc, 0, 0, tv::SRCCOPY);
    }
    tv::SelectClipRgn(hdc, 0);
}

// Returns true when every in-region cell showed only the grid's background brush, which lets the
// caller fill instead of copying.
bool ListView::paintEmptyRow(tv::HandleId dc, int32_t slot, int32_t rh)
{
    tv::FillRect(dc, {0, 0, sv_->ScaleWidth() + 1, rh + 1}, normal_.brush);
    const RowStyle row = rowStyle(slot, false);
    bool background = row.brush == normal_.brush;
    for (const PaintEntry& e : entries_) {
        if (!e.inRegion) continue;
        CellPaintStyle style = ApplyColumnStyle(row.style, *e.column->Style(), true, BorderAppearance());
        tv::Variant value = tv::Variant::null();
        if (e.column->FetchStyle) FetchStyle(FetchStyleEx, slot, e.column->Index(), 0, value, style);
        RowStyle painted{style, row.brushObject, row.brush};
        if (style.BackColor != row.style.BackColor) resolveBrush(painted);
        CellPaint p;
        p.brush = painted.brush;
        p.edgeStyle = style.BorderAppearance;
        p.edgeMode = e.borderType;
        p.extraDivider = e.edge;
        DrawCellContent(dc, e.left, 0, e.right, rh - 1, p);
        background = background && p.brush == normal_.brush && CellShowsOnlyItsBrush(p);
    }
    return background;
}

void ListView::onHover(int32_t x, int32_t y)
{
    // Tips appear only while no header is pressed and in cell or fetched tip mode.
    if (headerPress_ != 0 || (toolTipMode_ != vtlCellTips && toolTipMode_ != vtlFetchTips)) return;
    int32_t col = -1, row = -1, state = 0;
    if (HitTest(x, y, col, row, state) != vtlHTCell) return;
    const auto column = columns_->Item(col);
    if (!column) return;
    if (toolTipMode_ == vtlFetchTips) {
        QString text;
        CellTip.raise(row, col, text);
        if (text.isEmpty()) return;
        const int32_t w = measureText(text, baseFontStyle_) + 8;
        // Fetched tips sit above the pointer and are at least 17 pixels high.
        sv_->ShowToolTip(x + 3, y - RowHeight() - 3, w, std::max(RowHeight() + 1, 17), x - 2, y - 2, 4, 4, text);
        return;
    }
    const CellPaintStyle style = ApplyColumnStyle(normal_.style, *column->Style(), true, BorderAppearance());
    const CellContent content = cellContent(*column, row, style, 0);
    const QString text = content.Value.isNull() ? QString() : content.Value.text();
    if (text.isEmpty()) return;
    const int32_t w = measureText(text, content.Style.FontStyle) + 8;
    // Cell tips show only text that does not fit: a 100-pixel column with 20 pixels of icons and a
    // 90-pixel text leaves 80, so the tip shows.
    if (column->Width() - IconsWidth(content.Icons, false) >= w) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetBounds(col, row, left, top, right, bottom);
    sv_->ShowToolTip(left + IconsWidth(content.Icons, true) - 1, top - 1, w, RowHeight() + 1, left - 1, top - 1,
                     column->Width(), RowHeight() + 1, text, content.Style.FontStyle);
}

tv::PicturePtr ListView::CreateDragImage(int32_t col, int32_t row)
{
    const auto column = columns_->Item(col);
    // Owner-drawn and zero-width columns give no image.
    if (!column || column->OwnerDraw || column->Width() < 1) return nullptr;
    RowStyle rs = rowStyle(row, false);
    // The column's font style overrides the row's unless it is the default.
    if (column->Style()->FontStyle() != vtlUseDefault) rs.style.FontStyle = column->Style()->FontStyle();
    const CellContent content = cellContent(*column, row, rs.style, 0);
    tv::DDBitmap bmp(column->Width(), RowHeight());
    CellPaint p;
    p.text = content.Value.isNull() ? QString() : content.Value.text();
    p.format = column->Style()->DrawTextFlags();
    p.textColor = int32_t(0x80000008);
    p.font = fontFor(content.Style.FontStyle);
    p.brush = tv::COLOR_WINDOW + 1;
    p.edgeMode = tv::BF_RECT;
    p.iconList = icons_ ? icons_->Handle : 0;
    p.icons = content.Icons;
    tv::SetBkMode(bmp.hdc(), tv::TRANSPARENT);
    DrawCellContent(bmp.hdc(), 0, 0, column->Width() - 1, RowHeight() - 1, p);
    return bmp.Picture();
}

} // namespace vantile

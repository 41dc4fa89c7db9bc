#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace tv {

// Qt 6's raster engine hands a fill or blend that covers 96 scan lines or more to its global
// pool of threads and waits for them. Each hand-over wakes a thread, which costs more than the
// whole fill of a window's area (on a virtual machine, a millisecond or more), and a view
// switch makes dozens of them. Painted in bands of this many lines, each fill stays on the
// painting thread.
constexpr int kPaintBand = 88;

// Calls `paint` with each band of kPaintBand lines of `area`, top to bottom; the last one may be
// shorter.
template <typename Paint> void ForEachPaintBand(const QRect& area, Paint&& paint)
{
    for (int top = area.top(); top <= area.bottom(); top += kPaintBand)
        paint(QRect(area.left(), top, area.width(), std::min(kPaintBand, area.bottom() + 1 - top)));
}

// `rect` filled with `colour` in bands of kPaintBand lines.
void FillInBands(QPainter& painter, const QRect& rect, const QColor& colour);

// `source` of `image` drawn at `target`, unscaled (the two of one size, in the painter's and the
// image's own pixels), in bands of kPaintBand lines. An image of another pixel ratio is drawn in
// one piece.
void DrawImageInBands(QPainter& painter, const QPoint& target, const QImage& image, const QRect& source);

} // namespace tv

/*
 * Fills and image copies are split into bands of kPaintBand lines.
 */
#include "paintbands.h"

namespace tv {

void FillInBands(QPainter& painter, const QRect& rect, const QColor& colour)
{
    ForEachPaintBand(rect, [&](const QRect& band) { painter.fillRect(band, colour); });
}

void DrawImageInBands(QPainter& painter, const QPoint& target, const QImage& image, const QRect& source)
{
    // An image of another pixel ratio is drawn whole, at its logical size.
    if (image.devicePixelRatio() != 1.0) {
        painter.drawImage(QRectF(target, source.size() / image.devicePixelRatio()), image, source);
        return;
    }
    ForEachPaintBand(source, [&](const QRect& band) {
        // Each band keeps its offset: a band starting 88 lines below source's top lands 88 lines
        // below target.
        painter.drawImage(target + QPoint(0, band.top() - source.top()), image, band);
    });
}

} // namespace tv

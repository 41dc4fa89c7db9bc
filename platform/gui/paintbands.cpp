#include "paintbands.h"

#include <algorithm>

namespace tv {

void FillInBands(QPainter& painter, const QRect& rect, const QColor& colour)
{
    for (int top = rect.top(); top <= rect.bottom(); top += kPaintBand)
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(kPaintBand, rect.bottom() + 1 - top)), colour);
}

void DrawImageInBands(QPainter& painter, const QPoint& target, const QImage& image, const QRect& source)
{
    if (image.devicePixelRatio() != 1.0) {
        painter.drawImage(QRectF(target, source.size() / image.devicePixelRatio()), image, source);
        return;
    }
    for (int top = source.top(); top <= source.bottom(); top += kPaintBand) {
        const int lines = std::min(kPaintBand, source.bottom() + 1 - top);
        painter.drawImage(QPoint(target.x(), target.y() + top - source.top()), image,
                          QRect(source.left(), top, source.width(), lines));
    }
}

} // namespace tv

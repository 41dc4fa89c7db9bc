// Fills and images painted in bands of lines come out as one call paints them, and a back
// store's room lies in memory the system can hand out in large pages.

#include "platform/gui/paintbands.h"
#include "platform/gui/pixelroom.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdint>

using namespace tv;

namespace {

// A background with a pattern, so that a band drawn one line off or blended twice shows.
QImage patterned(const QSize& size, QImage::Format format)
{
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, format == QImage::Format_RGB32 ? 255 : 90 + (x * y) % 160));
    return image;
}

struct BandCase {
    QRect area;
    const char* what;
};

const BandCase kBandCases[] = {
    {QRect(0, 0, 40, 1), "one line"},
    {QRect(3, 5, 40, kPaintBand), "exactly one band"},
    {QRect(3, 5, 40, kPaintBand + 1), "one line into the second band"},
    {QRect(0, 7, 37, 2 * kPaintBand), "two whole bands"},
    {QRect(2, 1, 60, 300), "many bands, the last one short"},
    {QRect(5, 5, 0, 100), "nothing wide"},
};

} // namespace

TEST(PaintBands, FillsComeOutAsOneFillPaintsThem)
{
    for (const QColor& colour : {QColor(10, 200, 30), QColor(200, 100, 50, 170)})
        for (const BandCase& c : kBandCases) {
            QImage whole = patterned(QSize(70, 320), QImage::Format_RGB32);
            QImage banded = whole;
            {
                QPainter p(&whole);
                p.fillRect(c.area, colour);
            }
            {
                QPainter p(&banded);
                FillInBands(p, c.area, colour);
            }
            EXPECT_EQ(banded, whole) << c.what << ", alpha " << colour.alpha();
        }
}

TEST(PaintBands, ImagesComeOutAsOneDrawingPaintsThem)
{
    const QImage opaque = patterned(QSize(64, 310), QImage::Format_RGB32);
    const QImage translucent = patterned(QSize(64, 310), QImage::Format_ARGB32_Premultiplied);
    for (const QImage* image : {&opaque, &translucent})
        for (const BandCase& c : kBandCases) {
            QImage whole = patterned(QSize(80, 330), QImage::Format_RGB32);
            whole.fill(QColor(0, 0, 128));
            QImage banded = whole;
            const QRect source(QPoint(1, 2), c.area.size());
            const QPoint at(c.area.topLeft() + QPoint(4, 3));
            {
                QPainter p(&whole);
                p.drawImage(at, *image, source);
            }
            {
                QPainter p(&banded);
                DrawImageInBands(p, at, *image, source);
            }
            EXPECT_EQ(banded, whole) << c.what << (image == &opaque ? ", opaque" : ", translucent");
        }
}

TEST(PixelRoom, ALargeRoomStartsOnALargePageAndHoldsItsPixels)
{
    const struct {
        QSize size;
        bool large;
        const char* what;
    } cases[] = {
        {QSize(1280, 800), true, "a full-screen list"},
        {QSize(635, 798), true, "a little under one large page"},
        {QSize(300, 200), false, "a small pane"},
    };
    for (const auto& c : cases) {
        QImage room = NewPixelRoom(c.size);
        ASSERT_FALSE(room.isNull()) << c.what;
        EXPECT_EQ(room.size(), c.size) << c.what;
        EXPECT_EQ(room.format(), QImage::Format_RGB32) << c.what;
        room.fill(QColor(1, 2, 3));
        room.setPixelColor(c.size.width() - 1, c.size.height() - 1, QColor(9, 8, 7));
        EXPECT_EQ(room.pixelColor(0, 0), QColor(1, 2, 3)) << c.what;
        EXPECT_EQ(room.pixelColor(c.size.width() - 1, c.size.height() - 1), QColor(9, 8, 7)) << c.what;
        if (c.large) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(room.constBits()) % (uintptr_t(2) << 20), 0u) << c.what;
        }
    }
}

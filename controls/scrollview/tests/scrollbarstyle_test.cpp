// The scroll bars' style paints, in bands or on a thread of Qt's pool, the pixels the
// application's style paints in one piece on the window's thread.

#include "controls/scrollview/scrollbarstyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace vantile {
namespace {

QImage render(QScrollBar& bar, QStyle* style)
{
    bar.setStyle(style);
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    bar.render(&image);
    return image;
}

TEST(ScrollBarStyle, TallAndShortBarsLookAsTheApplicationStylePaintsThem)
{
    struct Case {
        Qt::Orientation orientation;
        QSize size;
        int value;
        const char* what;
    };
    const Case cases[] = {
        {Qt::Vertical, QSize(16, 900), 0, "tall, thumb at the top"},
        {Qt::Vertical, QSize(16, 900), 937, "tall, thumb in the middle, in no band's first row"},
        {Qt::Vertical, QSize(16, 2 * kScrollBarBand + 1), 2000, "just over two bands, thumb at the end"},
        {Qt::Vertical, QSize(16, kScrollBarBand), 10, "one band"},
        {Qt::Horizontal, QSize(1200, 16), 500, "horizontal"},
        {Qt::Horizontal, QSize(1264, 14), 1999, "wide, thumb near the end"},
        {Qt::Horizontal, QSize(1278, 14), 1999, "a tall bar's breadth wider, on the pixels of the one before"},
        {Qt::Horizontal, QSize(60, 14), 0, "short"},
    };
    for (const Case& c : cases) {
        QScrollBar bar(c.orientation);
        bar.setRange(0, 2000);
        bar.setPageStep(40);
        bar.setValue(c.value);
        bar.resize(c.size);
        const QImage plain = render(bar, QApplication::style());
        // Painted and not kept, painted and kept, drawn from what was kept.
        for (const char* time : {"first", "second", "third"})
            EXPECT_EQ(render(bar, ScrollBarStyle()), plain) << c.what << ", " << time << " time";
    }
}

// A list repaints its bars with all around them far more often than the bars change: a bar
// painted again as it was is kept from that second painting and drawn from it, and a changed
// one is painted anew. A look painted only once is not kept.
TEST(ScrollBarStyle, ABarPaintedAgainUnchangedIsNotPaintedAnew)
{
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 2000);
    bar.setPageStep(40);
    bar.resize(16, 700);
    bar.setValue(300);
    const QImage first = render(bar, QApplication::style());
    const int before = ScrollBarLooksPainted();
    EXPECT_EQ(render(bar, ScrollBarStyle()), first);
    EXPECT_EQ(render(bar, ScrollBarStyle()), first);
    EXPECT_EQ(ScrollBarLooksPainted(), before + 2) << "a look seen once was kept";
    EXPECT_EQ(render(bar, ScrollBarStyle()), first);
    EXPECT_EQ(ScrollBarLooksPainted(), before + 2) << "the same look was painted again";

    bar.setValue(1200);
    const QImage moved = render(bar, QApplication::style());
    EXPECT_NE(moved, first);
    EXPECT_EQ(render(bar, ScrollBarStyle()), moved) << "a moved thumb was drawn from an old painting";
    EXPECT_EQ(ScrollBarLooksPainted(), before + 3);
    bar.setMaximum(90000);
    EXPECT_EQ(render(bar, ScrollBarStyle()), render(bar, QApplication::style())) << "another range";
    bar.setValue(300);
    bar.setMaximum(2000);
    EXPECT_EQ(render(bar, ScrollBarStyle()), first) << "back to the first look";
    EXPECT_EQ(ScrollBarLooksPainted(), before + 4) << "the kept look was painted again";
}

// What a window shows of `area` after it painted what was left to paint.
QImage shown(QWidget& window, const QRect& area)
{
    QApplication::processEvents();
    QApplication::processEvents();
    return window.screen()->grabWindow(window.winId(), area.x(), area.y(), area.width(), area.height()).toImage();
}

// A wide bar whose look changed is painted ahead as its window sets out to paint, and its own
// painting takes that painting: the window shows what the application's style paints in a twin
// window. A window painting again around an unchanged bar paints nothing ahead. With a single
// processor nothing is painted ahead, and the bar shows the same.
TEST(ScrollBarStyle, AWideBarPaintedAheadShowsAsTheApplicationStylePaintsIt)
{
    const int meanwhile = QThread::idealThreadCount() > 1 ? 1 : 0;
    QWidget window, twin;
    StyledScrollBar bar(Qt::Horizontal, &window);
    QScrollBar plain(Qt::Horizontal, &twin);
    for (QScrollBar* b : {static_cast<QScrollBar*>(&bar), &plain}) {
        b->setAutoFillBackground(true);
        b->setRange(0, 2000);
        b->setPageStep(600);
        b->setGeometry(0, 10, 1264, 14);
    }
    for (QWidget* w : {&window, &twin}) {
        w->setGeometry(0, 0, 1300, 40);
        w->show();
    }
    shown(window, bar.geometry());  // painted once the usual way: the window's painter is known

    struct Case {
        int value, width;
        const char* what;
    };
    const Case cases[] = {
        {700, 1264, "the thumb moved"},
        {700, 1278, "a tall bar's breadth wider"},
        {1400, 1278, "moved again"},
        {2000, 900, "narrower, thumb at the end"},
    };
    for (const Case& c : cases) {
        const int ahead = ScrollBarLooksPaintedAhead(), painted = ScrollBarLooksPainted();
        for (QScrollBar* b : {static_cast<QScrollBar*>(&bar), &plain}) {
            b->setValue(c.value);
            b->resize(c.width, 14);
        }
        const QImage look = shown(window, bar.geometry());
        EXPECT_EQ(look, shown(twin, plain.geometry())) << c.what;
        EXPECT_EQ(ScrollBarLooksPaintedAhead(), ahead + meanwhile) << c.what;
        EXPECT_EQ(ScrollBarLooksPainted(), painted + 1) << c.what << ": painted again after it was painted ahead";
    }

    const int ahead = ScrollBarLooksPaintedAhead();
    window.update();
    shown(window, bar.geometry());
    EXPECT_EQ(ScrollBarLooksPaintedAhead(), ahead) << "the unchanged bar was painted ahead";
}

} // namespace
} // namespace vantile

// A surface's context holds large fills of one colour until something draws over them or
// reads them: whatever the order of drawing, the screen and the store must show what a plain
// memory context shows after the same calls.

#include "platform/gui/dc.h"
#include "platform/gui/gdiobject.h"
#include "platform/gui/surface.h"
#include "platform/gui/textedge.h"

#include <QApplication>
#include <QStyle>
#include <gtest/gtest.h>

#include <functional>

using namespace tv;

namespace {

constexpr int W = 160, H = 100;

struct Brushes {
    HandleId red = CreateSolidBrush(RGB(255, 0, 0));
    HandleId green = CreateSolidBrush(RGB(0, 160, 0));
    HandleId blue = CreateSolidBrush(RGB(0, 0, 255));
    HandleId pattern = FocusPatternBrush();  // the program's own: not to be deleted
    ~Brushes()
    {
        for (HandleId b : {red, green, blue}) DeleteObject(b);
    }
};

// The calls of one case, made on a context of W x H.
using Drawing = std::function<void(HandleId hdc, const Brushes& b)>;

QImage onMemory(const Drawing& draw, const Brushes& b)
{
    const HandleId bmp = CreateBitmap(W, H);
    const HandleId dc = CreateCompatibleDC();
    SelectObject(dc, bmp);
    FillRect(dc, {0, 0, W, H}, COLOR_WINDOW + 1);
    draw(dc, b);
    DeleteDC(dc);
    const QImage image = BitmapImage(bmp)->convertToFormat(QImage::Format_RGB32);
    DeleteObject(bmp);
    return image;
}

// Copies a blue band of W x 20 from a memory context to `y`, as a list copies in its header.
void blitBlueBand(HandleId dc, int y, const Brushes& brush)
{
    const HandleId bmp = CreateBitmap(W, 20);
    const HandleId band = CreateCompatibleDC();
    SelectObject(band, bmp);
    FillRect(band, {0, 0, W, 20}, brush.blue);
    BitBlt(dc, 0, y, W, 20, band, 0, 0, SRCCOPY);
    DeleteDC(band);
    DeleteObject(bmp);
}

TEST(HeldFills, ScreenAndStoreShowWhatWasDrawn)
{
    const Brushes b;
    const struct Case {
        const char* name;
        Drawing draw;
    } cases[] = {
        {"one large fill", [](HandleId dc, const Brushes& brush) { FillRect(dc, {0, 20, W, H}, brush.red); }},
        {"text over a large fill",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, H}, brush.red);
             SetBkMode(dc, TRANSPARENT);
             Rect r{10, 30, W, 50};
             DrawText(dc, QStringLiteral("Dateien: 0/100000"), r, 0);
         }},
        {"a small fill is drawn at once, over a held one",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, H}, brush.red);
             FillRect(dc, {5, 5, 15, 15}, brush.blue);
         }},
        {"later large fills cover earlier ones where they overlap",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, 80}, brush.red);
             FillRect(dc, {40, 20, W, H}, brush.green);
             FillRect(dc, {0, 50, 120, H}, brush.blue);
         }},
        {"more large fills than are held",
         [](HandleId dc, const Brushes& brush) {
             for (int i = 0; i < 7; ++i)
                 FillRect(dc, {i * 10, i * 5, W - i * 5, H}, i % 2 ? brush.green : brush.red);
         }},
        {"a fill within a clip region, at a moved origin",
         [](HandleId dc, const Brushes& brush) {
             const HandleId clip = CreateRectRgn(10, 10, 110, 90);
             SelectClipRgn(dc, clip);
             DeleteObject(clip);
             SetViewportOrgEx(dc, 20, 5);
             FillRect(dc, {-20, -5, W, H}, brush.red);
             SetViewportOrgEx(dc, 0, 0);
             SelectClipRgn(dc, 0);
         }},
        {"a patterned fill is never held",
         [](HandleId dc, const Brushes& brush) { FillRect(dc, {0, 0, W, H}, brush.pattern); }},
        {"scrolling moves held pixels",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, 60}, brush.red);
             ScrollDC(dc, 0, 30, nullptr, nullptr, 0, nullptr);
         }},
        {"a blit within the context reads held pixels",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, 50}, brush.green);
             BitBlt(dc, 0, 60, 40, 30, dc, 0, 0, SRCCOPY);
         }},
        {"a blit to another context and a pixel read see held pixels",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, 50}, brush.green);
             const HandleId bmp = CreateBitmap(40, 30);
             const HandleId other = CreateCompatibleDC();
             SelectObject(other, bmp);
             BitBlt(other, 0, 0, 40, 30, dc, 0, 0, SRCCOPY);
             FillRect(dc, {0, 0, W, 50}, brush.red);
             BitBlt(dc, 0, 60, 40, 30, other, 0, 0, SRCCOPY);
             DeleteDC(other);
             DeleteObject(bmp);
             FillRect(dc, {100, 0, W, H}, brush.blue);
             SetPixel(dc, 50, 60, GetPixel(dc, 120, 10));
         }},
        {"a blit from another context over part of a held fill",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 20, W, H}, brush.red);
             blitBlueBand(dc, 10, brush);
         }},
        {"an inversion reads held pixels",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, H}, brush.blue);
             InvertRect(dc, {10, 10, 50, 50});
         }},
        {"drawing clipped beside a held fill, then over it",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 30, W, H}, brush.red);
             const HandleId band = CreateRectRgn(0, 0, W, 30);
             SelectClipRgn(dc, band);
             DeleteObject(band);
             FillRect(dc, {5, 5, 60, 25}, brush.blue);
             InvertRect(dc, {0, 20, W, 60});   // reaches into the held fill, clipped off
             SelectClipRgn(dc, 0);
             InvertRect(dc, {100, 50, 140, 70});
         }},
        {"a clipped inversion over part of a held fill",
         [](HandleId dc, const Brushes& brush) {
             FillRect(dc, {0, 0, W, H}, brush.green);
             const HandleId left = CreateRectRgn(0, 0, 80, H);
             SelectClipRgn(dc, left);
             DeleteObject(left);
             InvertRect(dc, {40, 10, 120, 60});
             SelectClipRgn(dc, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage expected = onMemory(c.draw, b);
        OwnerDrawSurface surface;
        surface.resize(W, H);
        surface.syncBackStore();
        surface.paintNow();  // the surface's first paint, of its base colour
        // Where a case leaves the base, both must show the same base.
        ASSERT_EQ(surface.backStore().convertToFormat(QImage::Format_RGB32), onMemory([](HandleId, const Brushes&) {}, b));
        c.draw(surface.hdc(), b);
        // The paint event shows held fills on the screen without putting them in the store.
        EXPECT_EQ(surface.grab().toImage().convertToFormat(QImage::Format_RGB32), expected) << "on the screen";
        EXPECT_EQ(surface.backStore().convertToFormat(QImage::Format_RGB32), expected) << "in the store";
    }
}

// A list's header is copied in from a bitmap above its blank rows: the copy reads its source,
// not the surface it lands on, so the blank rows stay held and are filled on the screen alone.
TEST(HeldFills, ABlitFromAnotherContextLeavesTheRestHeld)
{
    const Brushes b;
    OwnerDrawSurface surface;
    surface.resize(W, H);
    surface.syncBackStore();
    surface.paintNow();
    FillRect(surface.hdc(), {0, 20, W, H}, b.red);
    // As a list copies its header: clipped to the band.
    const HandleId clip = CreateRectRgn(0, 0, W, 20);
    SelectClipRgn(surface.hdc(), clip);
    DeleteObject(clip);
    blitBlueBand(surface.hdc(), 0, b);
    SelectClipRgn(surface.hdc(), 0);
    const auto& held = DcOf(surface.hdc())->heldFills();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front().area, QRegion(0, 20, W, H - 20));
}

// A surface made narrower and wide again within the room it had shows its base colour where it
// grew, not what was drawn there before it shrank.
TEST(HeldFills, ASurfaceGrownBackShowsNoOldPixels)
{
    const Brushes b;
    OwnerDrawSurface surface;
    surface.resize(W, H);
    surface.syncBackStore();
    FillRect(surface.hdc(), {0, 0, W, H}, b.red);
    ASSERT_EQ(surface.backStore().pixelColor(W - 5, 5), QColor(255, 0, 0));
    surface.resize(W - 30, H);
    surface.syncBackStore();
    surface.resize(W, H);
    surface.syncBackStore();
    const QRect grown(W - 30, 0, 30, H);
    QImage base(grown.size(), QImage::Format_RGB32);
    base.fill(surface.palette().color(QPalette::Base));
    // The store first: before its owner paints the new part.
    EXPECT_EQ(surface.backStore().convertToFormat(QImage::Format_RGB32).copy(grown), base) << "in the store";
    EXPECT_EQ(surface.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(grown), base) << "on the screen";
}

// A list whose scroll bar hides as its rows are replaced widens by the bar's breadth: its
// surface keeps the pixels where they are, without a new back store, from its first size on.
TEST(HeldFills, ASurfaceWidenedByAScrollBarKeepsItsStore)
{
    OwnerDrawSurface surface;
    surface.resize(W, H);
    surface.syncBackStore();
    const uchar* before = surface.backStore().constBits();
    const int bar = surface.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &surface);
    surface.resize(W + bar, H + bar);
    surface.syncBackStore();
    EXPECT_EQ(surface.backStore().size(), QSize(W + bar, H + bar));
    EXPECT_EQ(surface.backStore().constBits(), before);
}

} // namespace

namespace {

// A surface that counts what its owner was asked to draw, as a list paints its rows.
class CountingSurface : public OwnerDrawSurface {
public:
    using OwnerDrawSurface::OwnerDrawSurface;
    QRegion asked;

protected:
    void paintInvalid(const QRegion& region) override
    {
        asked |= region;
        OwnerDrawSurface::paintInvalid(region);
    }
};

QImage screenOf(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

// A view switch hides one list and shows another of about its size: the shown one draws into
// the pixels the hidden one gave up, never showing them, and the hidden one, shown again, is
// drawn anew, whole.
TEST(LentRooms, ASurfaceTheProgramHidesLendsItsPixelsToTheNextShown)
{
    QWidget window;
    window.resize(W + 40, H + 40);
    CountingSurface files(&window), drill(&window);
    files.setGeometry(0, 0, W, H);
    drill.setGeometry(0, 0, W - 10, H);
    drill.hide();
    window.show();
    files.paintNow();
    FillRect(files.hdc(), {0, 0, W, H}, GetSysColorBrush(COLOR_HIGHLIGHT));
    const uchar* pixels = files.backStore().constBits();

    files.hide();
    EXPECT_EQ(SpareSurfaceRooms(), 1);
    drill.asked = QRegion();
    drill.show();
    EXPECT_EQ(SpareSurfaceRooms(), 0);
    EXPECT_EQ(drill.backStore().constBits(), pixels) << "the shown surface allocated afresh";
    EXPECT_EQ(drill.invalidRegion() | drill.asked, QRegion(drill.rect())) << "old pixels left to show";
    drill.paintNow();
    QImage base(drill.size(), QImage::Format_RGB32);
    base.fill(drill.palette().color(QPalette::Base));
    EXPECT_EQ(screenOf(drill), base);

    drill.hide();
    files.asked = QRegion();
    files.show();
    files.paintNow();
    EXPECT_EQ(files.asked, QRegion(files.rect())) << "shown again, the surface was not drawn whole";
    base = QImage(files.size(), QImage::Format_RGB32);
    base.fill(files.palette().color(QPalette::Base));
    EXPECT_EQ(screenOf(files), base);
}

// Pixels someone still holds a copy of stay theirs.
TEST(LentRooms, PixelsSomeoneHoldsAreNotLent)
{
    QWidget window;
    window.resize(W, H);
    OwnerDrawSurface surface(&window);
    surface.setGeometry(0, 0, W, H);
    window.show();
    surface.paintNow();
    const int spares = SpareSurfaceRooms();
    {
        const QImage held = surface.backStore();
        surface.hide();
        EXPECT_EQ(SpareSurfaceRooms(), spares) << "pixels someone holds were lent";
        EXPECT_EQ(held.size(), QSize(W, H));
    }
    surface.show();
    surface.paintNow();
    EXPECT_EQ(surface.backStore().size(), QSize(W, H));
}

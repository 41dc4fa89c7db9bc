/*
 * Paints grid cells with DrawCellContent onto an off-screen bitmap and checks the result pixel by
 * pixel. Canvas gives each test a fresh white 120 x 24 bitmap with DejaVu Sans selected and a
 * transparent background mode. Its firstInk and lastInk scans find where anything was drawn.
 * CellPaint carries the brush, borders, extra divider lines, text, icons, focus and inversion for
 * one call, and each test sets only the fields it examines. Text positions are checked within
 * small ranges because glyph widths depend on the installed font, which the first test confirms.
 */
#include "controls/grid/cellcontentlayout.h"
#include "controls/grid/cellpainter.h"
#include "controls/grid/cellstyle.h"
#include "platform/gui/ddbitmap.h"
#include "platform/gui/dc.h"
#include "platform/gui/imagelist.h"
#include "platform/gui/modfont.h"
#include "platform/gui/textedge.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace vantile {
namespace {

using tv::ColorRef;

constexpr ColorRef kWhite = 0xFFFFFF;
// The icon tests compare pixels of a Qt::red image with this value, so it is the red they read
// back.
constexpr ColorRef kRed = 0x0000FF;

// A white bitmap with the dialog font selected; cells are painted on it and read back.
struct Canvas {
    // The bitmap's size bounds the scans below: x runs over 0..119 and y up to 23.
    tv::DDBitmap bmp{120, 24};
    tv::StdFont font;
    tv::GdiObjectPtr hFont;
    tv::GdiObjectPtr white = tv::MakeGdiObject(tv::CreateSolidBrush(kWhite));
    Canvas()
    {
        font.Name = QStringLiteral("DejaVu Sans");
        // The font is created for this bitmap's device context and is kept alive in hFont while it
        // stays selected.
        hFont = tv::MakeGdiObject(tv::CreateFontFromObject(font, bmp.hdc()));
        tv::SelectObject(bmp.hdc(), hFont->Handle());
        // Transparent mode keeps text from filling its own background, so only glyph pixels count
        // as ink.
        tv::SetBkMode(bmp.hdc(), tv::TRANSPARENT);
        tv::FillRect(bmp.hdc(), {0, 0, 120, 24}, white->Handle());
    }
    ColorRef at(int x, int y) const { return tv::GetPixel(bmp.hdc(), x, y); }
    // Columns of the row band y0..y1 that hold a pixel other than white.
    int firstInk(int y0, int y1) const
    {
        // Scans column by column from the left and returns the first x whose rows y0..y1
        // (inclusive) hold any non-white pixel, or -1 when the band is blank.
        for (int x = 0; x < 120; ++x)
            for (int y = y0; y <= y1; ++y)
                if (at(x, y) != kWhite) return x;
        return -1;
    }
    int lastInk(int y0, int y1) const
    {
        // Runs the same scan from the right edge, giving the last column with ink.
        for (int x = 119; x >= 0; --x)
            for (int y = y0; y <= y1; ++y)
                if (at(x, y) != kWhite) return x;
        return -1;
    }
};

TEST(CellPainter, DejaVuSansIsInstalled)
{
    // Every pixel expectation below assumes this font; if QFontInfo falls back to another family,
    // the text tests may fail for that reason alone.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family(), QStringLiteral("DejaVu Sans"));
}

TEST(CellPainter, LineBordersDrawOnlyTheRightAndBottomSide)
{
    Canvas c;
    CellPaint p;
    p.brush = c.white->Handle();
    p.edgeStyle = vtl2dGrayLine;
    p.edgeMode = vtlBdrRect;
    // In the cell (10, 2)-(40, 15) the line border shades only column 40 and row 15, while the
    // left and top edges keep the white brush.
    DrawCellContent(c.bmp.hdc(), 10, 2, 40, 15, p);
    const ColorRef shadow = tv::GetSysColor(tv::COLOR_BTNSHADOW);
    EXPECT_EQ(c.at(40, 8), shadow);
    EXPECT_EQ(c.at(20, 15), shadow);
    EXPECT_EQ(c.at(10, 8), kWhite);
    EXPECT_EQ(c.at(20, 2), kWhite);
}

TEST(CellPainter, ExtraDividerStripsWithABrush)
{
    Canvas c;
    tv::GdiObjectPtr red = tv::MakeGdiObject(tv::CreateSolidBrush(kRed));
    CellPaint p;
    p.extraDivider = tv::BF_TOP | tv::BF_BOTTOM;
    p.dividerBrush = red->Handle();
    // The top and bottom strips take dividerBrush. Row 3, just under the top strip, stays white,
    // so each strip is one pixel high and the sides are not drawn.
    DrawCellContent(c.bmp.hdc(), 10, 2, 40, 15, p);
    EXPECT_EQ(c.at(20, 2), kRed);
    EXPECT_EQ(c.at(20, 15), kRed);
    EXPECT_EQ(c.at(20, 3), kWhite);
    EXPECT_EQ(c.at(10, 8), kWhite);
    EXPECT_EQ(c.at(40, 8), kWhite);
}

TEST(CellPainter, TextThatDoesNotFitStartsLeftAndEndsInAnEllipsis)
{
    struct Case {
        const char* name;
        int32_t format;
        const char* text;
        int firstMin, firstMax, lastMax;
    };
    // With an end ellipsis on a single line, text that does not fit is cut short instead of
    // wrapped.
    const int32_t ellipsis = kDtEndEllipsis | kDtSingleLine | kDtNoPrefix;
    const Case cases[] = {
        {"short right-aligned", kDtRight | ellipsis, "ab", 40, 56, 55},
        {"long right-aligned goes left", kDtRight | ellipsis, "a rather long text that cannot fit", 4, 7, 55},
    };
    // "ab" fits in 0..59 and stays right-aligned, starting between 40 and 56. The long text does
    // not fit, so right alignment gives way and it starts at the left margin, between 4 and 7. In
    // both cases the last ink stays at or before 55 = 59 - 4.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        CellPaint p;
        p.text = QString::fromLatin1(k.text);
        p.format = k.format;
        p.textColor = 0;
        DrawCellContent(c.bmp.hdc(), 0, 0, 59, 15, p);
        const int first = c.firstInk(0, 15), last = c.lastInk(0, 15);
        EXPECT_GE(first, k.firstMin);
        EXPECT_LE(first, k.firstMax);
        EXPECT_LE(last, k.lastMax);   // the text stays 4 pixels inside the cell
    }
}

TEST(CellPainter, IconsAndTheTextBesideThem)
{
    // One red 16 x 16 image that icon number 1 draws. Red at (4 + 8, 10), the middle of an icon
    // placed at x = 4, shows whether an icon was drawn.
    const tv::HandleId list = tv::ImageListCreate(16, 16, tv::ILC_COLOR32, 1, 1);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    tv::ImageListAddImage(list, red);
    struct Case {
        const char* name;
        CellIcons icons;
        bool iconDrawn;
        int textStart;   // 4 + icons + 4
    };
    const Case cases[] = {
        {"one icon", CellIcons{{1}, false}, true, 24},
        {"icon 0 keeps its place", CellIcons{{0}, false}, false, 24},
        {"empty list keeps the gap", CellIcons{{}, true}, false, 8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        CellPaint p;
        p.text = QStringLiteral("|");
        p.format = kDtSingleLine | kDtNoPrefix;
        p.textColor = 0;
        p.iconList = list;
        p.icons = k.icons;
        DrawCellContent(c.bmp.hdc(), 0, 0, 119, 19, p);
        EXPECT_EQ(c.at(4 + 8, 10) == kRed, k.iconDrawn);
        const int first = c.firstInk(0, 19);
        // With the icon drawn, the first ink is the icon itself at x = 4. Otherwise it is the "|"
        // glyph, allowed up to 3 blank columns before it starts.
        if (k.iconDrawn) {
            EXPECT_EQ(first, 4);
        } else {
            EXPECT_GE(first, k.textStart);
            EXPECT_LE(first, k.textStart + 3);
        }
    }
    tv::ImageListDestroy(list);
}

// An icon after the text (a negative number) stands 4 pixels after where the text ends,
// however long the text.
TEST(CellPainter, AnIconAfterTheTextStandsWhereTheTextEnds)
{
    const tv::HandleId list = tv::ImageListCreate(16, 16, tv::ILC_COLOR32, 1, 1);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    tv::ImageListAddImage(list, red);
    // A narrow and a wide text show that the icon follows the measured text rather than a fixed
    // place.
    for (const char* text : {"I", "WWW"}) {
        SCOPED_TRACE(text);
        CellPaint p;
        p.text = QString::fromLatin1(text);
        p.format = kDtSingleLine | kDtNoPrefix;
        p.textColor = 0;
        p.iconList = list;
        // The text painted alone gives its last inked column, which serves as the reference for
        // where the icon must start.
        Canvas alone;
        DrawCellContent(alone.bmp.hdc(), 0, 0, 119, 19, p);
        const int textEnd = alone.lastInk(0, 19);
        Canvas c;
        p.icons = CellIcons{{-1}, false};
        DrawCellContent(c.bmp.hdc(), 0, 0, 119, 19, p);
        int iconStart = -1;
        for (int x = 0; x < 120 && iconStart < 0; ++x)
            if (c.at(x, 10) == kRed) iconStart = x;
        // The first red column must lie after the text's ink and within 7 columns of it: the
        // 4-pixel gap plus room for blank space after the last glyph.
        EXPECT_GT(iconStart, textEnd);
        EXPECT_LE(iconStart, textEnd + 1 + 6);
    }
    tv::ImageListDestroy(list);
}

TEST(CellPainter, IconsStayInsideTheirCell)
{
    const tv::HandleId list = tv::ImageListCreate(16, 16, tv::ILC_COLOR32, 1, 1);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    tv::ImageListAddImage(list, red);
    Canvas c;
    CellPaint p;
    p.iconList = list;
    p.icons = CellIcons{{1, 1}, false};
    // A column six pixels wide in a row twelve pixels high: the icons show only inside it.
    DrawCellContent(c.bmp.hdc(), 10, 4, 15, 15, p);
    EXPECT_EQ(c.at(14, 10), kRed);
    EXPECT_EQ(c.lastInk(0, 23), 15);
    EXPECT_EQ(c.at(14, 2), kWhite);     // nor above the row
    EXPECT_EQ(c.at(14, 17), kWhite);    // nor below it
    // The next cell draws as before: the clip ends with the icons.
    p.icons = CellIcons{{1}, false};
    // Drawn at 40, the icon covers columns 44..59. Red at 52 shows that no clip is left over from
    // the previous call.
    DrawCellContent(c.bmp.hdc(), 40, 0, 119, 19, p);
    EXPECT_EQ(c.at(44 + 8, 10), kRed);
    tv::ImageListDestroy(list);
}

TEST(CellPainter, InvertAndFocusFrame)
{
    Canvas c;
    CellPaint p;
    p.focus = true;
    // The focus frame is drawn as a dotted outline, while the interior at (20, 8) stays untouched.
    DrawCellContent(c.bmp.hdc(), 10, 2, 40, 15, p);
    // The dotted frame alternates pixel by pixel along its lines.
    EXPECT_NE(c.at(20, 2), c.at(21, 2));
    EXPECT_EQ(c.at(20, 8), kWhite);
    Canvas d;
    p.focus = false;
    p.invert = true;
    DrawCellContent(d.bmp.hdc(), 10, 2, 40, 15, p);
    // Inverting a white cell gives black (0). Column 41, just past the right edge, stays white, so
    // the inversion covers only the cell.
    EXPECT_EQ(d.at(20, 8), 0u);
    EXPECT_EQ(d.at(41, 8), kWhite);
}

// A cell told to show only its brush leaves a white cell white; every other one draws something.
TEST(CellPainter, OnlyACellWithoutBorderLineFrameTextOrInversionShowsOnlyItsBrush)
{
    struct Case {
        const char* name;
        bool onlyBrush;
        void (*set)(CellPaint&);
    };
    const Case cases[] = {
        {"background alone", true, [](CellPaint&) {}},
        {"an edge style without sides", true, [](CellPaint& p) { p.edgeStyle = vtl3DEdgeRaised; }},
        {"a raised edge", false, [](CellPaint& p) { p.edgeStyle = vtl3DEdgeRaised; p.edgeMode = vtlBdrRect; }},
        {"a line border", false, [](CellPaint& p) { p.edgeStyle = vtl2dGrayLine; p.edgeMode = vtlBdrRect; }},
        {"an extra line", false, [](CellPaint& p) { p.extraDivider = tv::BF_LEFT; }},
        {"the focus frame", false, [](CellPaint& p) { p.focus = true; }},
        {"text", false, [](CellPaint& p) { p.text = QStringLiteral("Text"); }},
        {"an inversion", false, [](CellPaint& p) { p.invert = true; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c;
        CellPaint p;
        p.brush = c.white->Handle();
        // Each case adjusts a default CellPaint whose brush is the canvas's own white.
        k.set(p);
        // The predicate and the pixels must agree. An edge style with no edgeMode sides draws
        // nothing, so it still counts as brush only.
        EXPECT_EQ(CellShowsOnlyItsBrush(p), k.onlyBrush);
        DrawCellContent(c.bmp.hdc(), 10, 2, 40, 15, p);
        // A white brush on a white canvas leaves no ink, so firstInk returns -1 exactly when only
        // the brush was drawn.
        EXPECT_EQ(c.firstInk(0, 23) == -1, k.onlyBrush);
    }
}

} // namespace
} // namespace vantile

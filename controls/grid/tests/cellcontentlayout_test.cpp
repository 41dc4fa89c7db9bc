/*
 * Checks the geometry step that places a cell's icons and text before anything is painted.
 * LayoutCellContent takes a cell rectangle, a DrawText-style format, the icon numbers, whether an
 * image list exists, the icon size and an optional measured text width. It returns icon positions,
 * the text span and the adjusted format. LayoutNeedsTextWidth tells the painter beforehand whether
 * that width must be measured at all. The tables trace each rule on one 100 x 20 body cell, and a
 * separate case covers a header's sort arrow.
 */
#include "controls/grid/cellcontentlayout.h"

#include <gtest/gtest.h>

using namespace vantile;

TEST(CellContentLayout, IconsAndText)
{
    using Icon = CellContentLayout::Icon;
    // Each row gives the input icons, format and text width, then the expected placed icons as
    // (image, x) pairs, the text span and the returned format.
    struct Case {
        const char* name;
        CellIcons icons;
        bool imageList;
        int32_t format;
        std::optional<int32_t> textWidth;
        std::vector<Icon> placed;
        int32_t textLeft, textRight, textFormat;
    };
    // Body cell (0, 0)-(99, 19) with 16 x 16 icons.
    const Case kCases[] = {
        {"icon 0 keeps its place", {{0}, false}, true, 0, 10, {}, 24, 95, 0},
        {"single left icon", {{3}, false}, true, 0, 10, {{3, 4}}, 24, 95, 0},
        {"empty list keeps the gap", {{}, true}, true, 0, 10, {}, 8, 95, 0},
        {"no icons", {}, true, 0, 10, {}, 4, 95, 0},
        {"no image list", {{1, 2}, true}, false, 0, 10, {}, 4, 95, 0},
        {"too wide: left-aligned", {}, true, kDtRight | 0x20, 89, {}, 4, 95, 0x20},
        {"fits: right-aligned stays", {}, true, kDtRight, 88, {}, 4, 95, kDtRight},
        {"right icon after left text", {{1, -2}, true}, true, 0, 20, {{1, 4}, {2, 48}}, 24, 75, 0},
        {"right icon after centred text", {{1, -2}, true}, true, kDtCenter, 20, {{1, 4}, {2, 64}}, 24, 75, kDtCenter},
        {"centring rounds half to even", {{1, -2}, true}, true, kDtCenter, 19, {{1, 4}, {2, 63}}, 24, 75, kDtCenter},
        {"centring rounds half to even up", {{1, -2}, true}, true, kDtCenter, 17, {{1, 4}, {2, 63}}, 24, 75, kDtCenter},
        {"right icon with right-aligned text", {{1, -2}, true}, true, kDtRight, 20, {{1, 4}, {2, 79}}, 24, 75, kDtRight},
        {"right icon stays in the cell", {{-2}, false}, true, 0, 150, {{2, 79}}, 4, 75, 0},
        {"no text: no right icon", {{1, -2}, true}, true, 0, std::nullopt, {{1, 4}}, 0, 0, 0},
        {"left icons end at the first negative", {{1, -2, 3}, true}, true, 0, 10, {{1, 4}, {2, 38}}, 24, 75, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Worked numbers: a left icon sits at 4, text starts at 4 + 16 + 4 = 24 and ends at 99 - 4
        // = 95, and an icon after the text reserves 16 + 4 on the right, so textRight drops to 75.
        // Centred text 20 wide in the 52 columns 24..75 starts at 40, so its icon lands at 40 + 20
        // + 4 = 64. Width 19 gives an offset of 16.5, rounded to 16, so that icon lands at 63.
        const CellContentLayout l = LayoutCellContent(0, 0, 99, 19, c.format, c.icons, c.imageList, 16, 16, c.textWidth);
        // (20 - 16) / 2 = 2, so the icons are centred vertically in the cell.
        EXPECT_EQ(l.iconTop, 2);
        EXPECT_EQ(l.icons, c.placed);
        EXPECT_EQ(l.textLeft, c.textLeft);
        EXPECT_EQ(l.textRight, c.textRight);
        EXPECT_EQ(l.format, c.textFormat);
        // textBottom is checked only when a width was given; with no text the span comes back as
        // 0..0.
        if (c.textWidth) {
            EXPECT_EQ(l.textBottom, 19);
        }
    }
}

TEST(CellContentLayout, HeaderSortArrow)
{
    // A header cell (100, 0)-(199, 17) with 8 x 8 icons and the descending arrow (-1).
    const CellContentLayout l = LayoutCellContent(100, 0, 199, 17, kDtCenter, {{-1}, false}, true, 8, 8, 30);
    // (18 - 8) / 2 = 5. Icon -1 places image 1 after the text: 30 pixels centred in 104..183 start
    // at 129, so the arrow stands at 129 + 30 + 4 = 163.
    EXPECT_EQ(l.iconTop, 5);
    EXPECT_EQ(l.icons, (std::vector<CellContentLayout::Icon>{{1, 163}}));
    EXPECT_EQ(l.textLeft, 104);
    EXPECT_EQ(l.textRight, 183);
}

// The painter leaves a text unmeasured where its width moves nothing: there a text of no
// width and one far wider than the cell must be laid out alike.
TEST(CellContentLayout, OnlyCentredOrRightTextOrAnIconAfterItNeedsTheTextsWidth)
{
    struct Case {
        const char* name;
        CellIcons icons;
        bool imageList;
        int32_t format;
        bool needsWidth;
    };
    const Case kCases[] = {
        {"left text", {}, true, 0x20, false},
        {"left text after left icons", {{1, 2}, true}, true, 0, false},
        {"centred text", {}, true, kDtCenter, true},
        {"right-aligned text", {}, false, kDtRight, true},
        {"icon after left text", {{1, -2}, true}, true, 0, true},
        {"single icon after the text", {{-1}, false}, true, 0, true},
        {"icon after the text without an image list", {{-1}, false}, false, 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutNeedsTextWidth(c.format, c.icons, c.imageList), c.needsWidth);
        // When the width is not needed, widths of 0 and 500 must yield the same icons, span and
        // format, which shows the measurement can be skipped.
        if (c.needsWidth) continue;
        const CellContentLayout none = LayoutCellContent(0, 0, 99, 19, c.format, c.icons, c.imageList, 16, 16, 0);
        const CellContentLayout wide = LayoutCellContent(0, 0, 99, 19, c.format, c.icons, c.imageList, 16, 16, 500);
        EXPECT_EQ(none.icons, wide.icons);
        EXPECT_EQ(none.textLeft, wide.textLeft);
        EXPECT_EQ(none.textRight, wide.textRight);
        EXPECT_EQ(none.format, wide.format);
    }
}

#include "common/runtime/Module_PublicFunction_Draw.h"

#include <gtest/gtest.h>

using namespace Module_PublicFunction;

TEST(GridLayout, EightByEightCellsWithThinSeparators) {
    const GridLayout g = ComputeGridLayout(8, 8, 2100, 2895, 0.85f, 0);
    ASSERT_EQ(g.rowHeights.size(), 15u);
    ASSERT_EQ(g.colWidths.size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(g.rowHeights[i], i % 2 == 0 ? 223 : 45) << i;
        EXPECT_EQ(g.colWidths[i], i % 2 == 0 ? 308 : 62) << i;
    }
    EXPECT_EQ(GridCellNumber(0, 0, 8), 1);
    EXPECT_EQ(GridCellNumber(7, 7, 8), 64);
    EXPECT_EQ(GridCellNumber(2, 3, 7), 18);
}

TEST(GridLayout, OneRowHasNoSeparatorRowAndFixedRowsKeepTheirHeights) {
    const GridLayout week = ComputeGridLayout(1, 7, 300, 2100, 0.9f, 0);
    EXPECT_EQ(week.rowHeights, std::vector<int32_t>{270});
    ASSERT_EQ(week.colWidths.size(), 13u);
    EXPECT_EQ(week.colWidths[0], 270);
    EXPECT_EQ(week.colWidths[1], 35);

    const GridLayout fixed = ComputeGridLayout(3, 8, 99999, 3300, 0.8f, -1);
    EXPECT_EQ(fixed.rowHeights, (std::vector<int32_t>{285, 105, 285, 105, 285}));
    EXPECT_EQ(fixed.colWidths[0], 300);  // (3300 - 300) * 0.8 / 8
    EXPECT_EQ(fixed.colWidths[1], 86);   // 3000 * 0.2 / 7 = 85.7

    const GridLayout single = ComputeGridLayout(1, 1, 500, 600, 0.5f, 0);
    EXPECT_EQ(single.rowHeights, std::vector<int32_t>{250});
    EXPECT_EQ(single.colWidths, std::vector<int32_t>{300});
}

TEST(CutText, KeepsWhatFitsAndMarksTheCut) {
    // Ten pixels per character.
    const TextMeasurer measure = [](const std::string& s) {
        int32_t n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n * 10;
    };
    EXPECT_EQ(CutText("abcdefghij", 0, 100, measure), "abcdefghij");  // exactly fits
    // 101 px wide, 90 px available: 70 px is the limit (90 - 20), so 7 characters fit.
    EXPECT_EQ(CutText("abcdefghijk", 0, 90, measure), "abcdefg~");
    EXPECT_EQ(CutText("abcdefghijk", -1, 90, measure), "~efghijk");
    // Characters, not bytes: a two-byte character is never split.
    EXPECT_EQ(CutText("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", 0, 40, measure), "\xC3\xA4\xC3\xB6~");
    EXPECT_EQ(CutText("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6", 1, 40, measure), "~\xC3\xA4\xC3\xB6");
    // Narrower than the 20-pixel reserve: only the mark is left.
    EXPECT_EQ(CutText("abc", 0, 15, measure), "~");
}

TEST(JudgmentDirection, EightSectorsAndTheirBorders) {
    struct Case {
        int32_t x, y;
        int16_t expected;
    };
    const Case cases[] = {
        {10, 10, 5},
        {0, 10, 0},
        {0, -10, 1},
        {-10, 0, 2},
        {10, 0, 3},
        {-10, 10, 4},
        {-10, -10, 6},
        {10, -10, 7},
        {2, 3, 0},
        {0, 0, 0},  // on 3x - 2y = 0, the centre
        {2, 1, 0},
        {-2, -1, 0},  // on x - 2y = 0
        {2, -3, 0},
        {-2, 1, 0},  // on 3x + 2y = 0, x + 2y = 0
        {3, 4, 5},
        {2, 4, 0},  // either side of the up / up-right border
        {100, 49, 3},
        {100, 51, 5},  // either side of the right / up-right border
        {2147483647, 2147483647, 5},
        {-2147483647 - 1, 0, 2},  // far beyond any screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgmentDirection(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}

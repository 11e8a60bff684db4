/*
 * Checks the geometry of the wall console with figures worked out by hand, without opening a
 * window. ComputeConsoleLayout places the panels, ComputeWallFrames divides the wall area among
 * the walls, and ComputeCellLayout divides one wall's grid into cells; the last two are given
 * twips, 15 to a pixel. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "client/wall/ConsoleLayout.h"

namespace {

using wall::ComputeCellLayout;
using wall::ComputeConsoleLayout;
using wall::ComputeWallFrames;
using wall::ConsoleRect;
using wall::ConsoleSkinSizes;

// The limit is tested from both sides: 1024 is still narrow, 1025 is wide. The narrow line stands
// at 120 + 4 * 675 = 2820, the wide one 90 further.
TEST(ConsoleLayoutTest, WideFromAboveTenTwentyFourAndTheUtilityBarGaps) {
    struct Case {
        float width;
        bool wide;
        float lineAfterSplits;  // GridSplit left 120 + 4 buttons of 675
        float statusGap;
    } cases[] = {{1024, false, 2820, 60}, {1025, true, 2910, 300}};
    for (const Case& c : cases) {
        const auto L = ComputeConsoleLayout(c.width, 768, ConsoleSkinSizes{}, 4);
        EXPECT_EQ(L.wide, c.wide) << c.width;
        EXPECT_FLOAT_EQ(L.splitLine, c.lineAfterSplits) << c.width;
        EXPECT_FLOAT_EQ(L.dwellLabel, c.lineAfterSplits + 90) << c.width;
        EXPECT_FLOAT_EQ(L.utility.w * 15 - L.statusButton - 450, c.statusGap) << c.width;
        EXPECT_FLOAT_EQ(L.keepRatio - L.keepRatioLine, c.wide ? 200.0F : 90.0F) << c.width;
    }
}

TEST(ConsoleLayoutTest, PanelsAroundTheBackgroundOfTheCentre) {
    // A centre 700 high: background 695, its half 347.5 goes to 348, cut to
    // twenty rows of 17.
    const auto L = ComputeConsoleLayout(1280, 756, ConsoleSkinSizes{}, 4);
    EXPECT_EQ(L.skin[4], (ConsoleRect{18, 38, 1244, 700}));
    EXPECT_EQ(L.background, (ConsoleRect{20, 40, 1239, 695}));
    EXPECT_FLOAT_EQ(L.eventGrid[0].h, 340);
    EXPECT_EQ(L.eventGrid[1], (ConsoleRect{1023, 718, 236, 17}));
    EXPECT_FLOAT_EQ(L.eventGrid[0].y, 718 - 340);
    EXPECT_FLOAT_EQ(L.treeShape.h, 695.0F / 2 - 17);
    // The panels stack up from the background's lower edge, 40 + 695 = 735: PTZ starts at 566, the
    // utility bar at 504, and the wall area ends at 499, with 5 between neighbours.
    EXPECT_EQ(L.ptz, (ConsoleRect{20, 735 - 169, 241, 169}));
    EXPECT_EQ(L.utility, (ConsoleRect{20, 566 - 57 - 5, 1239 - 236 - 10, 57}));
    EXPECT_EQ(L.wallArea, (ConsoleRect{20, 40, 993, 695 - 169 - 57 - 10}));
    EXPECT_FLOAT_EQ(L.seqFrame.w, (1239.0F - 241 - 236 - 40) * 0.6F);
    EXPECT_FLOAT_EQ(L.map.x, L.seqFrame.x + L.seqFrame.w + 10);
    EXPECT_FLOAT_EQ(L.editSeq.x, 200 + L.patternList.w + 100);
    EXPECT_EQ(L.closeButton, (ConsoleRect{1280 - 18 + 18 - 60, 10, 27, 25}));
}

TEST(ConsoleLayoutTest, LargerCornersMoveTheEdgesNotTheCentre) {
    ConsoleSkinSizes big;
    big.corner0 = {30, 50};
    big.corner2 = {40, 50};
    big.corner6 = {30, 25};
    const auto L = ComputeConsoleLayout(1280, 800, big, 4);
    EXPECT_EQ(L.skin[1], (ConsoleRect{30, 0, 1210, 38}));
    EXPECT_EQ(L.skin[2], (ConsoleRect{1240, 0, 40, 50}));
    EXPECT_EQ(L.skin[3], (ConsoleRect{0, 50, 18, 725}));
    EXPECT_FLOAT_EQ(L.skin[4].x, 18);
    EXPECT_FLOAT_EQ(L.skin[4].y, 38);
    // This corner keeps its own 18 x 18 but is placed by its neighbours' sizes: 1280 - 40 = 1240
    // and 800 - 25 = 775.
    EXPECT_EQ(L.skin[8], (ConsoleRect{1240, 775, 18, 18}));
}

// A monitor of -1 gives its wall no frame. In style 0 walls have the quadrants of a two-by-two
// block, and two walls left in the same row or column are centred across the free direction.
TEST(ConsoleLayoutTest, WallFramesInTheirArrangement) {
    const float W = 12000, H = 8000;
    struct Frame {
        int wall;
        ConsoleRect r;
    };
    struct Case {
        const char* what;
        std::vector<int16_t> monitors;
        int16_t style;
        std::vector<Frame> frames;
    } cases[] = {
        {"four in the block",
         {2, 3, 4, 5},
         0,
         {{0, {0, 0, 6000, 4000}},
          {1, {6000, 0, 6000, 4000}},
          {2, {0, 4000, 6000, 4000}},
          {3, {6000, 4000, 6000, 4000}}}},
        {"three in a row",
         {2, 3, 4},
         1,
         {{0, {0, 8000.0F / 3, 4000, 8000.0F / 3}},
          {1, {4000, 8000.0F / 3, 4000, 8000.0F / 3}},
          {2, {8000, 8000.0F / 3, 4000, 8000.0F / 3}}}},
        {"any other style is a row, by rank",
         {2, -1, 3, 4},
         2,
         {{0, {0, 8000.0F / 3, 4000, 8000.0F / 3}},
          {2, {4000, 8000.0F / 3, 4000, 8000.0F / 3}},
          {3, {8000, 8000.0F / 3, 4000, 8000.0F / 3}}}},
        {"wall 3 alone fills the area", {-1, -1, -1, 2}, 0, {{3, {0, 0, W, H}}}},
        {"walls 2 and 3 side by side at H/4",
         {-1, -1, 2, 3},
         0,
         {{2, {0, 2000, 6000, 4000}}, {3, {6000, 2000, 6000, 4000}}}},
        {"walls 1 and 3 stacked at W/4",
         {-1, 2, -1, 3},
         0,
         {{1, {3000, 0, 6000, 4000}}, {3, {3000, 4000, 6000, 4000}}}},
        {"walls 0 and 3 keep their quadrants",
         {2, -1, -1, 3},
         0,
         {{0, {0, 0, 6000, 4000}}, {3, {6000, 4000, 6000, 4000}}}},
        {"no wall has a monitor", {-1, -1}, 0, {}},
    };
    for (const Case& c : cases) {
        const auto frames = ComputeWallFrames(W, H, c.monitors, c.style);
        size_t shown = 0;
        // The count catches a surplus frame, which the loop below would miss because it visits
        // just the expected walls.
        for (const auto& f : frames) shown += f.has_value();
        EXPECT_EQ(shown, c.frames.size()) << c.what;
        for (const Frame& f : c.frames) {
            ASSERT_TRUE(frames[size_t(f.wall)]) << c.what;
            const ConsoleRect& r = frames[size_t(f.wall)]->frame;
            EXPECT_FLOAT_EQ(r.x, f.r.x) << c.what << " wall " << f.wall;
            EXPECT_FLOAT_EQ(r.y, f.r.y) << c.what << " wall " << f.wall;
            EXPECT_FLOAT_EQ(r.w, f.r.w) << c.what << " wall " << f.wall;
            EXPECT_FLOAT_EQ(r.h, f.r.h) << c.what << " wall " << f.wall;
        }
    }
}

// Positions are relative to the frame: wall 1 starts at x 6000, yet its header is at 60. Margins
// of 60 and 75 leave 6000 - 135 = 5865 for the width of header and grid.
TEST(ConsoleLayoutTest, ControlsInsideAFrame) {
    const auto f = *ComputeWallFrames(12000, 8000, {2, 3, 4, 5}, 0)[1];
    EXPECT_EQ(f.header, (ConsoleRect{60, 60, 5865, 375}));
    EXPECT_EQ(f.grid, (ConsoleRect{60, 435, 5865, 3490}));
    EXPECT_EQ(f.shadowV, (ConsoleRect{5925, 60, 75, 3865}));
    EXPECT_EQ(f.shadowH, (ConsoleRect{60, 3925, 5925, 75}));
    EXPECT_FLOAT_EQ(f.patternLeft, 1560);
    EXPECT_FLOAT_EQ(f.seqIconLeft, 6000 - 555);
    EXPECT_FLOAT_EQ(f.seqLabelLeft, 6000 - 1170);
}

// For split 4, 4335 / 2 = 2167.5 twips comes down to 144 whole pixels, or 2160. The grid is the
// sum of its cells and may fall short of the space given: 5 * 855 = 4275 for split 25.
TEST(ConsoleLayoutTest, CellSizesRoundHalvesToEvenThenToWholePixels) {
    struct Case {
        int16_t split;
        float cell, row, width, height;
    } cases[] = {
        {4, 2160, 960, 4320, 1920}, {9, 1440, 645, 4320, 1935},  {25, 855, 375, 4275, 1875},
        {64, 540, 240, 4320, 1920}, {1, 4335, 1935, 4335, 1935},
    };
    for (const Case& c : cases) {
        const auto L = ComputeCellLayout(c.split, 4335, 1935);
        ASSERT_TRUE(L) << c.split;
        EXPECT_FLOAT_EQ(L->cellWidth, c.cell) << c.split;
        EXPECT_FLOAT_EQ(L->rowHeight, c.row) << c.split;
        EXPECT_FLOAT_EQ(L->width, c.width) << c.split;
        EXPECT_FLOAT_EQ(L->height, c.height) << c.split;
    }
    // A split without an arrangement gives an empty result, so test it before use.
    EXPECT_FALSE(ComputeCellLayout(7, 4335, 1935));
    EXPECT_FALSE(ComputeCellLayout(0, 4335, 1935));
}

TEST(ConsoleLayoutTest, MergedCellAndTheOrderOfTheOthers) {
    // Rows of 1000 twips go down to whole pixels: 990.
    const auto six = *ComputeCellLayout(6, 4500, 3000);
    // Positions run row by row. The merged cell is number 0 and the positions under it hold -1, so
    // the others count from 1.
    EXPECT_EQ(six.cellAt, (std::vector<int>{-1, -1, 1, -1, -1, 2, 3, 4, 5}));
    EXPECT_EQ(*six.merged, (ConsoleRect{0, 0, 2985, 1965}));
    EXPECT_EQ(six.captionSize, 8);
    const auto thirteen = *ComputeCellLayout(13, 4800, 2400);
    EXPECT_EQ(thirteen.cellAt, (std::vector<int>{1, 2, 3, 4, 5, -1, -1, 6, 7, -1, -1, 8, 9, 10, 11, 12}));
    EXPECT_EQ(*thirteen.merged, (ConsoleRect{1200, 600, 2385, 1185}));
    EXPECT_EQ(thirteen.captionSize, 6);
}

}  // namespace

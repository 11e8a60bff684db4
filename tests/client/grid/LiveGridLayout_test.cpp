// Split geometry and the inside of a tile frame, on the model: the
// rectangles of the 704 × 551 area, refused splits, icon places, the live
// sequence, the fisheye icons and each tile's title.
#include "tests/client/grid/GridFixture.h"

#include <gmock/gmock.h>

#include <optional>

namespace gridtest {
namespace {

using livegrid::TwipsRect;

// The vectors for a video area of 704 × 551 pixels (10560 × 8265 twips),
// and splits that are no layout: frames the caller hid stay hidden and
// keep their rectangles.
TEST_F(GridTest, SplitRectanglesOfA704By551Area) {
    struct Case {
        int16_t split;
        int pane;
        std::optional<TwipsRect> twips;
    };
    const Case cases[] = {
        {1, 0, TwipsRect{0, 0, 10560, 8265}},
        {4, 0, TwipsRect{0, 0, 5280, 4132.5}},
        {4, 3, TwipsRect{5280, 4132.5, 5280, 4132.5}},
        {6, 0, TwipsRect{0, 0, 7040, 5510}},
        {6, 5, TwipsRect{7040, 5510, 3520, 2755}},
        {13, 0, TwipsRect{2640, 2066.25, 5280, 4132.5}},
        {13, 6, TwipsRect{7920, 2066.25, 2640, 2066.25}},
        {64, 63, TwipsRect{9240, 7231.875, 1320, 1033.125}},
        {0, 0, std::nullopt},
        {2, 0, std::nullopt},
        {3, 0, std::nullopt},
        {5, 0, std::nullopt},
        {65, 0, std::nullopt},
        {-1, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        grid.ComponentLocation(16);
        const livegrid::TileFrame before = grid.Frame(c.pane);
        grid.ResetAllTiles();
        grid.ComponentLocation(c.split);
        const livegrid::TileFrame& f = grid.Frame(c.pane);
        if (c.twips) {
            EXPECT_TRUE(f.visible) << c.split;
            EXPECT_EQ(f.frame, *c.twips) << c.split << " pane " << c.pane;
            int shown = 0;
            for (int i = 0; i < livegrid::kTiles; ++i) shown += grid.Frame(i).visible;
            EXPECT_EQ(shown, c.split);
        } else {
            for (int i = 0; i < livegrid::kTiles; ++i) EXPECT_FALSE(grid.Frame(i).visible) << c.split;
            EXPECT_EQ(f.frame, before.frame) << c.split;
            EXPECT_EQ(f.framePx, before.framePx) << c.split;
        }
    }
    // The same split laid out twice gives the same rectangles.
    grid.ComponentLocation(13);
    const livegrid::TileFrame once = grid.Frame(7);
    grid.ComponentLocation(13);
    EXPECT_EQ(grid.Frame(7).frame, once.frame);
    EXPECT_EQ(grid.Frame(7).framePx, once.framePx);
}

// Title, pane, state mark and icons inside a frame W twips wide: icon k
// slots from the right at W - 240 k - 10, touching one another.
TEST_F(GridTest, PlacesInsideATileFrame) {
    grid.ChangeSplitMode(0, true, 0, 1);
    const livegrid::TileFrame& f = grid.Frame(0);
    const double w = 704 * 15, h = 551 * 15;
    EXPECT_EQ(f.title, (TwipsRect{15, 0, w, 255}));
    EXPECT_EQ(f.video, (TwipsRect{0, 255, w, h - 255}));
    EXPECT_EQ(f.stateMark, (TwipsRect{w - 250, 15, 240, 240}));
    const double lefts[livegrid::kToolIcons] = {w - 490,  w - 730,  w - 970,  w - 1210,
                                                w - 1450, w - 1690, w - 1930, w - 2170};
    for (int k = 0; k < livegrid::kToolIcons; ++k)
        EXPECT_EQ(f.icons[size_t(k)], (TwipsRect{lefts[k], 15, 240, 240})) << livegrid::kToolIconNames[k];
}

// During the live sequence the tool icons keep their places above the
// frame while their lefts follow the frame, and the title counts one icon.
TEST_F(GridTest, TheLiveSequenceKeepsTheIconsOutOfView) {
    AddRecorder(0, 4, {{0, 0, 9, "Lobby"}});
    grid.ChangeSplitMode(0, true, 0, 64);  // frames of 88 × 69 pixels
    EXPECT_EQ(grid.Frame(0).caption, "");  // 1320 twips: no room beside nine icons

    grid.SetToolIconsTop(-235);
    grid.bSEQEnter = -1;
    grid.ComponentLocation(4);
    const livegrid::TileFrame& f = grid.Frame(0);
    for (const auto& icon : f.icons) EXPECT_EQ(icon.top, -235);
    EXPECT_EQ(f.icons[livegrid::kIconRecCon].left, 352 * 15 - 2170);
    EXPECT_EQ(f.stateMark.top, 15);
    EXPECT_EQ(f.caption, "Zelm1:CH1-Lobby");

    grid.bSEQEnter = 0;
    grid.ComponentLocation(4);
    for (const auto& icon : grid.Frame(0).icons) EXPECT_EQ(icon.top, 15);
}

// The fisheye icons of tile 0 are hidden again by the pass of any tile.
TEST_F(GridTest, AnyTilesLayoutHidesTheFisheyeIcons) {
    grid.ChangeSplitMode(0, true, 0, 4);
    grid.SetFishEyeIcon(2, 300, true);
    ASSERT_TRUE(grid.Frame(0).fishEyeVisible[2]);
    grid.AdjustVideoSize_TitleICON(3);
    EXPECT_FALSE(grid.Frame(0).fishEyeVisible[2]);
    EXPECT_EQ(grid.Frame(0).fishEye[2].left, 300);
    EXPECT_EQ(grid.Frame(0).fishEye[2].top, 15);
}

// Titles on the frames: each fitted against its own width; an empty tile
// or a slot without a camera address keeps the caption and tooltip it had.
TEST_F(GridTest, TileTitlesFollowTheirFrames) {
    AddRecorder(0, 16, Slots(0, 0, 13));
    g_ZelmInfo[0].sSub_CH_Name[0] = "Lobby";
    grid.CountTotalCH();
    grid.ChangeSplitMode(0, true, 0, 13);
    // Pane 0 is 352 pixels wide (free width 3120 twips): the whole form.
    // The others are 176 (free width 480): only the number pair fits.
    EXPECT_EQ(grid.Frame(0).caption, "Zelm1:CH1-Lobby");
    EXPECT_EQ(grid.Frame(0).tooltip, "Zelm1:CH1-Lobby");
    EXPECT_EQ(grid.Frame(5).caption, "1:6");
    EXPECT_EQ(grid.Frame(5).tooltip, "Zelm1:CH6-Cam");

    Tile(5)->SetlCurrentChannel(-1);
    grid.AdjustVideoSize_TitleICON(5);
    EXPECT_EQ(grid.Frame(5).caption, "1:6");
    EXPECT_EQ(grid.Frame(5).tooltip, "Zelm1:CH6-Cam");

    g_ZelmInfo[0].sSub_CH_IP[4].clear();
    Tile(4)->SetlCurrentChannel(4);
    grid.AdjustVideoSize_TitleICON(4);
    EXPECT_EQ(grid.Frame(4).caption, "1:5");

    // A channel no recorder has: logged, the caption stays.
    logs.clear();
    Tile(3)->SetlCurrentChannel(5000);
    grid.AdjustVideoSize_TitleICON(3);
    EXPECT_EQ(grid.Frame(3).caption, "1:4");
    EXPECT_THAT(
        logs, ::testing::ElementsAre(::testing::StartsWith("Form_MainViewer - AdjustVideoSize_TitleICON: ")));
}

}  // namespace
}  // namespace gridtest

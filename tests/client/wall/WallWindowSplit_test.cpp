// The wall's nine panes in each split: which show and the exact fractions
// of the window they take; splits above nine put panes 0 to 8 in the first
// nine cells of their grid and leave the other cells black.
#include "tests/client/wall/WallFixture.h"

namespace walltest {
namespace {

class WallSplitTest : public WallTest {
protected:
    void Size(int width, int height) {
        logic->iWallWidth = int16_t(width);
        logic->iWallHeight = int16_t(height);
    }
};

struct WallPlaceCase {
    int width, height;
    int16_t split;
    int pane;
    float left, top, w, h;
};

TEST_F(WallSplitTest, EachSplitPlacesItsPanesAtExactFractionsOfTheWindow) {
    const WallPlaceCase cases[] = {
        {1920, 1080, 1, 0, 0, 0, 1920, 1080},
        {1920, 1080, 4, 3, 960, 540, 960, 540},
        {1920, 1080, 6, 0, 0, 0, 1280, 720},
        {1920, 1080, 6, 4, 640, 720, 640, 360},
        {1920, 1080, 9, 5, 1280, 360, 640, 360},
        {1920, 1080, 13, 0, 480, 270, 960, 540},
        {1920, 1080, 13, 8, 1440, 540, 480, 270},
        {1920, 1080, 16, 8, 0, 540, 480, 270},
        {1920, 1080, 25, 8, 1152, 216, 384, 216},
        {1920, 1080, 36, 8, 640, 180, 320, 180},
        {1920, 1080, 64, 8, 0, 135, 240, 135},
        // A third of 1366 is not rounded to whole pixels.
        {1366, 768, 9, 4, 455.33334F, 256, 455.33334F, 256},
    };
    for (const WallPlaceCase& c : cases) {
        Size(c.width, c.height);
        logic->ChangeSplitMode(c.split, 0);
        const livegrid::PanePlace& p = logic->Place(c.pane);
        EXPECT_EQ(logic->SplitTmp(), c.split);
        EXPECT_EQ((std::array<float, 4>{p.left, p.top, p.width, p.height}),
                  (std::array<float, 4>{c.left, c.top, c.w, c.h}))
            << "split " << c.split << " pane " << c.pane << " at " << c.width << "x" << c.height;
        EXPECT_EQ(Shown(), First(c.split)) << "split " << c.split;
    }
}

TEST_F(WallSplitTest, TheNineTilesOfALargerSplitTakeItsFirstNineCellsAndTheRestStaysBlack) {
    Size(1920, 1080);
    for (int16_t split : {13, 16, 25, 36, 64}) {
        logic->ChangeSplitMode(split, 0);
        const livegrid::SplitRow& row = *livegrid::SplitLayout(split);
        for (int i = 0; i < kPanes; ++i)
            EXPECT_EQ(view.pixels[size_t(i)], livegrid::PanePixels(row, i, 1920, 1080))
                << "split " << split << " pane " << i;
        EXPECT_EQ(Shown(), First(kPanes)) << split;
    }
    // Split 4 hides tiles 4 to 8 where the last layout left them.
    const livegrid::PanePlace sixth = logic->Place(6);
    logic->ChangeSplitMode(4, 0);
    EXPECT_EQ(Shown(), First(4));
    EXPECT_EQ(logic->Place(6), sixth);
}

}  // namespace
}  // namespace walltest

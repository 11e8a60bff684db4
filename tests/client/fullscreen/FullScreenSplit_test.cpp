// The split modes of a full-screen window: which panes show and the exact
// fractions of the window they take, unrounded.
#include "tests/client/fullscreen/FullScreenFixture.h"

#include <gmock/gmock.h>

namespace fullscreentest {
namespace {

using fullscreen::PanePlace;

// Checks where the layout logic puts each pane and which panes it shows when the split changes.
// The helpers store a window size straight into the logic, and a later ChangeSplitMode lays the
// panes out for it, so Size alone moves nothing. Shown and Places then take a copy of all kPanes
// panes, which lets a test compare the state before and after a call. The pixel test instead reads
// the whole-pixel rectangles that reached the view.
class FullScreenSplitTest : public FullScreenTest {
protected:
    // A window of width × height pixels.
    void Size(int width, int height) {
        logic->iScreenWidth = int16_t(width);
        logic->iScreenHeight = int16_t(height);
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (int i = 0; i < fullscreen::kPanes; ++i) out.push_back(logic->Visible(i));
        return out;
    }
    std::vector<PanePlace> Places() const {
        std::vector<PanePlace> out;
        for (int i = 0; i < fullscreen::kPanes; ++i) out.push_back(logic->Place(i));
        return out;
    }
    // Builds the visibility expected of a split of n panes: the first n are true, the rest false.
    // n must not exceed kPanes, as the index is unchecked.
    static std::vector<bool> First(int n) {
        std::vector<bool> out(fullscreen::kPanes, false);
        for (int i = 0; i < n; ++i) out[size_t(i)] = true;
        return out;
    }
};

struct PlaceCase {
    int width, height;
    int16_t split;
    int pane;
    float left, top, w, h;
};

TEST_F(FullScreenSplitTest, EachSplitPlacesItsPanesAtExactFractionsOfTheWindow) {
    // In split 6 the window is cut into thirds and pane 0 takes two by two of them: 1920 / 3 * 2 =
    // 1280 wide and 720 high. In split 13 the cut is into quarters, with pane 0 doubled in the
    // centre from 480 to 1440.
    const PlaceCase cases[] = {
        {1920, 1080, 1, 0, 0, 0, 1920, 1080},
        {1920, 1080, 6, 0, 0, 0, 1280, 720},
        {1920, 1080, 6, 2, 1280, 360, 640, 360},
        {1920, 1080, 6, 5, 1280, 720, 640, 360},
        {1920, 1080, 13, 0, 480, 270, 960, 540},
        {1920, 1080, 13, 12, 1440, 810, 480, 270},
        {1920, 1080, 64, 63, 1680, 945, 240, 135},
        // Thirds and fifths are not rounded to whole pixels.
        {1366, 768, 9, 4, float(1.0 / 3 * 1366), 256, float(1.0 / 3 * 1366), 256},
        {1280, 1024, 25, 24, 1024, float(4.0 / 5 * 1024), 256, 204.8F},
    };
    for (const PlaceCase& c : cases) {
        Size(c.width, c.height);
        logic->ChangeSplitMode(c.split, 0);
        const PanePlace& p = logic->Place(c.pane);
        EXPECT_EQ(logic->iSplitMode, c.split);
        // Compared for exact equality, so the fractional expectations are worked out in double and
        // narrowed to float once.
        EXPECT_EQ((std::array<float, 4>{p.left, p.top, p.width, p.height}),
                  (std::array<float, 4>{c.left, c.top, c.w, c.h}))
            << "split " << c.split << " pane " << c.pane << " at " << c.width << "x" << c.height;
        EXPECT_EQ(Shown(), First(c.split)) << "split " << c.split;
    }
}

TEST_F(FullScreenSplitTest, TheWholePixelsOfEverySplitCoverTheWindowWithoutGapOrOverlap) {
    for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{1280, 1024}, std::pair{1919, 1079}}) {
        Size(w, h);
        for (const livegrid::SplitRow& row : livegrid::SplitLayouts()) {
            logic->ChangeSplitMode(row.split, 0);
            // One counter per pixel. A gap leaves a 0 and an overlap a 2, so only a perfect cover
            // gives w * h counters equal to 1.
            std::vector<int> covered(size_t(w * h), 0);
            for (int i = 0; i < row.split; ++i) {
                const livegrid::PixelRect& r = view.pixels[size_t(i)];
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) ++covered[size_t(y * w + x)];
            }
            EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), w * h)
                << "split " << row.split << " at " << w << "x" << h;
        }
    }
}

TEST_F(FullScreenSplitTest, ANumberOutsideTheNineSplitsChangesNothing) {
    Size(1920, 1080);
    // Starts from a split that is accepted, so a refused number can be told from one that reset
    // the layout.
    logic->ChangeSplitMode(16, 0);
    const auto places = Places();
    for (int16_t split : {0, 2, -1, 100}) {
        logic->ChangeSplitMode(split, 0);
        EXPECT_EQ(logic->iSplitMode, 16) << split;
        EXPECT_EQ(Shown(), First(16)) << split;
        EXPECT_EQ(Places(), places) << split;
    }
    // Laid out directly, such a number still decides what shows, and moves nothing.
    logic->ChangePosition(2, 0);
    EXPECT_EQ(Shown(), First(2));
    EXPECT_EQ(Places(), places);
    EXPECT_EQ(logic->iSplitMode, 16);
}

TEST_F(FullScreenSplitTest, PanesLeftOutOfASplitAreHiddenWhereTheLastLayoutPutThem) {
    Size(1920, 1080);
    logic->ChangeSplitMode(64, 0);
    const auto grid64 = Places();
    logic->ChangeSplitMode(4, 0);
    const auto grid4 = Places();
    EXPECT_EQ(Shown(), First(4));
    EXPECT_EQ(logic->Place(3), (PanePlace{960, 540, 960, 540, {960, 540, 960, 540}}));
    // Panes 4 and up keep their places from the grid of 64, although they are now hidden.
    for (int i = 4; i < fullscreen::kPanes; ++i) EXPECT_EQ(logic->Place(i), grid64[size_t(i)]) << i;
    logic->ChangeSplitMode(1, 0);
    EXPECT_EQ(Shown(), First(1));
    EXPECT_EQ(logic->Place(0), (PanePlace{0, 0, 1920, 1080, {0, 0, 1920, 1080}}));
    // Pane 1 was last placed by split 4, so it keeps that place and not the older one from split
    // 64.
    EXPECT_EQ(logic->Place(1), grid4[1]);
}

}  // namespace
}  // namespace fullscreentest

// The split layouts' panes in whole pixels cover any area exactly.
#include "client/grid/SplitLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace livegrid {
namespace {

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Panes of every split on areas that divide by no grid: inside the area,
// pairwise apart, and together as large as the area.
TEST(SplitLayout, PanesCoverAnyAreaWithoutGapOrOverlap) {
    struct Area {
        int w, h;
    };
    for (const Area a : {Area{704, 551}, {725, 569}, {1622, 882}, {31, 17}, {5, 3}}) {
        for (const SplitRow& split : SplitLayouts()) {
            ASSERT_EQ(int(split.panes.size()), split.split);
            std::vector<PixelRect> rects;
            long long covered = 0;
            for (int p = 0; p < split.split; ++p) {
                const PixelRect r = PanePixels(split, p, a.w, a.h);
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= a.w && r.y + r.h <= a.h);
                for (const PixelRect& other : rects)
                    EXPECT_FALSE(Overlap(r, other)) << split.split << " " << p;
                rects.push_back(r);
                covered += (long long)r.w * r.h;
            }
            EXPECT_EQ(covered, (long long)a.w * a.h) << a.w << "x" << a.h << " split " << split.split;
        }
    }
    EXPECT_EQ(SplitLayout(7), nullptr);
}

// Split 6's first pane is twice the others in each direction; split 13's
// sits in the middle, its corners at a quarter and three quarters.
TEST(SplitLayout, TheLargePanesOfSplitsSixAndThirteen) {
    const SplitRow& six = *SplitLayout(6);
    const TwipsRect big = PaneTwips(six, 0, 600, 300);
    for (int p = 1; p < 6; ++p) {
        EXPECT_EQ(PaneTwips(six, p, 600, 300).width * 2, big.width);
        EXPECT_EQ(PaneTwips(six, p, 600, 300).height * 2, big.height);
    }
    EXPECT_EQ(PaneTwips(*SplitLayout(13), 0, 800, 400), (TwipsRect{3000, 1500, 6000, 3000}));
}

}  // namespace
}  // namespace livegrid

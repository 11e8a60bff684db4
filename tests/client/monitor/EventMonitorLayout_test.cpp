#include "client/monitor/EventMonitorLayout.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace eventmonitor;

namespace {

LayoutInput Window(float w, float h, Size topLeft, Size topRight, Size bottom = {18, 18}) {
    LayoutInput in;
    in.width = w;
    in.height = h;
    in.corners[0] = topLeft;
    in.corners[2] = topRight;
    in.corners[6] = bottom;
    in.corners[8] = bottom;
    return in;
}

}  // namespace

TEST(EventMonitorLayout, AWindowOf1024WithCornersOf19And23LeavesColumn9230Twips) {
    const Layout l = SkinScale(Window(1024, 768, {19, 38}, {23, 38}));
    ASSERT_FALSE(l.failure) << *l.failure;
    EXPECT_EQ(l.skin[4], (Rect{18, 38, 982, 768 - 38 - 18}));
    EXPECT_EQ(l.frameEvent.w, 982);
    const auto widths = EventListColumnTwips(int32_t(l.frameEvent.w));
    EXPECT_EQ(widths[9], 230);
    EXPECT_EQ(widths[10], 0);
    EXPECT_EQ(std::accumulate(widths.begin(), widths.begin() + 9, 0), 14500);
}

TEST(EventMonitorLayout, TheBandSplitsTheContentAreaIntoTileDetailAndMapFlushRight) {
    const Layout l = SkinScale(Window(1280, 1024, {18, 38}, {18, 38}));
    const Rect content = l.skin[4];
    EXPECT_FLOAT_EQ(l.video.w, content.w * 0.3F);
    EXPECT_FLOAT_EQ(l.video.h, l.video.w * 240 / 352);
    EXPECT_FLOAT_EQ(l.imgMap.x + l.imgMap.w, content.x + content.w);
    EXPECT_FLOAT_EQ(l.frameDetail.x, l.video.x + l.video.w);
    EXPECT_FLOAT_EQ(l.frameDetail.x + l.frameDetail.w, l.imgMap.x);
    EXPECT_FLOAT_EQ(l.detailGrid.w, (l.frameDetail.w - 15) * 15);
    EXPECT_FLOAT_EQ(l.frameEvent.y, l.video.y + l.video.h);
    EXPECT_EQ(l.frameEvent.h, kFrameEventHeight);
    // The return button: 10 pixels down, 60 left of the right edge.
    EXPECT_EQ(l.returnButton.x, 1280 - 60);
    EXPECT_EQ(l.returnButton.y, 10);
    // The bottom corners sit on the window's bottom edge.
    EXPECT_EQ(l.skin[8].y + l.skin[8].h, 1024);
}

TEST(EventMonitorLayout, BothListPlacesEndTwoPixelsAboveTheContentAreasEnd) {
    const Layout l = SkinScale(Window(1024, 768, {18, 38}, {18, 38}));
    const float end = l.frameEvent.y + l.skin[4].h - l.video.h - 2;
    const Rect closed = ListsPlace(l, false);
    const Rect open = ListsPlace(l, true);
    EXPECT_EQ(closed.y, l.frameEvent.y + 25) << "under the title strip";
    EXPECT_EQ(open.y, l.frameEvent.y + l.frameEvent.h) << "under the whole panel";
    EXPECT_FLOAT_EQ(closed.y + closed.h, end);
    EXPECT_FLOAT_EQ(open.y + open.h, end);
    EXPECT_EQ(closed.w, l.frameEvent.w);
}

TEST(EventMonitorLayout, ANarrowWindowGivesColumn9NothingAndATinyOneStopsWithAFailure) {
    EXPECT_EQ(EventListColumnTwips(900)[9], 0);
    EXPECT_EQ(EventListColumnTwips(0)[9], 0);
    const Layout tiny = SkinScale(Window(30, 768, {18, 38}, {18, 38}));
    ASSERT_TRUE(tiny.failure);
    EXPECT_NE(tiny.failure->find("step 1"), std::string::npos) << *tiny.failure;
    const Layout flat = SkinScale(Window(1024, 120, {18, 38}, {18, 38}));
    ASSERT_TRUE(flat.failure);
    EXPECT_NE(flat.failure->find("step 6"), std::string::npos) << *flat.failure;
}

TEST(EventMonitorLayout, TheMonitorNumberPicksItsEntryAndOtherwiseTheFirst) {
    struct Case {
        int n, count, index;
    };
    for (const Case c :
         {Case{1, 3, 0}, Case{2, 3, 1}, Case{3, 3, 2}, Case{4, 3, 0}, Case{0, 3, 0}, Case{-2, 3, 0}})
        EXPECT_EQ(MonitorIndexFor(c.n, c.count), c.index) << c.n << " of " << c.count;
}

TEST(EventMonitorLayout, DetailRowsShareTheGridsHeightAndSearchPictureFollowsTheCaption) {
    const DetailGridPlan p = DetailGridColumns(9000, 3000);
    EXPECT_EQ(p.rowTwips, 333);
    EXPECT_EQ(p.columnTwips[0], 3500);
    EXPECT_EQ(p.columnTwips[1], 5500);
    EXPECT_EQ(SearchPictureLeftTwips(14730, "Current Event List"), 7365 + 18 * 80);
    // One UTF-16 unit per character of the basic plane, two beyond it.
    EXPECT_EQ(SearchPictureLeftTwips(0, "\xC3\xA9\xE4\xBA\x8B\xF0\x9F\x93\xB7"), 4 * 80);
}

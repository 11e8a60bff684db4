// The snapshot viewer's rules without widgets: the three layouts and their
// boundaries, the scroll bars of a large picture, paging with the arrow
// buttons, and dragging a picture within its bars' ranges.
#include "client/snapshot/SnapshotViewerLogic.h"

#include <gtest/gtest.h>

namespace {

using V = SnapshotViewerLogic;

struct LayoutCase {
    int w, h;
    int windowW, windowH;
    ViewerRect frame;
    bool hBar, vBar;
};

TEST(SnapshotViewerLogic, EachPictureSizeTakesItsLayout) {
    const LayoutCase cases[] = {
        // Medium up to 800 x 600 inclusive: the window fits the picture.
        {800, 600, 806, 625, {0, 0, 800, 600}, false, false},
        {320, 240, 326, 265, {0, 0, 320, 240}, false, false},
        // One pixel more either way: large, both bars along the frame.
        {801, 600, 806, 625, {0, 0, 800, 600}, true, true},
        {800, 601, 806, 625, {0, 0, 800, 600}, true, true},
        // Wide only: the vertical bar is not needed.
        {1200, 400, 806, 625, {0, 0, 800, 600}, true, false},
        // Small: centred in the 320 x 240 area.
        {320, 239, 326, 268, {0, 1, 320, 239}, false, false},
        {100, 80, 326, 268, {110, 80, 100, 80}, false, false},
    };
    for (const LayoutCase& c : cases) {
        V v({17, 17});
        v.Form_Load(3);
        v.NewSnapshot(c.w, c.h);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(v.windowWidth, c.windowW) << at;
        EXPECT_EQ(v.windowHeight, c.windowH) << at;
        EXPECT_EQ(v.frame, c.frame) << at;
        EXPECT_EQ(v.hScroll.visible, c.hBar) << at;
        EXPECT_EQ(v.vScroll.visible, c.vBar) << at;
        EXPECT_TRUE(v.panelVisible) << at;
        EXPECT_EQ(v.panel.w, c.w) << at;
        // The controls sit at the bottom, worked out from the outer size.
        EXPECT_EQ(v.previous.y, c.windowH - 24 - 2 * V::kButtonSide) << at;
        EXPECT_EQ(v.previous.x, V::kButtonSide) << at;
        EXPECT_EQ(v.next.x, c.windowW - 6 - 2 * V::kButtonSide) << at;
        EXPECT_EQ(v.page.y, v.previous.y) << at;
        EXPECT_EQ(v.page.x, (c.windowW - 6) / 2 - 24) << at;
    }
}

TEST(SnapshotViewerLogic, ALargePictureIsCentredWithBarsOverItsRange) {
    V v({20, 17});
    v.Form_Load(1);
    v.NewSnapshot(1000, 800);
    // The bars lie inside the frame, 17 pixels thick, short of the corner.
    EXPECT_EQ(v.hScroll.place, (ViewerRect{0, 583, 783, 17}));
    EXPECT_EQ(v.vScroll.place, (ViewerRect{783, 0, 17, 583}));
    // Range 0 .. -(picture - (frame - thumb) + 4); the middle, ties to even.
    EXPECT_EQ(v.hScroll.max, -(1000 - 780 + 4));
    EXPECT_EQ(v.hScroll.value, -112);
    EXPECT_EQ(v.vScroll.max, -(800 - 583 + 4));
    EXPECT_EQ(v.vScroll.value, -110);  // -110.5
    // The picture stands where its bars say.
    EXPECT_EQ(v.panel.x, v.hScroll.value);
    EXPECT_EQ(v.panel.y, v.vScroll.value);
    v.SetHScrollValue(0);
    v.SetVScrollValue(v.vScroll.max);
    EXPECT_EQ(v.panel.x, 0);
    EXPECT_EQ(v.panel.y, -221);

    // Wide only: the height fits, so the picture is centred vertically.
    v.NewSnapshot(1200, 400);
    EXPECT_FALSE(v.vScroll.visible);
    EXPECT_EQ(v.panel.y, 100);
    EXPECT_TRUE(v.hScroll.visible);
}

TEST(SnapshotViewerLogic, PagingShowsOnlyTheArrowsThatLeadSomewhere) {
    V one;
    one.Form_Load(1);
    EXPECT_FALSE(one.previousVisible);
    EXPECT_FALSE(one.nextVisible);
    EXPECT_EQ(one.PageText(), "1/1");
    EXPECT_EQ(one.NextPage(), 0);

    V v;
    v.Form_Load(3);
    EXPECT_TRUE(v.loadingVisible);
    EXPECT_FALSE(v.previousVisible);
    EXPECT_TRUE(v.nextVisible);
    EXPECT_EQ(v.PageText(), "1/3");
    EXPECT_EQ(v.PreviousPage(), 0);
    EXPECT_EQ(v.NextPage(), 2);
    EXPECT_TRUE(v.previousVisible && v.nextVisible);
    EXPECT_EQ(v.NextPage(), 3);
    EXPECT_TRUE(v.previousVisible);
    EXPECT_FALSE(v.nextVisible);
    EXPECT_EQ(v.PageText(), "3/3");
    EXPECT_EQ(v.NextPage(), 0);
    EXPECT_EQ(v.PreviousPage(), 2);
    EXPECT_EQ(v.PreviousPage(), 1);
    EXPECT_FALSE(v.previousVisible);
    EXPECT_TRUE(v.nextVisible);
}

TEST(SnapshotViewerLogic, DraggingMovesTheBarsWithinTheirRanges) {
    V v({17, 17});
    v.Form_Load(1);
    v.NewSnapshot(1200, 400);  // horizontal bar only, range 0 .. -421
    const int start = v.hScroll.value;
    const int top = v.panel.y;

    v.MouseDown(V::Button::Left, 300, 200);
    ASSERT_TRUE(v.bPanning);
    EXPECT_EQ(v.PanelCursor(), V::Cursor::Dragging);
    v.MouseMove(250, 260);  // left by 50: the picture follows
    EXPECT_EQ(v.hScroll.value, start - 50);
    EXPECT_EQ(v.panel.x, start - 50);
    EXPECT_EQ(v.panel.y, top) << "no vertical bar, no vertical move";
    v.MouseMove(2000, 260);  // past the start of the range: not taken
    EXPECT_EQ(v.hScroll.value, start - 50);
    v.MouseMove(1990, 260);  // measured from where the pointer was last
    EXPECT_EQ(v.hScroll.value, start - 60);
    EXPECT_FALSE(v.MouseUp(V::Button::Left));
    EXPECT_FALSE(v.bPanning);
    EXPECT_EQ(v.PanelCursor(), V::Cursor::Draggable);
    v.MouseMove(0, 0);
    EXPECT_EQ(v.hScroll.value, start - 60) << "no drag after the release";

    // The right button opens the pop-up menu and drags nothing.
    v.MouseDown(V::Button::Right, 10, 10);
    EXPECT_FALSE(v.bPanning);
    EXPECT_TRUE(v.MouseUp(V::Button::Right));

    // A picture that fits is never dragged.
    V small;
    small.Form_Load(1);
    small.NewSnapshot(640, 480);
    small.MouseDown(V::Button::Left, 10, 10);
    EXPECT_FALSE(small.bPanning);
    EXPECT_TRUE(small.MouseUp(V::Button::Right));
    EXPECT_EQ(small.PanelCursor(), V::Cursor::Normal);
}

}  // namespace

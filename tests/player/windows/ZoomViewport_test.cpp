// Digital zoom without a screen: the viewport's geometry and the mouse rules.
#include "player/windows/ZoomViewport.h"

#include <gtest/gtest.h>

namespace {

// A 640 × 480 picture in an area of `aw` × `ah`, playing, with a frame.
PlayerZoom ZoomOver(int aw, int ah) {
    PlayerZoom z;
    z.RecomputeZoomGeometry(aw, ah, 640, 480);
    return z;
}

TEST(ZoomViewport, ARectangleWidensToThePicturesAspectAwayFromTheEdges) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        ZoomRect viewport;
    };
    const Case cases[] = {
        // 200 wide, 40 high: 150 high at 4:3, the part above the top goes below.
        {"near the top", 100, 10, 300, 50, {100, 0, 300, 150}},
        {"near the bottom", 300, 470, 100, 440, {100, 330, 300, 480}},
        {"tall, near the right", 600, 100, 630, 400, {240, 100, 640, 400}},
        {"a click", 200, 200, 200, 200, {0, 0, 640, 480}},
        {"a line", 100, 200, 400, 200, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        ZoomViewport v;
        v.SetSize(640, 480, 640, 480);
        v.SetZoomRect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(v.Viewport(), c.viewport) << c.name;
    }
    ZoomViewport v;
    v.SetSize(640, 480, 320, 240);
    v.SetSize(0, 480, 100, 100);  // ignored
    v.SetZoomRect(-10, 0, 50, 400);
    EXPECT_EQ(v.GetRect(3, 0), 0) << "the selection is clamped to the picture";
    EXPECT_EQ(v.GetRect(3, 2), 100);
    EXPECT_EQ(v.GetRect(1, 2), 320);
}

TEST(ZoomViewport, PanningAgainstAnEdgeSnapsThatAxisAndIgnoresTheOther) {
    ZoomViewport v;
    v.SetSize(640, 480, 640, 480);
    v.viewport = {100, 100, 300, 250};
    EXPECT_EQ(v.Move(150, 30, 0), 1);
    EXPECT_EQ(v.Viewport(), (ZoomRect{0, 100, 200, 250}));
    EXPECT_EQ(v.Move(-50, 40, 0), 0);
    EXPECT_EQ(v.Viewport(), (ZoomRect{50, 60, 250, 210}));
    EXPECT_EQ(v.Move(0, -500, 0), 1);
    EXPECT_EQ(v.Viewport(), (ZoomRect{50, 330, 250, 480}));
}

TEST(ZoomViewport, TheWheelSwitchesZoomOnThenMagnifiesAndLeavesAtTheWholePicture) {
    PlayerZoom z = ZoomOver(640, 480);
    EXPECT_TRUE(z.Wheel(120, true, true).redraw);
    EXPECT_TRUE(z.zoomed);
    EXPECT_EQ(z.view.Viewport(), (ZoomRect{0, 0, 640, 480})) << "the first notch only switches zoom on";
    z.Wheel(120, true, true);
    const ZoomRect in = z.view.Viewport();
    EXPECT_EQ(in.left, 12);
    EXPECT_EQ(in.right, 628);
    EXPECT_NEAR(in.Height() * 4.0 / 3, in.Width(), 3);
    z.Wheel(120, true, true);
    for (int i = 0; i < 10 && z.zoomed; ++i) z.Wheel(-120, true, true);
    EXPECT_FALSE(z.zoomed);
    EXPECT_EQ(z.view.Viewport(), (ZoomRect{0, 0, 640, 480}));
    PlayerZoom stopped = ZoomOver(640, 480);
    EXPECT_FALSE(stopped.Wheel(120, false, true).redraw);
    EXPECT_FALSE(stopped.zoomed);
}

TEST(PlayerZoom, AClickDoesNotZoomAndADragDoes) {
    PlayerZoom z = ZoomOver(800, 480);  // bars of 80 left and right
    EXPECT_TRUE(z.LeftDown(300, 100, true, true).capture);
    EXPECT_TRUE(z.selecting);
    z.LeftUp(300, 100, true);
    EXPECT_FALSE(z.zoomed);
    EXPECT_FALSE(z.selecting);

    z.LeftDown(180, 10, true, true);
    z.MouseMove(280, 30, true);
    EXPECT_EQ(z.view.Selection(), (ZoomRect{100, 10, 200, 30})) << "the bar is removed";
    const ZoomAction up = z.LeftUp(380, 50, true);
    EXPECT_TRUE(z.zoomed);
    EXPECT_EQ(up.cursor, ZoomCursor::OpenHand);
    EXPECT_EQ(z.view.Viewport(), (ZoomRect{100, 0, 300, 150}));

    // Stopped: the button does nothing.
    PlayerZoom idle = ZoomOver(800, 480);
    EXPECT_FALSE(idle.LeftDown(300, 100, false, true).capture);
    EXPECT_FALSE(idle.selecting);
    z.RightDown();
    EXPECT_FALSE(z.zoomed);
}

TEST(PlayerZoom, TheOverviewBoxIsHitAndDraggedInsideTheDrawnPicture) {
    PlayerZoom z = ZoomOver(800, 480);
    z.Wheel(120, true, true);
    EXPECT_EQ(z.OverviewBox(640, 480), (ZoomRect{480, 360, 608, 456}));
    EXPECT_EQ(z.ViewportInBox(), (ZoomRect{480, 360, 608, 456}));
    EXPECT_TRUE(z.HitOverview(80 + 480, 360)) << "edges count, after the bar";
    EXPECT_FALSE(z.HitOverview(479, 400));
    EXPECT_EQ(z.CursorAt(600, 400), ZoomCursor::FourWay);
    EXPECT_EQ(z.CursorAt(100, 100), ZoomCursor::OpenHand);

    z.LeftDown(600, 400, true, true);
    ASSERT_TRUE(z.boxDragging);
    EXPECT_EQ(z.MouseMove(700, 470, true).cursor, ZoomCursor::FourWay);
    EXPECT_EQ(z.box, (ZoomRect{512, 384, 640, 480})) << "placed against the edges";
    z.MouseMove(100, 50, true);
    EXPECT_EQ(z.box, (ZoomRect{0, 0, 128, 96}));
    z.LeftUp(100, 50, true);
    EXPECT_FALSE(z.boxDragging);

    // Elsewhere the button pans the magnified picture.
    z.Wheel(120, true, true);
    const ZoomRect before = z.view.Viewport();
    EXPECT_EQ(z.LeftDown(400, 200, true, true).cursor, ZoomCursor::ClosedHand);
    z.MouseMove(395, 200, true);
    EXPECT_EQ(z.view.Viewport().left, before.left + 5);
}

TEST(PlayerZoom, LetterboxBarsFollowTheAspects) {
    EXPECT_EQ(LetterboxRect(640, 480, 320, 240), (ZoomRect{0, 0, 640, 480})) << "equal aspects: no bars";
    EXPECT_EQ(LetterboxRect(800, 480, 640, 480), (ZoomRect{80, 0, 720, 480}));
    EXPECT_EQ(LetterboxRect(640, 600, 640, 480), (ZoomRect{0, 60, 640, 540}));
    EXPECT_EQ(LetterboxRect(0, 600, 640, 480), (ZoomRect{}));
}

}  // namespace

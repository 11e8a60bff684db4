#include "display/DigiZoom.h"

#include <gtest/gtest.h>

namespace pellion {
namespace {

CDigiZoom Zoom640x480() {
    CDigiZoom z;
    z.SetSize(640, 480, 640, 480);
    z.SetZoomRect(0, 0, 640, 480);
    return z;
}

TEST(DigiZoom, WheelStepsKeepTheAspectAndReportTheEdges) {
    CDigiZoom z = Zoom640x480();
    EXPECT_EQ(z.Zoom(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(z.MoveZoom(0, 0, 12), 0);
    EXPECT_EQ(z.Zoom(), (Rect{12, 9, 628, 471}));
    EXPECT_EQ(z.MoveZoom(0, 0, -12), -1);
    EXPECT_EQ(z.Zoom(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(z.MoveZoom(0, 0, 400), 1);  // 0 + 400 is not below 640 - 400
    EXPECT_EQ(z.Zoom(), (Rect{0, 0, 640, 480}));
    // Huge steps wrap nothing: all the way in is refused, all the way out is the whole area.
    EXPECT_EQ(z.MoveZoom(0, 0, 2147483647), 1);
    z.MoveZoom(0, 0, 100);
    EXPECT_EQ(z.MoveZoom(0, 0, -2147483647 - 1), -1);
    EXPECT_EQ(z.Zoom(), (Rect{0, 0, 640, 480}));
}

TEST(DigiZoom, ADragZoomsAtTheAreaAspect) {
    struct Case {
        int x1, y1, x2, y2;
        Rect zoom;
    };
    const Case cases[] = {
        {100, 100, 250, 200, {100, 100, 233, 200}},  // quotient 1: the height decides
        {100, 100, 300, 200, {100, 100, 300, 250}},  // quotient 2: the width decides
        {300, 200, 100, 100, {100, 100, 300, 250}},  // corners in any order
        {600, 0, 620, 300, {240, 0, 640, 300}},      // moved left to end at the edge
        {0, 400, 400, 460, {0, 180, 400, 480}},      // moved up to end at the edge
        {-50, -50, 100, 80, {0, 0, 106, 80}},        // clipped to the area
    };
    for (const Case& c : cases) {
        CDigiZoom z = Zoom640x480();
        z.SetZoomRect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(z.Zoom(), c.zoom) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(DigiZoom, ARectangleUnderOnePixelIsNotApplied) {
    CDigiZoom z = Zoom640x480();
    z.SetZoomRect(100, 100, 300, 250);
    const Rect before = z.Zoom();
    for (const auto& [x1, y1, x2, y2] :
         {std::tuple{5, 5, 200, 5}, std::tuple{700, 500, 800, 600}, std::tuple{0, 0, 1, 0}}) {
        z.SetZoomRect(x1, y1, x2, y2);
        EXPECT_EQ(z.Zoom(), before);
    }
    // A wide, flat drag on a very wide area would give a zero height.
    CDigiZoom wide;
    wide.SetSize(4000, 100, 4000, 100);
    wide.SetZoomRect(0, 0, 4000, 100);
    wide.SetZoomRect(10, 10, 12, 11);
    EXPECT_EQ(wide.Zoom(), (Rect{0, 0, 4000, 100}));
}

TEST(DigiZoom, PansStopAtTheEdgesOneDirectionACall) {
    CDigiZoom z = Zoom640x480();
    z.SetZoomRect(30, 100, 130, 175);
    ASSERT_EQ(z.Zoom(), (Rect{30, 100, 130, 175}));
    EXPECT_EQ(z.MoveZoom(50, 20, 0), 1);  // left edge reached; dy not applied
    EXPECT_EQ(z.Zoom(), (Rect{0, 100, 100, 175}));
    EXPECT_EQ(z.MoveZoom(-20, 20, 0), 0);
    EXPECT_EQ(z.Zoom(), (Rect{20, 80, 120, 155}));
    EXPECT_EQ(z.MoveZoom(0, -1000, 0), 1);
    EXPECT_EQ(z.Zoom(), (Rect{20, 405, 120, 480}));
    z.Reset();
    EXPECT_EQ(z.Zoom(), z.Area());
}

TEST(DigiZoom, SizesScaleTheWindowToTheAreaAndZeroIsIgnored) {
    CDigiZoom z;
    z.SetSize(1280, 960, 640, 480);
    z.SetSize(0, 960, 640, 480);
    z.SetSize(1280, 960, 640, 0);
    z.SetZoomRect(100, 100, 300, 250);  // window points, doubled
    EXPECT_EQ(z.Drag(), (Rect{200, 200, 600, 500}));
    EXPECT_EQ(z.GetValue(CDigiZoom::kArea, 2), 1280);
    EXPECT_EQ(z.GetValue(CDigiZoom::kWindow, 3), 480);
    EXPECT_EQ(z.GetValue(CDigiZoom::kZoom, 0), 200);
    EXPECT_EQ(z.GetValue(CDigiZoom::kDrag, 3), 500);
    EXPECT_EQ(z.GetValue(4, 0), 0);
}

}  // namespace
}  // namespace pellion

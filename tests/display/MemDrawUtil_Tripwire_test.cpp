#include "display/MemDrawUtil_Tripwire.h"

#include "EditorFixture.h"

#include <cmath>

namespace pellion {
namespace {

using Tripwire = EditorFixture<CMemDrawUtil_Tripwire>;

TrpWrSet Line(QPoint a, QPoint b) {
    TrpWrSet l;
    l.ptStart = a;
    l.ptEnd = b;
    ComputeArrows(l);
    return l;
}

TEST(TripwireArrows, VerticalAndHorizontalLinesHaveFixedArrows) {
    const TrpWrSet v = Line({100, 50}, {100, 151});  // midpoint (100, 100)
    EXPECT_EQ(v.ptArrow1Tail, QPoint(95, 100));
    EXPECT_EQ(v.ptArrow1Head, QPoint(75, 100));  // arrow 1 points left
    EXPECT_EQ(v.ptArrow2Tail, QPoint(105, 100));
    EXPECT_EQ(v.ptArrow2Head, QPoint(125, 100));
    const TrpWrSet h = Line({150, 100}, {50, 100});
    EXPECT_EQ(h.ptArrow1Tail, QPoint(100, 105));
    EXPECT_EQ(h.ptArrow1Head, QPoint(100, 125));  // arrow 1 points down
    EXPECT_EQ(h.ptArrow2Tail, QPoint(100, 95));
    EXPECT_EQ(h.ptArrow2Head, QPoint(100, 75));
    const TrpWrSet dot = Line({40, 40}, {40, 40});
    TrpWrSet none;
    none.ptStart = none.ptEnd = QPoint(40, 40);
    EXPECT_EQ(dot, none);  // no arrows
}

TEST(TripwireArrows, SlopedLinesGetArrowsOnThePerpendicularAt5And25Pixels) {
    // A shallow line walks along x, a steep one along y. Arrow 1 lies below
    // the line, except on steeply rising lines (where the direction codes
    // swap to match).
    for (const auto& [a, b] :
         {std::pair{QPoint(0, 0), QPoint(200, 60)}, std::pair{QPoint(0, 200), QPoint(60, 0)},
          std::pair{QPoint(0, 0), QPoint(200, 200)}}) {
        const TrpWrSet l = Line(a, b);
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::hypot(dx, dy);
        const auto distance = [&](QPoint p) {
            return std::fabs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / len;
        };
        const auto below = [&](QPoint p) {  // y greater than the line's at that x
            return p.y() > a.y() + dy * (p.x() - a.x()) / dx;
        };
        const bool steep = IsSteepRising(a, b);
        for (const auto& [tail, head, lower] : {std::tuple{l.ptArrow1Tail, l.ptArrow1Head, !steep},
                                                std::tuple{l.ptArrow2Tail, l.ptArrow2Head, steep}}) {
            EXPECT_GE(distance(tail), 5);
            EXPECT_LT(distance(tail), 7);
            EXPECT_GE(distance(head), 25);
            EXPECT_LT(distance(head), 27);
            EXPECT_EQ(below(head), lower) << head.x() << "," << head.y();
        }
    }
}

TEST(TripwireArrows, TheHeadIsOpenWithWingsBehindTheHead) {
    const ArrowHead h = ComputeArrowHead({0, 0}, {100, 0});
    // 15 / tan(0.8) is 14.57 back from the head; wings 7.5 to each side.
    EXPECT_EQ(h.base, QPoint(85, 0));
    EXPECT_EQ(h.wing1, QPoint(85, 7));
    EXPECT_EQ(h.wing2, QPoint(85, -7));
}

TEST(TripwireDirection, CodesByTheLineSlopeClass) {
    EXPECT_TRUE(IsSteepRising({300, 10}, {200, 300}));
    EXPECT_FALSE(IsSteepRising({10, 20}, {200, 220}));
    EXPECT_FALSE(IsSteepRising({10, 20}, {10, 220}));  // vertical
    EXPECT_FALSE(IsSteepRising({10, 20}, {200, 20}));  // horizontal
    EXPECT_FALSE(IsSteepRising({0, 100}, {100, 0}));   // exactly 45 degrees
    struct Case {
        int value, steep, other;
    };
    const Case written[] = {{0, 0, 3}, {1, 1, 2},  {2, 2, 1},
                            {3, 0, 0}, {7, 7, -4}, {-2147483647 - 1, -2147483647 - 1, 2147483647}};
    for (const Case& c : written) {
        EXPECT_EQ(DirectionToCode(c.value, true), c.steep) << c.value;
        EXPECT_EQ(DirectionToCode(c.value, false), c.other) << c.value;
    }
    const Case read[] = {{3, 0, 0}, {0, 0, 3}, {1, 1, 2}, {2, 2, 1}, {9, 9, -6}};
    for (const Case& c : read) {
        EXPECT_EQ(CodeToDirection(c.value, true), c.steep) << c.value;
        EXPECT_EQ(CodeToDirection(c.value, false), c.other) << c.value;
    }
}

TEST_F(Tripwire, LinesLongerThan14PixelsAreAddedWithBothArrowsUpToThree) {
    Drag({100, 100}, {114, 100});
    EXPECT_EQ(editor.GetCount(), 0);
    EXPECT_EQ(Posted(), "");  // the unchanged text is stored
    Drag({100, 100}, {115, 100});
    ASSERT_EQ(editor.GetCount(), 1);
    EXPECT_EQ(editor.Lines()[0].nDirection, 0);
    EXPECT_EQ(Posted(), "(100,100,115,100,3),");
    Drag({200, 100}, {200, 200});
    Drag({300, 100}, {300, 200});
    Drag({400, 100}, {400, 200});
    EXPECT_EQ(editor.GetCount(), 3);
    EXPECT_EQ(Posted(), "(100,100,115,100,3),(200,100,200,200,3),(300,100,300,200,3),");
}

TEST_F(Tripwire, AnEndPointMovesEvenWithThreeLinesAndComesBackWithBothArrows) {
    editor.SetRegionText("(100,100,200,100,1),(100,200,200,200,0),(100,300,200,300,0),");
    editor.OnMouseMove(0, {203, 98});
    EXPECT_EQ(editor.Lines()[0].nSelect, 2);
    Drag({203, 98}, {250, 150});  // the end clamps nothing: inside the display
    EXPECT_EQ(Posted(), "(100,200,200,200,0),(100,300,200,300,0),(100,100,250,150,3),");
    // Moved until too short: deleted.
    Drag({100, 200}, {195, 205});
    EXPECT_EQ(Posted(), "(100,300,200,300,0),(100,100,250,150,3),");
}

TEST_F(Tripwire, NewLinesAreClampedToTheDisplay) {
    Drag({-30, 100}, {700, 500});
    EXPECT_EQ(Posted(), "(0,100,640,480,3),");
}

TEST_F(Tripwire, ClicksOnTheMidpointCycleTheDirection) {
    editor.SetRegionText("(100,100,300,100,3),");
    for (const char* expected : {"(100,100,300,100,2),", "(100,100,300,100,1),", "(100,100,300,100,3),"}) {
        Drag({200, 103}, {260, 150});  // the drag after the click carries no line
        EXPECT_EQ(Posted(), expected);
        EXPECT_EQ(editor.GetCount(), 1);
    }
}

TEST_F(Tripwire, SwitchingOffWhileAnEndPointMovesPutsTheLineBack) {
    editor.SetRegionText("(100,100,300,100,1),");
    editor.OnLButtonDown(1, {100, 100});
    editor.OnMouseMove(1, {50, 50});
    editor.SetEnable(false);
    editor.OnLButtonUp(0, {50, 50});
    editor.SetEnable(true);
    EXPECT_EQ(Text(), "(100,100,300,100,1),");
}

TEST_F(Tripwire, ARightDragRemovesLinesWithBothEndsInside) {
    editor.SetRegionText("(100,100,200,100,0),(300,300,400,300,0),");
    RightDrag({90, 90}, {210, 110}, false);  // no move: nothing selected
    EXPECT_EQ(editor.GetCount(), 2);
    EXPECT_EQ(Posted(), "none");
    RightDrag({90, 90}, {200, 110});  // the right edge is outside
    EXPECT_EQ(editor.GetCount(), 2);
    RightDrag({90, 90}, {201, 110});
    EXPECT_EQ(Posted(), "(300,300,400,300,0),");
}

TEST_F(Tripwire, RegionTextsRead) {
    editor.SetRegionText("(10,20,200,220,3),");
    ASSERT_EQ(editor.GetCount(), 1);
    EXPECT_EQ(editor.Lines()[0], Line({10, 20}, {200, 220}));  // both arrows: direction 0
    EXPECT_EQ(Text(), "(10,20,200,220,3),");
    editor.SetRegionText("(300,10,200,300,1),");
    EXPECT_EQ(editor.Lines()[0].nDirection, 1);
    EXPECT_EQ(Text(), "(300,10,200,300,1),");
    struct Case {
        const char* text;
        int count;
    };
    const Case cases[] = {
        {"(1,2,3,4),", 0},
        {"(1,2,3,4,1),x(5,6,7,8,2),", 2},
        {"(1,2,3,4,1),(5,6,7,8,2),(1,2,3,4,1),(5,6,7,8,2),", 3},
        {"x(1,2,3,4,1),", 0},
        {"(1,2,3,4,1),(", 1},
        {"", 0},
    };
    for (const Case& c : cases) {
        editor.SetRegionText(c.text);
        EXPECT_EQ(editor.GetCount(), c.count) << c.text;
    }
}

TEST_F(Tripwire, DrawsAYellowLineWithABlueEdgeAndWhiteHandles) {
    editor.SetRegionText("(100,100,300,100,1),");
    const QImage image = Render();
    EXPECT_EQ(image.pixel(150, 100), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(150, 101), qRgb(0, 0, 255));
    // Code 1 is the arrow on the upper side: its shaft runs from 5 pixels
    // off the line to the base of its head.
    EXPECT_EQ(image.pixel(200, 100 - 9), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(200, 100 + 9), qRgb(0, 0, 0));
    EXPECT_TRUE(Near(image.pixel(96, 96), qRgb(120, 120, 120)));  // handle at the start
}

}  // namespace
}  // namespace pellion

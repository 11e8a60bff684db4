#include "display/MemDrawUtil_ObjLoss.h"

#include "EditorFixture.h"

namespace pellion {
namespace {

using ObjLoss = EditorFixture<CMemDrawUtil_ObjLoss>;

TEST_F(ObjLoss, RegionsDrawnWithTheMouseAreAtLeast16By16AndAtMostThree) {
    Drag({10, 10}, {25, 50});  // 15 x 40
    EXPECT_EQ(editor.GetCount(), 0);
    EXPECT_EQ(Posted(), "");
    Drag({10, 10}, {26, 26});
    EXPECT_EQ(Posted(), "(10,10,26,26),");
    Drag({100, 100}, {50, 60});  // drawn up and left: normalised
    Drag({200, 200}, {300, 300});
    EXPECT_EQ(Posted(), "(10,10,26,26),(50,60,100,100),(200,200,300,300),");
    Drag({400, 400}, {500, 470});
    EXPECT_EQ(editor.GetCount(), 3);
    EXPECT_EQ(Posted(), "none");
}

TEST_F(ObjLoss, ADrawnRegionIsClippedToTheDisplayRectangle) {
    Drag({600, 400}, {700, 520});
    EXPECT_EQ(Posted(), "(600,400,640,480),");
}

TEST_F(ObjLoss, ACornerDragReshapesFromTheOppositeCornerEvenWithThreeRegions) {
    editor.SetRegionText("(10,10,50,50),(100,100,200,200),(300,300,400,400),");
    // Grab the bottom-left corner of the second region (within 6 pixels).
    editor.OnMouseMove(0, {104, 196});
    EXPECT_EQ(editor.GetCursorState(), kCursorOverHandle);
    editor.OnLButtonDown(1, {104, 196});
    EXPECT_EQ(editor.GetCount(), 2);
    editor.OnMouseMove(1, {150, 250});
    EXPECT_EQ(editor.GetCursorState(), kCursorDrawing);
    editor.OnLButtonUp(0, {150, 250});
    EXPECT_EQ(Posted(), "(10,10,50,50),(300,300,400,400),(150,100,200,250),");
}

TEST_F(ObjLoss, ReshapingARegionUnder16PixelsDeletesIt) {
    editor.SetRegionText("(100,100,200,200),");
    Drag({200, 200}, {110, 300});
    EXPECT_EQ(editor.GetCount(), 0);
    EXPECT_EQ(Posted(), "");
}

TEST_F(ObjLoss, SwitchingOffDuringAReshapePutsTheRegionBack) {
    editor.SetRegionText("(10,10,50,50),(100,100,200,200),");
    editor.OnMouseMove(0, {10, 10});
    editor.OnLButtonDown(1, {10, 10});
    editor.OnMouseMove(1, {30, 300});
    editor.SetEnable(false);
    editor.OnLButtonUp(0, {30, 300});
    editor.SetEnable(true);
    EXPECT_EQ(Text(), "(10,10,50,50),(100,100,200,200),");
    EXPECT_EQ(editor.TrackRect(), Rect{});
}

TEST_F(ObjLoss, ARightDragRemovesOnlyRegionsWhollyInside) {
    editor.SetRegionText("(100,100,200,200),(300,300,400,400),");
    RightDrag({90, 90}, {150, 250});  // partly over the first
    EXPECT_EQ(editor.GetCount(), 2);
    EXPECT_EQ(Posted(), "none");
    RightDrag({400, 400}, {300, 300});  // exactly the second, edges on the selection
    EXPECT_EQ(Posted(), "(100,100,200,200),");
    RightDrag({0, 0}, {640, 480}, false);  // no move needed: the release spans it
    EXPECT_EQ(editor.GetCount(), 0);
    EXPECT_EQ(Posted(), "");
}

TEST_F(ObjLoss, RegionTextsRead) {
    struct Case {
        const char* text;
        std::vector<Rect> regions;
    };
    const Case cases[] = {
        {"(1,2,3,4),(5,6,7,8),", {{1, 2, 3, 4}, {5, 6, 7, 8}}},
        {"(1,2,3,4),(5,6,7)", {{1, 2, 3, 4}}},
        {"(1,2,3,4)", {{1, 2, 3, 4}}},
        {"x(1,2,3,4),", {}},
        {" (1,2,3,4),", {}},
        {"", {}},
        {"(),(1,2,3,4),", {}},
        {"( -1, +2,3x,4,9),", {{-1, 2, 3, 4}}},  // the last field runs to the ")"
        {"(,,,),", {{0, 0, 0, 0}}},
        {"(9,9,1,1),", {{9, 9, 1, 1}}},  // neither normalised nor tested for size
        // At most three groups; numbers saturate at 32 bits.
        {"(1,1,1,1),(2,2,2,2),(3,3,3,3),(4,4,4,4),", {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}}},
        // Width and height saturate too before they are added to the origin.
        {"(99999999999,-99999999999,2147483648,0),", {{2147483647, -2147483647 - 1, 2147483647, -1}}},
    };
    for (const Case& c : cases) {
        editor.SetRegionText(c.text);
        EXPECT_EQ(editor.Regions(), c.regions) << c.text;
    }
}

TEST_F(ObjLoss, TextsRoundTripThroughAScaledDisplay) {
    editor.SetRegionText("(1,2,3,4)");
    EXPECT_EQ(Text(), "(1,2,3,4),");
    // A D1 picture on the 640 x 480 tile.
    editor.SetPictureSize(704, 480);
    editor.SetRegionText("(10,20,110,220),(300,40,400,140),");
    EXPECT_EQ(editor.Regions()[1], (Rect{273, 40, 364, 140}));
    EXPECT_EQ(Text(), "(10,20,110,220),(300,40,400,140),");
}

TEST_F(ObjLoss, DrawsTranslucentRegionsWithHandlesOnlyWhileEnabled) {
    editor.SetRegionText("(100,100,200,200),");
    editor.OnMouseMove(0, {200, 200});  // over the bottom-right corner
    QImage image = Render();
    EXPECT_EQ(image.pixel(150, 150), qRgb(120, 0, 0));              // region fill
    EXPECT_EQ(image.pixel(150, 100), qRgb(255, 0, 0));              // region frame
    EXPECT_TRUE(Near(image.pixel(101, 101), qRgb(184, 120, 120)));  // white handle over the region
    EXPECT_TRUE(Near(image.pixel(204, 204), qRgb(64, 184, 64)));    // the hovered handle again in green
    editor.SetEnable(false);
    image = Render();
    EXPECT_EQ(image.pixel(150, 150), qRgb(0, 0, 0));
}

// ---- highlight areas

TEST(HighLight, SlotsFillUpFreeAndCount) {
    CMemDrawUtil_HighLight h(nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.AddArea({i, 0, i + 5, 5}, 1, Qt::red), i);
    EXPECT_EQ(h.AddArea({0, 0, 5, 5}, 1, Qt::red), -1);
    h.RemoveArea(4);
    EXPECT_EQ(h.GetAreaCount(), 9);
    h.RemoveArea(4);  // already free
    h.RemoveArea(10);
    h.RemoveArea(-1);
    EXPECT_EQ(h.GetAreaCount(), 9);
    EXPECT_EQ(h.AddArea({1, 1, 2, 2}, 7, Qt::blue), 4);
    EXPECT_EQ(h.GetArea(4).nStyle, 1);         // any non-zero style is 1
    h.SetArea(4, {3, 3, 9, 9}, 0, Qt::green);  // in use: the count stays
    h.SetArea(12, {3, 3, 9, 9}, 0, Qt::green);
    EXPECT_EQ(h.GetAreaCount(), 10);
}

TEST(HighLight, DrawsFillsAndOutlinesInPictureCoordinatesWhileShown) {
    CAlphaBlendTool tool;
    ASSERT_TRUE(tool.Init());
    CMemDrawUtil_HighLight h(&tool);
    h.SetDisplayRect({0, 0, 320, 240});
    h.SetPictureSize(640, 480);
    h.AddArea({0, 0, 200, 200}, 1, QColor(255, 0, 0));
    h.AddArea({400, 200, 600, 400}, 0, QColor(0, 255, 0));
    QImage image(320, 240, QImage::Format_RGB32);
    const auto render = [&] {
        image.fill(Qt::black);
        QPainter painter(&image);
        h.Draw(painter);
    };
    render();
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));  // not shown yet
    h.SetShow(true);
    render();
    EXPECT_EQ(image.pixel(50, 50), qRgb(120, 0, 0));
    EXPECT_EQ(image.pixel(99, 99), qRgb(120, 0, 0));
    EXPECT_EQ(image.pixel(101, 101), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(250, 100), qRgb(0, 255, 0));  // outline on the top edge (window 200..300, 100)
    EXPECT_EQ(image.pixel(250, 150), qRgb(0, 0, 0));    // hollow inside
    h.SetShow(false);
    render();
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));
    EXPECT_EQ(h.GetAreaCount(), 2);
}

}  // namespace
}  // namespace pellion

// Dragging over the e-map: the place, record and clamp rules as tables, then
// the logic on the station of EMapStation.h: boxes snap round their icons,
// the place is kept where the next drawing reads it, the overview follows
// the pointer inside the area, and a streaming or red box keeps its video
// and colour.
#include "common/emap/EMapDrag.h"
#include "tests/client/emap/EMapFakes.h"
#include "tests/client/emap/EMapStation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace emaptest {

TEST(EMapDragRules, ThePointersRegionPicksThePlaceAndTheIconAndItsEdgeLinesPickNone) {
    const TwRect icon{1000, 2000, 480, 480};
    struct Case {
        float x, y;
        int16_t place;
    };
    // Columns: 900 left, 1200 across, 1600 right; rows: 1900 above, 2200
    // beside, 2600 below; 1000, 1480, 2000, 2480 lie on the edge lines.
    const Case cases[] = {
        {1600, 1900, 1}, {1200, 1900, 2}, {900, 1900, 3}, {1600, 2200, 4}, {900, 2200, 5},
        {1600, 2600, 6}, {1200, 2600, 7}, {900, 2600, 8}, {1200, 2200, 0}, {1000, 1900, 0},
        {1480, 2600, 0}, {1600, 2000, 0}, {900, 2480, 0}, {1000, 2000, 0}, {1480.01f, 1999.99f, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(InfoDragPlace(icon, c.x, c.y), c.place) << c.x << "," << c.y;
}

TEST(EMapDragRules, ADraggedBoxTouchesItsIconAtTheCornerOrCentredOnItsSide) {
    const TwRect icon{1000, 2000, 480, 480};
    const TwSize box{3750, 1710};
    const TwPoint kept{7, 9};
    const std::pair<int16_t, TwPoint> cases[] = {
        {1, {1480, 290}},  {2, {-635, 290}},  {3, {-2750, 290}},  {4, {1480, 1385}}, {5, {-2750, 1385}},
        {6, {1480, 2480}}, {7, {-635, 2480}}, {8, {-2750, 2480}}, {0, kept},         {9, kept},
    };
    for (const auto& [place, at] : cases) EXPECT_EQ(InfoDragBoxPlace(icon, box, place, kept), at) << place;
    // Odd sizes keep their halves.
    EXPECT_EQ(InfoDragBoxPlace({0, 0, 481, 481}, {3751, 1711}, 7, kept), (TwPoint{-1635, 481}));
    EXPECT_EQ(InfoDragBoxPlace({0, 0, 481, 481}, {3751, 1711}, 4, kept), (TwPoint{481, -615}));
}

TEST(EMapDragRules, ThePlaceIsRecordedByBoxSetAndMapKind) {
    using T = InfoPositionField::Table;
    struct Case {
        int set;
        int16_t kind;
        InfoPositionField field;
    };
    // Box 4 with iMapID 3 and iMapZelm 5.
    const Case cases[] = {
        {0, 0, {T::Group, 0, 5}},
        {0, 1, {T::Group, 0, 5}},
        {0, 2, {T::Icon, 3, 4}},
        {0, 3, {T::Icon, 5, 4}},
        {0, 4, {}},
        {0, -1, {}},
        {1, 2, {T::Group, 0, 5}},
        {1, 0, {}},
        {1, 1, {}},
        {1, 3, {}},
        {2, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoPositionRecord(c.set, 4, c.kind, 3, 5), c.field) << c.set << "/" << c.kind;
}

TEST(EMapDragRules, TheOverviewCornerIsPushedBackIntoTheArea) {
    const TwSize area{14530, 10115};
    const TwSize frame{4050, 3150};
    struct Case {
        float x, y, left, top;
    };
    const Case cases[] = {
        {-300, 500, 0, 500},
        {500, -1, 500, 0},
        {10481, 6966, 10480, 6965},
        {10480, 6965, 10480, 6965},
        {1000.5f, 2000.25f, 1000.5f, 2000.25f},
        {-5, 99999, 0, 6965},
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        ClampOverviewCorner(area, frame, x, y);
        EXPECT_EQ(x, c.left) << c.x;
        EXPECT_EQ(y, c.top) << c.y;
    }
}

TEST(EMapDragRules, RowsRaiseOnClickEverythingOnTheBoxDragsAndTheTileRaisesOnPress) {
    using E = InfoContentEvent;
    struct Case {
        GC control;
        InfoContentAction click, down, up;
    };
    const InfoContentAction none{}, raise{true, false, false}, drag{false, true, false},
        raiseDrag{true, true, false}, end{false, false, true};
    const Case cases[] = {
        {GC::lbZelm_No, raise, drag, end},    {GC::lbName, raise, drag, end},
        {GC::lbCh_Num, raise, drag, end},     {GC::lbEvent, raise, drag, end},
        {GC::Img_EventType, none, drag, end}, {GC::Video, none, raiseDrag, end},
        {GC::ImgPoint, none, none, none},     {GC::Img_Flash, none, none, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InfoContentHandler(c.control, E::Click), c.click) << int(c.control);
        EXPECT_EQ(InfoContentHandler(c.control, E::MouseDown), c.down) << int(c.control);
        EXPECT_EQ(InfoContentHandler(c.control, E::MouseUp), c.up) << int(c.control);
    }
}

// The logic loaded on the station's main map.
class EMapDragTest : public EMapTest {
protected:
    using Source = EMapMonitorLogic::DragSource;

    void SetUp() override {
        EMapTest::SetUp();
        SetUpHallStation();
        Load();
    }
    void Open(int set, int k) {
        const auto s = int16_t(set);
        const int16_t noAlarm = 0;
        logic->SetInformation(s, 1, int16_t(k), noAlarm);
    }
    // Points around icon k of `set`: columns left, across, right and the two
    // edge lines; rows above, beside, below and the two edge lines.
    struct Around {
        float left, across, right, edgeL, edgeR;
        float above, beside, below, edgeT, edgeB;
    };
    Around Probe(int set, int k) {
        const TwRect& r = G(k, set)[GC::ImgPoint].rect;
        const auto l = float(r.left), t = float(r.top), w = float(r.width), h = float(r.height);
        return {l - 50, l + w / 2, l + w + 50, l, l + w, t - 50, t + h / 2, t + h + 50, t, t + h};
    }
    void Over(const std::string& name, int k, float x, float y, int16_t state = EMapMonitorLogic::kDragOver) {
        logic->Pic_MainMap_DragOver(Source{name, int16_t(k)}, x, y, state);
    }
    EMapControl& Box(int k, int set = 0) { return G(k, set)[GC::ImgInfo]; }
};

TEST_F(EMapDragTest, EachRegionSnapsTheBoxRecordsItsPlaceAndLaysItOutTheIconAndItsEdgesKeepIt) {
    Open(0, 0);  // the yard's box
    const Around a = Probe(0, 0);
    const TwRect icon = Icon(0).rect;
    struct Case {
        float x, y;
        int16_t place;
        int16_t state;
    };
    const Case cases[] = {
        {a.right, a.above, 1, 2},  {a.across, a.above, 2, 0}, {a.left, a.above, 3, 1},
        {a.right, a.beside, 4, 2}, {a.left, a.beside, 5, 1},  {a.right, a.below, 6, 0},
        {a.across, a.below, 7, 2}, {a.left, a.below, 8, 1},
    };
    for (const Case& c : cases) {
        const TwSize size{Box(0).rect.width, Box(0).rect.height};
        Over("ImgInfo", 0, c.x, c.y, c.state);
        EXPECT_EQ(g_EMapGroup[1].iInfo_Position, c.place);
        EXPECT_EQ(Box(0).picture, c.place);
        const TwPoint at = InfoDragBoxPlace(icon, size, c.place, {});
        EXPECT_EQ((TwPoint{Box(0).rect.left, Box(0).rect.top}), at) << c.place;
        EXPECT_TRUE(Box(0).visible && Box(0).dragIcon);
        // The rows follow the box.
        const double inset = c.place == 1 || c.place == 4 || c.place == 6 ? 500 : 150;
        EXPECT_EQ(G(0)[GC::lbZelm_No].rect.left, std::nearbyint(at.x + inset)) << c.place;
        EXPECT_EQ(G(0)[GC::lbZelm_No].rect.top, at.y + 200) << c.place;
    }
    // Inside the icon or on an edge line: the place and the box stay.
    const TwRect box = Box(0).rect;
    const std::pair<float, float> none[] = {{a.across, a.beside}, {a.edgeL, a.above}, {a.edgeR, a.below},
                                            {a.right, a.edgeT},   {a.left, a.edgeB},  {a.edgeL, a.edgeT}};
    for (const auto& [x, y] : none) {
        const auto z = logic->StackCount();
        Over("ImgInfo", 0, x, y);
        EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 8) << x << "," << y;
        EXPECT_EQ(Box(0).rect, box);
        EXPECT_EQ(Box(0).picture, 8);
        EXPECT_GT(logic->StackCount(), z) << "laid out again and raised";
    }
    EXPECT_TRUE(Lines("Pic_MainMap_DragOver").empty());
}

TEST_F(EMapDragTest, APressMovesAndAReleaseTheLastMoveDecidesAndALeaveCountsAsAMove) {
    Open(0, 0);
    const Around a = Probe(0, 0);
    logic->DragMove(a.right, a.beside);
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 1) << "no drag, no move";

    logic->InfoBeginDrag(0, 0);
    ASSERT_EQ(logic->Dragging(), (Source{"ImgInfo", 0}));
    EXPECT_TRUE(Box(0).dragIcon);
    std::vector<int16_t> path;
    for (const auto& [x, y] : {std::pair{a.across, a.above}, {a.right, a.above}, {a.right, a.beside}}) {
        logic->DragMove(x, y);
        path.push_back(g_EMapGroup[1].iInfo_Position);
    }
    EXPECT_EQ(path, (std::vector<int16_t>{2, 1, 4}));
    logic->EndDrag();
    EXPECT_FALSE(logic->Dragging());
    logic->DragMove(a.left, a.beside);
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 4) << "the release ended it";

    // Out of the map area on the left, in the icon's band: the leave snaps
    // the box to the left; moves outside do nothing more.
    logic->InfoBeginDrag(0, 0);
    logic->DragMove(a.right, a.beside);
    logic->DragMove(-40, a.beside);
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 5);
    logic->DragMove(-40, -40);
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 5);
    logic->DragMove(a.right, a.below);  // back in
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 6);

    // A box that closes while dragged stays closed.
    const int16_t set = 0, noAlarm = 0;
    logic->SetInformation(set, 3, 0, noAlarm);
    logic->DragMove(a.left, a.above);
    EXPECT_FALSE(Box(0).visible);
    EXPECT_EQ(g_EMapGroup[1].iInfo_Position, 6);
    // A drawing ends the drag.
    DrawMain();
    EXPECT_FALSE(logic->Dragging());
}

TEST_F(EMapDragTest, ThePlaceGoesToTheRecordOfTheBoxsSetAndMapKindAndTheNextDrawingUsesIt) {
    struct Case {
        int16_t kind;
        const char* map;
        int16_t id, zelm;
        int set, k;
        int16_t* field;
    };
    const Case cases[] = {
        {0, "MainMap", 0, -1, 0, 0, &g_EMapGroup[1].iInfo_Position},
        {1, "Yard", 1, -1, 0, 1, &g_EMapGroup[2].iInfo_Position},
        {2, "Hall NVR", 3, -1, 0, 1, &g_EMapIcon[2].iInfo_Position[1]},
        {2, "Hall NVR", 3, -1, 1, 2, &g_EMapGroup[3].iInfo_Position},
        {3, "Hall west", 7, 3, 0, 2, &g_EMapIcon[2].iInfo_Position[2]},
    };
    for (const Case& c : cases) {
        logic->DrawComponentInMap(c.kind, c.map, c.id, c.zelm);
        Open(c.set, c.k);
        ASSERT_TRUE(Box(c.k, c.set).visible) << c.map;
        const auto groups = g_EMapGroup;
        const auto icons = g_EMapIcon;
        const Around a = Probe(c.set, c.k);
        Over(c.set == 0 ? "ImgInfo" : "ImgInfo_", c.k, a.across, a.below);
        EXPECT_EQ(*c.field, 7) << c.map << " set " << c.set;
        // Nothing else was written.
        int changed = 0;
        for (size_t i = 0; i < groups.size(); ++i)
            changed += groups[i].iInfo_Position != g_EMapGroup[i].iInfo_Position;
        for (size_t r = 0; r < icons.size(); ++r)
            for (size_t ch = 0; ch < 64; ++ch)
                changed += icons[r].iInfo_Position[ch] != g_EMapIcon[r].iInfo_Position[ch];
        EXPECT_EQ(changed, 1) << c.map;
        // The next drawing places the box below its icon with that picture.
        logic->DrawComponentInMap(c.kind, c.map, c.id, c.zelm);
        const EMapControl& icon = G(c.k, c.set)[GC::ImgPoint];
        EXPECT_EQ(Box(c.k, c.set).picture, 7);
        EXPECT_EQ((TwPoint{Box(c.k, c.set).rect.left, Box(c.k, c.set).rect.top}),
                  InfoBoxPlace(icon.rect, {3750, 1710}, 7));
    }
}

TEST_F(EMapDragTest, TheOverviewFollowsInItsMovingModeInsideTheAreaAndIsNotStored) {
    g_EMapGroup[1].dSMapX = 0.1;
    g_EMapGroup[1].dSMapY = 0.2;
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    const TwRect stored = logic->frame_imgSmallMap;
    const double right = logic->MapArea().width - stored.width;
    const double bottom = logic->MapArea().height - stored.height;

    logic->imgSmallMap_MouseDown(EMapMonitorLogic::kLeftButton);
    EXPECT_FALSE(logic->Dragging()) << "the normal mode drags nothing";
    logic->imgSmallMap_MouseDown(EMapMonitorLogic::kRightButton);
    logic->imgSmallMap_MouseDown(EMapMonitorLogic::kLeftButton);
    ASSERT_EQ(logic->Dragging(), (Source{"imgSmallMap", 0}));
    struct Case {
        double x, y, left, top;
    };
    // Each from inside the area; a pointer past an edge leaves the area, and
    // the leave puts the frame at the edge.
    const Case cases[] = {
        {2000, 3000, 2000, 3000},
        {-300, 1000, 0, 1000},
        {1000, -5, 1000, 0},
        {right + 1, bottom + 900, right, bottom},
    };
    for (const Case& c : cases) {
        logic->DragMove(500, 500);
        logic->DragMove(c.x, c.y);
        EXPECT_EQ(logic->frame_imgSmallMap.left, c.left) << c.x;
        EXPECT_EQ(logic->frame_imgSmallMap.top, c.top) << c.y;
    }
    float x = -1, y = float(bottom + 1);
    logic->Pic_MainMap_DragOver(Source{"imgSmallMap", 0}, x, y, EMapMonitorLogic::kDragOver);
    EXPECT_EQ((std::pair{double(x), double(y)}), (std::pair{0.0, bottom})) << "clamped in place";
    EXPECT_EQ(g_EMapGroup[1].dSMapX, 0.1);
    logic->EndDrag();
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    EXPECT_EQ(logic->frame_imgSmallMap, stored);
}

TEST_F(EMapDragTest, OtherControlsDraggedOverTheMapChangeNothing) {
    Open(0, 0);
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    Open(0, 1);
    const auto sets = logic->sets;
    const TwRect frame = logic->frame_imgSmallMap;
    const auto groups = g_EMapGroup;
    const Around a = Probe(0, 1);
    for (const char* name : {"ImgPoint", "lbName", "Video", "Img_EventType", "ImgInfo0", "imgsmallmap", ""}) {
        Over(name, 1, a.right, a.above);
        EXPECT_EQ(logic->sets, sets) << name;
        EXPECT_EQ(logic->frame_imgSmallMap, frame) << name;
        EXPECT_EQ(g_EMapGroup[2].iInfo_Position, groups[2].iInfo_Position) << name;
    }
    Over("ImgInfo", 40, a.right, a.above);  // no such box: one log line
    EXPECT_EQ(Lines("Pic_MainMap_DragOver").size(), 1u)
        << testing::PrintToString(Lines("Pic_MainMap_DragOver"));
}

TEST_F(EMapDragTest, AStreamingBoxKeepsItsVideoARefusedTileItsTextAndARedBoxItsColour) {
    logic->DrawComponentInMap(2, "Hall NVR", 3, -1);
    g_ZelmInfo[2].iPower[1] = 2;  // channel 2 needs a level alice has not
    logic->alarms.ImgPoint_Click(0);
    logic->alarms.ImgPoint_Click(1);
    ASSERT_TRUE(G(0)[GC::Video].visible && G(1)[GC::Video].visible);
    ASSERT_EQ(dravik.CallsOf(1).size(), 1u);
    pellion::CPellionCtrl* refused = view.Tile(0, 1, false);
    ASSERT_EQ(refused->sOsdString(), "No Authorization");
    dravik.ClearCalls();
    for (int k : {0, 1}) {
        const Around a = Probe(0, k);
        for (const auto& [x, y, inset] : {std::tuple{a.right, a.beside, 500.0}, {a.left, a.below, 150.0}}) {
            Over("ImgInfo", k, x, y);
            const EMapControl& tile = G(k)[GC::Video];
            EXPECT_TRUE(tile.visible);
            EXPECT_EQ(tile.rect.left, Box(k).rect.left + inset) << k;
            EXPECT_EQ(tile.rect.top, Box(k).rect.top + 100) << k;
        }
    }
    EXPECT_TRUE(dravik.Calls().empty()) << "no disconnect, no connect";
    EXPECT_EQ(refused->sOsdString(), "No Authorization");
    EXPECT_FALSE(G(0)[GC::lbZelm_No].red);

    // An alarm's box: red rows and the event picture stay.
    logic->alarms.CallEventFunc(3, 2, "MANUAL");
    ASSERT_TRUE(G(1)[GC::lbZelm_No].red);
    dravik.ClearCalls();
    const Around a = Probe(0, 1);
    Over("ImgInfo", 1, a.across, a.above);
    for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent}) EXPECT_TRUE(G(1)[row].red);
    EXPECT_TRUE(G(1)[GC::Img_EventType].visible);
    EXPECT_EQ(G(1)[GC::Img_EventType].picture, 11);
    EXPECT_TRUE(dravik.Calls().empty());
}

}  // namespace emaptest

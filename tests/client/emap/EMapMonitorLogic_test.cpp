// The e-map window's opening, closing, skin and language, and the drawing
// of the main map, on the recording window and the call-logging streaming
// control.
#include "tests/client/emap/EMapFakes.h"

#include <filesystem>
#include <limits>

using namespace emaptest;

TEST_F(EMapTest, OpeningLogsPlacesDrawsTheMainMapRegistersAndCaptionsInThatOrder) {
    g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}, MonitorInfoItem{1024, 0, 1080, 1920}};
    g_MonitorCount = 2;
    g_ScreenEMapView = 2;
    Load();
    EXPECT_EQ(savedLog, (std::vector<std::string>{"1750000000 alice: Open E-Map Monitor"}))
        << "no main viewer";
    EXPECT_EQ(g_bFormOpen[kFormOpenEMapMonitor], -1);
    EXPECT_EQ(view.placed, (TwRect{15360, 0, 28800, 16200}));
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"Reg_Form Form_EMapMonitor"}));
    EXPECT_EQ(logic->iMapMode, 0);
    EXPECT_EQ(logic->sMapName, "MainMap");
    EXPECT_EQ(logic->iMapZelm, -1);
    // The language runs after the drawing: the label has no colon until the
    // next map is drawn.
    EXPECT_EQ(logic->Lb_EmapInfo[0], "Emap Group ");
    EXPECT_EQ(logic->Lb_EmapInfo[1], "MainMap");
    EXPECT_EQ(logic->Chk_AutoSwitchCaption, "Auto Switch");
    EXPECT_EQ(logic->caption, "E-MAP Monitor");
    EXPECT_EQ(view.tagCaptions, 1);
    EXPECT_TRUE(logic->DurationTimeEnabled);
    EXPECT_TRUE(log.lines.empty());
    DrawMain();
    EXPECT_EQ(logic->Lb_EmapInfo[0], "Emap Group :");

    // With the main viewer loaded the line goes through it.
    savedLog.clear();
    g_bFormOpen[kFormOpenMainViewer] = -1;
    shell.mainViewer = true;
    Load();
    EXPECT_TRUE(savedLog.empty());
    EXPECT_EQ(shell.calls.at(1), "main viewer log Open E-Map Monitor");
}

TEST_F(EMapTest, AMonitorNumberOutsideTheMonitorsMeansTheFirst) {
    g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}, MonitorInfoItem{1024, 100, 1080, 1920}};
    g_MonitorCount = 2;
    const std::pair<int16_t, double> cases[] = {{1, 0}, {2, 15360}, {3, 0}, {0, 0}, {-4, 0}};
    for (const auto& [n, left] : cases) {
        g_ScreenEMapView = n;
        Load();
        EXPECT_EQ(view.placed.left, left) << "monitor " << n;
    }
}

TEST_F(EMapTest, AMissingSkinFileIsOneLogLineAndTheRestIsLaidOut) {
    view.missingSkins = {5};
    Load();
    ASSERT_EQ(Lines("ReSizeSkin").size(), 1u);
    EXPECT_NE(Lines("ReSizeSkin")[0].find("Caddow-View_General_06.gif"), std::string::npos);
    ASSERT_TRUE(view.skin);
    // Corners wear their loaded pictures; the right edge keeps its size.
    EXPECT_EQ(view.skin->skin[8], (TwRect{15060, 10920, 300, 600}));
    EXPECT_EQ(view.skin->skin[5].left, 15360 - 345);
    EXPECT_EQ(view.skin->skin[4], (TwRect{300, 600, 14730, 10575}));
    EXPECT_EQ(logic->MapArea(), (TwRect{400, 960, 14530, 10115}));
}

TEST_F(EMapTest, TheHoverPictureHidesOnlyOverASkinPiece) {
    Load();
    struct Step {
        const char* over;
        bool hover;
    };
    const Step steps[] = {
        {"back 0", true}, {"back 1", true}, {"skin 4", false}, {"back 0", true}, {"skin 0", false}};
    for (const Step& s : steps) {
        const std::string over = s.over;
        if (over.rfind("back", 0) == 0) logic->ImgBack_MouseMove(int16_t(over.back() - '0'));
        if (over.rfind("skin", 0) == 0) logic->ImgSkin_MouseMove(int16_t(over.back() - '0'));
        EXPECT_EQ(logic->ImgBackHover, s.hover) << s.over;
    }
}

TEST_F(EMapTest, ClosingStopsTheAlarmEndTimerDisconnectsEveryMadeTileAndUnregisters) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5));
    g_EMapGroup.push_back(Item(2, 3, "NVR 3", 0.2, 0.2));
    g_EMapGroup.push_back(Item(1, 2, "Dock", 0.7, 0.2));
    Load();
    // Tiles 0 and 2 were made (2 hidden, connected by a caller); 1 never.
    pellion::CPellionCtrl* t0 = view.Tile(0, 0, true);
    pellion::CPellionCtrl* t2 = view.Tile(0, 2, true);
    view.Tile(1, 0, true);
    dravik.ClearCalls();
    logic->ImgBack_Click();
    EXPECT_FALSE(logic->DurationTimeEnabled);
    logic->Form_Unload();
    const auto calls = dravik.CallsOf(2);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args.at(0).value<QObject*>(), t0);
    EXPECT_EQ(calls[1].args.at(0).value<QObject*>(), t2);
    EXPECT_EQ(g_bFormOpen[kFormOpenEMapMonitor], 0);
    EXPECT_EQ(shell.calls.back(), "UnReg_Form Form_EMapMonitor");
    EXPECT_TRUE(savedLog.size() == 1) << "closing writes no system-log row";
}

// ---------------------------------------------------------------- the main map

TEST_F(EMapTest, TheMainMapAloneDrawsItsPictureAndNoIcon) {
    Load();
    EXPECT_EQ(view.mapLoads, (std::vector<std::string>{g_AppPath}));
    EXPECT_EQ(logic->mapPicture, g_AppPath);
    ASSERT_EQ(logic->sets[0].size(), 1u);
    ASSERT_EQ(logic->sets[1].size(), 1u);
    for (int s = 0; s < 2; ++s)
        for (const EMapControl& c : logic->Group(s, 0).controls) EXPECT_FALSE(c.visible);
    EXPECT_FALSE(logic->frame_imgSmallMapVisible);
    EXPECT_EQ(logic->Lb_SmallMapCaption, "Double-click back to previous group");
    EXPECT_EQ(logic->Lb_SmallMapBackColor, 200u << 16);
}

TEST_F(EMapTest, AnEmptyOrMissingMainMapPathFallsBackToTheInstallationsMapAndKeepsIt) {
    const std::string fallback = (std::filesystem::path(g_AppPath) / "MAP" / "Main_Map.jpg").string();
    for (const std::string& path : {std::string(), g_AppPath + "/nowhere.jpg"}) {
        g_EMapGroup[0].sMap_Path = path;
        view.mapLoads.clear();
        Load();
        EXPECT_EQ(view.mapLoads, (std::vector<std::string>{fallback})) << path;
        EXPECT_EQ(g_EMapGroup[0].sMap_Path, fallback);
    }
}

TEST_F(EMapTest, AMapPictureThatDoesNotLoadLeavesTheAreaEmptyAndTheIconsArePlaced) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5));
    view.badMaps = {g_AppPath};
    Load();
    EXPECT_EQ(logic->mapPicture, "");
    EXPECT_EQ(view.mapClears, 1);
    ASSERT_EQ(Lines("DrawComponentInMap").size(), 1u);
    EXPECT_NE(Lines("DrawComponentInMap")[0].find(g_AppPath), std::string::npos);
    EXPECT_TRUE(Icon(0).visible);
}

TEST_F(EMapTest, ItemsOfTheMainMapGetTheirIconsPicturesTextsAndBoxes) {
    g_EMapGroup.push_back(Item(1, 4, "Yard", 0.5, 0.5, "MainMap", 6));
    g_EMapGroup.push_back(Item(2, 3, "NVR 3", 0, 0.5, "MainMap", 0));  // x 0: stored, not unplaced
    g_EMapGroup.push_back(Item(1, 5, "Dock", 0.2, 0.2, "mainmap"));    // letter case differs
    g_EMapGroup[3].lAlarmTime = g_EMapGroup[3].lInfoOpenTime = 99;
    Load();
    ASSERT_EQ(logic->sets[0].size(), 3u);
    EXPECT_EQ(IconAt(0), (TwPoint{0.5 * 14530 - 240, 0.5 * 10115 - 240}));
    EXPECT_EQ(IconAt(1), (TwPoint{-240, 0.5 * 10115 - 240}));
    EXPECT_EQ(Icon(0).picture, 2);
    EXPECT_EQ(Icon(1).picture, 3);
    EXPECT_EQ(Icon(0).tag, "1");
    EXPECT_EQ(Icon(0).text, "Yard");
    EXPECT_FALSE(Icon(2).visible);
    EXPECT_EQ(Icon(2).tag, "");
    EXPECT_EQ(g_EMapGroup[3].lAlarmTime, 0) << "reset on every item, shown or not";
    EXPECT_EQ(g_EMapGroup[3].lInfoOpenTime, 0);
    const IconGroup& yard = G(0);
    EXPECT_EQ(yard[GC::lbZelm_No].text, "Group : 4");
    EXPECT_EQ(yard[GC::lbName].text, "Group Name : Yard");
    EXPECT_EQ(yard[GC::lbCh_Num].text, "");
    EXPECT_EQ(yard[GC::lbEvent].text, "Event :");
    EXPECT_EQ(G(1)[GC::lbZelm_No].text, "NVR : 3");
    EXPECT_EQ(G(1)[GC::lbName].text, "NVR Name : NVR 3");
    // The flash frame centred on the icon, the boxes beside it, all hidden.
    EXPECT_EQ(yard[GC::Img_Flash].rect.left, IconAt(0).x - 120);
    EXPECT_EQ(yard[GC::ImgInfo].rect.left, IconAt(0).x + 480);
    EXPECT_EQ(yard[GC::ImgInfo].rect.top, IconAt(0).y + 300);
    EXPECT_EQ(yard[GC::ImgInfo].picture, 6);
    EXPECT_EQ(G(1)[GC::ImgInfo].picture, 1) << "place 0 as 1";
    EXPECT_EQ(G(1)[GC::ImgInfo].rect.left, IconAt(1).x + 480);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(G(k)[GC::ImgInfo].visible);
        EXPECT_FALSE(G(k)[GC::Video].visible);
        EXPECT_EQ(G(k)[GC::Video].rect.width, 1500);
    }
    // The icon ends above its own group, and a later group above an earlier.
    EXPECT_GT(Icon(0).z, yard[GC::ImgInfo].z);
    EXPECT_GT(Icon(0).z, yard[GC::Img_Flash].z);
    EXPECT_GT(G(1)[GC::ImgInfo].z, Icon(0).z);
}

TEST_F(EMapTest, UnplacedItemsFollowTheCursorAndANewColumnBeginsBelowTheMap) {
    // Map heights of 10115 (768 pixels) and 1700 (207 pixels).
    struct Case {
        int32_t monitorHeight;
        std::vector<TwPoint> at;
    };
    const Case cases[] = {
        {768, {{500, 500}, {500, 1000}, {500, 1500}, {500, 2000}}},
        {207, {{500, 500}, {500, 1000}, {2200, 200}, {2200, 700}}},
    };
    for (int i = 0; i < 3; ++i) g_EMapGroup.push_back(Item(1, int16_t(i + 1), "G" + std::to_string(i)));
    g_EMapGroup.push_back(Item(1, 9, "Placed", 0.1, 0.1));  // moves no cursor
    g_EMapGroup.push_back(Item(1, 4, "G3"));
    for (const Case& c : cases) {
        g_MonitorInfo = {MonitorInfoItem{0, 0, c.monitorHeight, 1024}};
        Load();
        EXPECT_EQ(IconAt(0), c.at[0]) << c.monitorHeight;
        EXPECT_EQ(IconAt(1), c.at[1]) << c.monitorHeight;
        EXPECT_EQ(IconAt(2), c.at[2]) << c.monitorHeight;
        EXPECT_EQ(IconAt(4), c.at[3]) << c.monitorHeight;
    }
}

TEST_F(EMapTest, StoredPositionsOffTheMapStandAtItsEdgeAndNotANumberIsPlacedByTheCursor) {
    g_EMapGroup.push_back(Item(1, 1, "West", -0.2, 0.5));
    g_EMapGroup.push_back(Item(1, 2, "South", 0.5, 1.5));
    g_EMapGroup.push_back(Item(1, 3, "Lost", std::numeric_limits<double>::quiet_NaN(), 0.5));
    Load();
    EXPECT_EQ(IconAt(0), (TwPoint{-240, 0.5 * 10115 - 240}));
    EXPECT_EQ(IconAt(1), (TwPoint{0.5 * 14530 - 240, 10115 - 240}));
    EXPECT_EQ(IconAt(2), (TwPoint{500, 500}));
    const auto lines = Lines("DrawComponentInMap");
    ASSERT_EQ(lines.size(), 3u) << "one line each";
    EXPECT_EQ(lines[0].rfind("West: ", 0), 0u);
}

TEST_F(EMapTest, TwoItemsAtOnePlaceLeaveTheLaterOnTop) {
    g_EMapGroup.push_back(Item(1, 1, "First", 0.5, 0.5));
    g_EMapGroup.push_back(Item(1, 2, "Second", 0.5, 0.5));
    Load();
    EXPECT_EQ(IconAt(0), IconAt(1));
    EXPECT_GT(Icon(1).z, Icon(0).z);
    for (const EMapControl& c : G(1).controls) EXPECT_GT(c.z, Icon(0).z);
}

TEST_F(EMapTest, AKindOutsideTheMapsHidesEverythingAndKeepsTheBackgroundAndCaptions) {
    g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5));
    Load();
    DrawMain();
    const int16_t set = 0, on = -1;
    logic->SetInformation(set, 2, 0, on);
    view.Tile(0, 0, true);
    dravik.ClearCalls();
    logic->DrawComponentInMap(7, "Elsewhere", 3, 2);
    EXPECT_EQ(logic->iMapMode, 7);
    EXPECT_EQ(logic->sMapName, "Elsewhere");
    EXPECT_EQ(logic->iMapOwner, 2);
    EXPECT_EQ(Disconnects(), 1u);
    ASSERT_EQ(logic->sets[0].size(), 1u);
    for (const EMapControl& c : G(0).controls) EXPECT_FALSE(c.visible);
    EXPECT_EQ(logic->mapPicture, g_AppPath);
    EXPECT_EQ(view.mapLoads.size(), 2u) << "no picture loaded for kind 7";
    EXPECT_EQ(logic->Lb_EmapInfo[0], "Emap Group :");
    EXPECT_EQ(logic->Lb_EmapInfo[1], "MainMap");
}

// The group map, the recorder map and the recorder sub-map, the overview
// map over them, and the double clicks that go down and up between maps.
#include "tests/client/emap/EMapFakes.h"

using namespace emaptest;

namespace emaptest {

// On the 1024 × 768 monitor (map area 14530 × 10115): the main map; group
// "Yard" (id 1) on it; recorder 3's map "Hall NVR" in the yard; its
// sub-map "Hall west" (id 7, on S3); recorder 3 with 16 channel slots.
class EMapMapsTest : public EMapTest {
protected:
    void SetUp() override {
        EMapTest::SetUp();
        g_EMapGroup.push_back(Item(1, 1, "Yard", 0.25, 0.5));
        g_EMapGroup.push_back(Item(2, 3, "Hall NVR", 0.5, 0.5, "Yard"));
        g_EMapGroup.push_back(Item(3, 7, "Hall west", 0.2, 0.4, "S3"));
        g_EMapGroup[1].sMap_Path = "yard.jpg";
        g_EMapGroup[2].sMap_Path = "hall.jpg";
        g_EMapGroup[3].sMap_Path = "hall-west.jpg";
        ZelmInfo& z = g_ZelmInfo[2];
        z.iZelm_Num = 3;
        z.sZelm_Name = "Hall";
        z.sZelm_IP = "10.0.0.3";
        z.iZelm_Maxchannel = 16;
        for (int c = 0; c < 16; ++c) {
            z.iSub_Channel[size_t(c)] = int16_t(c + 1);
            z.sSub_CH_Name[size_t(c)] = "Cam " + std::to_string(c + 1);
            z.sSub_CH_IP[size_t(c)] = "10.0.3." + std::to_string(c + 1);
        }
        Load();
    }
    EMapIconInfo& Icons() { return g_EMapIcon[2]; }
    void PlaceChannel(int c, const std::string& map, double x = 0, double y = 0) {
        Icons().sParent[size_t(c)] = map;
        Icons().dMapX[size_t(c)] = x;
        Icons().dMapY[size_t(c)] = y;
    }
    std::vector<int> Shown(int set) {
        std::vector<int> shown;
        for (size_t k = 0; k < logic->sets[size_t(set)].size(); ++k)
            if (logic->Group(set, int(k))[GC::ImgPoint].visible) shown.push_back(int(k));
        return shown;
    }
};

}  // namespace emaptest

TEST_F(EMapMapsTest, AGroupMapShowsItsMembersItsPictureAndItsParentSmall) {
    g_EMapGroup.push_back(Item(2, 4, "Dock NVR", 0, 0.3, "Yard"));
    g_EMapGroup.push_back(Item(2, 5, "Gate NVR", 0, 0, "yard"));  // letter case differs
    g_EMapGroup.push_back(Item(3, 9, "Odd", 0.1, 0.1, "Yard"));
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    EXPECT_EQ(view.mapLoads.back(), "yard.jpg");
    EXPECT_EQ(logic->mapPicture, "yard.jpg");
    EXPECT_TRUE(logic->frame_imgSmallMapVisible);
    EXPECT_EQ(logic->smallMapPicture, g_AppPath);
    EXPECT_EQ(logic->imgSmallMapToolTip, "MainMap");
    EXPECT_EQ(logic->iParentMapIndex, 0);
    EXPECT_EQ(logic->Img_GroupPicture, 2);
    EXPECT_EQ(logic->Img_GroupToolTip, "Yard");
    EXPECT_EQ(logic->Img_Group.left, 0 + 0.25 * 4050 - 240);
    // Overview at the bottom-right corner: no stored place.
    EXPECT_EQ(logic->frame_imgSmallMap.left, 14530 - 4050);
    EXPECT_EQ(logic->frame_imgSmallMap.top, 10115 - 3150);
    EXPECT_EQ(Shown(0), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(IconAt(1), (TwPoint{0.5 * 14530 - 240, 0.5 * 10115 - 240}));
    EXPECT_EQ(IconAt(3), (TwPoint{-240, 0.3 * 10115 - 240}));
    for (int k : {1, 3, 5}) EXPECT_EQ(Icon(k).picture, 3) << k;
    EXPECT_EQ(G(1)[GC::lbZelm_No].text, "NVR : 3");
    EXPECT_EQ(G(1)[GC::lbEvent].text, "Event :");
    EXPECT_EQ(G(5)[GC::lbZelm_No].text, "") << "a sub-map's captions stay as they were";
    EXPECT_EQ(logic->Lb_EmapInfo[0], "Emap Group :");
    EXPECT_EQ(logic->Lb_EmapInfo[1], "Yard");
}

TEST_F(EMapMapsTest, OfTwoGroupsWithOneIdTheLaterGivesThePictureOverviewAndMarker) {
    g_EMapGroup.push_back(Item(1, 1, "Yard copy", 0.75, 0.25));
    g_EMapGroup[4].sMap_Path = "yard-2.jpg";
    g_EMapGroup[4].dSMapX = 0.5;
    g_EMapGroup[4].dSMapY = 0.5;
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    EXPECT_EQ(logic->mapPicture, "yard-2.jpg");
    EXPECT_EQ(logic->Img_GroupToolTip, "Yard copy");
    EXPECT_EQ(logic->frame_imgSmallMap.left, 7265);  // 0.5 × 14530
    EXPECT_EQ(logic->frame_imgSmallMap.top, 5058);   // 0.5 × 10115 = 5057.5, halves to even
}

TEST_F(EMapMapsTest, WithoutAnItemOrParentTheOverviewIsEmptyAndUpLeadsToTheMainMap) {
    logic->DrawComponentInMap(1, "Nowhere", 42, -1);
    EXPECT_EQ(logic->mapPicture, "");
    EXPECT_EQ(logic->smallMapPicture, "");
    EXPECT_EQ(logic->iParentMapIndex, 0);
    EXPECT_TRUE(logic->frame_imgSmallMapVisible);
    logic->imgSmallMap_DblClick();
    EXPECT_EQ(logic->iMapMode, 0);
    EXPECT_EQ(logic->sMapName, "MainMap");
}

TEST_F(EMapMapsTest, ARecorderMapShowsItsSubMapsThenItsPlacedChannels) {
    g_EMapGroup.push_back(Item(3, 8, "Hall east", 0, 0, "S3"));
    g_EMapGroup.push_back(Item(3, 9, "Not ours", 0, 0, "s3"));
    g_EMapGroup.push_back(Item(3, 10, "Nor this", 0, 0, "S03"));
    g_EMapGroup[3].dMapX = g_EMapGroup[3].dMapY = 0;  // "Hall west" unplaced too
    PlaceChannel(0, "Hall NVR");
    PlaceChannel(4, "Hall NVR", 0.5, 0.5);
    PlaceChannel(5, "Hall west");
    Icons().lAlarmTime[9] = 77;
    g_ZelmInfo[2].sSub_CH_IP[6] = "";
    PlaceChannel(6, "Hall NVR");  // no address
    g_EMapGroup[1].lAlarmTime = 5;
    logic->DrawComponentInMap(2, "Hall NVR", 3, -1);
    EXPECT_EQ(logic->sets[1].size(), g_EMapGroup.size());
    EXPECT_EQ(logic->sets[0].size(), 16u);
    EXPECT_EQ(Shown(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(Shown(0), (std::vector<int>{0, 4}));
    // Two unplaced items, then the unplaced channel, in one cursor.
    EXPECT_EQ((TwPoint{G(2, 1)[GC::ImgPoint].rect.left, G(2, 1)[GC::ImgPoint].rect.top}),
              (TwPoint{500, 500}));
    EXPECT_EQ((TwPoint{G(3, 1)[GC::ImgPoint].rect.left, G(3, 1)[GC::ImgPoint].rect.top}),
              (TwPoint{500, 1000}));
    EXPECT_EQ(IconAt(0), (TwPoint{500, 1500}));
    EXPECT_EQ(IconAt(4), (TwPoint{0.5 * 14530 - 240, 0.5 * 10115 - 240}));
    EXPECT_EQ(G(2, 1)[GC::ImgPoint].picture, 8);
    EXPECT_EQ(G(2, 1)[GC::ImgPoint].tag, "3");
    EXPECT_EQ(G(2, 1)[GC::lbZelm_No].text, "NVR : 3");
    EXPECT_EQ(G(2, 1)[GC::lbName].text, "Group Name : Hall west");
    EXPECT_EQ(Icon(4).picture, 5);
    EXPECT_EQ(Icon(4).text, "Cam 5");
    EXPECT_EQ(G(4)[GC::lbCh_Num].text, "CH : 5");
    EXPECT_EQ(G(4)[GC::lbName].text, "NVR Name : Hall");
    EXPECT_EQ(logic->Lb_EmapInfo[0], "NVR : ");
    EXPECT_EQ(logic->Lb_EmapInfo[1], "Hall");
    EXPECT_EQ(logic->Img_GroupPicture, 3);
    EXPECT_EQ(logic->iParentMapIndex, 1) << "the group that holds the recorder map";
    EXPECT_EQ(Icons().lAlarmTime[9], 0);
    EXPECT_EQ(g_EMapGroup[1].lAlarmTime, 0);
}

TEST_F(EMapMapsTest, ARecorderWithoutChannelsOrOutsideTheSixteenShowsNoChannel) {
    PlaceChannel(0, "Hall NVR");
    g_ZelmInfo[2].iZelm_Maxchannel = 0;
    logic->DrawComponentInMap(2, "Hall NVR", 3, -1);
    EXPECT_EQ(logic->sets[0].size(), 1u);
    EXPECT_TRUE(Shown(0).empty());
    logic->DrawComponentInMap(3, "Hall west", 7, 17);
    EXPECT_TRUE(Shown(0).empty());
    EXPECT_EQ(Lines("DrawComponentInMap").size(), 1u);
}

TEST_F(EMapMapsTest, ASubMapShowsItsChannelsAndItsRecorderMapSmall) {
    g_EMapGroup.push_back(Item(1, 3, "Group three"));  // id 3 but no recorder map
    for (int c : {2, 5, 9}) PlaceChannel(c, "Hall west");
    PlaceChannel(3, "hall west");
    g_EMapGroup[2].sName = "MainMap";  // a recorder map named as the main map
    logic->DrawComponentInMap(3, "Hall west", 7, 3);
    EXPECT_EQ(logic->sets[0].size(), 16u);
    EXPECT_EQ(Shown(0), (std::vector<int>{2, 5, 9}));
    EXPECT_EQ(IconAt(2), (TwPoint{500, 500}));
    EXPECT_EQ(IconAt(9), (TwPoint{500, 1500}));
    EXPECT_EQ(logic->iParentMapIndex, 2);
    EXPECT_EQ(logic->smallMapPicture, "hall.jpg");
    EXPECT_EQ(logic->imgSmallMapToolTip, "MainMap") << "text 437";
    EXPECT_EQ(logic->Img_GroupPicture, 8);
    EXPECT_EQ(logic->Img_Group.left, 570);
    EXPECT_EQ(logic->Img_Group.top, 1173);
    EXPECT_EQ(logic->Lb_EmapInfo[1], "Hall west");
    EXPECT_EQ(G(2)[GC::ImgPoint].tag, "");
}

TEST_F(EMapMapsTest, DoubleClicksGoDownAndTheOverviewGoesUp) {
    // Main map: the yard's icon is group 0.
    logic->ImgPoint_DblClick(0);
    EXPECT_EQ(logic->iMapMode, 1);
    EXPECT_EQ(logic->sMapName, "Yard");
    // The group map: the recorder's icon is group 1.
    logic->ImgPoint_DblClick(1);
    EXPECT_EQ(logic->iMapMode, 2);
    EXPECT_EQ(logic->iMapID, 3);
    // The recorder map: a channel icon (first set) does nothing; the
    // sub-map's icon (second set, group 2) opens it with recorder 3.
    PlaceChannel(0, "Hall NVR");
    logic->DrawComponentInMap(2, "Hall NVR", 3, -1);
    logic->ImgPoint_DblClick(0);
    EXPECT_EQ(logic->iMapMode, 2);
    logic->ImgPoint__DblClick(2);
    EXPECT_EQ(logic->iMapMode, 3);
    EXPECT_EQ(logic->sMapName, "Hall west");
    EXPECT_EQ(logic->iMapID, 7);
    EXPECT_EQ(logic->iMapZelm, 3);
    // The second set only on a recorder map.
    logic->ImgPoint__DblClick(2);
    EXPECT_EQ(logic->iMapMode, 3);
    // Up: the recorder map, the yard, the main map.
    logic->imgSmallMap_DblClick();
    EXPECT_EQ(logic->iMapMode, 2);
    EXPECT_EQ(logic->sMapName, "Hall NVR");
    logic->imgSmallMap_DblClick();
    EXPECT_EQ(logic->iMapMode, 1);
    EXPECT_EQ(logic->sMapName, "Yard");
    logic->imgSmallMap_DblClick();
    EXPECT_EQ(logic->iMapMode, 0);
    logic->imgSmallMap_DblClick();
    EXPECT_EQ(logic->iMapMode, 0) << "nothing above the main map";
}

TEST_F(EMapMapsTest, TheRightButtonTogglesTheOverviewsModeAndADrawingResetsIt) {
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    struct Step {
        int16_t button;
        bool manual;
        uint32_t colour;
        const char* caption;
    };
    const Step steps[] = {{2, false, 200, "Drag and Drop to Move"},
                          {1, false, 200, "Drag and Drop to Move"},
                          {2, true, 200u << 16, "Double-click back to previous group"}};
    for (const Step& s : steps) {
        logic->imgSmallMap_MouseDown(s.button);
        EXPECT_EQ(logic->imgSmallMapDragManual, s.manual) << s.button;
        EXPECT_EQ(logic->Lb_SmallMapBackColor, s.colour);
        EXPECT_EQ(logic->Lb_SmallMapCaption, s.caption);
    }
    logic->imgSmallMap_MouseDown(2);
    logic->DrawComponentInMap(1, "Yard", 1, -1);
    EXPECT_TRUE(logic->imgSmallMapDragManual);
    // Keeping the frame inside the map area.
    const double spanX = 14530 - 4050;
    const std::pair<int16_t, int16_t> cases[] = {
        {-300, 0}, {int16_t(spanX + 1), int16_t(spanX)}, {1200, 1200}};
    for (const auto& [in, out] : cases) {
        int16_t left = in, top = 100;
        logic->CorrectSmallMapPosition(left, top);
        EXPECT_EQ(left, out) << in;
        EXPECT_EQ(logic->frame_imgSmallMap.left, out);
        EXPECT_EQ(top, 100);
    }
}

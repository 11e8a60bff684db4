// The information boxes' three appearances: where the tile and the rows go
// inside a box picture wherever it stands, the rows' colour, the event row
// and its picture, and which calls stop a tile's video.
#include "tests/client/emap/EMapFakes.h"

using namespace emaptest;

namespace emaptest {

// A box picture at 3000, 2000 of item 1 of the main map, its tile 1500 wide.
class EMapBoxTest : public EMapTest {
protected:
    void SetUp() override {
        EMapTest::SetUp();
        g_EMapGroup.push_back(Item(1, 1, "Yard", 0.5, 0.5, "MainMap", 4));
        Load();
        Box().rect = {3000, 2000, 3750, 1710};
        dravik.ClearCalls();
    }
    EMapControl& Box() { return G(0)[GC::ImgInfo]; }
    EMapControl& Tile() { return G(0)[GC::Video]; }
    EMapControl& Row(GC row) { return G(0)[row]; }
    void Show(int16_t mode, int16_t alarm = 0, int16_t set = 0) {
        logic->SetInformation(set, mode, 0, alarm);
    }
};

}  // namespace emaptest

TEST_F(EMapBoxTest, TheWorkedExampleLaysTheTileAndRowsOutInsideTheBox) {
    struct Case {
        int16_t place;
        int16_t mode;
        double tileLeft;
        double column;
        double rowWidth;
    };
    const Case cases[] = {
        {4, 2, 3500, 5100, 1485}, {4, 1, -1, 3500, 3250},  // rows end at the box's right edge
        {2, 2, 3150, 4750, 1485}, {2, 1, -1, 3150, 3600}, {0, 2, 3500, 5100, 1485},  // outside 1-8: as 1
        {9, 1, -1, 3500, 3250},
    };
    for (const Case& c : cases) {
        g_EMapGroup[1].iInfo_Position = c.place;
        Tile().rect.left = -1;
        Show(c.mode);
        EXPECT_EQ(Tile().rect.left, c.tileLeft) << c.place << "/" << c.mode;
        EXPECT_EQ(Tile().rect.top, 2100);
        for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent})
            EXPECT_EQ(Row(row).rect.left, c.column) << c.place << "/" << c.mode;
        for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num})
            EXPECT_EQ(Row(row).rect.width, c.rowWidth) << c.place << "/" << c.mode;
        EXPECT_EQ(Row(GC::lbZelm_No).rect.top, 2200);
        EXPECT_EQ(Row(GC::lbName).rect.top, 2550);
        EXPECT_EQ(Row(GC::lbCh_Num).rect.top, 2900);
        EXPECT_EQ(Row(GC::lbEvent).rect.top, 3250);
        EXPECT_TRUE(Box().visible);
        EXPECT_EQ(Tile().visible, c.mode == 2);
    }
}

TEST_F(EMapBoxTest, TheEventRowAndItsPictureFollowTheStoredEventAndTheMapKind) {
    struct Case {
        int16_t mapMode;
        std::string event;
        int16_t alarm;
        std::string row;
        int16_t picture;  // 0: none shown
    };
    const Case cases[] = {
        // An item's box shows its stored event whatever the alarm says.
        {0, "MANUAL", 0, "Event :", 11},
        {0, "manual", 0, "Event :", 14},
        {0, "", 0, "Event :", 14},
        {0, "MD", -1, "Event :", 1},
        // A channel's box only with the alarm.
        {2, "MANUAL", -1, "Event :", 11},
        {2, "MANUAL", 0, "Event :No Event", 0},
        {2, "MANUAL", 1, "Event :No Event", 0},  // only -1 counts
    };
    g_EMapIcon[2].iInfo_Position[0] = 4;
    for (const Case& c : cases) {
        logic->iMapMode = c.mapMode;
        logic->iMapID = 3;
        g_EMapGroup[1].sAlarmEvent = c.event;
        g_EMapIcon[2].sAlarmEvent[0] = c.event;
        Show(2, c.alarm);
        const EMapControl& picture = G(0)[GC::Img_EventType];
        EXPECT_EQ(Row(GC::lbEvent).text, c.row) << c.mapMode << " " << c.event << " " << c.alarm;
        EXPECT_EQ(picture.visible, c.picture != 0) << c.mapMode << " " << c.event << " " << c.alarm;
        if (c.picture != 0) {
            EXPECT_EQ(picture.picture, c.picture) << c.event;
        }
        for (GC row : {GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent})
            EXPECT_EQ(Row(row).red, c.alarm == -1);
        // The picture directly right of the row's text.
        EXPECT_EQ(picture.rect.left, Row(GC::lbEvent).rect.left + 100.0 * double(c.row.size()));
        EXPECT_EQ(picture.rect.top, 3250);
    }
    // Mode 1 writes "No Event" and whitens the rows whatever the item holds.
    Show(1, -1);
    EXPECT_EQ(Row(GC::lbEvent).text, "Event :No Event");
    EXPECT_FALSE(Row(GC::lbZelm_No).red);
    EXPECT_FALSE(G(0)[GC::Img_EventType].visible);
}

TEST_F(EMapBoxTest, OnlyAShownTileIsStoppedAndModeOneStopsItAgain) {
    pellion::CPellionCtrl* tile = view.Tile(0, 0, true);
    // Connected while hidden: mode 2 keeps its video and shows it.
    dravik.ConnectVideo(2047, tile, "127.0.0.2", 80, 9877, "admin", "x", 1, 0, 0);
    Show(2);
    EXPECT_EQ(Disconnects(), 0u);
    EXPECT_TRUE(Tile().visible);
    // Shown and then mode 2 again: stopped and shown again without video.
    Show(2);
    EXPECT_EQ(Disconnects(), 1u);
    EXPECT_TRUE(Tile().visible);
    // Shown and then mode 1: stopped at once and a second time.
    dravik.ClearCalls();
    Show(1);
    EXPECT_EQ(Disconnects(), 2u);
    EXPECT_FALSE(Tile().visible);
    // Mode 3 on a hidden tile sends nothing and keeps the rows' colour.
    Show(2, -1);
    dravik.ClearCalls();
    Tile().visible = false;
    const double column = Row(GC::lbName).rect.left;
    Show(3);
    EXPECT_EQ(Disconnects(), 0u);
    EXPECT_TRUE(Row(GC::lbZelm_No).red);
    EXPECT_EQ(Row(GC::lbName).rect.left, column);
    for (GC c :
         {GC::ImgInfo, GC::Video, GC::lbZelm_No, GC::lbName, GC::lbCh_Num, GC::lbEvent, GC::Img_EventType})
        EXPECT_FALSE(G(0)[c].visible);
}

TEST_F(EMapBoxTest, ASetOtherThanTheTwoChangesNothingAndRaisingTakesAnyOtherAsTheSecond) {
    const IconGroup before = G(0);
    const uint64_t stack = logic->StackCount();
    Show(2, -1, 2);
    EXPECT_EQ(logic->StackCount(), stack);
    EXPECT_FALSE(G(0)[GC::ImgInfo].visible);
    EXPECT_EQ(G(0)[GC::lbEvent].text, before[GC::lbEvent].text);
    const int16_t other = 2;
    logic->Info_BringToFront(other, 0);
    EXPECT_EQ(logic->Group(1, 0)[GC::ImgPoint].z, logic->StackCount());
    // The raise order: box picture first, icon last.
    Show(1);
    uint64_t z = 0;
    for (const EMapControl& c : G(0).controls) {
        EXPECT_GT(c.z, z);
        z = c.z;
    }
    EXPECT_EQ(z, logic->StackCount());
}

TEST_F(EMapBoxTest, AnEntryThatCannotBeReadLogsAndShowsTheUnknownEvent) {
    logic->iMapMode = 2;
    logic->iMapID = 17;  // no such recorder
    Show(2);
    EXPECT_EQ(Lines("SetInformation").size(), 1u);
    EXPECT_EQ(Row(GC::lbEvent).text, "Event :");
    EXPECT_EQ(G(0)[GC::Img_EventType].picture, 14);
    EXPECT_EQ(Tile().rect.left, 3500) << "laid out as place 1";
    logic->SetInformation(0, 2, 5, -1);
    EXPECT_EQ(Lines("SetInformation").size(), 2u) << "a box beyond the arrays";
}

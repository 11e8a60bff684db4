// The alarms on the e-map: events, the flash and alarm-end ticks, clicks.
#include "client/emap/EMapAlarms.h"
#include "common/config/Module_DB_Access_Users.h"
#include "tests/client/emap/EMapFakes.h"
#include "tests/client/emap/EMapStation.h"

#include <chrono>

namespace emaptest {

// The station of tests/client/emap/EMapStation.h, loaded on the main map.
class EMapAlarmsTest : public EMapTest {
protected:
    static constexpr int kCam1 = 2 * 64, kCam2 = kCam1 + 1, kCam3 = kCam1 + 2, kCam4 = kCam1 + 3;
    static constexpr int kDock1 = 3 * 64, kGate1 = 4 * 64;

    void SetUp() override {
        EMapTest::SetUp();
        SetUpHallStation();
        Load();
    }
    void Event(int gc, const std::string& name = "MD") {
        logic->EventReceive(std::to_string(gc) + "," + name + ",1750000000,0");
    }
    void Seconds(int s) { clock.Advance(std::chrono::seconds(s)); }
    EMapAlarms& Alarms() { return logic->alarms; }
    EMapIconInfo& Hall() { return g_EMapIcon[2]; }
    // (key, channel id) of every ConnectVideo so far.
    std::vector<std::pair<int, int>> Connects() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& call : dravik.CallsOf(1))
            out.emplace_back(call.args[0].toInt(), call.args[7].toInt());
        return out;
    }
    bool BoxOpen(int k, int set = 0) { return G(k, set)[GC::ImgInfo].visible; }
    std::vector<int16_t> Frames() {
        std::vector<int16_t> f;
        for (const auto& item : g_EMapGroup) f.push_back(item.iAlarmFrame);
        return f;
    }
    void DrawHall() { logic->DrawComponentInMap(2, "Hall NVR", 3, -1); }
};

TEST_F(EMapAlarmsTest, IntakeTakesTheChannelAndEventAndIgnoresBadStrings) {
    Event(kCam1, "_MD");
    EXPECT_EQ(Hall().sAlarmEvent[0], "MD") << "an event's end flashes like its start";
    EXPECT_EQ(Hall().iAlarmFrame[0], 1);
    const auto frames = Frames();
    const auto connects = Connects();
    Seconds(20);
    logic->EventReceive(std::to_string(kCam1) + ",_MD,1,77");  // other time and trigger id
    EXPECT_EQ(Frames(), frames);
    EXPECT_EQ(Connects().size(), connects.size() + 1) << "the same reopening once the box's time is over";
    EXPECT_EQ(Connects().back(), connects.back());

    for (const std::string bad : {"1024,MD,0,0", "abc,MD,0,0", "128", "-1,MD"}) {
        const size_t before = Lines("EventReceive").size();
        logic->EventReceive(bad);
        EXPECT_EQ(Lines("EventReceive").size(), before + 1) << bad;
    }
    Event(kCam1 + 12);  // no address: silently nothing
    EXPECT_EQ(Lines("EventReceive").size(), 4u);
    EXPECT_EQ(Hall().iAlarmFrame[12], 0);
}

TEST_F(EMapAlarmsTest, AutoSwitchDrawsTheChannelsMapAndOpensItsOwnBox) {
    logic->Chk_AutoSwitch = true;
    Event(kCam1);
    EXPECT_EQ(logic->iMapMode, 2);
    EXPECT_EQ(logic->iMapID, 3);
    EXPECT_EQ(logic->sMapName, "Hall NVR");
    EXPECT_TRUE(BoxOpen(0));
    EXPECT_TRUE(G(0)[GC::lbZelm_No].red);
    EXPECT_TRUE(G(0)[GC::Video].visible);
    EXPECT_EQ(Connects(), (std::vector<std::pair<int, int>>{{2047, 300}}));
    for (size_t k = 0; k < logic->sets[1].size(); ++k) EXPECT_FALSE(BoxOpen(int(k), 1)) << "no item box";

    Event(kCam3);  // on the sub-map
    EXPECT_EQ(logic->iMapMode, 3);
    EXPECT_EQ(logic->iMapID, 7);
    EXPECT_EQ(logic->iMapOwner, 3);
    EXPECT_EQ(Connects().back(), (std::pair{2049, 302}));

    logic->DrawComponentInMap(0, "MainMap", 0, -1);
    Event(kCam4);  // on no map: no switch, only the channel marked
    EXPECT_EQ(logic->iMapMode, 0);
    EXPECT_EQ(Hall().iAlarmFrame[3], 1);
}

TEST_F(EMapAlarmsTest, WithoutSwitchTheMapsAboveAreMarkedAndTheMainMapIconsBoxShowsTheChannel) {
    Event(kCam1);
    EXPECT_EQ(logic->iMapMode, 0);
    EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 1, 1, 0, 0, 0})) << "Yard and Hall NVR, main map excepted";
    EXPECT_EQ(g_EMapGroup[1].sAlarmEvent, "MD");
    EXPECT_TRUE(BoxOpen(0));
    EXPECT_TRUE(G(0)[GC::lbZelm_No].red);
    EXPECT_FALSE(BoxOpen(3)) << "Dock NVR is not alarmed";
    EXPECT_EQ(Connects(), (std::vector<std::pair<int, int>>{{2047, 300}}));
    EXPECT_EQ(g_EMapGroup[1].iAlarmRecorder, 2);
    EXPECT_EQ(g_EMapGroup[1].iAlarmChannel, 0);
}

TEST_F(EMapAlarmsTest, ABoxOpenedByAnAlarmIsLeftAloneForTenSeconds) {
    logic->Chk_AutoSwitch = true;
    Event(kCam1);
    Alarms().Timer_Flash_Timer();
    Alarms().Timer_Flash_Timer();
    Seconds(5);
    Event(kCam1, "VL");
    EXPECT_EQ(Hall().sAlarmEvent[0], "VL");
    EXPECT_EQ(Hall().iAlarmFrame[0], 1) << "the flash starts again";
    EXPECT_EQ(Connects().size(), 1u) << "not reconnected";
    Seconds(7);
    Event(kCam1);
    EXPECT_EQ(Connects().size(), 2u) << "12 s after: reopened";
    EXPECT_EQ(dravik.CallIds().back(), 1);

    // On the main map the first alarmed item within its ten seconds stops
    // the later ones; once they passed, it shows the later channel.
    logic->Chk_AutoSwitch = false;
    logic->DrawComponentInMap(0, "MainMap", 0, -1);
    Seconds(20);
    Event(kCam1);
    Seconds(2);
    Event(kDock1);
    EXPECT_FALSE(BoxOpen(3)) << "Yard's box held the reaction";
    Seconds(9);
    Event(kDock1);
    EXPECT_TRUE(BoxOpen(3));
    EXPECT_EQ(g_EMapGroup[1].iAlarmRecorder, 3);
    const auto c = Connects();
    EXPECT_EQ(std::vector(c.end() - 2, c.end()),
              (std::vector<std::pair<int, int>>{{2047, 400}, {2050, 400}}));
}

TEST_F(EMapAlarmsTest, TheGroupsLevelDecidesBetweenVideoAndRefusal) {
    struct Case {
        int16_t group, channel, loginGroup;
        bool video;
    };
    for (const Case t : {Case{3, 2, 0, false}, Case{3, 3, 0, true}, Case{3, 3, 4, false}}) {
        g_UserGroup[0].iPower = t.group;
        g_ZelmInfo[2].iPower[0] = t.channel;
        g_LoginUserGroup = t.loginGroup;
        const size_t before = Connects().size();
        Seconds(20);
        Event(kCam1);
        pellion::CPellionCtrl* tile = view.Tile(0, 0, false);
        ASSERT_TRUE(tile);
        EXPECT_EQ(Connects().size(), before + (t.video ? 1 : 0)) << t.group << " " << t.channel;
        EXPECT_EQ(tile->sOsdString().toStdString(), t.video ? "" : "No Authorization");
        EXPECT_EQ(tile->lOsdPosition(), 4);
        EXPECT_EQ(tile->lOsdSize(), 12);
        EXPECT_FALSE(tile->bOsdBkTrans());
    }
}

TEST_F(EMapAlarmsTest, AnAlarmedIconFlashesThroughEightPicturesAndTheSecondShiftsIt) {
    DrawHall();
    Hall().iAlarmFrame[0] = 1;
    Hall().iAlarmFrame[3] = 1;  // a channel with no icon on the map
    std::vector<int16_t> pictures;
    for (int i = 0; i < 9; ++i) {
        Alarms().Timer_Flash_Timer();
        pictures.push_back(G(0)[GC::Img_Flash].picture);
    }
    EXPECT_EQ(pictures, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 1}));
    EXPECT_TRUE(G(0)[GC::Img_Flash].visible);
    EXPECT_FALSE(G(3)[GC::Img_Flash].visible) << "an invisible icon does not flash";
    EXPECT_EQ(Hall().iAlarmFrame[3], 1);

    for (auto [from, to] : {std::pair<int16_t, int16_t>{3, 1}, {5, 6}, {0, 0}}) {
        Hall().iAlarmFrame[0] = from;
        Alarms().DurationTime_Timer();
        EXPECT_EQ(Hall().iAlarmFrame[0], to) << from;
    }
}

TEST_F(EMapAlarmsTest, ABoxClosesAtTheFirstTickTenSecondsAfterItOpened) {
    logic->Chk_AutoSwitch = true;
    Event(kCam1);
    clock.SetNow({1'750'000'000 - 3600, 0});  // the wall clock set back an hour
    for (int s = 1; s <= 9; ++s) {
        Seconds(1);
        Alarms().DurationTime_Timer();
        ASSERT_TRUE(BoxOpen(0)) << s;
    }
    pellion::CPellionCtrl* tile = view.Tile(0, 0, false);
    const size_t disconnects = Disconnects();
    Seconds(1);
    Alarms().DurationTime_Timer();
    EXPECT_FALSE(BoxOpen(0));
    EXPECT_FALSE(G(0)[GC::Video].visible);
    ASSERT_GT(Disconnects(), disconnects);
    EXPECT_EQ(dravik.CallsOf(2).back().args[0].value<QObject*>(), static_cast<QObject*>(tile));
    EXPECT_NE(Hall().iAlarmFrame[0], 0) << "the icon goes on flashing";

    // A hidden icon's box on a recorder's map is not closed.
    G(3)[GC::ImgInfo].visible = true;
    Hall().lAlarmTime[3] = 1;
    Alarms().DurationTime_Timer();
    EXPECT_TRUE(BoxOpen(3));
    // With no items beyond the main map nothing is closed.
    g_EMapGroup.resize(1);
    G(0)[GC::ImgInfo].visible = true;
    Alarms().DurationTime_Timer();
    EXPECT_TRUE(BoxOpen(0));
}

TEST_F(EMapAlarmsTest, ItemClicksActOnceTenSecondsPassedAndShowTheAlarmChannel) {
    Seconds(20);
    Alarms().ImgPoint_Click(0);  // Yard, not alarmed: information only
    EXPECT_TRUE(BoxOpen(0));
    EXPECT_FALSE(G(0)[GC::Video].visible);
    const auto z = logic->StackCount();
    Seconds(10);
    Alarms().ImgPoint_Click(0);
    EXPECT_EQ(logic->StackCount(), z) << "not even raised";
    Seconds(1);
    Alarms().ImgPoint_Click(0);
    EXPECT_GT(logic->StackCount(), z);

    Event(kCam2);  // Yard alarmed by channel 2 of recorder 3
    Seconds(11);
    dravik.ClearCalls();
    Alarms().ImgPoint_Click(0);
    EXPECT_EQ(Connects(), (std::vector<std::pair<int, int>>{{2047, 301}}));
    EXPECT_TRUE(G(0)[GC::lbZelm_No].red);
    EXPECT_NE(g_EMapGroup[1].iAlarmFrame, 0) << "an item click acknowledges nothing";
}

TEST_F(EMapAlarmsTest, ChannelClicksOpenRaiseAndAcknowledge) {
    DrawHall();
    Alarms().ImgPoint_Click(0);  // unalarmed: video, white
    EXPECT_EQ(Connects().size(), 1u);
    EXPECT_FALSE(G(0)[GC::lbZelm_No].red);
    Alarms().ImgPoint_Click(0);  // its tile plays: only raised
    EXPECT_EQ(Connects().size(), 1u);

    // Two alarmed channels of the map: the first click keeps the maps above.
    Event(kCam1);
    Event(kCam2);
    Event(kGate1);  // another recorder in the same group
    Alarms().ImgPoint_Click(0);
    EXPECT_EQ(Hall().iAlarmFrame[0], 0);
    EXPECT_FALSE(G(0)[GC::Img_Flash].visible);
    EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 1, 1, 0, 0, 1}));
    Alarms().ImgPoint_Click(1);
    EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 0, 0, 0, 0, 1}))
        << "Gate NVR's alarm does not hold the yard";
    EXPECT_TRUE(G(1)[GC::lbZelm_No].red);
}

TEST_F(EMapAlarmsTest, AnAlarmedSubMapHoldsTheMapsAboveARecordersMap) {
    DrawHall();
    Event(kCam3);
    Event(kCam1);
    EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 1, 1, 1, 0, 0}));
    Alarms().ImgPoint_Click(0);
    EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 1, 1, 1, 0, 0}));
    // On the sub-map its own acknowledgement clears the maps above.
    logic->DrawComponentInMap(3, "Hall west", 7, 3);
    Alarms().ImgPoint_Click(2);
    EXPECT_EQ(Frames(), (std::vector<int16_t>{0, 0, 0, 0, 0, 0}));
}

TEST_F(EMapAlarmsTest, SecondSetAndBoxPictureClicksOnlyRaise) {
    Event(kCam1);
    for (auto [kind, name, id, owner] :
         {std::tuple<int16_t, const char*, int16_t, int16_t>{0, "MainMap", 0, -1},
          {1, "Yard", 1, -1},
          {3, "Hall west", 7, 3}}) {
        logic->DrawComponentInMap(kind, name, id, owner);
        const auto frames = Frames();
        const size_t calls = dravik.Calls().size();
        const auto z = logic->StackCount();
        Alarms().ImgPoint__Click(0);
        Alarms().ImgInfo_Click(0);
        Alarms().ImgInfo__Click(0);
        EXPECT_EQ(Frames(), frames) << kind;
        EXPECT_EQ(dravik.Calls().size(), calls) << kind;
        EXPECT_FALSE(BoxOpen(0, 1)) << kind;
        EXPECT_GT(logic->StackCount(), z) << kind;
    }
}

}  // namespace emaptest

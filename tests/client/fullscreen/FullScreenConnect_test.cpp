// The panes' channels and streams: the connect timer, one pane per tick
// with three attempts for a refused one; patterns; the state texts of the
// tiles' events; and the ten-minute reconnection.
#include "tests/client/fullscreen/FullScreenFixture.h"

#include "common/runtime/PatternInfo.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>

#include <ctime>

namespace fullscreentest {
namespace {

using ::testing::ElementsAre;

class FullScreenConnectTest : public FullScreenTest {
protected:
    void SetUp() override {
        FullScreenTest::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 16));
        g_ZelmInfo[0].iZelm_HttpPort = 80;
        g_ZelmInfo[0].sZelm_UserName = "admin";
        g_ZelmInfo[0].sZelm_Password = "pass";
    }
    // Binds window 0 on cells of `split` holding `channels`, its calls
    // forgotten.
    void Bind(int16_t split, const std::vector<int32_t>& channels) {
        StoreCells(split, channels);
        logic->SetFullscreenIndex(0);
        dravik.ClearCalls();
    }
    std::vector<int16_t> Finished(int count) {
        return {State().TileConnected.begin(), State().TileConnected.begin() + count};
    }
};

TEST_F(FullScreenConnectTest, TheTimerConnectsOnePanePerTickAndThenIsReady) {
    Bind(4, {0, 1, 2, 3});
    // The binding marks the panes; the connects are the timer's.
    EXPECT_EQ((std::vector<int32_t>(State().TileChannel.begin(), State().TileChannel.begin() + 5)),
              (std::vector<int32_t>{0, 1, 2, 3, -1}));
    EXPECT_TRUE(ConnectedPanes().empty());
    for (int tick = 0; tick < 4; ++tick) {
        logic->Timer_ChkConnect_Timer();
        EXPECT_EQ(ConnectedPanes().size(), size_t(tick + 1));
        EXPECT_EQ(State().TileConnected[size_t(tick)], -1) << tick;
        EXPECT_EQ(logic->bConnectReady, 0) << tick;
    }
    EXPECT_THAT(ConnectedPanes(), ElementsAre(0, 1, 2, 3));
    logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(logic->bConnectReady, -1);
    EXPECT_EQ(ConnectedPanes().size(), 4U);
    // The ten arguments of a pane's connect.
    const auto calls = dravik.CallsOf(1);  // a copy: the reference below lives as long as it
    const auto& args = calls.at(2).args;
    EXPECT_EQ(args.at(0).toInt(), 2);
    EXPECT_EQ(args.at(2).toString(), "127.0.0.2");
    EXPECT_EQ(args.at(3).toInt(), 80);
    EXPECT_EQ(args.at(4).toInt(), 9877);
    EXPECT_EQ(args.at(5).toString(), "admin");
    EXPECT_EQ(args.at(6).toString(), "pass");
    EXPECT_EQ(args.at(7).toInt(), 3);
    EXPECT_EQ(args.at(8).toInt(), 0);
    EXPECT_EQ(args.at(9).toInt(), 0);
}

TEST_F(FullScreenConnectTest, ARefusedPaneIsTriedOnThreeTicksAndThenTheNextFollows) {
    // Recorder 1 has channels but no address: the control refuses them.
    AddRecorder(1, 16, Slots(1, 0, 4));
    g_ZelmInfo[1].sZelm_IP.clear();
    Bind(4, {0, Gc(1, 2), 1});
    std::vector<std::vector<int>> perTick;
    for (int tick = 0; tick < 5; ++tick) {
        const size_t before = ConnectedPanes().size();
        logic->Timer_ChkConnect_Timer();
        const auto all = ConnectedPanes();
        perTick.emplace_back(all.begin() + long(before), all.end());
        if (tick == 2) {
            EXPECT_EQ(Finished(3), (std::vector<int16_t>{-1, 0, 0}));
        }
    }
    EXPECT_EQ(perTick, (std::vector<std::vector<int>>{{0}, {1}, {1}, {1}, {2}}));
    EXPECT_EQ(Finished(3), (std::vector<int16_t>{-1, -1, -1}));
    EXPECT_EQ(State().TileAttempts[1], 3);
    EXPECT_EQ(Cells().Channel[1], Gc(1, 2));
}

TEST_F(FullScreenConnectTest, APaneTheGroupMayNotSeeIsFinishedAtOnceWithoutAStream) {
    Bind(4, {0, 1});
    g_ZelmInfo[0].iPower[5] = 1;  // below the group's level 3
    // As a channel chosen for a pane is given to the timer.
    State().TileChannel[0] = 5;
    State().TileConnected[0] = 0;
    logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(State().TileConnected[0], -1);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(1)) << "the next pane in the same tick";
    logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(logic->bConnectReady, -1);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(1));
}

TEST_F(FullScreenConnectTest, CellsThatCannotShowLeaveTheirPanesEmpty) {
    g_ZelmInfo[0].iPower[2] = 1;  // not for the group
    // An unconfigured slot, a hidden channel, one out of range, and one beyond the split.
    Bind(4, {20, 2, 2000, 3, 4});
    EXPECT_EQ((std::vector<int32_t>(State().TileChannel.begin(), State().TileChannel.begin() + 5)),
              (std::vector<int32_t>{-1, -1, -1, 3, -1}));
    EXPECT_EQ(logs.size(), 1U);
    // A pane channel out of range empties its pane, with one log line.
    logs.clear();
    State().TileChannel[0] = 5000;
    logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(State().TileChannel[0], -1);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(3));
    EXPECT_EQ(logs.size(), 1U);
}

TEST_F(FullScreenConnectTest, TheStateTextsFollowTheStatusWhenTheChannelsTextIsOn) {
    UseMonitors({{0, 0, 1920, 1000}});
    Bind(4, {0, 1});  // panes of 500 pixels: state texts of 50 points
    struct Case {
        int32_t status;
        const char* text;      // nullptr: the pane is left as it was
        bool caption = false;  // the pane's own caption
    };
    const Case cases[] = {{0, nullptr},      {1, nullptr, true}, {2, "Event Trigger"}, {3, "Connecting"},
                          {4, "Video Loss"}, {5, nullptr, true}, {6, nullptr}};
    // GlobalChannel 0 is a channel like any other.
    Tile(0)->SetlCurrentChannel(0);
    logic->OSDOnOff(0, true);
    for (const Case& c : cases) {
        Tile(0)->SetsOsdString("before");
        Tile(0)->SetlOsdSize(12);
        view.osdPosition[0] = 0;
        panes[0]->osdColour = {};
        logic->Video_OnConnectionStatus(0, 0, c.status);
        if (c.caption) {
            EXPECT_EQ(Tile(0)->sOsdString().toStdString(), "NVR # 1 Video : 1 [ Cam ] ") << c.status;
            EXPECT_EQ(view.osdPosition[0], 0) << c.status;
            EXPECT_EQ(panes[0]->osdColour, (std::array<int32_t, 6>{255, 0, 0, -1, -1, -1})) << c.status;
            continue;
        }
        if (!c.text) {
            EXPECT_EQ(Tile(0)->sOsdString().toStdString(), "before") << c.status;
            continue;
        }
        EXPECT_EQ(Tile(0)->sOsdString().toStdString(), c.text);
        EXPECT_EQ(view.osdPosition[0], 4) << c.status;
        EXPECT_EQ(Tile(0)->lOsdSize(), 50) << c.status;
        EXPECT_EQ(panes[0]->osdColour, (std::array<int32_t, 6>{255, 0, 0, -1, -1, -1})) << c.status;
        EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{-1, -1, -1})) << c.status;
    }
    // With the channel's text off, or no channel, nothing changes.
    logic->OSDOnOff(0, false);
    Tile(0)->SetsOsdString("before");
    logic->Video_OnConnectionStatus(0, 0, 3);
    Tile(1)->SetlCurrentChannel(-1);
    logic->Video_OnConnectionStatus(1, 0, 3);
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"before", ""}));
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenConnectTest, VideoLossShowsItsTextSizedToThePaneWhateverTheFlagsAndReturnClearsIt) {
    UseMonitors({{0, 0, 1920, 960}});
    Bind(4, {0, 1});  // panes of 480 pixels
    logic->Video_OnVideoLoss(1, 1);
    EXPECT_EQ(Tile(1)->sOsdString().toStdString(), "Video Loss");
    EXPECT_EQ(Tile(1)->lOsdSize(), 48);
    EXPECT_EQ(view.osdPosition[1], 4);
    EXPECT_TRUE(view.bkTrans[1]);
    EXPECT_EQ(panes[1]->osdColour, (std::array<int32_t, 6>{255, 0, 0, -1, -1, -1}));
    logic->Video_OnVideoReturn(1, 1);
    EXPECT_EQ(Tile(1)->sOsdString().toStdString(), "");
}

// ---------------------------------------------------------------- patterns

class FullScreenPatternTest : public FullScreenConnectTest {
protected:
    void SetUp() override {
        FullScreenConnectTest::SetUp();
        std::vector<int32_t> sixteen;
        for (int c = 0; c < 16; ++c) sixteen.push_back(c);
        Bind(16, sixteen);
        g_PatternInfo.clear();
    }
    std::vector<int32_t> CellChannels(int count) {
        return {Cells().Channel.begin(), Cells().Channel.begin() + count};
    }
    std::vector<int32_t> Pending(int count) {
        return {State().TileChannel.begin(), State().TileChannel.begin() + count};
    }
};

TEST_F(FullScreenPatternTest, APatternOfFourOverSixteenCellsTakesTheFirstFourAndKeepsTheRest) {
    AddPattern("Doors", 4, "9,-1,14,15");
    logic->PatternVideo_Connect("Doors");
    EXPECT_EQ(CellChannels(6), (std::vector<int32_t>{9, -1, 14, 15, 4, 5}));
    EXPECT_EQ(Cells().iSplit, 4);
    EXPECT_EQ(logic->iSplitMode, 16) << "a pattern leaves the window's split";
    for (int i = 0; i < fullscreen::kPanes; ++i) EXPECT_EQ(logic->Visible(i), i < 4) << i;
    EXPECT_EQ(Pending(5), (std::vector<int32_t>{9, -1, 14, 15, -1}));
    EXPECT_EQ(Tile(1)->lCurrentChannel(), -1);
    EXPECT_TRUE(ConnectedPanes().empty()) << "the timer connects them";
    for (int tick = 0; tick < 4; ++tick) logic->Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedPanes(), ElementsAre(0, 2, 3));
    EXPECT_EQ(logic->bConnectReady, -1);
}

TEST_F(FullScreenPatternTest, OfTwoPatternsOfOneNameTheLaterIsShown) {
    AddPattern("Yard", 4, "1,2,3,4");
    AddPattern("Other", 4, "5,6,7,8");
    AddPattern("Yard", 6, "10,11,12,13,14,15");
    logic->PatternVideo_Connect("Yard");
    EXPECT_EQ(CellChannels(6), (std::vector<int32_t>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(Cells().iSplit, 6);
}

TEST_F(FullScreenPatternTest, ItemsThatAreNoChannelLeaveTheirPanesEmptyWithOneLineEach) {
    AddPattern("Bad", 4, "x,1024,7");
    logic->PatternVideo_Connect("Bad");
    // Cells 0, 1 and 3 keep their channels; 3 has no item at all.
    EXPECT_EQ(CellChannels(4), (std::vector<int32_t>{0, 1, 7, 3}));
    EXPECT_EQ(Pending(4), (std::vector<int32_t>{-1, -1, 7, -1}));
    EXPECT_EQ(logs.size(), 3U);
    // A name no pattern has hides every pane and keeps the cells.
    logs.clear();
    logic->PatternVideo_Connect("None");
    EXPECT_EQ(CellChannels(4), (std::vector<int32_t>{0, 1, 7, 3}));
    for (int i = 0; i < fullscreen::kPanes; ++i) EXPECT_FALSE(logic->Visible(i)) << i;
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenPatternTest, InitialVideoOfEmptiedCellsReturnsToTheDefaultLayout) {
    AddPattern("Doors", 4, "9,-1,14,15");
    logic->PatternVideo_Connect("Doors");
    logic->OSDOnOff(-1, true);
    Cells() = Module_DB_Access::DefaultFullScreen();
    Cells().iSplit = 4;
    logic->InitialVideo();
    EXPECT_EQ(Cells().iSplit, 16);
    EXPECT_EQ(logic->iSplitMode, 16);
    EXPECT_EQ(Pending(16), CellChannels(16));
    EXPECT_EQ(CellChannels(17).back(), -1);
    EXPECT_EQ(std::count(logic->bOSDOn.begin(), logic->bOSDOn.end(), true), 0);
}

// ---------------------------------------------------------------- reconnection

class FullScreenReconnectTest : public FullScreenConnectTest {
protected:
    // The UTC second of today's hh:mm:ss local time.
    static int64_t LocalSecond(int hour, int minute, int second) {
        std::tm t = rt::LocalTime(1'700'000'000);
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        return int64_t(std::mktime(&t));
    }
    // Reconnects (connects) over five ticks at that local time.
    size_t ReconnectsAt(int64_t second) {
        clock.SetFixed(second);
        dravik.ClearCalls();
        for (int tick = 0; tick < 5; ++tick) logic->Timer1000_Timer();
        return dravik.CallsOf(1).size();
    }
    testsupport::TestClock clock;
};

TEST_F(FullScreenReconnectTest, EveryTenMinuteMarkReconnectsEachPaneWithAChannelOnce) {
    Bind(4, {0, 1, -1, 3});
    for (int tick = 0; tick < 4; ++tick) logic->Timer_ChkConnect_Timer();
    EXPECT_EQ(ReconnectsAt(LocalSecond(12, 10, 0)), 3U);
    EXPECT_THAT(DisconnectedPanes(), ElementsAre(0, 1, 3));
    EXPECT_EQ(ReconnectsAt(LocalSecond(12, 10, 1)), 0U);
    EXPECT_EQ(ReconnectsAt(LocalSecond(12, 15, 0)), 0U);
    EXPECT_EQ(ReconnectsAt(LocalSecond(12, 20, 0)), 3U);
    // Never while a sequence runs in the window.
    g_FullScreenSEQMode[0] = 1;
    EXPECT_EQ(ReconnectsAt(LocalSecond(12, 30, 0)), 0U);
    EXPECT_TRUE(DisconnectedPanes().empty());
}

}  // namespace
}  // namespace fullscreentest

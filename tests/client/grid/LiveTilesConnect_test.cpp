// The connect timer and the pane events on the call-logging streaming
// control: which tile each tick connects, the rights skip within a tick, a
// refused tile's wait, the statuses, video loss and return, detection, and
// the frame-rate title.
#include "tests/client/grid/TilesFixture.h"

#include "platform/rt/Clock.h"

#include <gmock/gmock.h>

namespace gridtest {
namespace {

using ::testing::ElementsAre;
using namespace livegrid;
using namespace std::chrono_literals;

class ConnectTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        rt::SetClock(&clock);
        AddRecorder(0, 8, {{0, 0, 3}, {0, 1, 4}, {0, 2, 9}, {0, 3, 9}});
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_HttpPort = 8080;
        z.iZelm_VideoPort = 9877;
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "secret";
        z.iSub_ChannelID[2] = 33;
        Show(4, "0,1,2,3");
        dravik.ClearCalls();
    }
    void TearDown() override {
        rt::SetClock(nullptr);
        TilesTest::TearDown();
    }

    rt::ManualClock clock;
};

// One tile a tick, lowest first; a channel the group may no longer view is
// passed over and the next candidate connects in the same tick; the group's
// level equal to the channel's passes.
TEST_F(ConnectTest, OneTilePerTickSkippingChannelsTheGroupMayNotView) {
    const int cleans = panes[2]->cleans;
    T().Timer_ChkConnect_Timer();
    ASSERT_EQ(dravik.CallsOf(1).size(), 1u);
    const QVariantList args = dravik.CallsOf(1)[0].args;
    EXPECT_EQ(args.at(0).toInt(), 0);
    EXPECT_EQ(args.at(1).value<QObject*>(), Tile(0));
    EXPECT_EQ(args.mid(2).size(), 8);
    EXPECT_EQ(args.at(2).toString(), "127.0.0.2");
    EXPECT_EQ(args.at(3).toInt(), 8080);
    EXPECT_EQ(args.at(4).toInt(), 9877);
    EXPECT_EQ(args.at(5).toString(), "admin");
    EXPECT_EQ(args.at(6).toString(), "secret");
    EXPECT_EQ(args.at(8).toInt(), 0);
    EXPECT_EQ(args.at(9).toInt(), 0);
    EXPECT_EQ(grid.TileState().g_TileConnected[0], -1);

    g_UserGroup[0].iPower = 5;  // channel 1 (level 4) out of view
    T().Timer_ChkConnect_Timer();
    T().Timer_ChkConnect_Timer();
    T().Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedKeys(), ElementsAre(0, 2, 3));
    EXPECT_EQ(dravik.CallsOf(1)[1].args.at(7).toInt(), 33);
    EXPECT_EQ(grid.TileState().g_TileConnected[1], 0);
    // The pane was cleared right before its connect call.
    EXPECT_EQ(panes[2]->cleans, cleans + 1);
}

// A refused connect leaves the tile a candidate that waits 1 s; the tiles
// after it are tried meanwhile, then it comes round again.
TEST_F(ConnectTest, ARefusedTileWaitsASecondAndGivesWayToTheOthers) {
    dravik.SetResult(1, -1);
    for (int tick = 0; tick < 6; ++tick) T().Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedKeys(), ElementsAre(0, 1, 2, 3));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grid.TileState().g_TileConnected[size_t(i)], 0);

    clock.Advance(990ms);
    T().Timer_ChkConnect_Timer();
    EXPECT_EQ(dravik.CallsOf(1).size(), 4u);
    clock.Advance(10ms);
    dravik.SetResult(1, 1);
    T().Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedKeys(), ElementsAre(0, 1, 2, 3, 0));
    EXPECT_EQ(grid.TileState().g_TileConnected[0], -1);
}

// The wait belongs to the channel refused: a tile given another channel
// is tried on the next tick.
TEST_F(ConnectTest, ANewChannelInARefusedTileIsTriedAtOnce) {
    dravik.SetResult(1, -1);
    T().Timer_ChkConnect_Timer();
    dravik.SetResult(1, 1);
    for (int tick = 0; tick < 4; ++tick) T().Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedKeys(), ElementsAre(0, 1, 2, 3));
    T().Video_DragDrop(0, {"TreeDeviceList", -1, "CH0003"});
    T().Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedKeys(), ElementsAre(0, 1, 2, 3, 3));
    EXPECT_EQ(dravik.CallsOf(1).back().args.at(1).value<QObject*>(), Tile(0));
}

TEST_F(ConnectTest, AGroupThatDoesNotExistConnectsNothing) {
    grid.SetLoginGroupIndex(3);
    T().Timer_ChkConnect_Timer();
    grid.SetLoginGroupIndex(-1);
    T().Timer_ChkConnect_Timer();
    EXPECT_TRUE(dravik.CallsOf(1).empty());
}

// What each status shows: the on-screen text, its colour and the mark.
TEST_F(ConnectTest, StatusesSetTextColourAndMark) {
    const std::array<int32_t, 6> start{7, 7, 7, 7, 7, 7}, dim{30, 30, 30, -1, -1, -1},
        red{255, 0, 0, -1, -1, -1};
    const Rgb before{1, 2, 3};
    struct Case {
        int32_t status;
        std::array<int32_t, 6> colour;
        std::string text;
        Rgb mark;
    };
    const Case cases[] = {
        {-1, dim, "before", kMarkNoStream},  {1, start, "", kMarkVideo},
        {2, start, "Event Trigger", before}, {3, start, "before", kMarkConnecting},
        {4, red, "Video Loss", before},      {5, start, "", kMarkVideo},
        {0, start, "before", before},        {6, start, "before", before},
        {-2, start, "before", before},
    };
    for (const Case& c : cases) {
        panes[2]->SetOsdColor(7, 7, 7, 7, 7, 7);
        panes[2]->SetsOsdString("before");
        panes[2]->SetlOsdSize(1);
        grid.SetStateMark(2, before);
        T().Video_OnConnectionStatus(2, 2, c.status);
        EXPECT_EQ(panes[2]->osdColour, c.colour) << c.status;
        EXPECT_EQ(Tile(2)->sOsdString().toStdString(), c.text) << c.status;
        EXPECT_EQ(grid.Frame(2).stateColour, c.mark) << c.status;
        EXPECT_EQ(Tile(2)->lOsdSize(), grid.OsdSizeOf(2)) << c.status;
    }
    // A pane without a channel takes no status.
    Show(4, "-1");
    grid.SetStateMark(0, before);
    T().Video_OnConnectionStatus(0, -1, 1);
    T().Video_OnVideoLoss(0, -1);
    T().Video_OnIMDetectStart(0, -1);
    EXPECT_EQ(grid.Frame(0).stateColour, before);
}

// Video loss: red "Video Loss" and a yellow mark; the return clears the
// text, keeps the red colour and turns the mark blue. A detection start
// turns it red, the report blue again.
TEST_F(ConnectTest, VideoLossReturnAndDetection) {
    T().Video_OnVideoLoss(1, 1);
    EXPECT_EQ(Tile(1)->sOsdString(), "Video Loss");
    EXPECT_EQ(panes[1]->osdColour, (std::array<int32_t, 6>{255, 0, 0, -1, -1, -1}));
    EXPECT_EQ(grid.Frame(1).stateColour, kMarkVideoLoss);
    T().Video_OnVideoReturn(1, 1);
    EXPECT_EQ(Tile(1)->sOsdString(), "");
    EXPECT_EQ(panes[1]->osdColour[0], 255);
    EXPECT_EQ(grid.Frame(1).stateColour, kMarkVideo);
    T().Video_OnIMDetectStart(1, 1);
    EXPECT_EQ(grid.Frame(1).stateColour, kMarkDetection);
    T().Video_OnIMDetect(1, 1);
    EXPECT_EQ(grid.Frame(1).stateColour, kMarkVideo);
}

// The frame rate joins the title: a 2565-twip title leaves 405 twips beside
// nine icons, where only texts narrower than 27 pixels fit; in the live
// sequence 2325.
TEST_F(ConnectTest, FrameRateTitles) {
    grid.SetVideoArea(171, 120);
    Show(1, "0");
    ASSERT_EQ(grid.Frame(0).title.width, 2565);
    T().Video_OnFrameRate(0, 0, 25);
    EXPECT_EQ(grid.Frame(0).caption, "1:1.");  // 6-pixel characters: four of them
    EXPECT_EQ(grid.Frame(0).tooltip, "Zelm1:CH1-Cam [25]");
    grid.bSEQEnter = -1;
    T().Video_OnFrameRate(0, 0, 12);
    EXPECT_EQ(grid.Frame(0).caption, "Zelm1:CH1-Cam [12]");
    // The rate's own channel names the title, not the pane's.
    T().Video_OnFrameRate(0, 2, 5);
    EXPECT_EQ(grid.Frame(0).tooltip, "Zelm1:CH3-Cam [5]");
    T().Video_OnFrameRate(0, -1, 5);
    T().Video_OnFrameRate(0, 5000, 5);
    EXPECT_EQ(grid.Frame(0).tooltip, "Zelm1:CH3-Cam [5]");
    EXPECT_EQ(logs.size(), 1u);
}

}  // namespace
}  // namespace gridtest

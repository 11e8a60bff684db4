// The wall's panes and their streams: the record's channels handed to the
// connect timer, one pane per tick, a refused pane tried three times and
// then left, the texts of the tiles' events and a shown pane's OSD codes.
#include "tests/client/wall/WallFixture.h"

#include <gmock/gmock.h>

namespace walltest {
namespace {

using ::testing::ElementsAre;

class WallConnectTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 16));
        g_ZelmInfo[0].iZelm_HttpPort = 80;
        g_ZelmInfo[0].sZelm_UserName = "admin";
        g_ZelmInfo[0].sZelm_Password = "pass";
    }
    // Binds wall 0 in split `split` of these cells, the rest -1.
    void BindOn(int16_t split, const std::vector<int32_t>& cells) {
        Record().iDS_FixDisplayMode = 2;
        Record().iLastSplit = split;
        Record().Channel.fill(-1);
        for (size_t i = 0; i < cells.size(); ++i) Record().Channel[i] = cells[i];
        Bind();
    }
};

TEST_F(WallConnectTest, ThePanesConnectOnePerTickInPaneOrder) {
    BindOn(9, {-1, -1, 7, -1, -1, 4});
    EXPECT_TRUE(ConnectedPanes().empty()) << "the binding leaves the connects to the timer";
    Tick(1);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(2));
    const auto calls = dravik.CallsOf(1);  // a copy: the reference below lives as long as it
    const auto& args = calls.at(0).args;
    EXPECT_EQ((std::vector<QVariant>(args.begin(), args.end())),
              (std::vector<QVariant>{7, args.at(1), "127.0.0.2", 80, 9877, "admin", "pass", 8, 0, 0}));
    EXPECT_EQ(PaneTable().lConnectRet[2], 1);
    EXPECT_EQ(PaneTable().bConnected[2], -1);
    EXPECT_EQ(panes[2]->cleans, 2) << "cleaned when the panes were assigned and before its connect";
    Tick(3);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(2, 5));
    EXPECT_EQ(Tile(5)->lCurrentChannel(), 4);
}

TEST_F(WallConnectTest, ARefusedPaneIsTriedThreeTimesThenLeftAndTheNextFollows) {
    AddRecorder(1, 16, Slots(1, 0, 4));
    g_ZelmInfo[1].sZelm_IP.clear();  // the control refuses a recorder without an address
    BindOn(4, {Gc(1, 2), 3});
    std::vector<std::vector<int>> perTick;
    for (int tick = 0; tick < 5; ++tick) {
        const size_t before = ConnectedPanes().size();
        Tick(1);
        const auto all = ConnectedPanes();
        perTick.emplace_back(all.begin() + long(before), all.end());
    }
    EXPECT_EQ(perTick, (std::vector<std::vector<int>>{{0}, {0}, {0}, {1}, {}}));
    EXPECT_EQ(PaneTable().lConnectRet[0], -1);
    EXPECT_EQ(PaneTable().lChannel[0], Gc(1, 2));
    ASSERT_EQ(logs.size(), 1U);
    EXPECT_THAT(logs[0],
                ::testing::StartsWith("Form_VideoWall - Timer_ChkConnect_Timer: pane 1: channel 66"));
    // The console queues the pane again: three attempts anew.
    PaneTable().bConnected[0] = 0;
    Tick(4);
    const std::vector<int> all = ConnectedPanes();
    EXPECT_EQ(std::count(all.begin(), all.end(), 0), 6);
    // Assigned again by a split change after two refusals: three attempts anew.
    logic->ChangeVideoWallSplit(4, 0);
    Tick(2);
    logic->ChangeVideoWallSplit(4, 0);
    dravik.ClearCalls();
    Tick(4);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(0, 0, 0, 1));
}

TEST_F(WallConnectTest, PanesThatCannotShowStayEmptyAndNeverHoldTheOthersBack) {
    g_ZelmInfo[0].iPower[2] = 1;  // below the group's level 3
    g_ZelmInfo[0].sSub_CH_IP[5].clear();
    // Above the level, no camera address, out of range, beyond the split.
    BindOn(4, {2, 5, 2000, 3, 6});
    EXPECT_EQ(PaneChannels(), (std::vector<int32_t>{-1, -1, -1, 3, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "2", "3", "", "5", "6", "7", "8", "9"}));
    logic->VideoConnect();
    EXPECT_THAT(logs, ElementsAre("Form_VideoWall - VideoConnect: cell 3: channel 2000 lies outside 0-1023"));
    // A channel the group may not see that reaches the pane table (as the
    // console puts one there) is finished without a stream, in the same
    // tick as the next pane's connect.
    PaneTable().lChannel[0] = 2;
    Tick(1);
    EXPECT_EQ(PaneTable().bConnected[0], -1);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(3));
    Tick(2);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(3));
}

TEST_F(WallConnectTest, WithoutASplitEveryTileShowsItsNumber) {
    // The wall sequence's wall: no split is applied at its start.
    Record().iDS_DisplayMode = 1;
    Record().sSEQPatternList = "A,B";
    Record().Channel[0] = 1;
    Bind();
    for (int i = 0; i < kPanes; ++i) Tile(i)->SetsOsdString("x");
    logic->VideoConnect();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(PaneChannels(), std::vector<int32_t>(9, -1));
}

TEST_F(WallConnectTest, TheStateTextsFollowTheTilesEvents) {
    BindOn(4, {0, 1});  // panes of 540 pixels: state texts of 54 points
    struct Case {
        int32_t status;
        const char* text;  // nullptr: left as it was
    };
    const Case cases[] = {{0, nullptr},      {1, ""}, {2, "Event Trigger"}, {3, "Connecting"},
                          {4, "Video Loss"}, {5, ""}, {6, nullptr}};
    for (const Case& c : cases) {
        Tile(0)->SetsOsdString("before");
        Tile(0)->SetlOsdSize(12);
        view.osdPosition[0] = 0;
        panes[0]->osdColour = {};
        panes[0]->border = {255, 0, 0};
        logic->Video_OnConnectionStatus(0, 0, c.status);
        EXPECT_EQ(Tile(0)->sOsdString().toStdString(), c.text ? c.text : "before") << c.status;
        // The look is set whatever the status.
        EXPECT_EQ(view.osdPosition[0], 4) << c.status;
        EXPECT_EQ(Tile(0)->lOsdSize(), 54) << c.status;
        EXPECT_EQ(panes[0]->osdColour, (std::array<int32_t, 6>{255, 0, 0, -1, -1, -1})) << c.status;
        EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{-1, -1, -1})) << c.status;
    }
    logic->Video_OnConnectionStatus(0, 0, 3);
    logic->Video_OnFrameRate(0, 0, 0);
    EXPECT_EQ(Tile(0)->sOsdString().toStdString(), "Connecting");
    logic->Video_OnFrameRate(0, 0, 25);
    EXPECT_EQ(Tile(0)->sOsdString().toStdString(), "");

    // Video loss, whatever the pane holds; its return gives the shown look.
    view.bkTrans[1] = false;
    logic->Video_OnVideoLoss(1, 0);
    EXPECT_EQ(Tile(1)->sOsdString().toStdString(), "Video Loss");
    EXPECT_EQ(Tile(1)->lOsdSize(), 54);
    EXPECT_TRUE(view.bkTrans[1]);
    logic->Video_OnVideoReturn(1, 0);
    EXPECT_EQ(Tile(1)->sOsdString().toStdString(), "");
    EXPECT_EQ(view.osdPosition[1], 0);
    EXPECT_EQ(Tile(1)->lOsdSize(), 12);
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(WallConnectTest, AShownPaneTakesItsRecordsSizeAndColourCodes) {
    struct Case {
        int16_t size, colour;
        int32_t points;
        std::array<int32_t, 3> rgb;
    };
    // Codes outside the tables leave what the tile had (22 points, grey).
    const Case cases[] = {{0, 1, 10, {255, 255, 0}},
                          {2, 4, 14, {0, 0, 255}},
                          {1, 6, 12, {255, 255, 255}},
                          {3, 7, 22, {1, 2, 3}}};
    for (const Case& c : cases) {
        Record().OSD_Size[0] = c.size;
        Record().OSD_Color[0] = c.colour;
        BindOn(4, {1});
        Tile(0)->SetlOsdSize(22);
        panes[0]->SetOsdColor(1, 2, 3, -1, -1, -1);
        logic->Video_OnVideoReturn(0, 0);
        EXPECT_EQ(Tile(0)->lOsdSize(), c.points) << c.size;
        EXPECT_EQ(panes[0]->osdColour, (std::array<int32_t, 6>{c.rgb[0], c.rgb[1], c.rgb[2], -1, -1, -1}))
            << c.colour;
    }
}

TEST_F(WallConnectTest, ADetectionFramesAPaneShowingAChannelUntilItsReport) {
    BindOn(4, {0, 1});
    Tick(1);
    logic->Video_OnIMDetectStart(0);
    EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{255, 0, 0}));
    logic->Video_OnIMDetect(0);
    EXPECT_EQ(panes[0]->border, (std::array<int32_t, 3>{-1, -1, -1}));
    // Pane 1 shows nothing yet.
    logic->Video_OnIMDetectStart(1);
    EXPECT_EQ(panes[1]->border, (std::array<int32_t, 3>{-1, -1, -1}));
}

}  // namespace
}  // namespace walltest

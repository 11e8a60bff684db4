// The main viewer's life cycle on a recording window and shell: the order
// of the load, what the set-up fills from the recorder table, which fields
// survive a reload, and what the unload keeps of the exit layout.
#include "client/viewer/MainViewerModel.h"

#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using mainviewer::MainViewerModel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { g_MonitorInfo = {MonitorInfoItem{1920, 0, 1080, 1920}, {0, 0, 768, 1024}}; }

    std::vector<std::string> Logged(const std::string& source) const { return logs.Of(source); }

    Record rec;
    FakeView view{rec};
    FakeShell shell{rec};
    LogLines logs;
    MainViewerModel model{logs.Fn()};
};

TEST_F(ModelTest, LoadingPlacesAndDressesTheWindowSetsItUpThenRegistersItAfterTheLanguage) {
    model.Form_Load(view, shell);

    const std::vector<std::string> order{"connect interval 10",
                                         "create tiles",
                                         "icon",
                                         "LbPreset(0) NVR :",
                                         "place 1920,0 1920x1080",
                                         "Skin_Load",
                                         "Skin_Scale",
                                         "first pages",
                                         "Grid_EventInfo_Set",
                                         "osd 0 1",
                                         "osd 63 64",
                                         "PTZChannel -1",
                                         "hide lens",
                                         "TreeDeviceList_Draw",
                                         "Grid_Pattern_Set",
                                         "video status timer",
                                         "ptz lists",
                                         "pattern pictures",
                                         "ptz speed 3",
                                         "pattern rename",
                                         "group ANONYMOUS",
                                         "ChangeMenuPosition 0",
                                         "ListviewforSEQ",
                                         "tooltip tags",
                                         "split page 1",
                                         "split selectors",
                                         "DrawFullscreenGrid",
                                         "blink timers 5000",
                                         "CheckDefaultStart",
                                         "ChangeLanguage",
                                         "Reg_Form Form_MainViewer",
                                         "zelm grid",
                                         "SystemLogRec Open Live Monitor"};
    long last = -1;
    for (const std::string& call : order) {
        const long at = rec.At(call);
        ASSERT_GT(at, last) << call;
        last = at;
    }
    EXPECT_EQ(rec.calls.back(), "SystemLogRec Open Live Monitor");
    EXPECT_EQ(rec.Starting("osd ").size(), 64u);
    EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], -1);
    EXPECT_TRUE(model.Loaded());
    ASSERT_EQ(Logged("Form_MainView - Form_Load : ").size(), 1u) << "the opening's log line";
    // Nothing failed on the way.
    EXPECT_THAT(Logged("Form_MainViewer - Form_Load"), IsEmpty());
    EXPECT_THAT(Logged("Form_MainViewer - Forminitial"), IsEmpty());

    // Every tile waits for a channel, its mark near black.
    const auto& tiles = model.Grid().TileState();
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(tiles.g_TileChannel[size_t(i)], -1);
        EXPECT_EQ(tiles.g_TileConnectRet[size_t(i)], -1);
        EXPECT_EQ(tiles.g_TileConnected[size_t(i)], 0);
        EXPECT_EQ(model.Grid().Frame(i).stateColour, MainViewerModel::kMarkAtStart);
    }
}

TEST_F(ModelTest, WithoutRecordersTheStatusGridStillHasSixteenCellsAndThePtzBoxesStayEmpty) {
    model.Form_Load(view, shell);
    EXPECT_EQ(view.zelmGrid, mainviewer::ZelmGridPlan{});
    EXPECT_EQ(view.zelmGrid.rows * view.zelmGrid.cols, 16);
    EXPECT_EQ(view.zelmGrid.numbered, -1);
    EXPECT_EQ(model.iZelmGridRows, 4);
    EXPECT_EQ(model.iZelmGridCols, 4);
    EXPECT_THAT(view.ptz.recorders, IsEmpty());
    EXPECT_THAT(view.ptz.channels, IsEmpty());
    EXPECT_EQ(model.Grid().iTotalCH, 0);
    EXPECT_EQ(MainViewerModel::RecorderSlotCount(), 0);
}

TEST_F(ModelTest, ThePtzBoxesListEveryRecorderAndItsPtzCamerasRecorderAfterRecorder) {
    AddRecorder(0, 4, {{0, true, "Gate"}, {1, false, "Hall"}, {3, true, "Yard"}}, "North");
    AddRecorder(2, 0, {}, "Empty");  // an address and no channel: its item only
    AddRecorder(5, 2, {{1, true, "Dock"}}, "South");
    // A PTZ camera beyond the channel count is not among the channels.
    g_ZelmInfo[5].sSub_CH_IP[2] = "10.0.5.3";
    g_ZelmInfo[5].bSub_CH_PTZ[2] = -1;
    model.Form_Load(view, shell);
    EXPECT_THAT(view.ptz.recorders, ElementsAre("1:North", "3:Empty", "6:South"));
    EXPECT_THAT(view.ptz.channels, ElementsAre("1:Gate", "4:Yard", "2:Dock"));
    EXPECT_EQ(MainViewerModel::RecorderSlotCount(), 6);
}

TEST_F(ModelTest, TheGroupLabelNamesTheLoginGroupAndAMissingGroupIsLoggedWhileTheSetUpGoesOn) {
    g_UserGroup.assign(2, UserGroupItem{});
    g_UserGroup[1].sName = "Guards";
    g_LoginUserIndex = 0;
    g_LoginUserGroup = 1;
    model.Form_Load(view, shell);
    EXPECT_EQ(view.groupLabel, "Guards");

    rec.calls.clear();
    g_LoginUserGroup = 7;
    model.Form_Load(view, shell);
    EXPECT_EQ(rec.At("group Guards"), -1);
    EXPECT_EQ(Logged("Form_MainViewer - Forminitial").size(), 1u);
    EXPECT_NE(rec.At("ChangeMenuPosition 0"), -1) << "the next step still ran";
}

TEST_F(ModelTest, AFailingStepIsOneLogLineAndTheLoadGoesOnToRegister) {
    rec.failOn = "ChangeLanguage";
    model.Form_Load(view, shell);
    EXPECT_THAT(Logged("Form_MainViewer - Form_Load"), ElementsAre("refused ChangeLanguage"));
    EXPECT_NE(rec.At("Reg_Form Form_MainViewer"), -1);

    // No monitor table: the window keeps its size, the rest still runs.
    logs.lines.clear();
    rec.failOn.clear();
    g_MonitorInfo.clear();
    model.Form_Load(view, shell);
    EXPECT_EQ(Logged("Form_MainViewer - Form_Load").size(), 1u);
    EXPECT_NE(rec.At("Skin_Scale"), -1);
}

TEST_F(ModelTest, TheSetUpClearsTheToolListsManualRecordingAndDigitalPtzOfConfiguredSlotsOnly) {
    AddRecorder(0, 2, {{0}, {1}});
    g_ZelmInfo[0].bDigitalPTZ = {};
    g_ZelmInfo[0].bDigitalPTZ[0] = -1;
    g_ZelmInfo[0].bDigitalPTZ[5] = -1;  // beyond the recorder's channel count
    g_ManualRecList[0] = "1,2";
    model.lMDDisplayCH[3] = 7;
    model.iAudioTile = 4;
    model.Form_Load(view, shell);
    EXPECT_EQ(g_ZelmInfo[0].bDigitalPTZ[0], 0);
    EXPECT_EQ(g_ZelmInfo[0].bDigitalPTZ[5], -1);
    EXPECT_EQ(g_ManualRecList[0], "");
    EXPECT_EQ(model.lMDDisplayCH[3], -1);
    EXPECT_EQ(model.iAudioTile, 0);
}

TEST_F(ModelTest, AReloadKeepsTheSequenceAndSingleViewStateAndSetsTheRestAgain) {
    model.Form_Load(view, shell);
    auto& grid = model.Grid();
    grid.bSEQEnter = -1;
    grid.iPrevSplit = 9;
    grid.bSingleView = -1;
    grid.sSingleViewList = "3,4";
    model.lPTZCh_Enable = 12;
    model.lPTZVideo = 2;
    model.Grid_item = 40;
    model.lAudioState = 17;
    model.bCHStatusHold = -1;
    grid.lDropZelm() = 3;
    model.Form_Unload(view, shell);
    EXPECT_FALSE(model.Loaded());
    EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], 0);

    model.Form_Load(view, shell);
    EXPECT_EQ(grid.bSEQEnter, -1);
    EXPECT_EQ(grid.iPrevSplit, 9);
    EXPECT_EQ(grid.bSingleView, -1);
    EXPECT_EQ(grid.sSingleViewList, "3,4");
    EXPECT_EQ(model.lPTZCh_Enable, -1);
    EXPECT_EQ(model.lPTZVideo, -1);
    EXPECT_EQ(model.Grid_item, 1);
    EXPECT_EQ(model.lAudioState, 3);
    EXPECT_EQ(model.bCHStatusHold, 0);
    EXPECT_EQ(grid.lDropZelm(), -1);
}

// The exit layout: only a fixed start that keeps the last layout writes.
struct UnloadCase {
    int16_t bFixStart;
    int16_t bSEQStart;
    int16_t mode;
    bool writes;
};

TEST_F(ModelTest, UnloadingKeepsTheExitLayoutOnlyForAFixedStartOfTheLastLayout) {
    const UnloadCase cases[] = {
        {-1, 0, 0, false}, {-1, 0, 1, false}, {-1, 0, 2, true}, {0, -1, 2, false}, {0, -1, 0, false},
    };
    std::array<int32_t, 64> channels{};
    channels.fill(-1);
    channels[0] = 70;
    channels[1] = 5;
    view.WithChannels(channels);
    for (const UnloadCase& c : cases) {
        g_DefaultStart = DefaultStartInfo{};
        g_DefaultStart.bFixStart = c.bFixStart;
        g_DefaultStart.bSEQStart = c.bSEQStart;
        g_DefaultStart.iFixDisplayMode = c.mode;
        g_DefaultStart.MVChannel = "unchanged";
        model.Form_Load(view, shell);
        model.Grid().iSplitMode = 1;
        rec.calls.clear();
        model.Form_Unload(view, shell);
        const std::string what =
            std::to_string(c.bFixStart) + "/" + std::to_string(c.bSEQStart) + "/" + std::to_string(c.mode);
        EXPECT_EQ(rec.At("SaveDefaultStart") == 0, c.writes) << what;
        if (!c.writes) {
            EXPECT_EQ(g_DefaultStart.MVChannel, "unchanged") << what;
            continue;
        }
        EXPECT_EQ(g_DefaultStart.iLastSplit, 1);
        // The single tile's channel, then 63 empty tiles.
        std::string expected = "70";
        for (int i = 1; i < 64; ++i) expected += ",-1";
        EXPECT_EQ(g_DefaultStart.MVChannel, expected);
    }
}

TEST_F(ModelTest, UnloadingStopsEveryTileAndUnregistersLastEvenWhenATileFails) {
    model.Form_Load(view, shell);
    rec.calls.clear();
    rec.failOn = "DisconnectVideo 5";
    model.Form_Unload(view, shell);
    EXPECT_EQ(rec.Starting("DisconnectVideo ").size(), 63u);
    EXPECT_EQ(rec.calls.front(), "DisconnectVideo 0");
    EXPECT_EQ(rec.calls.back(), "UnReg_Form Form_MainViewer");
    EXPECT_THAT(Logged("Form_MainViewer - Form_Unload"), ElementsAre("refused DisconnectVideo 5"));
    EXPECT_EQ(Logged("Form_MainView - Form_Unload : ").size(), 1u);
}

TEST(MainViewerModelRules, TheExitLayoutListsTheSplitsTilesThenEmptyTiles) {
    std::array<int32_t, 64> channels{};
    for (int i = 0; i < 64; ++i) channels[size_t(i)] = 100 + i;
    const std::string four = MainViewerModel::MVChannelText(channels, 4);
    EXPECT_EQ(four.substr(0, 16), "100,101,102,103,");
    EXPECT_EQ(std::count(four.begin(), four.end(), ','), 63);
    EXPECT_EQ(std::count(four.begin(), four.end(), '-'), 60);
    EXPECT_EQ(MainViewerModel::MVChannelText(channels, 64).substr(0, 8), "100,101,");
}

}  // namespace
}  // namespace viewertest

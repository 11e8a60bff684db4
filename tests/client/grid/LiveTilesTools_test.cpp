// The tool icons' clicks on the call-logging streaming control: audio,
// keep ratio and enhancement, motion display, reconnect, PTZ and snapshot.
#include "tests/client/grid/TilesFixture.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TestClock.h"

#include <QCoreApplication>
#include <QDateTime>

#include <gmock/gmock.h>

#include <filesystem>

namespace gridtest {
namespace {

using ::testing::ElementsAre;
using namespace livegrid;

class ToolsTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        AddRecorder(0, 8, Slots(0, 0, 8));
        ZelmInfo& z = g_ZelmInfo[0];
        z.iSub_CH_Audio[1] = 1;
        z.iSub_CH_Audio[2] = 2;
        z.bSub_CH_MD_Enable[3] = -1;
        z.bSub_CH_PTZ[4] = z.bSub_CH_PTZ[5] = z.bSub_CH_PTZ[6] = -1;
        z.iSub_CH_Brand[5] = 20;
        z.sSub_CH_MD_FishEyeModeList[6] = "Quad:2,1,0";
        g_UserGroup[0].bAudiokEn = -1;
        g_UserGroup[0].bPTZEn = -1;
        Show(16, "0,1,2,3,4,5,6,1,2,0,0,7,7");
        dravik.ClearCalls();
    }

    // The audio calls since the log was cleared: "2+" PlayAudio2 on, "1-"
    // PlayAudio off, with the tile each went to.
    std::vector<std::string> AudioCalls() {
        std::vector<std::string> out;
        for (const auto& call : dravik.Calls()) {
            if (call.id != 16 && call.id != 32) continue;
            int tile = -1;
            for (int t = 0; t < kTiles; ++t)
                if (call.args.at(0).value<QObject*>() == Tile(t)) tile = t;
            out.push_back(std::to_string(tile) + ":" + (call.id == 32 ? "2" : "1") +
                          (call.args.at(1).toBool() ? "+" : "-"));
        }
        dravik.ClearCalls();
        return out;
    }
};

// Clicks on one tile: a channel with one audio path goes on, off, on; with
// two, on, both, off, on. Another tile's click takes the audio over.
TEST_F(ToolsTest, AudioCycles) {
    struct Step {
        int16_t tile;
        std::vector<std::string> calls;
        int32_t state;
    };
    const Step steps[] = {
        {1, {"1:2-", "1:1+"}, 4}, {1, {"1:2-", "1:1-"}, 3},  {1, {"1:2-", "1:1+"}, 4},
        {2, {"2:2-", "2:1+"}, 4}, {2, {"2:2+", "2:1+"}, 17}, {2, {"2:2-", "2:1-"}, 3},
        {2, {"2:2-", "2:1+"}, 4}, {8, {"8:2-", "8:1+"}, 4},
    };
    for (const Step& s : steps) {
        T().imgICON_Audio_Click(s.tile);
        EXPECT_EQ(AudioCalls(), s.calls) << s.tile;
        EXPECT_EQ(T().lAudioState, s.state) << s.tile;
        EXPECT_EQ(T().iAudioVideo, s.tile + 1);
    }
    // No audio on the channel, no right: nothing.
    T().imgICON_Audio_Click(0);
    g_UserGroup[0].bAudiokEn = 0;
    T().imgICON_Audio_Click(7);
    EXPECT_TRUE(AudioCalls().empty());
    EXPECT_EQ(T().iAudioVideo, 9);
}

// Keep ratio switched on from one of three tiles showing a channel takes
// all three slots; off from another clears them all. Enhancement alike.
TEST_F(ToolsTest, KeepRatioAndEnhancementFollowTheChannel) {
    T().imgICON_KeepRatio_Click(10);
    std::vector<int> held;
    for (int t = 0; t < kTiles; ++t)
        if (T().lKeepRatioCH[size_t(t)] == 0) held.push_back(t);
    EXPECT_THAT(held, ElementsAre(0, 9, 10));
    for (int t : {0, 9, 10}) {
        EXPECT_TRUE(Tile(t)->bImageKeepRatio()) << t;
        EXPECT_EQ(Picture(t, kIconKeepRatio), 22);
    }
    EXPECT_FALSE(Tile(1)->bImageKeepRatio());
    T().imgICON_KeepRatio_Click(9);
    for (int32_t slot : T().lKeepRatioCH) EXPECT_EQ(slot, -1);
    EXPECT_FALSE(Tile(0)->bImageKeepRatio());
    EXPECT_EQ(Picture(10, kIconKeepRatio), 21);

    T().imgICON_ImgEnhance_Click(7);
    EXPECT_TRUE(Tile(1)->bImageEnhanceOn());
    EXPECT_EQ(Picture(7, kIconImgEnhance), 20);
    T().imgICON_ImgEnhance_Click(1);
    EXPECT_FALSE(Tile(7)->bImageEnhanceOn());
}

// Motion display from tile 3 takes slot 3 only; off (the control shows the
// overlay) frees it. A channel without motion detection does nothing.
TEST_F(ToolsTest, MotionDisplay) {
    T().imgICON_MDDisplay_Click(3);
    EXPECT_EQ(T().lMDDisplayCH[3], 3);
    EXPECT_EQ(std::count(T().lMDDisplayCH.begin(), T().lMDDisplayCH.end(), 3), 1);
    EXPECT_EQ(Picture(3, kIconMDDisplay), 7);
    T().imgICON_MDDisplay_Click(3);
    EXPECT_EQ(T().lMDDisplayCH[3], -1);
    EXPECT_EQ(Picture(3, kIconMDDisplay), 6);
    dravik.ClearCalls();
    T().imgICON_MDDisplay_Click(0);
    EXPECT_TRUE(dravik.Calls().empty());
}

// Reconnect: a channel at the group's level is cleaned and left for the
// connect timer; below it nothing happens. Nothing goes to the control.
TEST_F(ToolsTest, Reconnect) {
    grid.TileState().g_TileConnected[0] = grid.TileState().g_TileConnected[1] = -1;
    g_ZelmInfo[0].iPower[0] = 3;
    g_ZelmInfo[0].iPower[1] = 2;
    const int cleans = panes[0]->cleans;
    T().imgICON_RecCon_Click(0);
    T().imgICON_RecCon_Click(1);
    EXPECT_EQ(panes[0]->cleans, cleans + 1);
    EXPECT_EQ(grid.TileState().g_TileConnected[0], 0);
    EXPECT_EQ(grid.TileState().g_TileConnected[1], -1);
    EXPECT_TRUE(dravik.Calls().empty());
}

// A PTZ camera clicked three times by a group with the PTZ right: PTZ
// control, then digital PTZ with control released, then off. Without the
// right, or on a camera without PTZ, off and digital PTZ alternate.
TEST_F(ToolsTest, PtzCycles) {
    T().ImgICON_PTZ_Click(4);
    EXPECT_EQ(T().lPTZCh_Enable, 4);
    EXPECT_EQ(T().lPTZVideo, 4);
    EXPECT_EQ(ptzPages, 1);
    EXPECT_THAT(joystick, ElementsAre(4));
    EXPECT_TRUE(lensModes.empty());
    EXPECT_EQ(Picture(4, kIconPTZ), 12);
    EXPECT_EQ(panes[4]->Tag(), "1");

    T().ImgICON_PTZ_Click(4);
    EXPECT_EQ(T().lPTZCh_Enable, -1);
    EXPECT_EQ(T().lPTZVideo, -1);
    EXPECT_EQ(T().bDigitalPTZ[0][4], -1);
    ASSERT_EQ(dravik.CallsOf(41).size(), 1u);
    EXPECT_EQ(dravik.CallsOf(41)[0].args.at(0).toInt(), -1);
    EXPECT_EQ(Picture(4, kIconPTZ), 18);
    EXPECT_EQ(grid.Frame(4).ptzTooltip, "Digital PTZ");
    EXPECT_TRUE(Tile(4)->bDigiPTZ_On());
    EXPECT_EQ(panes[4]->Tag(), "");

    T().ImgICON_PTZ_Click(4);
    EXPECT_EQ(T().bDigitalPTZ[0][4], 0);
    EXPECT_EQ(Picture(4, kIconPTZ), 11);
    EXPECT_FALSE(Tile(4)->bDigiPTZ_On());

    // The lens modes: two views of brand 20, a fisheye's from its mode.
    T().ImgICON_PTZ_Click(5);
    EXPECT_THAT(lensModes, ElementsAre("L", "R"));
    EXPECT_EQ(Picture(4, kIconPTZ), 11);  // the earlier channel is released
    T().ImgICON_PTZ_Click(6);
    EXPECT_THAT(fishEye, ElementsAre(std::pair{0, 6}));
    EXPECT_EQ(T().bLensModeFill, 0);

    // No right: off and digital PTZ.
    g_UserGroup[0].bPTZEn = 0;
    T().PTZIConChange();
    const int16_t cycle[] = {18, 10, 18};
    for (int16_t picture : cycle) {
        T().ImgICON_PTZ_Click(4);
        EXPECT_EQ(Picture(4, kIconPTZ), picture);
    }
    // A camera without PTZ: digital PTZ follows its channel in every tile.
    T().ImgICON_PTZ_Click(1);
    EXPECT_EQ(Picture(1, kIconPTZ), 18);
    EXPECT_EQ(Picture(7, kIconPTZ), 18);
    EXPECT_EQ(grid.Frame(0).ptzTooltip, "PTZ Control");
    T().ImgICON_PTZ_Click(7);
    EXPECT_EQ(Picture(1, kIconPTZ), 11);

    // Without a PTZ panel the streaming control takes the channel itself.
    T().GetHooks().SetJoystick = nullptr;
    g_UserGroup[0].bPTZEn = -1;
    dravik.ClearCalls();
    T().ImgICON_PTZ_Click(5);
    ASSERT_EQ(dravik.CallsOf(41).size(), 1u);
    EXPECT_EQ(dravik.CallsOf(41)[0].args.at(0).toInt(), 5);
}

class SnapshotTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        g_ZelmInfo[0].iZelm_Num = 3;
        g_ZelmInfo[0].iSub_Channel[1] = 12;
        g_BasicDefault.iSnapCount = 2;
        clock.SetFixed(QDateTime(QDate(2023, 7, 9), QTime(8, 4, 5)).toSecsSinceEpoch());
    }
    void TearDown() override {
        g_bCheckDirBusy = 0;
        ToolsTest::TearDown();
    }

    testsupport::TempAppPath app;
    testsupport::TestClock clock;
};

// A tile without video shows only the message; one with video creates the
// Snapshot folder and takes iSnapCount pictures named after the recorder,
// channel and time, and opens the viewer.
TEST_F(SnapshotTest, TakesPicturesOfATileThatShowsVideo) {
    const std::string folder = (std::filesystem::path(g_AppPath) / "Snapshot").string();
    for (const Rgb mark : {kMarkVideoLoss, kMarkConnecting, kMarkNoStream}) {
        grid.SetStateMark(1, mark);
        T().imgICON_Sanp_Click(1);
    }
    EXPECT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], std::pair(std::string("No video , Snapshot fail !"), std::string(" Information")));
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(T().GetSnapshotVar(), 0);

    T().Timer_ChkConnect_Timer();
    T().Timer_ChkConnect_Timer();  // tile 1 streams
    grid.SetStateMark(1, kMarkVideo);
    T().imgICON_Sanp_Click(1);
    EXPECT_EQ(T().GetSnapshotVar(), -1);
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(g_SnapshotTime, "2023-07-09 08:04:05");
    ASSERT_EQ(dravik.CallsOf(24).size(), 1u);
    const QVariantList args = dravik.CallsOf(24)[0].args;
    EXPECT_EQ(args.at(0).toInt(), 1);
    EXPECT_EQ(args.at(1).value<QObject*>(), Tile(1));
    EXPECT_EQ(args.at(2).toString().toStdString(), folder);
    EXPECT_EQ(args.at(3).toString(), "3_12_20230709080405");
    EXPECT_EQ(args.mid(4), (QVariantList{1, 2, 10}));
    for (int i = 0; i < 20 && !std::filesystem::exists(folder + "/3_12_20230709080405_2.bmp"); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(std::filesystem::exists(folder + "/3_12_20230709080405_1.bmp"));
    T().SetSnapshotVar(0);
    EXPECT_EQ(T().GetSnapshotVar(), 0);
}

// Another folder check running: the snapshot waits in a queued step.
TEST_F(SnapshotTest, WaitsForAFolderCheckWithoutBlocking) {
    grid.SetStateMark(1, kMarkDetection);
    g_bCheckDirBusy = -1;
    T().imgICON_Sanp_Click(1);
    ASSERT_EQ(posted.size(), 1u);
    posted.front()();  // still busy: queued again
    posted.pop_front();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_TRUE(dravik.CallsOf(24).empty());
    g_bCheckDirBusy = 0;
    posted.front()();
    EXPECT_EQ(dravik.CallsOf(24).size(), 1u);
    EXPECT_EQ(viewers, 1);
}

}  // namespace
}  // namespace gridtest

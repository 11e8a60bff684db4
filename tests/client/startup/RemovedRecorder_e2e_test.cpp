// End to end, offscreen on two virtual screens (the test runs itself again
// in a child process on them): a station of two simulated recorders whose
// user alice has patterns, a start-up record, a wall and full-screen
// sequences naming recorder 2. The setup program's records are loaded,
// recorder 2 is removed and the save stores it, as the setup window would
// do it; then the main client starts on that database file and logs alice
// in. Its patterns, start settings, wall and window sequences name no
// channel of recorder 2 and no pattern that went, its grid shows the start
// pattern's channels of recorder 1 live, and every window the start-up
// record names opens without a complaint about a stale reference.
#include "client/fullscreen/FullScreenWindows.h"
#include "client/grid/FrameVideoMain.h"
#include "client/monitor/Form_EventMonitor.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/ListEntry.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"
#include "setup/layout/LayoutRecords.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/VirtualScreens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace DB = Module_DB_Access;
using namespace std::chrono_literals;

// Alice's layouts: Lobby and Yard show channels of both recorders, Dock
// only recorder 2's (channels 64 and 65).
void StoreAlicesLayouts() {
    g_PatternInfo = {{"alice", 1, 4, "0,64,1,65", "Lobby"},
                     {"alice", 2, 4, "64,65,-1,-1", "Dock"},
                     {"alice", 3, 4, "1,65,-1,0", "Yard"}};
    ASSERT_TRUE(DB::SaveMyPattern("alice"));
    g_DefaultStart = DB::NewDefaultStart();
    g_DefaultStart.bFixStart = -1;
    g_DefaultStart.iFixDisplayMode = 1;
    g_DefaultStart.sStartPatternName = "Lobby";
    g_DefaultStart.iSEQMode = 2;
    g_DefaultStart.sSEQPatternList = "Lobby,Dock,Yard";
    g_DefaultStart.sSEQZelmList = "2,1";
    g_DefaultStart.iForm_EventMonitor = 1;
    g_DefaultStart.iForm_EMapView = 1;
    g_DefaultStart.FullScreenOpen = {1, 1};
    g_DefaultStart.FullScreenSEQ = {1, 3};
    ASSERT_TRUE(DB::SaveDefaultStart());
    g_VideoWallInfo = {DB::DefaultVideoWall(0)};
    g_VideoWallInfo[0].iDS_FixDisplayMode = 1;
    g_VideoWallInfo[0].sDS_Pattern = "Dock";
    g_VideoWallInfo[0].sSEQPatternList = "Lobby,Dock,Yard";
    ASSERT_TRUE(DB::SaveVideoWall(0, 0, -1));
    FullscreenSEQInfo sequence = DB::DefaultFullscreenSEQ("alice", 0);
    sequence.ChannelList = "1\\1,2\\1,1\\2";
    sequence.NVRList = "1,2";
    ASSERT_EQ(DB::SaveFullscreenSEQByCH("alice", sequence), 1);
    ASSERT_EQ(DB::SaveFullscreenSEQByNVR("alice", sequence), 1);
    sequence = DB::DefaultFullscreenSEQ("alice", 1);
    sequence.PatternList = "1,2,3";
    ASSERT_EQ(DB::SaveFullscreenSEQByPattern("alice", sequence), 1);
}

// The setup program on the station's database: alice's records loaded,
// recorder 2 removed as its recorder page leaves the slot, the clean-up
// run and everything saved.
void RemoveRecorder2InTheSetup() {
    ASSERT_EQ(DB::InitialDB(), 1);
    g_MonitorCount = 2;
    g_LoginUser = "alice";
    DB::GetScreenLayout();
    ASSERT_EQ(g_ScreenVideoWall, std::vector<int16_t>{2});
    StoreAlicesLayouts();
    DB::GetZelmEx();
    DB::GetUser();
    WorkingCopies::InitialSetValue();
    LayoutRecords records;
    records.Load();
    WorkingCopies copies;
    copies.layouts = &records;

    ZelmInfo& removed = g_ZelmInfoEdit[1];
    removed = ZelmInfo{};
    removed.bChanged = -1;
    for (size_t c = 0; c < removed.iSub_Channel.size(); ++c)
        removed.iSub_Channel[c] = static_cast<int16_t>(c + 1);
    records.AfterRecorderRemoved();
    DatabaseSaveWriters writers;
    SaveService save(copies, writers);
    ASSERT_TRUE(save.SaveCheck());
    DB::ReleaseDBObject();
}

// Everything written under log/ of the installation.
std::string InstallationLog() {
    std::string text;
    const fs::path folder = fs::path(g_AppPath) / "log";
    if (!fs::exists(folder)) return text;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

// Whether a pane list names a channel of recorder 2 (64 to 127).
bool ShowsRecorder2(const std::string& cells) {
    for (const std::string& cell : DB::SplitText(cells, ',')) {
        const std::optional<int64_t> channel = ListEntryNumber(cell);
        if (channel && *channel >= 64 && *channel < 128) return true;
    }
    return false;
}

}  // namespace

TEST(RemovedRecorderEndToEnd, TheClientStartsOnTheSavedStationWithoutATraceOfTheRemovedRecorder) {
    const testsupport::VirtualScreens screens({{"Left", 0, 0, 1280, 1024}, {"Right", 1280, 0, 1280, 1024}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::TwoRecorderStation station;
    station.channels = 2;
    ASSERT_TRUE(station.Start());
    startuptest::TwoRecorderStation::InstallImages();
    ASSERT_TRUE(station.Execute("UPDATE ScreenLayout SET Form_VideoWall = '2'"));
    RemoveRecorder2InTheSetup();
    if (HasFatalFailure()) return;
    // The client reads everything from the file.
    StateReset::Renew(g_ZelmInfo);
    StateReset::Renew(g_VornInfo);
    g_PatternInfo.clear();
    g_VideoWallInfo.clear();

    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    Form_MainViewer* viewer = client.windows.mainViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_NE(client.windows.eventMonitor(), nullptr);
    EXPECT_NE(client.windows.eMapMonitor(), nullptr);
    EXPECT_NE(client.windows.fullScreens().Window(0), nullptr);
    EXPECT_NE(client.windows.fullScreens().Window(1), nullptr);
    EXPECT_TRUE(g_ZelmInfo[1].sZelm_IP.empty());

    // The patterns: Dock went, Yard is number 2; no pane of recorder 2.
    std::vector<std::string> patterns;
    for (const PatternInfo& p : g_PatternInfo) {
        patterns.push_back(std::to_string(p.iID) + " " + p.sName);
        EXPECT_FALSE(ShowsRecorder2(p.sCHSequence)) << p.sName << ": " << p.sCHSequence;
    }
    EXPECT_THAT(patterns, ::testing::ElementsAre("1 Lobby", "2 Yard"));
    // The start pattern on the grid: recorder 1's channels, live.
    FrameVideoMain* video = viewer->VideoMain();
    std::vector<int32_t> tiles;
    for (int t = 0; t < 4; ++t) tiles.push_back(video->Video(t)->lCurrentChannel());
    EXPECT_EQ(tiles, (std::vector<int32_t>{0, -1, 1, -1}));
    EXPECT_TRUE(startuptest::PicturesArrive(*video, client.windows.mainViewerModel().Grid(), {0, 2}, 15s));

    // The start settings, the wall and the window sequences.
    EXPECT_EQ(g_DefaultStart.sStartPatternName, "Lobby");
    EXPECT_EQ(g_DefaultStart.sSEQPatternList, "Lobby,Yard");
    EXPECT_EQ(g_DefaultStart.sSEQZelmList, "");
    EXPECT_EQ(g_DefaultStart.FullScreenSEQ, (std::vector<int16_t>{1, 3}));
    ASSERT_EQ(g_VideoWallInfo.size(), 1u);
    EXPECT_EQ(g_VideoWallInfo[0].sDS_Pattern, "");
    EXPECT_EQ(g_VideoWallInfo[0].sSEQPatternList, "Lobby,Yard");
    FullscreenSEQInfo sequence;
    DB::GetMyFullscreenSEQByCH("alice", 0, sequence);
    EXPECT_EQ(sequence.ChannelList, "1\\1,1\\2");
    DB::GetMyFullscreenSEQByNVR("alice", 0, sequence);
    EXPECT_EQ(sequence.NVRList, "");
    DB::GetMyFullscreenSEQByPattern("alice", 1, sequence);
    EXPECT_EQ(sequence.PatternList, "1,2") << "Lobby and Yard by their new numbers";

    const std::string log = InstallationLog();
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("no configured channel")));
    EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("no longer exists")));
    client.windows.UnloadEMapMonitor();
    client.windows.fullScreens().UnloadAll();
}

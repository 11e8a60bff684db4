// End to end, offscreen on four virtual screens (the test runs itself again
// in a child process on them): on a station of two simulated recorders the
// setup program's start-up layout page, as its window drives it, sets
// alice's live monitor to pattern P, switches the event monitor on
// monitor 2 and full-screen window 3 on monitor 3 in, the latter with its
// sequence by recorder, and puts the wall of monitor 4 into its pattern
// sequence; the save stores it. The main client then starts on that
// database file and opens exactly those windows on those screens, its live
// grid showing P; with the process clock run ahead by the dwells, the wall
// shows P, Q and P again and the full-screen window steps from recorder
// 1's channels to recorder 2's.
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/grid/FrameVideoMain.h"
#include "client/monitor/Form_EventMonitor.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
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
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"
#include "platform/rt/Clock.h"
#include "setup/layout/LayoutRecords.h"
#include "setup/layout/StartupSettingsLogic.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/client/wall/WallLive.h"
#include "tests/support/AheadClock.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QScreen>

#include <string>
#include <vector>

namespace {

namespace DB = Module_DB_Access;
using namespace std::chrono_literals;
using startuptest::WaitFor;

// The page's clicks, as its widgets hand them on.
void ChooseTheStartOnThePage() {
    ASSERT_EQ(DB::InitialDB(), 1);
    g_MonitorCount = 4;
    g_LoginUser = "alice";
    DB::GetScreenLayout();
    g_PatternInfo = {{"alice", 1, 4, "0,64,1,65", "P"}, {"alice", 2, 4, "65,1,64,0", "Q"}};
    ASSERT_TRUE(DB::SaveMyPattern("alice"));
    FullscreenSEQInfo byRecorder = DB::DefaultFullscreenSEQ("alice", 2);
    byRecorder.NVRList = "1,2";
    // Twice the wall's dwell: the wall has stepped once between the
    // window's steps, and a loaded machine's own seconds do not step it.
    byRecorder.DurationTime = 30;
    ASSERT_EQ(DB::SaveFullscreenSEQByNVR("alice", byRecorder), 1);
    DB::GetZelmEx();
    DB::GetUser();
    WorkingCopies::InitialSetValue();
    LayoutRecords records;
    records.Load();
    WorkingCopies copies;
    copies.layouts = &records;

    // The screen assignment page's part: the event monitor on monitor 2,
    // the third wall slot covering monitor 4.
    g_ScreenLayoutEdit.Form_EventMonitor = 2;
    ASSERT_EQ(g_ScreenLayoutEdit.Form_VideoWall.size(), 3u);
    g_ScreenLayoutEdit.Form_VideoWall = {-1, -1, 4};
    g_ScreenLayoutEdit.bChanged = 1;

    StartupSettingsLogic::Sources sources;
    sources.layout = &g_ScreenLayoutEdit;
    sources.edits = &records.edit;
    sources.recorders = &g_ZelmInfoEdit;
    sources.monitors = [] { return g_MonitorCount; };
    sources.loginUser = [] { return g_LoginUser; };
    sources.text = [](int32_t n) { return std::to_string(n); };
    sources.listSelect = [](const StartupSettingsLogic::ListRequest& request,
                            StartupSettingsLogic::ListAnswer answer) {
        EXPECT_EQ(request.mode, 2);
        answer("P,Q");
    };
    StartupSettingsLogic page(sources);
    page.Open();
    const auto click = [&](const std::string& key, int column) {
        for (size_t r = 0; r < page.Rows().size(); ++r) {
            if (page.Rows()[r].key != key) continue;
            page.MouseDown(static_cast<int>(r) + 1);
            page.Click(static_cast<int>(r) + 1, column);
            return;
        }
        ADD_FAILURE() << key;
    };
    click("FM=0", 1);
    page.optStartupSetting_Click(0);
    page.optStartup_Fixdisplay_Click(1);
    page.cmbStartup_Fixisplay_Click(1, 0);
    click("FM=2", 3);
    click("FS=3", 4);
    page.optFullScreenStartMode_Click(2);
    click("VW=3", 1);
    page.optVideoWallDefaultSetting_Click(1);
    page.cmdVideoWallSEQPattern_Click();

    DatabaseSaveWriters writers;
    SaveService save(copies, writers);
    ASSERT_TRUE(save.SaveCheck());
    DB::ReleaseDBObject();
}

QString ScreenOf(const QWidget* window) {
    return window != nullptr && window->screen() != nullptr ? window->screen()->name() : QString();
}

}  // namespace

TEST(DefaultStartPageEndToEnd, TheClientOpensTheChosenWindowsOnTheirScreens) {
    const testsupport::VirtualScreens screens({{"S1", 0, 0, 1280, 1024},
                                               {"S2", 1280, 0, 1280, 1024},
                                               {"S3", 2560, 0, 1280, 1024},
                                               {"S4", 3840, 0, 1280, 1024}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::TwoRecorderStation station;
    station.channels = 2;
    // Channel k (0-63 on recorder 1, 64-127 on recorder 2) in its colour.
    station.clipOf = [](int r, int n) {
        return testclips::SolidClipName((64 * (r - 1) + n - 1) % testclips::kSolidClips);
    };
    ASSERT_TRUE(station.Start());
    startuptest::TwoRecorderStation::InstallImages();
    ChooseTheStartOnThePage();
    if (HasFatalFailure()) return;
    // The client reads everything from the file.
    StateReset::Renew(g_ZelmInfo);
    StateReset::Renew(g_VornInfo);
    g_PatternInfo.clear();
    g_VideoWallInfo.clear();

    testsupport::AheadClock clock;
    rt::SetClock(&clock);
    struct ClockBack {
        ~ClockBack() { rt::SetClock(nullptr); }
    } clockBack;
    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    EXPECT_EQ(g_DefaultStart.sStartPatternName, "P");
    EXPECT_EQ(g_DefaultStart.FullScreenSEQ, (std::vector<int16_t>{0, 0, 2, 0}));
    EXPECT_EQ(g_DefaultStart.FullScreenOpen, (std::vector<int16_t>{0, 0, 1, 0}));
    EXPECT_EQ(g_ScreenVideoWall, (std::vector<int16_t>{-1, -1, 4}));

    Form_MainViewer* viewer = client.windows.mainViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(ScreenOf(viewer), "S1");
    ASSERT_NE(client.windows.eventMonitor(), nullptr);
    EXPECT_EQ(ScreenOf(client.windows.eventMonitor()), "S2");
    EXPECT_EQ(client.windows.eMapMonitor(), nullptr);
    for (int i : {0, 1, 3}) EXPECT_EQ(client.windows.fullScreens().Window(i), nullptr) << i;
    ASSERT_NE(client.windows.fullScreens().Window(2), nullptr);
    EXPECT_EQ(ScreenOf(client.windows.fullScreens().Window(2)), "S3");
    ASSERT_NE(client.windows.walls().Window(2), nullptr);
    EXPECT_EQ(ScreenOf(client.windows.walls().Window(2)), "S4");

    // The live grid shows P: recorder 1's and recorder 2's channels.
    FrameVideoMain* video = viewer->VideoMain();
    std::vector<int32_t> tiles;
    for (int t = 0; t < 4; ++t) tiles.push_back(video->Video(t)->lCurrentChannel());
    EXPECT_EQ(tiles, (std::vector<int32_t>{0, 64, 1, 65}));

    // The wall's pattern sequence and the window's sequence by recorder run
    // from the start-up; each step's panes show their channels live.
    Form_VideoWall& wall = *client.windows.walls().Window(2);
    Form_FullScreen& full = *client.windows.fullScreens().Window(2);
    const std::vector<int> p{0, 64, 1, 65}, q{65, 1, 64, 0}, recorder1{0, 1}, recorder2{64, 65};
    EXPECT_TRUE(WaitFor([&] { return walltest::WallShows(wall, p); }, 10s)) << "P first";
    EXPECT_TRUE(WaitFor([&] { return startuptest::PanesShow(full, recorder1); }, 20s)) << "recorder 1";
    clock.Pass(15s);
    EXPECT_TRUE(WaitFor([&] { return walltest::WallShows(wall, q); }, 10s)) << "then Q";
    clock.Pass(15s);
    EXPECT_TRUE(WaitFor([&] { return walltest::WallShows(wall, p); }, 10s)) << "P again";
    EXPECT_TRUE(WaitFor([&] { return startuptest::PanesShow(full, recorder2); }, 20s)) << "recorder 2";
    client.windows.fullScreens().UnloadAll();
    client.windows.walls().UnloadAll();
}

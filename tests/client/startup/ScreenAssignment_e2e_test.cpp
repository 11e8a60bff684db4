// End to end on four virtual screens (the test runs itself again in a child
// process on them): the setup's screen assignment rules on the station's
// database switch wall slot 1 on before slot 0 and put the e-map window on
// monitor 4, and the save writes them; the main client started on that
// file against the simulated recorders opens the walls over screens 2 and
// 3 and the e-map window over screen 4, no two on one screen.
#include "client/emap/Form_EMapMonitor.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"
#include "setup/layout/LayoutRecords.h"
#include "setup/layout/ScreenLayoutLogic.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <set>
#include <string>
#include <vector>

namespace screenassignmente2etest {
namespace {

namespace DB = Module_DB_Access;
using namespace std::chrono_literals;
using startuptest::WaitFor;

struct NoView : ScreenLayoutView {
    void ShowTree(const TreeSpec&) override {}
    void ShowWalls(const WallFrameState&) override {}
    void ShowPage() override {}
    void Inform(int32_t) override {}
};

// The setup program on the station's database, as alice: the page's rules
// over the working copies, then the save.
void AssignScreensInTheSetup() {
    ASSERT_EQ(DB::InitialDB(), 1);
    g_MonitorCount = 4;
    g_LoginUser = "alice";
    DB::GetBasicDefault();
    DB::GetScreenLayout();
    DB::GetZelmEx();
    DB::GetUser();
    WorkingCopies::InitialSetValue();
    LayoutRecords records;
    records.Load();
    WorkingCopies copies;
    copies.layouts = &records;

    NoView view;
    ScreenLayoutLogic page(view, g_ScreenLayoutEdit, records.edit.defaultStart, g_BasicDefaultEdit);
    page.OpenScreenLayoutFrame();
    page.chkVideoWalEnable_Click(1, true);
    page.chkVideoWalEnable_Click(0, true);
    page.MouseDown("Form_EMapView");
    page.DragDrop("Screen-4");
    ASSERT_EQ(g_ScreenLayoutEdit.Form_VideoWall, (std::vector<int16_t>{3, 2, -1}));
    ASSERT_EQ(g_ScreenLayoutEdit.Form_EMapView, 4);
    // The e-map window opens at start-up (its own page's choice).
    records.edit.defaultStart.iForm_EMapView = 1;
    records.edit.defaultStart.bChanged = 1;

    DatabaseSaveWriters writers;
    SaveService save(copies, writers);
    ASSERT_TRUE(save.SaveCheck());
    DB::ReleaseDBObject();
}

TEST(ScreenAssignmentEndToEnd, TheClientOpensTheWallsAndTheEMapOnTheMonitorsTheSetupSaved) {
    const testsupport::VirtualScreens screens(testsupport::ScreensInARow(4));
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::TwoRecorderStation station;
    station.channels = 2;
    ASSERT_TRUE(station.Start());
    AssignScreensInTheSetup();
    if (HasFatalFailure()) return;
    // The client reads everything from the file.
    StateReset::Renew(g_ZelmInfo);
    g_ScreenVideoWall.clear();
    g_VideoWallInfo.clear();

    startuptest::RunningClient client;
    ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
    wall::WallWindows& walls = client.windows.walls();
    ASSERT_TRUE(
        WaitFor([&] { return walls.Window(0) && walls.Window(1) && client.windows.eMapMonitor(); }, 20s));
    const QList<QScreen*> shown = QGuiApplication::screens();
    EXPECT_EQ(walls.Window(0)->geometry(), shown[2]->geometry()) << "slot 0 covers monitor 3";
    EXPECT_EQ(walls.Window(1)->geometry(), shown[1]->geometry()) << "slot 1 covers monitor 2";
    EXPECT_EQ(walls.Window(2), nullptr);
    const QRect emap = client.windows.eMapMonitor()->geometry();
    EXPECT_TRUE(shown[3]->geometry().contains(emap.center())) << "the e-map window on monitor 4";
    std::set<QScreen*> used;
    for (const QRect& r : {walls.Window(0)->geometry(), walls.Window(1)->geometry(), emap})
        used.insert(QGuiApplication::screenAt(r.center()));
    EXPECT_EQ(used.size(), 3u) << "no two on one screen";
    walls.UnloadAll();
}

}  // namespace
}  // namespace screenassignmente2etest

// The main viewer's start-up layout across a restart, offscreen on the real
// database: with the exit layout kept, the split and channels shown when the
// window closed come back when the client opens it again.
#include "client/grid/FrameVideoMain.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gtest/gtest.h>

namespace viewertest {
namespace {

class StartLayoutTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_LoginUser = "operator";
        g_MonitorCount = 1;
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].sName = "Guards";
        g_UserGroup[0].iPower = 3;
        g_LoginUserGroup = 0;
        std::vector<Camera> cameras;
        for (int c = 0; c < 12; ++c) cameras.push_back({c});
        AddRecorder(0, 16, cameras);
    }
    void TearDown() override {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        ConfigDbTest::TearDown();
    }

    // One run of the client: the settings read from the database, the
    // window opened, `use` done with it, and the window closed.
    void Run(const std::function<void(Form_MainViewer&, mainviewer::MainViewerModel&)>& use) {
        g_DefaultStart = DefaultStartInfo{};
        Module_DB_Access::GetDefaultStart();
        Record rec;
        FakeShell shell{rec};
        dravik::FakeDravik dravik;
        LogLines logs;
        mainviewer::MainViewerModel model{logs.Fn()};
        Form_MainViewer form(model, dravik, shell);
        form.Form_Load();
        use(form, model);
        form.Form_Unload();
    }
};

TEST_F(StartLayoutTest, TheLayoutShownAtCloseComesBackAfterARestart) {
    Module_DB_Access::GetDefaultStart();  // the user's first row
    g_DefaultStart.iFixDisplayMode = 2;
    Module_DB_Access::SaveDefaultStart();

    const std::string shown = "11,9,7,5,3,1,0,2,4";
    Run([&](Form_MainViewer&, mainviewer::MainViewerModel& model) {
        livegrid::LiveGrid& grid = model.Grid();
        EXPECT_EQ(grid.iSplitMode, 16) << "a saved layout of no channel: the first channels";
        grid.ResetAllTiles();
        int32_t start = 0;
        grid.ComponentLocation(9);
        grid.Video_Connect(4, start, 9, shown);
        grid.iSplitMode = grid.iPrevSplit = 9;
    });
    Run([&](Form_MainViewer& form, mainviewer::MainViewerModel& model) {
        livegrid::LiveGrid& grid = model.Grid();
        EXPECT_EQ(grid.iSplitMode, 9);
        EXPECT_EQ(grid.iPrevSplit, 9);
        std::string channels;
        for (int i = 0; i < 9; ++i) {
            channels += (i ? "," : "") + std::to_string(form.VideoMain()->Video(i)->lCurrentChannel());
            EXPECT_TRUE(grid.Frame(i).visible) << i;
        }
        EXPECT_EQ(channels, shown);
        EXPECT_FALSE(grid.Frame(9).visible);
    });
}

}  // namespace
}  // namespace viewertest

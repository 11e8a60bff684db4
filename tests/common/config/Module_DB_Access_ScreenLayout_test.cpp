#include "common/config/Module_DB_Access_ScreenLayout.h"

#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

struct LayoutCase {
    const char* what;
    int16_t monitors;
    const char* fullScreen;
    const char* videoWall;
    int16_t playBack;
    std::vector<int16_t> wantFullScreen;
    std::vector<int16_t> wantWalls;
    int16_t wantPlayBack;
    bool wantChanged;
};

}  // namespace

TEST_F(ConfigDbTest, TheStoredLayoutIsFittedToTheMonitorsOfThisStart) {
    const LayoutCase cases[] = {
        {"one monitor", 1, "", "", 2, {1}, {0}, 1, true},
        {"two monitors as stored", 2, "2,1", "2", 2, {2, 1}, {2}, 2, false},
        {"three, empty full-screen list", 3, "", "", 1, {1, 2, 3}, {-1, -1}, 1, false},
        {"three, one full-screen item", 3, "3", "", 1, {3, 2, 3}, {-1, -1}, 1, false},
        {"monitor 1 is no wall", 3, "", "1,3", 1, {1, 2, 3}, {-1, 3}, 1, false},
        {"items that are not numbers", 3, "1,x", "y,3", 1, {1, 0, 3}, {-1, 3}, 1, false},
        {"six monitors: four walls", 6, "", "2,3,4,5,6", 1, {1, 2, 3, 4, 5, 6}, {2, 3, 4, 5}, 1, false},
        {"a monitor went away", 2, "1,3,2", "3", 1, {1, 2}, {-1}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_MonitorCount = c.monitors;
        Exec("UPDATE ScreenLayout SET Form_FullScreen = ?, Form_VideoWall = ?, Form_PlayBack = ?",
             {c.fullScreen, c.videoWall, c.playBack});
        GetScreenLayout();
        EXPECT_EQ(g_ScreenFullScreen, c.wantFullScreen);
        EXPECT_EQ(g_ScreenVideoWall, c.wantWalls);
        EXPECT_EQ(g_ScreenPlayBack, c.wantPlayBack);
        EXPECT_EQ(g_ScreenMainViewer, 1);
        EXPECT_EQ(g_ScreenLayoutChanged, c.wantChanged ? -1 : 0);
        EXPECT_EQ(g_FullScreenTileState.size(), c.wantFullScreen.size());
        if (c.monitors > 1) {
            EXPECT_EQ(g_VideoWallTileState.size(), c.wantWalls.size());
        }
    }
    EXPECT_EQ(LogCount("Module_DB_Access - GetScreenLayout"), 2u) << "the two items that are not numbers";
}

TEST_F(ConfigDbTest, WithoutTheTableTheWindowsKeepTheirMonitorsAndStillFit) {
    g_MonitorCount = 2;
    g_ScreenEventMonitor = 2;
    g_ScreenConsole = 4;
    g_FullScreenTileState.resize(3);
    g_FullScreenTileState[0].TileChannel[0] = 12;
    Exec("DROP TABLE ScreenLayout");
    GetScreenLayout();
    EXPECT_EQ(g_ScreenEventMonitor, 2);
    EXPECT_EQ(g_ScreenConsole, 1);
    EXPECT_EQ(g_ScreenLayoutChanged, -1);
    EXPECT_EQ(g_ScreenFullScreen, std::vector<int16_t>{0});
    EXPECT_EQ(g_ScreenVideoWall, std::vector<int16_t>{0});
    EXPECT_EQ(g_FullScreenTileState.size(), 3u) << "tile tables are sized only from a read layout";
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
}

TEST_F(ConfigDbTest, SizingTheTileTablesClearsThem) {
    g_MonitorCount = 2;
    g_FullScreenTileState.resize(1);
    g_FullScreenTileState[0].TileChannel[5] = 7;
    GetScreenLayout();
    ASSERT_EQ(g_FullScreenTileState.size(), 2u);
    EXPECT_EQ(g_FullScreenTileState[0].TileChannel[5], 0);
    EXPECT_EQ(g_ScreenVideoWall, std::vector<int16_t>{-1}) << "the template assigns no wall";
    EXPECT_EQ(g_ScreenLayoutChanged, 0);
}

// The tile events that the full-screen window and the video wall handle
// alike, as their shared base wires them: on each real window, a tile's
// video loss writes the state text and its return takes it away, and a
// detection on a pane with a channel frames the tile in red until its report
// (a pane without a channel stays unframed).
#include "client/fullscreen/Form_FullScreen.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/Form_VideoWall.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class MonitorWindowEventsTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        Module_GetMonitorInfo::BuildMonitorTable(
            3, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {3840, 0, 5760, 1080}});
        g_ScreenFullScreen = {1, 2, 3};
        g_FullScreenTileState.assign(3, FullScreenTileState{});
        g_FullScreenInfo.assign(3, Module_DB_Access::DefaultFullScreen());
        g_ScreenVideoWall = {2, 3};
        g_VideoWallTileState.assign(2, WallTileInfo{});
        g_VideoWallInfo = {Module_DB_Access::DefaultVideoWall(0), Module_DB_Access::DefaultVideoWall(1)};
        StartupGlobals::SizeWindowState(3);
        dravik.SetConnectStatuses({});
    }

    // Whether the tile's top-left pixel is drawn in the detection frame's red.
    static bool Framed(pellion::CPellionCtrl* tile) {
        return tile->grab().toImage().pixelColor(0, 0) == QColor(255, 0, 0);
    }

    dravik::FakeDravik dravik;
    std::vector<std::string> wallLog;
};

TEST_F(MonitorWindowEventsTest, BothWindowsShowVideoLossAndReturnAndFrameADetection) {
    struct Kind {
        const char* name;
        // Opens and binds the window (on monitor 2); the unload is its own.
        std::function<std::unique_ptr<livegrid::MonitorWindow>()> open;
    };
    const std::vector<Kind> kinds{
        {"full-screen window",
         [&]() -> std::unique_ptr<livegrid::MonitorWindow> {
             auto w = std::make_unique<Form_FullScreen>(dravik, Form_FullScreen::Hooks{});
             w->Form_Load();
             w->Logic().SetFullscreenIndex(1);
             return w;
         }},
        {"video wall",
         [&]() -> std::unique_ptr<livegrid::MonitorWindow> {
             Form_VideoWall::Hooks hooks;
             hooks.log = [&](const std::string& source, const std::string& d) {
                 wallLog.push_back(source + ": " + d);
             };
             auto w = std::make_unique<Form_VideoWall>(dravik, std::move(hooks));
             w->Form_Load();
             w->Logic().SetVideoWallIndex(1);
             return w;
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<livegrid::MonitorWindow> window = kind.open();
        pellion::CPellionCtrl* shown = window->Video(0);
        pellion::CPellionCtrl* empty = window->Video(1);
        shown->SetlCurrentChannel(5);
        empty->SetlCurrentChannel(-1);
        ASSERT_GT(shown->width(), 8);

        emit shown->OnVideoLoss(5);
        EXPECT_EQ(shown->sOsdString().toStdString(), "Video Loss");
        emit shown->OnVideoReturn(5);
        EXPECT_EQ(shown->sOsdString().toStdString(), "");

        emit shown->OnIMDetectStart(5, 1, 100);
        emit empty->OnIMDetectStart(-1, 1, 100);
        EXPECT_TRUE(Framed(shown));
        EXPECT_FALSE(Framed(empty));
        emit shown->OnIMDetect(5, 1, 40, 103, 9, 100);
        EXPECT_FALSE(Framed(shown));

        if (auto* f = dynamic_cast<Form_FullScreen*>(window.get())) f->Form_Unload();
        if (auto* w = dynamic_cast<Form_VideoWall*>(window.get())) w->Form_Unload();
    }
    EXPECT_TRUE(wallLog.empty()) << wallLog.front();
    EXPECT_EQ(LogCount(), 0U) << log_.front().first << ": " << log_.front().second;
}

}  // namespace

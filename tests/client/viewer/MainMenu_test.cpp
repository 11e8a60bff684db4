// The main menu's clicks on a recording window and shell: nothing while
// the program closes, the playback right, the console's two checks, the
// version text, system mode's release of the tiles and the lock.
#include "client/viewer/MainMenu.h"

#include "client/viewer/MainViewerModel.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using mainviewer::MainMenu;
using mainviewer::MainViewerModel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_UserGroup.assign(1, UserGroupItem{});
        g_LoginUserGroup = 0;
        g_MonitorCount = 1;
    }
    void Click(int16_t entry) { menu.lbManu_Click(entry); }

    Record rec;
    FakeView view{rec};
    FakeShell shell{rec};
    std::vector<std::string> logs;
    MainViewerModel model{
        [this](const std::string& s, const std::string& d) { logs.push_back(s + ": " + d); }};
    MainMenu menu{model, view, shell};
};

TEST_F(MenuTest, WhileTheProgramClosesNoEntryDoesAnything) {
    g_bClosing = -1;
    g_UserGroup[0].bPlaybackEn = -1;
    g_MonitorCount = 2;
    g_ScreenVideoWall = {2};
    model.lPTZCh_Enable = 9;
    for (int16_t entry = 0; entry < mainviewer::kMenuEntryCount; ++entry) Click(entry);
    EXPECT_THAT(rec.calls, IsEmpty());
    EXPECT_EQ(model.lPTZCh_Enable, 9);
}

TEST_F(MenuTest, EachEntryReachesItsWindowOrShellCall) {
    g_UserGroup[0].bPlaybackEn = -1;
    view.pointerX = 300;
    view.pointerY = 40;
    for (int16_t entry : {0, 1, 2, 3, 5, 7, 8, 10}) Click(entry);
    EXPECT_THAT(rec.calls,
                ElementsAre("open event monitor", "open playback", "open e-map", "SetCloseSystem",
                            "open overview", "language menu 300,40", "lock items 01", "WindowsLock 1"));
}

TEST_F(MenuTest, PlaybackNeedsTheGroupsRightAndAMissingGroupOpensNothing) {
    struct Case {
        int16_t right;
        int16_t group;
        const char* call;
    };
    const Case cases[] = {{-1, 0, "open playback"},
                          {0, 0, "message Unauthorised"},
                          {1, 0, "message Unauthorised"},
                          {-1, 3, nullptr}};
    for (const Case& c : cases) {
        rec.calls.clear();
        logs.clear();
        g_UserGroup[0].bPlaybackEn = c.right;
        g_LoginUserGroup = c.group;
        Click(MainMenu::kPlayback);
        if (c.call) {
            EXPECT_THAT(rec.calls, ElementsAre(c.call)) << c.right;
            EXPECT_THAT(logs, IsEmpty()) << "a refusal is not logged";
        } else {
            EXPECT_THAT(rec.calls, IsEmpty());
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].rfind("Form_MainViewer - lbManu_Click: ", 0), 0u) << logs[0];
        }
    }
    EXPECT_EQ(view.messages.front().second, " Information");
}

TEST_F(MenuTest, TheConsoleNeedsTwoMonitorsAndAVideoWall) {
    struct Case {
        int16_t monitors;
        std::vector<int16_t> walls;
        const char* call;
    };
    const Case cases[] = {
        {1, {2}, "message It could not be opened, the insufficient number of available screens!"},
        {2, {-1}, "message It could not be opened, The Video Wall is not enabled! "},
        {3, {-1, -1}, "message It could not be opened, The Video Wall is not enabled! "},
        {3, {-1, 3}, "open console"},
    };
    for (const Case& c : cases) {
        rec.calls.clear();
        g_MonitorCount = c.monitors;
        g_ScreenVideoWall = c.walls;
        Click(MainMenu::kVideoWallConsole);
        EXPECT_THAT(rec.calls, ElementsAre(c.call)) << c.monitors;
    }
}

TEST_F(MenuTest, TheVersionShowsTheTitleAndVersionUnderItsCaption) {
    Click(MainMenu::kVersionEntry);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].first, "Caddow Feltmark\r\n\r\n1.7.15.60607\r\n");
    EXPECT_EQ(view.messages[0].second, "Version");
}

TEST_F(MenuTest, ServiceModeAsksTheShellFirstThenReleasesPtzAndTheTileStateOfConfiguredSlots) {
    AddRecorder(1, 3, {{0}, {2}});
    g_ZelmInfo[1].bDigitalPTZ[2] = -1;
    g_ZelmInfo[1].bDigitalPTZ[10] = -1;  // beyond the channel count: left alone
    g_ManualRecList[1] = "3";
    model.lPTZCh_Enable = 66;
    model.lPTZVideo = 4;
    model.lKeepRatioCH[63] = 66;
    model.lManualRecCH[0] = 66;
    Click(MainMenu::kServiceMode);
    EXPECT_THAT(rec.calls, ElementsAre("SetHideInSystem", "PTZChannel -1", "hide lens"));
    EXPECT_EQ(model.lPTZCh_Enable, -1);
    EXPECT_EQ(model.lPTZVideo, -1);
    EXPECT_EQ(model.lKeepRatioCH[63], -1);
    EXPECT_EQ(model.lManualRecCH[0], -1);
    EXPECT_EQ(g_ManualRecList[1], "");
    EXPECT_EQ(g_ZelmInfo[1].bDigitalPTZ[2], 0);
    EXPECT_EQ(g_ZelmInfo[1].bDigitalPTZ[10], -1);
}

TEST_F(MenuTest, AFailingShellCallIsLoggedAndTheClickGoesOn) {
    rec.failOn = "SetHideInSystem";
    model.lPTZVideo = 4;
    Click(MainMenu::kServiceMode);
    EXPECT_THAT(logs, ElementsAre("Form_MainViewer - lbManu_Click: refused SetHideInSystem"));
    EXPECT_EQ(model.lPTZVideo, -1);
}

}  // namespace
}  // namespace viewertest

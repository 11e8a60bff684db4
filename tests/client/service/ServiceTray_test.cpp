// The tray menu, system mode and the language switch on a recording window
// side: which tray clicks open the menu, Setup's question, entering and
// leaving system mode (with its first LAN search in the entering tick),
// the notification switches, the refusal without a tray, Exit and About,
// and a switch to Hebrew and back.
#include "client/service/ServiceTray.h"

#include "client/service/ExitSequence.h"
#include "client/service/ScreenLock.h"
#include "client/service/SystemMode.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/service/ShellFakes.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using A = TrayMenuActions;

class ServiceTrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bClosing = 0;
        g_LoginUser = "alice";
        g_LoginUserIndex = 0;
        g_MonitorCount = 1;
        g_DefaultStart = Module_DB_Access::NewDefaultStart();
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    }
    void TearDown() override {
        g_bClosing = 0;
        g_LoginUser.clear();
        g_MonitorCount = 1;
        g_ScreenVideoWall.clear();
        g_VideoWallInfo.clear();
        StartupGlobals::SizeWindowState(1);
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    }
    void EnterSystemMode() {
        ASSERT_TRUE(mode.SetHideInSystem(false));
        mode.Timer_Event_Timer();
        ASSERT_TRUE(mode.On());
        shell.calls.clear();
    }

    shelltest::FakeShell shell;
    int16_t bSystemMode = 0;
    int16_t bSystemModeRequest = 0;
    int16_t m_iAutoSearchTicks = 0;
    SystemMode mode{shell, {bSystemMode, bSystemModeRequest, m_iAutoSearchTicks}};
    ScreenLock lock{shell};
    ExitSequence exit{shell};
    ServiceTray tray{shell, mode, lock, exit};
};

TEST_F(ServiceTrayTest, OnlyTheRightButtonPressOpensTheMenu) {
    struct Case {
        int16_t button;
        int32_t message;
        bool opens;
    };
    for (const Case c : {Case{A::kLeftButton, A::kLeftButtonUp, false},
                         Case{A::kLeftButton, A::kLeftButtonDoubleClick, false},
                         Case{A::kLeftButton, A::kRightButtonDown, false}, Case{A::kRightButton, 512, false},
                         Case{A::kRightButton, A::kRightButtonDown, true}}) {
        shell.calls.clear();
        tray.PicOn_MouseMove(c.button, c.message);
        EXPECT_EQ(shell.Count("PopupTrayMenu"), c.opens ? 1u : 0u) << c.button << " " << c.message;
    }
    tray.mnu_HideMenu_Click();
    EXPECT_EQ(shell.calls.back(), "CaptionTrayMenu") << "captioned as it opens";
}

TEST_F(ServiceTrayTest, SetupAsksFirstAndOnYesExitsThenStartsTheSetupProgramOnce) {
    tray.mnu_Setup_Click();
    EXPECT_EQ(shell.calls, Lines{"Ask Do you want to exit and open Harlowe?"});
    EXPECT_FALSE(exit.Requested()) << "No leaves the client as it was";

    shell.yes = true;
    tray.mnu_Setup_Click();
    ASSERT_TRUE(exit.Requested());
    tray.mnu_Setup_Click();  // while the exit runs: no second question
    while (!exit.Ended()) exit.Timer_Close_Timer();
    EXPECT_EQ(shell.Count("Ask"), 2u);
    EXPECT_EQ(shell.Count("StartSetup"), 1u);
    EXPECT_EQ(shell.calls[shell.calls.size() - 3], "StartSetup")
        << "after the database and the tray icon went";
}

TEST_F(ServiceTrayTest, EnteringSystemModeClosesTheWindowsAndSearchesTheLanInThatTick) {
    shell.loaded = {"Form_COM", "Form_SendEvent", "Form_MainViewer", "Form_PlayBack"};
    g_DefaultStart.bSearchNotify = 0;
    ASSERT_TRUE(mode.SetHideInSystem(false));
    ASSERT_TRUE(mode.SetHideInSystem(false)) << "a second request only asks again";
    EXPECT_TRUE(shell.calls.empty()) << "the housekeeping tick carries it out";

    EXPECT_TRUE(mode.Timer_Event_Timer()) << "the search ends the tick";
    EXPECT_EQ(shell.calls, (Lines{
                               "SaveSystemLog 1700000000 alice Enable System Mode",
                               "UnloadWindow Form_PlayBack",
                               "UnloadWindow Form_MainViewer",
                               "LoadPopups",
                               "SetItemEnabled MainViewer on",
                               "SetItemEnabled EventNotify on",
                               "SetItemEnabled AutoSearchNotify on",
                               "SetItemChecked EventNotify on",
                               "SetItemChecked AutoSearchNotify off",
                               "SetItemEnabled Lock off",
                               "SetItemEnabled Unlock off",
                               "StartSearchService",
                           }));
    EXPECT_EQ(shell.loaded, (Lines{"Form_COM", "Form_SendEvent"}));
    EXPECT_EQ(bSystemMode, -1);
    EXPECT_EQ(bSystemModeRequest, 0);

    // The next search comes SystemMode::kSearchTicks ticks later; asking
    // again in system mode changes nothing.
    shell.calls.clear();
    ASSERT_TRUE(mode.SetHideInSystem(false));
    for (int i = 1; i < SystemMode::kSearchTicks; ++i) ASSERT_FALSE(mode.Timer_Event_Timer()) << i;
    EXPECT_TRUE(mode.Timer_Event_Timer());
    EXPECT_EQ(shell.calls, Lines{"StartSearchService"});
}

TEST_F(ServiceTrayTest, TheNotificationSwitchesActOnlyInSystemModeAndAreSaved) {
    tray.mnu_EventNotify_Click();
    tray.mnu_AutoSearchNotify_Click();
    EXPECT_TRUE(shell.calls.empty());

    EnterSystemMode();
    tray.mnu_EventNotify_Click();
    EXPECT_EQ(shell.calls, (Lines{"SetItemChecked EventNotify off", "SaveDefaultStart"}));
    EXPECT_EQ(g_DefaultStart.bEventNotify, 0);
    tray.mnu_EventNotify_Click();
    EXPECT_EQ(g_DefaultStart.bEventNotify, -1);
    tray.mnu_AutoSearchNotify_Click();
    EXPECT_EQ(g_DefaultStart.bSearchNotify, 0);
    EXPECT_EQ(shell.Count("SaveDefaultStart"), 3u);

    tray.mnu_MainViewer_Click();
    EXPECT_EQ(shell.enabled[TrayItem::EventNotify], false);
    EXPECT_EQ(shell.enabled[TrayItem::AutoSearchNotify], false);
    EXPECT_EQ(shell.checked[TrayItem::AutoSearchNotify], false) << "the last check mark stays";
}

TEST_F(ServiceTrayTest, LeavingSystemModeReopensTheMainViewerAndTheWallsWithAMonitor) {
    struct Case {
        int16_t monitors;
        std::vector<int16_t> wallMonitors;
        int16_t displayMode;
        Lines opened;
    };
    const std::vector<Case> cases{
        {1, {}, 0, {"OpenMainViewer"}},
        {3, {2, -1}, 0, {"OpenMainViewer", "OpenVideoWall 0"}},
        {3, {-1, 3}, 1, {"OpenMainViewer", "OpenVideoWall 1", "StartWallSequence"}},
    };
    for (const Case& c : cases) {
        g_MonitorCount = c.monitors;
        StartupGlobals::SizeWindowState(c.monitors);
        g_ScreenVideoWall = c.wallMonitors;
        g_VideoWallInfo.assign(c.wallMonitors.size(), VideoWallInfo{});
        for (VideoWallInfo& w : g_VideoWallInfo) w.iDS_DisplayMode = c.displayMode;
        bSystemMode = 0;
        EnterSystemMode();
        tray.mnu_MainViewer_Click();
        Lines opened;
        for (const std::string& call : shell.calls)
            if (call.rfind("Open", 0) == 0 || call == "StartWallSequence") opened.push_back(call);
        EXPECT_EQ(opened, c.opened) << c.monitors;
        EXPECT_EQ(bSystemMode, 0);
        EXPECT_TRUE(shell.enabled[TrayItem::Lock]);
        EXPECT_FALSE(shell.enabled[TrayItem::Unlock]);
        EXPECT_FALSE(shell.enabled[TrayItem::MainViewer]);
    }
}

TEST_F(ServiceTrayTest, WithoutATraySystemModeIsRefusedAndTheWindowsStay) {
    shell.tray = false;
    EXPECT_FALSE(mode.SetHideInSystem(true));
    EXPECT_EQ(shell.calls,
              Lines{"ShowMessage " + Module_PublicFunction::GetLangText(SystemMode::kNoTrayText)})
        << "asked from the main viewer, which stays";
    shell.calls.clear();
    EXPECT_FALSE(mode.SetHideInSystem(false));
    EXPECT_EQ(shell.calls, Lines{"OpenMainViewer"}) << "asked by the start-up";
    EXPECT_EQ(bSystemModeRequest, 0);
    EXPECT_FALSE(mode.Timer_Event_Timer());
    EXPECT_FALSE(mode.On());
    EXPECT_EQ(shell.logs.size(), 2u);
}

TEST_F(ServiceTrayTest, ExitAboutAndManualSyncFromTheTray) {
    EnterSystemMode();
    tray.mnu_ManualEventSync_Click();
    tray.mnu_About_Click();
    EXPECT_EQ(shell.calls,
              (Lines{"GetEventsFromZelm", "ShowMessage Caddow Feltmark\r\n\r\n1.7.15.60607\r\n"}));

    tray.mnu_Exit_Click();
    EXPECT_EQ(bSystemMode, 0) << "the exit leaves system mode first";
    ASSERT_TRUE(exit.Requested());
    exit.Timer_Close_Timer();
    shell.calls.clear();
    tray.mnu_Exit_Click();
    tray.mnu_ManualEventSync_Click();
    EXPECT_TRUE(shell.calls.empty()) << "nothing while closing";
}

TEST_F(ServiceTrayTest, HebrewRightAlignsEveryMessageBoxAndTheSwitchRecaptionsTheOpenWindows) {
    StartupGlobals::SizeWindowState(2);
    g_FullScreenOpen = {0, -1};
    shell.loaded = {"Form_COM", "Form_SendEvent", "Form_EventMonitor", "Form_MainViewer"};
    tray.mnu_SubLang_Click(13);
    EXPECT_EQ(g_Language, 14);
    EXPECT_TRUE(g_MsgBoxInfoStyle.rightAligned);
    EXPECT_TRUE(g_MsgBoxQuestionStyle.rightAligned);
    EXPECT_EQ(shell.calls,
              (Lines{"ChangeLanguage Form_MainViewer", "ChangeLanguage Form_EventMonitor",
                     "SetCaption Form_FullScreen(1) " + Module_PublicFunction::GetLangText(438) + " 2"}));

    tray.mnu_SubLang_Click(0);
    EXPECT_EQ(g_Language, 1);
    EXPECT_FALSE(g_MsgBoxInfoStyle.rightAligned);
    EXPECT_FALSE(g_MsgBoxQuestionStyle.rightAligned);
    EXPECT_EQ(shell.calls.back(), "SetCaption Form_FullScreen(1) FullScreen 2");

    shell.calls.clear();
    tray.mnu_SubLang_Click(14);
    EXPECT_EQ(g_Language, 1) << "no such item";
    EXPECT_TRUE(shell.calls.empty());
}

}  // namespace

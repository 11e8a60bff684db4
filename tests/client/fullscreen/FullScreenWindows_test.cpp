// The full-screen windows as the program holds them (ClientWindows): the
// start-up opens one, and the service window's screen lock, language switch
// and exit reach it by the name "Form_FullScreen".
#include "client/fullscreen/FullScreenWindows.h"
#include "client/fullscreen/Form_FullScreen.h"
#include "client/service/Form_Service.h"
#include "client/service/ScreenLock.h"
#include "client/service/ServiceTray.h"
#include "client/service/TrayShell.h"
#include "client/startup/ClientWindows.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "streaming/FakeDravik.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

bool Listed(ClientWindows& windows) {
    const auto loaded = windows.LoadedWindows();
    return std::find(loaded.begin(), loaded.end(), "Form_FullScreen") != loaded.end();
}

TEST(FullScreenWindowsInTheProgram, TheLockTheLanguageAndTheExitReachAnOpenWindow) {
    Module_GetMonitorInfo::LoadMonitorTable();
    g_ScreenFullScreen = {1};
    g_FullScreenTileState.assign(1, FullScreenTileState{});
    g_FullScreenInfo.assign(1, Module_DB_Access::DefaultFullScreen());
    StartupGlobals::SizeWindowState(1);
    dravik::FakeDravik dravik;
    Form_Service service;
    ClientWindows windows(service, [&] { return &dravik; });

    windows.OpenWindow(StartupWindow::FullScreen, 0, 0);
    Form_FullScreen* w = windows.fullScreens().Window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "FullScreen 1");
    EXPECT_TRUE(Listed(windows));

    service.Shell().Lock().WindowsLock(true);
    EXPECT_FALSE(w->isEnabled());
    service.Shell().Lock().WindowsLock(false);
    EXPECT_TRUE(w->isEnabled());

    service.Shell().Tray().mnu_SubLang_Click(4);
    EXPECT_EQ(w->windowTitle(), "Pantalla completa 1");

    windows.UnloadWindow("Form_FullScreen");
    EXPECT_EQ(windows.fullScreens().Window(0), nullptr);
    EXPECT_EQ(g_FullScreenOpen[0], 0);
    EXPECT_FALSE(Listed(windows));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

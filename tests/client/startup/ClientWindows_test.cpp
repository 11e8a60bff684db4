// The start-up's windows on a desktop without a system tray (offscreen):
// where the start-up settings leave the main viewer to the tray's Main
// Viewer item, nothing could open it later, so it opens at once.
#include "client/startup/ClientWindows.h"

#include "client/service/Form_Service.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"

#include <gtest/gtest.h>

#include <QAction>

TEST(ClientWindows, WithoutATrayTheMainViewerLeftToTheTrayOpensAtOnce) {
    g_MonitorInfo = {MonitorInfoItem{0, 0, 1080, 1920}};
    dravik::FakeDravik dravik;
    Form_Service service;
    ClientWindows windows(service, [&] { return &dravik; });
    ASSERT_FALSE(service.Tray().visible());

    windows.EnableMainViewerItem();
    EXPECT_TRUE(service.Menus().mnu_MainViewer->isEnabled());
    ASSERT_NE(windows.mainViewer(), nullptr);
    EXPECT_TRUE(windows.mainViewer()->isVisible());
}

#include "common/ui/TrayIcon.h"

#include <gtest/gtest.h>

#include <QIcon>

TEST(TrayIcon, WithoutASystemTrayEveryCallDoesNothing) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen
    TrayIcon tray;
    EXPECT_FALSE(tray.Add(QIcon(), "NVR Manage System"));
    EXPECT_EQ(g_bTrayBalloon, 0);
    EXPECT_EQ(g_bTrayWide, -1);
    EXPECT_EQ(Module_ToolBar::GetTrayShell(), nullptr);
    EXPECT_EQ(Module_ToolBar::BytesToString(Module_ToolBar::TrayDataW().szTip.data(), 256),
              "NVR Manage System");
    Module_ToolBar::ShowTrayBalloon("Shutting down", " ", Module_ToolBar::kNiifInfo, 1000);
    tray.ShowBalloon(" ", "direct", 1, 1000);
    tray.Remove();
    EXPECT_FALSE(tray.visible());
}

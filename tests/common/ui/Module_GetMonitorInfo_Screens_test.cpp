/*
 * Compares the monitor table, the monitor count and the screen count of clsOSInfo with what Qt
 * reports, so it holds on any machine with at least one screen. The counter is installed for the
 * whole process and is removed at the end.
 */
#include "common/ui/Module_GetMonitorInfo_Screens.h"

#include "common/runtime/clsOSInfo.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

TEST(MonitorScreens, TableAndCountComeFromTheScreens) {
    const auto screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());
    Module_GetMonitorInfo::LoadMonitorTable();
    EXPECT_EQ(g_MonitorCount, screens.size());
    // Must hold before entry 0 is read below.
    ASSERT_EQ(g_MonitorInfo.size(), static_cast<size_t>(screens.size()));
    const QRect g = screens.front()->geometry();
    EXPECT_EQ(g_MonitorInfo[0].lLeft, g.x());
    EXPECT_EQ(g_MonitorInfo[0].lTop, g.y());
    EXPECT_EQ(g_MonitorInfo[0].lWidth, g.width());
    EXPECT_EQ(g_MonitorInfo[0].lHeight, g.height());

    Module_GetMonitorInfo::InstallScreenCounter();
    EXPECT_EQ(clsOSInfo().GetScreenCount(), screens.size());
    Module_GetMonitorInfo::SetScreenCounter(nullptr);
}

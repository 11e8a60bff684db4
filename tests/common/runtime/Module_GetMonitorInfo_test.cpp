#include "common/runtime/Module_GetMonitorInfo.h"

#include <gtest/gtest.h>

#include <limits>

TEST(MonitorTable, OneMonitorAtTheOrigin) {
    Module_GetMonitorInfo::BuildMonitorTable(1, {{0, 0, 1920, 1080}});
    EXPECT_EQ(g_MonitorCount, 1);
    ASSERT_EQ(g_MonitorInfo.size(), 1u);
    EXPECT_EQ(g_MonitorInfo[0].lLeft, 0);
    EXPECT_EQ(g_MonitorInfo[0].lTop, 0);
    EXPECT_EQ(g_MonitorInfo[0].lHeight, 1080);
    EXPECT_EQ(g_MonitorInfo[0].lWidth, 1920);
    EXPECT_EQ(g_MonitorIndex, 1);
}

TEST(MonitorTable, KeepsEnumerationOrderAndNegativeCoordinates) {
    Module_GetMonitorInfo::BuildMonitorTable(2, {{0, 0, 1920, 1080}, {-1280, 56, 0, 1080}});
    ASSERT_EQ(g_MonitorInfo.size(), 2u);
    EXPECT_EQ(g_MonitorInfo[1].lLeft, -1280);
    EXPECT_EQ(g_MonitorInfo[1].lTop, 56);
    EXPECT_EQ(g_MonitorInfo[1].lWidth, 1280);
    EXPECT_EQ(g_MonitorInfo[1].lHeight, 1024);

    // A window configured for monitor 3 of two is placed by entry 0.
    EXPECT_EQ(Module_GetMonitorInfo::MonitorForNumber(2).lLeft, -1280);
    EXPECT_EQ(Module_GetMonitorInfo::MonitorForNumber(3).lWidth, 1920);
    EXPECT_EQ(Module_GetMonitorInfo::MonitorForNumber(0).lWidth, 1920);
}

TEST(MonitorTable, ExtraMonitorsStopTheEnumerationAndFilledEntriesStay) {
    Module_GetMonitorInfo::BuildMonitorTable(1,
                                             {{0, 0, 800, 600}, {800, 0, 1600, 600}, {1600, 0, 2400, 600}});
    ASSERT_EQ(g_MonitorInfo.size(), 1u);
    EXPECT_EQ(g_MonitorInfo[0].lWidth, 800);
    EXPECT_EQ(g_MonitorIndex, 1);
    EXPECT_EQ(Module_GetMonitorInfo::MonitorEnumProc({0, 0, 10, 10}), 0);

    // With a count of 0 the very first monitor fails.
    Module_GetMonitorInfo::BuildMonitorTable(0, {{0, 0, 800, 600}});
    EXPECT_TRUE(g_MonitorInfo.empty());
    EXPECT_EQ(g_MonitorIndex, 0);
}

TEST(MonitorTable, AnOverflowingRectangleFailsWithoutAdvancing) {
    Module_GetMonitorInfo::BuildMonitorTable(2, {});
    const int32_t min = std::numeric_limits<int32_t>::min();
    const int32_t max = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(Module_GetMonitorInfo::MonitorEnumProc({min, 0, max, 10}), 0);
    EXPECT_EQ(g_MonitorIndex, 0);
    EXPECT_EQ(g_MonitorInfo[0].lWidth, 0);
    EXPECT_EQ(Module_GetMonitorInfo::MonitorEnumProc({0, 0, 10, 10}), 1);
}

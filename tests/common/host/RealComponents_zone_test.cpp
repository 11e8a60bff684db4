// What the host hands the streaming control about its recorders.
#include "common/host/RealComponents.h"

#include "common/config/Module_DB_Access_Zelm.h"

#include <gtest/gtest.h>

TEST(RealComponents, AnAviRecordingTakesItsRecordersZoneAndSummerTime) {
    const auto saved = g_ZelmInfo;
    g_ZelmInfo = {};
    g_ZelmInfo[3].sZelm_IP = "127.0.0.3";
    g_ZelmInfo[3].iZelm_VideoPort = 9001;
    g_ZelmInfo[3].iZelm_TimeZoneNum = 52;
    g_ZelmInfo[3].iZelm_SummerTime = -1;
    g_ZelmInfo[5].sZelm_IP = "127.0.0.3";  // the same address, another port
    g_ZelmInfo[5].iZelm_VideoPort = 9002;
    g_ZelmInfo[5].iZelm_TimeZoneNum = 7;
    const struct {
        const char* host;
        uint16_t port;
        bool found;
        int zone, summer;
    } cases[] = {
        {"127.0.0.3", 9001, true, 52, 1},
        {"127.0.0.3", 9002, true, 7, 0},
        {"127.0.0.3", 9003, false, -5, -5},
        {"", 0, false, -5, -5},
    };
    for (const auto& c : cases) {
        int zone = -5, summer = -5;
        EXPECT_EQ(RealComponents::RecorderZoneOf(c.host, c.port, &zone, &summer), c.found) << c.port;
        EXPECT_EQ(zone, c.zone) << c.port;
        EXPECT_EQ(summer, c.summer) << c.port;
    }
    g_ZelmInfo = saved;
}

// A recorder's time-zone number is both an index of the client's offset
// table and of the zone rules the streaming control converts its times
// with: the two must give every zone the same offset.
#include "client/startup/StartupGlobals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "player/engine/TZ.h"

TEST(StartupGlobals, TimeZoneOffsetsAreThoseOfTheZoneRules) {
    for (int zone = 1; zone <= 51; ++zone) {
        const double hours = g_TimeZoneOffsetTable[static_cast<std::size_t>(zone - 1)];
        EXPECT_EQ(std::lround(hours * 3600), TZ_RuleTable[zone].offset) << zone;
    }
    EXPECT_EQ(TZ_RuleTable[0].offset, 0);
}

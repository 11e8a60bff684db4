// The recorders' time zones: stored values at once by device type, the
// answers of a "Zelm" recorder (good, out of range, zero, bad), and the
// bounds that give up on a silent recorder without ever waiting.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/client/service/ServiceTestSupport.h"

using namespace std::chrono_literals;

namespace {

using servicetest::kOffsets;

struct Requests : RecorderTimeZones::Requests {
    std::vector<std::string> sent;
    bool accept = true;
    bool SendCheck(int16_t rec) override {
        sent.push_back("check " + std::to_string(rec));
        return accept;
    }
    bool SendTimeZoneGroup(int16_t rec) override {
        sent.push_back("group " + std::to_string(rec));
        return accept;
    }
};

class TimeZonesTest : public servicetest::ServiceTest {
protected:
    RecorderTimeZones Zones() {
        return RecorderTimeZones(requests, [this](const std::string& m) { lines.push_back(m); });
    }
    Requests requests;
};

constexpr int32_t kZone5 = -10 * 3600;  // the stored zone of the cases below
constexpr int32_t kZone20 = 3600;

// What a reachable "Zelm" recorder (stored zone 5, summer time 0) ends with
// after each answer of its time-zone group.
TEST_F(TimeZonesTest, AnsweredZoneTable) {
    struct Case {
        const char* zone;
        const char* summer;
        int32_t status;
        int32_t offset, summerTime, number;
        bool logged;
    };
    const Case cases[] = {
        {"20", "1", 1, kZone20, 1, 20, false},
        {"1", "0", 1, -14 * 3600, 0, 1, false},
        {"51", "0", 1, 49500, 0, 51, false},      // 13.75 h
        {"52", "1", 1, -14 * 3600, 1, 1, false},  // beyond the table counts as 1
        {"0", "1", 1, kZone5, 1, 0, false},       // stored offset, number 0
        {" 20 ", "1", 1, kZone20, 1, 20, false},
        {"-3", "1", 1, kZone5, 0, 5, true},  // stored values, one line
        {"x", "1", 1, kZone5, 0, 5, true},
        {"", "1", 1, kZone5, 0, 5, true},
        {"20", "1", -163, kZone5, 0, 5, true},  // a failed request
        {"20", "y", 1, kZone20, 0, 20, true},   // the flag alone keeps its stored value
    };
    for (const Case& c : cases) {
        Reset();
        lines.clear();
        ZelmInfo& z = Recorder(3, "Zelm");
        z.iZelm_TimeZoneNum = 5;
        RecorderTimeZones zones = Zones();
        zones.Start(kOffsets);
        zones.CheckGetGIDReturn(3, "OK\n");
        zones.GetTimeZoneReturn(3, c.status, c.zone, c.summer);
        EXPECT_EQ(g_ZelmTimeOffset[3], c.offset) << c.zone;
        EXPECT_EQ(g_ZelmSummerTime[3], c.summerTime) << c.zone;
        EXPECT_EQ(z.iZelm_TimeZoneNum, c.number) << c.zone;
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u) << c.zone;
        EXPECT_FALSE(zones.Pending());
    }
    EXPECT_EQ(lines, std::vector<std::string>{"Summer-time flag \"y\" of recorder 4 is not a number"});
}

// The other device types take their stored values at once and are never
// asked; an empty slot is passed over.
TEST_F(TimeZonesTest, StoredValuesByDeviceType) {
    struct Slot {
        const char* type;
        int16_t zone, summer;
        int32_t offset, summerTime;
    };
    const Slot table[] = {
        {"Zelm740", 20, 1, kZone20, 1},    {"Zelm740", 0, 1, 777, 777},  // unchanged
        {"CaddowVorn", 20, 1, kZone20, 1}, {"CaddowVorn", 0, 1, 0, 1},   // zone 0 is UTC
        {"Zelm300", 20, 1, 777, 777},
    };
    g_ZelmTimeOffset.fill(777);
    g_ZelmSummerTime.fill(777);
    for (std::size_t r = 0; r < std::size(table); ++r) {
        ZelmInfo& z = Recorder(static_cast<int>(r), table[r].type);
        z.iZelm_TimeZoneNum = table[r].zone;
        z.iZelm_SummerTime = table[r].summer;
    }
    g_ZelmInfo[9].sZelm_DeviceType = "Zelm";  // no address
    RecorderTimeZones zones = Zones();
    zones.Start(kOffsets);
    for (std::size_t r = 0; r < std::size(table); ++r) {
        EXPECT_EQ(g_ZelmTimeOffset[r], table[r].offset) << r;
        EXPECT_EQ(g_ZelmSummerTime[r], table[r].summerTime) << r;
    }
    EXPECT_EQ(g_ZelmTimeOffset[9], 777);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(zones.Pending());
}

// Each step has its bound: no identification within 2 s, or no group within
// 5 s after it, keeps the stored values with one line; an answer after
// that changes nothing. A refusal or a reply without "OK" falls back at once.
TEST_F(TimeZonesTest, BoundsAndRefusals) {
    for (int r : {0, 1, 2, 3}) Recorder(r, "Zelm").iZelm_TimeZoneNum = 20;
    RecorderTimeZones zones = Zones();
    zones.Start(kOffsets);
    EXPECT_EQ(requests.sent, (std::vector<std::string>{"check 0", "check 1", "check 2", "check 3"}));
    EXPECT_EQ(g_ZelmTimeOffset[0], kZone20);  // stored values in place at once
    zones.CheckGetGIDReturn(1, "OK");
    zones.CheckGetGIDReturn(2, "Unauthorized");
    EXPECT_EQ(lines.size(), 1u);

    clock.Advance(1900ms);
    zones.Tick();
    EXPECT_EQ(lines.size(), 1u);
    clock.Advance(100ms);
    zones.Tick();  // recorders 0 and 3 at their check bound
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(zones.Pending());  // recorder 1 reads its group
    zones.CheckGetGIDReturn(0, "OK");
    zones.GetTimeZoneReturn(0, 1, "1", "1");  // late: ignored
    EXPECT_EQ(g_ZelmTimeOffset[0], kZone20);

    clock.Advance(2900ms);
    zones.Tick();
    EXPECT_TRUE(zones.Pending());
    clock.Advance(100ms);
    zones.Tick();
    EXPECT_FALSE(zones.Pending());
    EXPECT_EQ(lines, std::vector<std::string>(4, RecorderTimeZones::kFallbackLine));
    EXPECT_EQ(requests.sent.back(), "group 1");

    Reset();
    lines.clear();
    requests.accept = false;
    Recorder(5, "Zelm").iZelm_TimeZoneNum = 20;
    RecorderTimeZones refused = Zones();
    refused.Start(kOffsets);
    EXPECT_FALSE(refused.Pending());
    EXPECT_EQ(lines, std::vector<std::string>{RecorderTimeZones::kFallbackLine});
    EXPECT_EQ(g_ZelmTimeOffset[5], kZone20);
}

}  // namespace

// Recorder-local time through the streaming control's members
// UTCToLocalTime and IsSummerTime: against the places' own rules (POSIX
// rule texts this test carries, so the host's tz data plays no part) where
// they keep the rules of the table, the table's own instants where they
// changed them, the summer-time flag, years past the old rules' end,
// input the rules refuse, the stand-in control, and a recording played
// across the spring change.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/runtime/modTimeZone.h"
#include "player/engine/TZ.h"
#include "streaming/FakeDravik.h"
#include "tests/streaming/StreamingFixture.h"

namespace streamtest {
namespace {

constexpr int kSweepBegin = 1735689600;  // 2025-01-01 00:00 UTC
constexpr int kSweepEnd = 1924992000;    // 2031-01-01 00:00 UTC
constexpr int kYear2025End = 1767225600;
constexpr int kSpringChange = 1743296400;  // 2025-03-30 01:00 UTC

// The zone of a POSIX rule text, as the workstation's own zone is read.
modTimeZone::TimeZoneInfo ZoneOfRule(const std::string& rule) {
    modTimeZone::TimeZoneInfo zone;
    EXPECT_TRUE(modTimeZone::ParsePosixRule(rule, zone)) << "\"" << rule << "\"";
    return zone;
}

// Local minus UTC at a UTC second under the tz rules, and whether that is
// summer time: the larger of the zone's two offsets (a rule may name its
// winter time the daylight one, as Dublin's does).
struct Reading {
    int offset;
    bool summer;
};
Reading Read(const modTimeZone::TimeZoneInfo& z, int utc) {
    const int standard = -60 * (z.Bias + z.StandardBias);
    const int daylight = -60 * (z.Bias + z.DaylightBias);
    const bool inDaylight = modTimeZone::IsDaylightTime(z, modTimeZone::DateTime{utc});
    const int offset = inDaylight ? daylight : standard;
    return {offset, z.HasDaylightSaving() && standard != daylight && offset == std::max(standard, daylight)};
}

dravik::DravikServices SmallServices(std::vector<std::string>* traces = nullptr) {
    dravik::DravikServices s;
    s.linkSlots = 4;
    if (traces) s.trace = [traces](const std::string& line) { traces->push_back(line); };
    return s;
}

// Zones 1 and 2 (no place keeps them) as fixed-offset rules, and the 29
// zones whose first-named place kept the table's rules, each by the rule of
// that place's tz zone (or of the one it follows: Las Vegas keeps Los
// Angeles' time, Calgary Edmonton's, Charlottetown Halifax's; Eniwetok, at
// -12, has only the fixed-offset zone) as the tz data wrote it then. A
// place that changes its rules later (Edmonton's "CST6" of tz data 2026f)
// does not change what recorders apply.
struct Place {
    int zone;
    const char* rule;
};
constexpr Place kAgreeing[] = {
    {1, "<-14>14"},
    {2, "<-13>13"},
    {3, "<-12>12"},                          // Etc/GMT+12
    {4, "SST11"},                            // Pacific/Midway
    {6, "AKST9AKDT,M3.2.0,M11.1.0"},         // America/Anchorage
    {7, "PST8PDT,M3.2.0,M11.1.0"},           // America/Los_Angeles
    {8, "MST7MDT,M3.2.0,M11.1.0"},           // America/Edmonton
    {9, "CST6CDT,M3.2.0,M11.1.0"},           // America/Chicago
    {11, "EST5EDT,M3.2.0,M11.1.0"},          // America/New_York
    {14, "AST4ADT,M3.2.0,M11.1.0"},          // America/Halifax
    {17, "<-02>2"},                          // America/Noronha
    {19, "IST-1GMT0,M10.5.0,M3.5.0/1"},      // Europe/Dublin
    {20, "CET-1CEST,M3.5.0,M10.5.0/3"},      // Europe/Amsterdam
    {21, "EET-2EEST,M3.5.0/3,M10.5.0/4"},    // Europe/Athens
    {24, "SAST-2"},                          // Africa/Johannesburg
    {28, "<+03>-3"},                         // Asia/Baghdad
    {31, "<+0430>-4:30"},                    // Asia/Kabul
    {32, "PKT-5"},                           // Asia/Karachi
    {33, "IST-5:30"},                        // Asia/Kolkata
    {34, "<+0545>-5:45"},                    // Asia/Kathmandu
    {36, "<+0630>-6:30"},                    // Asia/Yangon
    {37, "<+07>-7"},                         // Asia/Bangkok
    {38, "CST-8"},                           // Asia/Shanghai
    {39, "JST-9"},                           // Asia/Tokyo
    {40, "ACST-9:30"},                       // Australia/Darwin
    {41, "ACST-9:30ACDT,M10.1.0,M4.1.0/3"},  // Australia/Adelaide
    {42, "AEST-10AEDT,M10.1.0,M4.1.0/3"},    // Australia/Hobart
    {43, "AEST-10AEDT,M10.1.0,M4.1.0/3"},    // Australia/Sydney
    {44, "<+11>-11"},                        // Pacific/Guadalcanal
    {49, "<+12>-12"},                        // Pacific/Majuro
    {50, "<+13>-13"},                        // Pacific/Tongatapu
};

// Every half hour of 2025-2030 and each change of the table ±1 s. The
// workstation's own zone plays no part: it is set to a southern one here.
TEST(ZoneTime, AgreesWithTheRulesOfThePlacesThatKeptTheTables) {
    ::setenv("TZ", "NZST-12NZDT,M9.5.0,M4.1.0/3", 1);
    ::tzset();
    dravik::Dravik control(SmallServices());
    for (const Place& p : kAgreeing) {
        SCOPED_TRACE(std::to_string(p.zone) + " " + p.rule);
        const modTimeZone::TimeZoneInfo tz = ZoneOfRule(p.rule);
        std::vector<int> instants;
        for (int t = kSweepBegin; t < kSweepEnd; t += 1800) instants.push_back(t);
        for (int year = 2025; year <= 2030; ++year) {
            int64_t start = 0, end = 0;
            ASSERT_EQ(TZ_GetDstRange(p.zone, year, &start, &end), 0);
            if (start == 0 && end == 0) continue;
            for (const int64_t change : {start, end})
                for (int d = -1; d <= 1; ++d) instants.push_back(int(change) + d);
        }
        int wrong = 0;
        std::string first;
        for (int t : instants) {
            int zone = p.zone, summer = 1;
            const Reading expected = Read(tz, t);
            const int local = control.UTCToLocalTime(t, zone, summer, 1);
            const int inSummer = control.IsSummerTime(t, zone);
            if (local != t + expected.offset || inSummer != int(expected.summer)) {
                if (wrong++ == 0)
                    first = "at " + std::to_string(t) + ": " + std::to_string(local - t) + " summer " +
                            std::to_string(inSummer) + ", tz " + std::to_string(expected.offset) +
                            " summer " + std::to_string(expected.summer);
            }
        }
        EXPECT_EQ(wrong, 0) << first;
    }
    ::unsetenv("TZ");
    ::tzset();
}

// The 20 zones whose places changed their rules since the table was made:
// recorders apply the table, so the control does too. Each stands here
// with its 2025 changes (UTC) and a check that the place's rule of today
// (as the tz data writes it) does differ.
TEST(ZoneTime, ZonesWhosePlacesChangedTheirRulesFollowTheTable) {
    struct Changed {
        int zone;
        const char* rule;
        const char* reason;
        int start, end;  // 2025; 0, 0: no summer time
    };
    const Changed changed[] = {
        {5, "HST10", "Hawaii keeps no summer time", 1743940800, 1761476400},
        {10, "CST5CDT,M3.2.0/0,M11.1.0/1", "Cuba: second Sunday of March to first of November since 2012",
         1743915600, 1762664400},
        {12, "<-03>3", "Paraguay: -03 all year since October 2024", 1759636799, 1744513199},
        {13, "<-04>4<-03>,M9.1.6/24,M4.1.6/24", "Chile: early September to early April", 1760284800,
         1741532400},
        {15, "NST3:30NDT,M3.2.0,M11.1.0", "Newfoundland changes at 02:00, not 12:01", 1741534260, 1762093860},
        {16, "<-03>3", "Brazil: no summer time since 2019", 1760281200, 1739714400},
        {18, "<-01>1<+00>,M3.5.0/0,M10.5.0/1", "Azores change at 01:00 UTC with the EU", 1743303600,
         1761447600},
        {22, "EET-2EEST,M4.5.5/0,M10.5.4/24", "Egypt: last Friday of April to last Thursday of October",
         1745531999, 1758833999},
        {23, "IST-2IDT,M3.4.4/26,M10.5.0", "Israel: late March to the last Sunday of October", 1743724800,
         1759618800},
        {25, "EET-2EEST,M3.5.0/0,M10.5.0/0", "Lebanon changes at midnight, not noon", 1745748000, 1761469200},
        {26, "<+03>-3", "Syria: +03 all year since 2022", 1743112799, 1761857999},
        {27, "MSK-3", "Moscow: +03 without summer time since 2014", 1743289200, 1759014000},
        {29, "<+0330>-3:30", "Iran: no summer time since 2022", 1742070599, 1757964599},
        {30, "<+04>-4", "Abu Dhabi keeps no summer time", 1743282000, 1759003200},
        {35, "<+07>-7", "Novosibirsk: +07 all year since 2016", 1743278399, 1759003200},
        {45, "<+11>-11<+12>,M10.1.0,M4.1.0/3", "Norfolk: +11 with summer time since 2019", 0, 0},
        {46, "NZST-12NZDT,M9.5.0,M4.1.0/3", "New Zealand: last Sunday of September to first of April",
         1759589999, 1742047200},
        {47, "<+12>-12", "Fiji: no summer time since 2022", 1761400800, 1743256800},
        {48, "<+12>-12", "Kamchatka: +12 without summer time since 2011", 1743256800, 1761400800},
        {51, "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45",
         "Chatham: +12:45, +13:45 in summer (September to April)", 1742642100, 1761390900},
    };
    dravik::Dravik control(SmallServices());
    for (const Changed& c : changed) {
        SCOPED_TRACE(std::to_string(c.zone) + " " + c.reason);
        int64_t start = -7, end = -7;
        ASSERT_EQ(TZ_GetDstRange(c.zone, 2025, &start, &end), 0);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        const int offset = TZ_RuleTable[c.zone].offset;
        int zone = c.zone, summer = 1;
        if (c.start != 0) {
            for (const auto& [t, in] : {std::pair{c.start - 1, 0}, std::pair{c.start, 1},
                                        std::pair{c.end - 1, 1}, std::pair{c.end, 0}}) {
                EXPECT_EQ(control.IsSummerTime(t, zone), in) << t;
                EXPECT_EQ(control.UTCToLocalTime(t, zone, summer, 1), t + offset + 3600 * in) << t;
            }
        } else {
            EXPECT_EQ(control.IsSummerTime(1751328000, zone), 0);
            EXPECT_EQ(control.UTCToLocalTime(1751328000, zone, summer, 1), 1751328000 + offset);
        }
        const modTimeZone::TimeZoneInfo tz = ZoneOfRule(c.rule);
        bool differs = false;
        for (int t = kSweepBegin; t < kYear2025End && !differs; t += 1800)
            differs = control.UTCToLocalTime(t, zone, summer, 1) != t + Read(tz, t).offset;
        EXPECT_TRUE(differs) << "the place's rule agrees with the table";
    }
}

// Flag 0 gives the plain offset in every zone; the rules go on past 2030,
// so a recorder in summer time reads as such in 2035 as well.
TEST(ZoneTime, FlagZeroAndYearsPastTheOldRules) {
    dravik::Dravik control(SmallServices());
    for (int z = 0; z < TZ_ZoneCount; ++z) {
        for (int t : {1736942400 /* 2025-01-15 12:00 */, 1752580800 /* 2025-07-15 12:00 */,
                      2068113600 /* 2035-07-15 12:00 */}) {
            int zone = z, summer = 0;
            EXPECT_EQ(control.UTCToLocalTime(t, zone, summer, 1), t + TZ_RuleTable[z].offset)
                << z << " " << t;
        }
    }
    const int july2035 = 2068113600;
    int zone = 20, summer = 1;
    EXPECT_EQ(control.UTCToLocalTime(july2035, zone, summer, 1), july2035 + 7200);
    EXPECT_EQ(control.IsSummerTime(july2035, zone), 1);
    // The fourth argument is not looked at; the by-reference ones are left as given.
    EXPECT_EQ(control.UTCToLocalTime(july2035, zone, summer, 0), july2035 + 7200);
    EXPECT_EQ(zone, 20);
    EXPECT_EQ(summer, 1);
}

// Seconds at the ends of 32 bits and zone numbers the rules do not have:
// the input comes back (no summer time), one trace line per zone number.
TEST(ZoneTime, InputTheRulesRefuseComesBackAndIsTracedOnce) {
    std::vector<std::string> traces;
    dravik::Dravik control(SmallServices(&traces));
    traces.clear();  // the start's own lines (a missing joystick)
    struct Case {
        int t, zone, summer, local, inSummer;
    };
    const Case cases[] = {
        {0, -1, 1, 0, 0},
        {1752580800, 123, 1, 1752580800, 0},
        {INT_MAX, 1000, 0, INT_MAX, 0},
        {-1, INT_MIN, 1, -1, 0},
        {0, 52, 1, -43200, 0},         // a row of the rules, without summer time
        {0, 0, 1, 0, 0},               // UTC
        {-1, 0, 0, -1, 0},             // a local -1 that is no failure
        {-3601, 20, 0, -1, 0},         // likewise
        {0, 11, 1, 0, 0},              // 1969 locally: before the rules
        {INT_MAX, 20, 1, INT_MAX, 0},  // local time past 32 bits
        {INT_MAX, 38, 0, INT_MAX, 0},  // likewise
        {INT_MIN, 20, 1, INT_MIN, 0},  // 1901: before the rules
        {INT_MIN, 20, 0, INT_MIN + 3600, 0},
        {INT_MIN, 11, 0, INT_MIN, 0},  // local time before 32 bits
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            int zone = c.zone, summer = c.summer;
            EXPECT_EQ(control.UTCToLocalTime(c.t, zone, summer, 1), c.local) << c.t << " " << c.zone;
            EXPECT_EQ(control.IsSummerTime(c.t, zone), c.inSummer) << c.t << " " << c.zone;
        }
    }
    // Every pairing of the ends of 32 bits with unknown and known zones.
    for (int t : {0, -1, 1, INT_MAX, INT_MIN})
        for (int z : {-1, 52, 123, 1000, 11, 20, 43})
            for (int f : {0, 1}) {
                int zone = z, summer = f;
                const int local = control.UTCToLocalTime(t, zone, summer, 1);
                const int in = control.IsSummerTime(t, zone);
                if (z < 0 || z > 122) {
                    EXPECT_TRUE(local == t && in == 0) << t << " " << z;
                }
                EXPECT_TRUE(in == 0 || in == 1);
            }
    std::vector<std::string> expected;
    for (int z : {-1, 123, 1000, INT_MIN})
        expected.push_back("[Dravik] time zone " + std::to_string(z) +
                           " is not one of 0-122: its times stay in UTC");
    EXPECT_EQ(traces, expected);
}

TEST(ZoneTime, TheStandInAnswersFromTheRulesUnlessScripted) {
    dravik::FakeDravik fake;
    const int july2010 = 1277942400;
    int zone = 20, summer = 1;
    EXPECT_EQ(fake.UTCToLocalTime(july2010, zone, summer, 1), july2010 + 7200);
    EXPECT_EQ(fake.IsSummerTime(july2010, zone), 1);
    zone = 123;
    EXPECT_EQ(fake.UTCToLocalTime(july2010, zone, summer, 1), july2010);
    EXPECT_EQ(fake.IsSummerTime(july2010, zone), 0);
    fake.SetResult(36, 5);
    fake.SetResult(37, 1);
    EXPECT_EQ(fake.UTCToLocalTime(july2010, zone, summer, 1), 5);
    EXPECT_EQ(fake.IsSummerTime(july2010, zone), 1);
    ASSERT_EQ(fake.CallsOf(36).size(), 3u);
    EXPECT_EQ(fake.CallsOf(36)[0].args, (QVariantList{july2010, 20, 1, 1}));
}

// "yyyy/mm/dd hh:mm:ss" of local seconds, as the hosts write them.
std::string TimeText(int seconds) {
    const std::time_t t = seconds;
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &tm);
    return text;
}

// A recording across the night the clocks go forward in Central Europe,
// played from the simulated recorder into a tile: the tile's playback time,
// read in zone 20 with summer time, goes from 01:59:5x straight to
// 03:00:0x, and summer time begins with the first picture at 01:00:00 UTC.
TEST_F(StreamingTest, PlaybackAcrossTheSpringChangeReadsRecorderLocalTime) {
    Start();
    recorder->SetRecordings(1, {{kSpringChange - 40, kSpringChange + 40}});
    ASSERT_NE(PostCommand(*recorder, R"(<CMD ID="20481"><UserData>1</UserData><Param></Param></CMD>)")
                  .find("<GroupID>1</GroupID>"),
              std::string::npos);
    const std::string play =
        PostCommand(*recorder,
                    "<CMD ID=\"20491\"><Param><GroupID>1</GroupID><Action>2</Action><Direction>1</Direction>"
                    "<Speed>1</Speed><Time>" +
                        std::to_string(kSpringChange - 8) + "</Time></Param></CMD>");
    ASSERT_NE(play.find(R"(RET="0")"), std::string::npos) << play;
    auto* tile = Tile();
    ASSERT_EQ(Connect(tile, 2114, 1, 1, 1), 1);

    struct Sample {
        int utc;
        std::string text;
        int summer;
    };
    std::vector<Sample> samples;
    ASSERT_TRUE(Pump(
        [&] {
            const int t = dravik->PlaybackTime(tile);
            if (t != 0 && (samples.empty() || samples.back().utc != t)) {
                int zone = 20, summer = 1;
                samples.push_back(
                    {t, TimeText(dravik->UTCToLocalTime(t, zone, summer, 1)), dravik->IsSummerTime(t, zone)});
            }
            return t >= kSpringChange + 3;
        },
        80ms, 20000ms));

    bool before = false, after = false;
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::to_string(s.utc) + " " + s.text);
        EXPECT_EQ(s.text.find("2025/03/30 02:"), std::string::npos);
        if (s.utc < kSpringChange) {
            EXPECT_EQ(s.summer, 0);
            if (s.utc >= kSpringChange - 10) {
                EXPECT_EQ(s.text.substr(0, 18), "2025/03/30 01:59:5");
                before = true;
            }
        } else {
            EXPECT_EQ(s.summer, 1);
            if (s.utc < kSpringChange + 10) {
                EXPECT_EQ(s.text.substr(0, 18), "2025/03/30 03:00:0");
                after = true;
            }
        }
    }
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace streamtest

/*
 * Checks the conversions between 32-bit Unix seconds and the program's time texts, and the
 * alignment of time windows to hours, days and months. The expected numbers are plain UTC seconds,
 * with no zone shift. Failure differs by function: the colon text parser throws, the session time
 * text falls back to 1970-01-01, and the window and hour functions give zeros when a result leaves
 * 32 bits.
 */
#include "common/runtime/Module_PublicFunction_Time.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

using namespace Module_PublicFunction;

namespace {

// The cast to 32 bits holds only for dates from December 1901 to January 2038.
std::int32_t At(int y, int mo, int d, int h, int mi, int s = 0) {
    return static_cast<std::int32_t>(modTimeZone::MakeDateTime(y, mo, d, h, mi, s).Seconds);
}

}  // namespace

// Written texts carry no leading zeros, while reading accepts them and ignores a seventh field:
// 2008:01:01:00:00:00:999 gives 1199145600. Seconds before 1970 are negative, down to the 32-bit
// minimum.
TEST(TimeText, ColonTextBothWays) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    for (const Case c : {Case{0, "1970:1:1:0:0:0"}, Case{1199145600, "2008:1:1:0:0:0"},
                         Case{1234567890, "2009:2:13:23:31:30"}, Case{-1, "1969:12:31:23:59:59"},
                         Case{std::numeric_limits<std::int32_t>::max(), "2038:1:19:3:14:7"},
                         Case{std::numeric_limits<std::int32_t>::min(), "1901:12:13:20:45:52"}}) {
        EXPECT_EQ(UnixToTimeString(c.seconds), c.text);
        EXPECT_EQ(TimeStringToUnix(c.text), c.seconds) << c.text;
    }
    EXPECT_EQ(TimeStringToUnix("2008:01:01:00:00:00:999"), 1199145600);
}

// Too few fields, a day that does not exist and a field that is no number are invalid arguments. A
// correct date that does not fit 32 bits, such as one in 2040, is out of range instead.
TEST(TimeText, BadColonTextFailsIntoTheCaller) {
    EXPECT_THROW(TimeStringToUnix("2008:1:1:0:0"), std::invalid_argument);
    EXPECT_THROW(TimeStringToUnix("2008:2:30:0:0:0"), std::invalid_argument);
    EXPECT_THROW(TimeStringToUnix("2008:x:1:0:0:0"), std::invalid_argument);
    EXPECT_THROW(TimeStringToUnix(""), std::invalid_argument);
    EXPECT_THROW(TimeStringToUnix("2040:1:1:0:0:0"), std::out_of_range);
}

// A time of exactly midnight shows the date alone, which is why the fallback to second 0 reads
// 1970-01-01 without a time. Empty input stays empty and does not take that fallback. The locale
// is pinned because the expected texts are those of the C locale.
TEST(TimeText, SessionTimesShowInTheGeneralFormat) {
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(ConverStringtoTimeFormat(""), "");
    EXPECT_EQ(ConverStringtoTimeFormat("2009,2,13,23,31,30,0"), "2009-02-13 23:31:30");
    EXPECT_EQ(ConverStringtoTimeFormat("2009,2,13,0,0,0"), "2009-02-13");
    for (const char* bad : {"-1", "2009,2,13", "2009,2,30,0,0,0", "2040,1,1,0,0,0"}) {
        EXPECT_EQ(ConverStringtoTimeFormat(bad), "1970-01-01") << bad;
    }
    ::unsetenv("LC_ALL");
}

TEST(NormalizeTime, WindowsAlignToHoursDaysAndMonths) {
    struct Case {
        const char* what;
        std::int32_t start, end;
        std::int16_t mode;
        NormalizedTime expected;
    };
    // Midnight, so offsets read as clock times: 36000 is 10:00, 37200 is 10:20 and 40800 is 11:20.
    const std::int32_t day1 = At(2009, 3, 2, 0, 0);
    // The start is rounded down and the end up: 10:20 to 11:20 becomes 10:00 to 12:00 with Count
    // 2, while a window within one clock hour gets Count 360. Mode 1 stops at 24 hours, where mode
    // 0 moves on to days and then months. Month windows end on the last second of the month,
    // 1235865599 being 2009-02-28 23:59:59, whereas hour and day windows end on the next boundary.
    // In the last case the end would round up to 2147486400, above the 32-bit maximum of
    // 2147483647, and all three results are 0.
    const Case cases[] = {
        {"no start", 0, 5000, 1, {1199145600, 5000, 1}},
        {"no start, other mode", 0, 5000, 0, {1199145600, 5000, 1}},
        {"one whole hour", day1 + 36000, day1 + 39600, 1, {day1 + 36000, day1 + 39600, 360}},
        {"an hour across two", day1 + 37200, day1 + 40800, 1, {day1 + 36000, day1 + 43200, 2}},
        {"more than a day caps at 24 hours",
         day1 + 36000,
         day1 + 2 * 86400 + 36000,
         1,
         {day1 + 36000, day1 + 86400 + 36000, 24}},
        {"mode 0, within an hour", day1 + 36000, day1 + 37000, 0, {day1 + 36000, day1 + 39600, 360}},
        {"mode 0, an hour across two", day1 + 37200, day1 + 40800, 0, {day1 + 36000, day1 + 43200, 2}},
        {"mode 0, hours", day1 + 36000, day1 + 50400, 0, {day1 + 36000, day1 + 50400, 4}},
        {"mode 0, days", day1 + 36000, day1 + 3 * 86400 + 60, 0, {day1, day1 + 4 * 86400, 4}},
        {"mode 0, days past 31",
         At(2009, 1, 1, 12, 0),
         At(2009, 2, 1, 0, 0),
         0,
         {At(2009, 1, 1, 0, 0), At(2009, 2, 2, 0, 0), 2}},
        {"mode 0, months", At(2009, 1, 15, 12, 0), At(2009, 2, 24, 12, 0), 0, {1230768000, 1235865599, 2}},
        {"mode 0, months into the next year",
         At(2009, 11, 15, 0, 0),
         At(2009, 12, 24, 0, 0),
         0,
         {At(2009, 11, 1, 0, 0), At(2009, 12, 31, 23, 59, 59), 2}},
        {"beyond 32 bits", 2147480000, 2147483000, 1, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto r = CalNormalizeTime(c.start, c.end, c.mode);
        EXPECT_EQ(r.Begin, c.expected.Begin) << c.what;
        EXPECT_EQ(r.End, c.expected.End) << c.what;
        EXPECT_EQ(r.Count, c.expected.Count) << c.what;
    }
}

// The base supplies a temporary application folder, so the presence of its log folder tells
// whether a call logged an error.
class NextHourTest : public testsupport::AppPathTest {};

TEST_F(NextHourTest, StartOfThisOrTheNextHour) {
    const std::int32_t ten = At(2009, 3, 2, 10, 0);
    EXPECT_EQ(ReCaculateHourTime(ten + 3599, 1), ten + 3600);
    // A time already on the hour still moves on: 11:00:00 gives 12:00.
    EXPECT_EQ(ReCaculateHourTime(ten + 3600, 1), ten + 7200);
    EXPECT_EQ(ReCaculateHourTime(ten + 1234, 0), ten);
    // Rounds towards the past, not towards zero: one second before 1970 belongs to the hour that
    // starts at -3600.
    EXPECT_EQ(ReCaculateHourTime(-1, 0), -3600);
    EXPECT_FALSE(std::filesystem::exists(appPath_.path() / "log"));
}

TEST_F(NextHourTest, OverflowIsLoggedAndGivesZero) {
    // The current hour starts at 2147482800, and adding 3600 gives 2147486400, which no longer
    // fits.
    EXPECT_EQ(ReCaculateHourTime(std::numeric_limits<std::int32_t>::max() - 10, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(appPath_.path() / "log"));
}

#include "common/runtime/modTimeZone.h"

#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

using modTimeZone::DateTime;
using modTimeZone::MakeDateTime;

namespace {

// Points the process at a fixed zone through TZ, as the workstation would.
class ZoneTest : public ::testing::Test {
protected:
    void UseZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
        modTimeZone::SetRuleSource({});
    }
    static DateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
        return MakeDateTime(y, mo, d, h, mi, s);
    }
    testsupport::TestClock clock_;
};

}  // namespace

TEST(modTimeZoneCalendar, FieldsAndSecondsRoundTrip) {
    EXPECT_EQ(MakeDateTime(1970, 1, 1, 0, 0, 0).Seconds, 0);
    EXPECT_EQ(MakeDateTime(2008, 1, 1, 0, 0, 0).Seconds, 1199145600);
    EXPECT_EQ(MakeDateTime(1901, 12, 13, 20, 45, 52).Seconds, -2147483648LL);
    EXPECT_EQ(MakeDateTime(2038, 1, 19, 3, 14, 7).Seconds, 2147483647LL);
    const auto f = modTimeZone::SplitDateTime(DateTime{-1});
    EXPECT_EQ((std::array{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.DayOfWeek}),
              (std::array{1969, 12, 31, 23, 59, 59, 3}));
    const auto leap = modTimeZone::SplitDateTime(MakeDateTime(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(leap.Day, 29);
    EXPECT_THROW(MakeDateTime(2023, 2, 29, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(MakeDateTime(2023, 13, 1, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(MakeDateTime(2023, 1, 1, 24, 0, 0), std::invalid_argument);
}

TEST(modTimeZoneRules, PosixRulesBecomeTheZoneRecord) {
    modTimeZone::TimeZoneInfo z;
    ASSERT_TRUE(modTimeZone::ParsePosixRule("CET-1CEST,M3.5.0,M10.5.0/3", z));
    EXPECT_EQ(z.Bias, -60);
    EXPECT_EQ(z.DaylightBias, -60);
    EXPECT_EQ(z.DaylightDate.wMonth, 3);
    EXPECT_EQ(z.DaylightDate.wDay, 5);
    EXPECT_EQ(z.DaylightDate.lTimeOfDay, 7200);
    EXPECT_EQ(z.StandardDate.wMonth, 10);
    EXPECT_EQ(z.StandardDate.lTimeOfDay, 10800);

    ASSERT_TRUE(modTimeZone::ParsePosixRule("<+0530>-5:30", z));
    EXPECT_EQ(z.Bias, -330);
    EXPECT_FALSE(z.HasDaylightSaving());

    ASSERT_TRUE(modTimeZone::ParsePosixRule("<-04>4<-03>,M9.1.6/24,M4.1.6/24", z));
    EXPECT_EQ(z.Bias, 240);
    EXPECT_EQ(z.DaylightDate.lTimeOfDay, 86400);

    ASSERT_TRUE(modTimeZone::ParsePosixRule("EST5EDT,0/0,J365/25", z));
    EXPECT_TRUE(z.HasDaylightSaving());

    for (const char* bad : {"", "UT0", "CET", "CET-1CEST,M13.1.0,M10.5.0", "CET-1CEST,M3.5.0",
                            "CET-1CEST,M3.5.0,M10.5.0 ", "<+08-8"}) {
        EXPECT_FALSE(modTimeZone::ParsePosixRule(bad, z)) << bad;
    }
}

TEST(modTimeZoneRules, ZoneFilesGiveTheirClosingRule) {
    EXPECT_EQ(modTimeZone::RuleOfZoneFile("/usr/share/zoneinfo/Europe/Berlin"), "CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(modTimeZone::RuleOfZoneFile("/usr/share/zoneinfo/America/New_York"), "EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(modTimeZone::RuleOfZoneFile("/nonexistent/zone"), "");
    EXPECT_EQ(modTimeZone::RuleOfZoneFile("/etc/hostname"), "");
}

TEST_F(ZoneTest, NewYorkSummerWinterRepeatedAndSkippedHour) {
    UseZone("America/New_York");
    auto r = modTimeZone::LocalToUTC(At(2024, 7, 15, 12, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], At(2024, 7, 15, 16, 0));

    r = modTimeZone::LocalToUTC(At(2024, 1, 15, 12, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], At(2024, 1, 15, 17, 0));

    // Daylight time ends on 3 November 2024: 01:30 happens twice.
    r = modTimeZone::LocalToUTC(At(2024, 11, 3, 1, 30));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], At(2024, 11, 3, 5, 30));
    EXPECT_EQ(r[1], At(2024, 11, 3, 6, 30));
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 11, 3, 1, 30)), At(2024, 11, 3, 5, 30).Seconds);

    // It begins on 10 March 2024: 02:30 never happens.
    EXPECT_TRUE(modTimeZone::LocalToUTC(At(2024, 3, 10, 2, 30)).empty());
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 3, 10, 2, 30)), 0);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 3, 10, 3, 0)), At(2024, 3, 10, 7, 0).Seconds);
}

TEST_F(ZoneTest, BerlinRepeatedAndSkippedHour) {
    UseZone("Europe/Berlin");
    EXPECT_TRUE(modTimeZone::LocalToUTC(At(2024, 3, 31, 2, 30)).empty());
    const auto r = modTimeZone::LocalToUTC(At(2024, 10, 27, 2, 30));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], At(2024, 10, 27, 0, 30));
    EXPECT_EQ(r[1], At(2024, 10, 27, 1, 30));
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 10, 27, 0, 59, 59)), At(2024, 10, 27, 2, 59, 59));
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 10, 27, 1, 0)), At(2024, 10, 27, 2, 0));
}

TEST_F(ZoneTest, ZoneWithoutDaylightSavingAddsTheBias) {
    UseZone("Asia/Shanghai");
    const auto r = modTimeZone::LocalToUTC(At(2024, 7, 15, 12, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], At(2024, 7, 15, 4, 0));
    EXPECT_EQ(modTimeZone::GetTimeDifference(), 28800);
}

TEST_F(ZoneTest, TimeDifferenceFollowsDaylightTimeNow) {
    UseZone("America/New_York");
    clock_.SetFixed(At(2024, 7, 1, 12, 0).Seconds);
    EXPECT_EQ(modTimeZone::GetTimeDifference(), -14400);
    clock_.SetFixed(At(2024, 1, 1, 12, 0).Seconds);
    EXPECT_EQ(modTimeZone::GetTimeDifference(), -18000);
    EXPECT_EQ(modTimeZone::LocalNow(), At(2024, 1, 1, 7, 0));
}

TEST_F(ZoneTest, InjectedRulesWinOverTheSystemAndZeroDaylightBiasGivesThreeReadings) {
    UseZone("Europe/Berlin");
    modTimeZone::SetRuleSource([] { return std::string("AAA3BBB3,M3.2.0,M11.1.0"); });
    const auto r = modTimeZone::LocalToUTC(At(2024, 7, 15, 12, 0));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], At(2024, 7, 15, 15, 0));
    EXPECT_EQ(r[2], At(2024, 7, 15, 15, 0));
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 7, 15, 12, 0)), At(2024, 7, 15, 15, 0).Seconds);
}

TEST_F(ZoneTest, OutsideThirtyTwoBitsGivesZero) {
    UseZone("Europe/Berlin");
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2040, 6, 1, 12, 0)), 0);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(1901, 12, 13, 20, 0)), 0);
    // The last representable instant still converts.
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2038, 1, 19, 4, 14, 7)), 2147483647);
}

TEST_F(ZoneTest, SouthernHemisphereDaylightTimeSpansTheNewYear) {
    UseZone("Australia/Sydney");
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 1, 15, 12, 0)), At(2024, 1, 15, 1, 0).Seconds);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 7, 15, 12, 0)), At(2024, 7, 15, 2, 0).Seconds);
    EXPECT_EQ(modTimeZone::LocalToUTC(At(2024, 4, 7, 2, 30)).size(), 2u);
    EXPECT_TRUE(modTimeZone::LocalToUTC(At(2024, 10, 6, 2, 30)).empty());
}

// The rule engine must agree with the C library, which reads the same rules,
// across whole years of zones with unusual change times.
TEST_F(ZoneTest, AgreesWithTheCLibraryAcrossAYear) {
    for (const char* tz : {"America/New_York", "Europe/Berlin", "Australia/Sydney", "America/Santiago",
                           "Asia/Jerusalem", "America/Nuuk", "Pacific/Auckland", "Asia/Kolkata", "UTC"}) {
        UseZone(tz);
        const std::int64_t start = At(2031, 1, 1, 0, 0).Seconds;
        for (std::int64_t t = start; t < start + 366 * 86400LL; t += 1800) {
            const std::time_t tt = static_cast<std::time_t>(t);
            std::tm local{};
            ASSERT_NE(::localtime_r(&tt, &local), nullptr);
            const auto expected = At(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec);
            ASSERT_EQ(modTimeZone::UTCtoLocal(DateTime{t}), expected) << tz << " at " << t;
        }
    }
}

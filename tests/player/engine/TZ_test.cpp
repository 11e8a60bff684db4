// The recorders' zone rules: the cases the rules are known by, every row of
// the table over every year it covers, the local-to-UTC readings around the
// changes, and the refusals.
#include "player/engine/TZ.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/rt/Calendar.h"

namespace {

int64_t Utc(int64_t y, unsigned mo, unsigned d, int h, int mi = 0, int s = 0) {
    return rt::DaysFromCivil(y, mo, d) * rt::kSecondsPerDay + h * 3600 + mi * 60 + s;
}

struct Range {
    int64_t start = -7, end = -7;
};
Range DstRange(int zone, int year) {
    Range r;
    EXPECT_EQ(TZ_GetDstRange(zone, year, &r.start, &r.end), 0) << zone << " " << year;
    return r;
}

TEST(TZ, KnownCases) {
    // A zone without summer time converts the same with the flag set.
    EXPECT_EQ(TZ_UtcToLocal(0, 38, 1), 28800);
    EXPECT_EQ(TZ_UtcToLocal(0, 38, 0), 28800);

    // Central Europe in 2010: from the last Sunday of March to the last
    // Sunday of October, at 01:00 UTC both times.
    Range r = DstRange(20, 2010);
    EXPECT_EQ(r.start, Utc(2010, 3, 28, 1));
    EXPECT_EQ(r.end, Utc(2010, 10, 31, 1));
    const int64_t july = Utc(2010, 7, 1, 0);
    EXPECT_EQ(TZ_UtcToLocal(july, 20, 1), july + 7200);
    EXPECT_EQ(TZ_UtcToLocal(july, 20, 0), july + 3600);
    EXPECT_EQ(TZ_InSummerTime(july, 20), 1);

    // New York in 2021: the second Sunday of March, the first of November.
    r = DstRange(11, 2021);
    EXPECT_EQ(r.start, Utc(2021, 3, 14, 7));
    EXPECT_EQ(r.end, Utc(2021, 11, 7, 6));

    // The last row is UTC; there is no row after it.
    EXPECT_EQ(TZ_UtcToLocal(july, 122, 1), july);
    EXPECT_EQ(TZ_LocalToUtc(july, 122, 1), july);
    EXPECT_EQ(TZ_UtcToLocal(july, 123, 0), -1);
    EXPECT_EQ(TZ_LocalToUtc(july, 123, 0), -1);
    EXPECT_EQ(TZ_InSummerTime(july, 123), -1);
    EXPECT_STREQ(TZ_ZoneNames[0], "UTC");
    EXPECT_STREQ(TZ_ZoneNames[20], "GMT+1 Amsterdam, Berlin, Rome, Stockholm");
    EXPECT_STREQ(TZ_ZoneNames[51], "GMT+13:45 Chatham Island");
}

// Every row, every year 1970-2099: the rules evaluate, and each change
// falls where its rule says, read back in local standard time: the rule's
// month and time, its weekday, and the day its week field picks.
TEST(TZ, EveryRowEvaluatesItsRulesInEveryYear) {
    for (int zone = 0; zone < TZ_ZoneCount; ++zone) {
        const TZ_Row& row = TZ_RuleTable[zone];
        SCOPED_TRACE("zone " + std::to_string(zone));
        EXPECT_EQ(row.offset % 900, 0);
        EXPECT_LE(std::abs(row.offset), 14 * 3600);
        EXPECT_TRUE(row.shift == 0 || row.shift == 3600);
        for (int year = 1970; year <= 2099; ++year) {
            int64_t start = -7, end = -7;
            ASSERT_EQ(TZ_GetDstRange(zone, year, &start, &end), 0) << year;
            if (row.shift == 0) {
                ASSERT_TRUE(start == 0 && end == 0) << year;
                continue;
            }
            for (const auto& [rule, instant] : {std::pair{row.start, start}, std::pair{row.end, end}}) {
                const int64_t local = instant + row.offset;
                const int64_t day = rt::DayOfSecond(local);
                const rt::CivilDate date = rt::CivilFromDays(day);
                const int64_t time = local - day * rt::kSecondsPerDay;
                char text[16];
                std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(time / 3600), int(time / 60 % 60),
                              int(time % 60));
                ASSERT_EQ(date.year, year);
                ASSERT_EQ(date.month, unsigned(rule.month + 1)) << year;
                ASSERT_STREQ(text, rule.time) << year;
                if (rule.week == 0) {
                    ASSERT_EQ(date.day, unsigned(rule.weekday)) << year;
                    continue;
                }
                ASSERT_EQ(rt::WeekdayOfDay(day), rule.weekday) << year;
                if (rule.week == -1)
                    ASSERT_GT(date.day + 7, rt::DaysInMonth(year, date.month)) << year;
                else
                    ASSERT_TRUE(date.day >= unsigned(rule.week) && date.day < unsigned(rule.week) + 7)
                        << year;
            }
        }
    }
}

// Local time to UTC with summer time: the skipped hour gives the start
// instant, the repeated hour reads as summer time; a southern zone's summer
// spans the turn of the year.
TEST(TZ, LocalToUtcAroundTheChanges) {
    const int64_t cetStart = Utc(2010, 3, 28, 1);
    const int64_t cetEnd = Utc(2010, 10, 31, 1);
    // Local seconds are written as if they were UTC seconds.
    struct Case {
        int zone;
        int64_t local;
        int summer;
        int64_t utc;
    };
    const Case cases[] = {
        {20, Utc(2010, 3, 28, 1, 59, 59), 1, cetStart - 1},
        {20, Utc(2010, 3, 28, 2, 0), 1, cetStart},  // skipped: 02:00-02:59 do not exist
        {20, Utc(2010, 3, 28, 2, 30), 1, cetStart},
        {20, Utc(2010, 3, 28, 3, 0), 1, cetStart},
        {20, Utc(2010, 3, 28, 3, 30), 1, cetStart + 1800},
        {20, Utc(2010, 7, 1, 14, 0), 1, Utc(2010, 7, 1, 12, 0)},
        {20, Utc(2010, 7, 1, 14, 0), 0, Utc(2010, 7, 1, 13, 0)},
        {20, Utc(2010, 10, 31, 2, 30), 1, cetEnd - 1800},  // repeated: the summer reading
        {20, Utc(2010, 10, 31, 3, 0), 1, cetEnd + 3600},
        {20, Utc(2010, 12, 1, 12, 0), 1, Utc(2010, 12, 1, 11, 0)},
        // Sydney: summer from the first Sunday of October to the first of April.
        {43, Utc(2025, 1, 15, 12, 0), 1, Utc(2025, 1, 15, 1, 0)},
        {43, Utc(2025, 7, 15, 12, 0), 1, Utc(2025, 7, 15, 2, 0)},
        {43, Utc(2025, 12, 15, 12, 0), 1, Utc(2025, 12, 15, 1, 0)},
        {43, Utc(2025, 4, 6, 2, 30), 1, Utc(2025, 4, 5, 15, 30)},  // repeated: the summer reading
        {43, Utc(2025, 4, 6, 3, 0), 1, Utc(2025, 4, 5, 17, 0)},
        {38, Utc(2025, 7, 1, 8, 0), 1, Utc(2025, 7, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TZ_LocalToUtc(c.local, c.zone, c.summer), c.utc) << c.zone << " " << c.local;
        // Back again, except inside the skipped hour.
        const bool skipped = c.zone == 20 && c.local >= Utc(2010, 3, 28, 2) && c.local < Utc(2010, 3, 28, 3);
        if (!skipped) {
            EXPECT_EQ(TZ_UtcToLocal(c.utc, c.zone, c.summer), c.local) << c.zone << " " << c.local;
        }
    }
}

// The rules hold for 1970-2099, a zone's every conversion outside them with
// summer time evaluated fails; without summer time every second converts.
TEST(TZ, YearsIndexesAndOutputsOutsideTheRulesAreRefused) {
    int64_t start = 5, end = 6;
    EXPECT_EQ(TZ_GetDstRange(20, 1969, &start, &end), -1);
    EXPECT_EQ(TZ_GetDstRange(20, 2100, &start, &end), -1);
    EXPECT_EQ(TZ_GetDstRange(-1, 2025, &start, &end), -1);
    EXPECT_EQ(TZ_GetDstRange(123, 2025, &start, &end), -1);
    EXPECT_EQ(TZ_GetDstRange(20, 2025, nullptr, &end), -1);
    EXPECT_EQ(TZ_GetDstRange(20, 2025, &start, nullptr), -1);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(TZ_GetDstRange(38, 2025, &start, &end), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);

    // Summer time of 2099, and past the last year of the rules.
    EXPECT_EQ(TZ_UtcToLocal(Utc(2099, 7, 1, 0), 20, 1), Utc(2099, 7, 1, 2));
    EXPECT_EQ(TZ_UtcToLocal(Utc(2100, 7, 1, 0), 20, 1), -1);
    EXPECT_EQ(TZ_UtcToLocal(Utc(2100, 7, 1, 0), 20, 0), Utc(2100, 7, 1, 1));
    EXPECT_EQ(TZ_UtcToLocal(Utc(2100, 7, 1, 0), 38, 1), Utc(2100, 7, 1, 8));
    EXPECT_EQ(TZ_LocalToUtc(Utc(2100, 7, 1, 0), 20, 1), -1);
    // The year is the local one: 1970 begins early east of Greenwich.
    EXPECT_EQ(TZ_UtcToLocal(-1, 20, 1), 3599);
    EXPECT_EQ(TZ_UtcToLocal(0, 11, 1), -1);
    EXPECT_EQ(TZ_UtcToLocal(0, 11, 0), -18000);
    EXPECT_EQ(TZ_InSummerTime(0, 11), -1);
    EXPECT_EQ(TZ_InSummerTime(0, 38), 0);

    for (int zone : {-1, -1000, 123, 1000}) {
        EXPECT_EQ(TZ_UtcToLocal(0, zone, 1), -1);
        EXPECT_EQ(TZ_LocalToUtc(0, zone, 1), -1);
    }
    for (int64_t t : {INT64_MAX, INT64_MIN, int64_t{1} << 62}) {
        EXPECT_EQ(TZ_UtcToLocal(t, 20, 0), -1);
        EXPECT_EQ(TZ_LocalToUtc(t, 20, 1), -1);
        EXPECT_EQ(TZ_InSummerTime(t, 20), -1);
    }
}

}  // namespace

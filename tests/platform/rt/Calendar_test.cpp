#include "platform/rt/Calendar.h"

#include <gtest/gtest.h>

namespace {

TEST(Calendar, DayNumbersAndWeekdaysOfKnownDates) {
    struct Case {
        int64_t year;
        unsigned month, day;
        int64_t days;
        int weekday;
    };
    const Case cases[] = {
        {1970, 1, 1, 0, 4},        {1969, 12, 31, -1, 3},    {2000, 2, 29, 11016, 2},
        {2000, 3, 1, 11017, 3},    {1900, 3, 1, -25508, 4},  {2038, 1, 19, 24855, 2},
        {2025, 3, 30, 20177, 0},   {2099, 12, 31, 47481, 4}, {1601, 1, 1, -134774, 1},
        {1901, 12, 13, -24856, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        EXPECT_EQ(rt::DaysFromCivil(c.year, c.month, c.day), c.days);
        const rt::CivilDate back = rt::CivilFromDays(c.days);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(rt::WeekdayOfDay(c.days), c.weekday);
    }
    EXPECT_EQ(rt::DayOfSecond(-1), -1);
    EXPECT_EQ(rt::DayOfSecond(86399), 0);
    EXPECT_EQ(rt::DayOfSecond(86400), 1);
}

// Walking day by day through four centuries (leap years of every kind) the
// day numbers count up by one and the dates follow the month lengths.
TEST(Calendar, EveryDayOfFourCenturiesFollowsTheLast) {
    int64_t year = 1800;
    unsigned month = 1, day = 1;
    int weekday = rt::WeekdayOfDay(rt::DaysFromCivil(year, month, day));
    for (int64_t n = rt::DaysFromCivil(1800, 1, 1); n < rt::DaysFromCivil(2200, 1, 1); ++n) {
        ASSERT_EQ(rt::DaysFromCivil(year, month, day), n);
        const rt::CivilDate d = rt::CivilFromDays(n);
        ASSERT_TRUE(d.year == year && d.month == month && d.day == day) << n;
        ASSERT_EQ(rt::WeekdayOfDay(n), weekday) << n;
        weekday = (weekday + 1) % 7;
        if (++day > rt::DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) month = 1, ++year;
        }
    }
    EXPECT_EQ(rt::DaysInMonth(1900, 2), 28u);
    EXPECT_EQ(rt::DaysInMonth(2000, 2), 29u);
    EXPECT_EQ(rt::DaysInMonth(2024, 2), 29u);
    EXPECT_EQ(rt::DaysInMonth(2025, 2), 28u);
}

TEST(Calendar, WeekdaysWithinAMonth) {
    const auto date = [](int64_t days) {
        const rt::CivilDate d = rt::CivilFromDays(days);
        return d.year * 10000 + d.month * 100 + d.day;
    };
    // March 2025 begins on a Saturday.
    EXPECT_EQ(date(rt::NthWeekdayOfMonth(2025, 3, 0, 1)), 20250302);
    EXPECT_EQ(date(rt::NthWeekdayOfMonth(2025, 3, 0, 2)), 20250309);
    EXPECT_EQ(date(rt::NthWeekdayOfMonth(2025, 3, 6, 1)), 20250301);
    EXPECT_EQ(date(rt::NthWeekdayOfMonth(2025, 3, 0, 5)), 20250330);
    EXPECT_EQ(date(rt::LastWeekdayOfMonth(2025, 3, 0)), 20250330);
    EXPECT_EQ(date(rt::LastWeekdayOfMonth(2025, 3, 1)), 20250331);
    // A fifth weekday the month lacks is the last one; a leap February has
    // a fifth Thursday in 2024.
    EXPECT_EQ(date(rt::NthWeekdayOfMonth(2025, 2, 4, 5)), 20250227);
    EXPECT_EQ(date(rt::NthWeekdayOfMonth(2024, 2, 4, 5)), 20240229);
    EXPECT_EQ(date(rt::LastWeekdayOfMonth(2024, 12, 2)), 20241231);
    // On or after: the day itself when it falls on the weekday, and on into
    // the next month.
    const int64_t sunday = rt::DaysFromCivil(2025, 3, 30);
    EXPECT_EQ(rt::WeekdayOnOrAfter(sunday, 0), sunday);
    EXPECT_EQ(date(rt::WeekdayOnOrAfter(sunday, 6)), 20250405);
    EXPECT_EQ(date(rt::WeekdayOnOrAfter(rt::DaysFromCivil(1969, 12, 31), 0)), 19700104);
}

}  // namespace

// Day arithmetic of the civil (proleptic Gregorian) calendar, with no time
// zone: a day number counts the days from 1970-01-01 (negative before it).
// The workstation's zone rules, date texts and the recorders' zone table all
// compute their dates here, so they agree on every day. Pure functions, any
// thread; inline, as the zone conversions run them on every time shown.
//
// The day number conversions count in eras of 400 years (146,097 days)
// starting on 1 March, so that the leap day is the last day of its year.
#pragma once

#include <cstdint>

namespace rt {

inline constexpr int64_t kSecondsPerDay = 86400;

struct CivilDate {
    int64_t year = 1970;
    unsigned month = 1;  // 1..12
    unsigned day = 1;    // 1..31
};

// a / b rounded towards minus infinity (b > 0).
constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr bool IsLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of month 1..12 of the year.
constexpr unsigned DaysInMonth(int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (month == 2 && IsLeapYear(year)) ? 29u : kDays[(month - 1) % 12];
}

// The day number of a date (month 1..12, day 1..31); no range checks, so a
// day past the month's end counts on into the next one.
constexpr int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = FloorDiv(year, 400);
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

constexpr CivilDate CivilFromDays(int64_t days) {
    const int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = doy - (153 * mp + 2) / 5 + 1;
    date.month = mp < 10 ? mp + 3 : mp - 9;
    date.year = static_cast<int64_t>(yoe) + era * 400 + (date.month <= 2);
    return date;
}

// The day number of the day that holds the second (seconds from 1970-01-01).
constexpr int64_t DayOfSecond(int64_t seconds) {
    return FloorDiv(seconds, kSecondsPerDay);
}

// 0 Sunday .. 6 Saturday (1970-01-01 was a Thursday).
constexpr int WeekdayOfDay(int64_t days) {
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

// The first day at or after `days` that falls on the weekday (0..6).
constexpr int64_t WeekdayOnOrAfter(int64_t days, int weekday) {
    return days + ((weekday - WeekdayOfDay(days)) % 7 + 7) % 7;
}

// The last day of the month that falls on the weekday.
constexpr int64_t LastWeekdayOfMonth(int64_t year, unsigned month, int weekday) {
    const int64_t last = DaysFromCivil(year, month, DaysInMonth(year, month));
    return last - ((WeekdayOfDay(last) - weekday) % 7 + 7) % 7;
}

// The n-th (1..5) such weekday of the month; a fifth one the month lacks
// gives the last one.
constexpr int64_t NthWeekdayOfMonth(int64_t year, unsigned month, int weekday, int n) {
    const int64_t day = WeekdayOnOrAfter(DaysFromCivil(year, month, 1), weekday) + 7 * (n - 1);
    const int64_t last = LastWeekdayOfMonth(year, month, weekday);
    return day > last ? last : day;
}

}  // namespace rt

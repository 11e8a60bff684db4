// Local time and UTC: the workstation's zone rules, presented as a bias /
// standard date / daylight date record.
//
// The rules come from the system's tz data: the TZ variable when it is set
// (a zone name under /usr/share/zoneinfo, a file, or a POSIX rule text),
// else /etc/localtime; of a zone file the POSIX rule at its end is used, so
// the rules of today apply to every year converted. The file is read once
// for each value TZ takes (every conversion looks at TZ, not at the file).
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace modTimeZone {

// A date-time exact to the second, held as the seconds from 1970-01-01
// 00:00:00 to it in the plain Gregorian calendar (86,400 seconds a day, no
// zone shift). The same type serves local and UTC date-times.
struct DateTime {
    std::int64_t Seconds = 0;
    auto operator<=>(const DateTime&) const = default;
};

struct DateFields {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int DayOfWeek = 4;  // 0 = Sunday
};

// Throws std::invalid_argument when the fields do not form a date-time
// (month 1..12, a day of that month, 0..23, 0..59, 0..59, year 1..9999).
DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second);
DateFields SplitDateTime(DateTime value);

// One change between standard and daylight time within a year.
struct TransitionDate {
    enum class Form : std::int16_t {
        MonthWeekDay,  // wDayOfWeek of week wDay (1..4, 5 = last) of wMonth
        JulianNoLeap,  // day wDay (1..365) of the year, 29 February never counted
        DayOfYear,     // day wDay (0..365) of the year, counted from 0
    };
    Form form = Form::MonthWeekDay;
    std::int16_t wMonth = 0;  // 0: the zone has no daylight saving
    std::int16_t wDay = 0;
    std::int16_t wDayOfWeek = 0;
    // Seconds after local midnight in the time in force before the change;
    // may be negative or above one day.
    std::int32_t lTimeOfDay = 7200;
};

// The zone record. UTC = local time + Bias minutes in standard time, and
// + Bias + DaylightBias minutes in daylight time.
struct TimeZoneInfo {
    std::int32_t Bias = 0;
    std::string StandardName = "UTC";
    TransitionDate StandardDate;  // change to standard time
    std::int32_t StandardBias = 0;
    std::string DaylightName;
    TransitionDate DaylightDate;  // change to daylight time
    std::int32_t DaylightBias = 0;

    bool HasDaylightSaving() const { return StandardDate.wMonth != 0; }
};

// Reads a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3", "<+08>-8", "UTC0").
// False, leaving out untouched, when the text is not such a rule.
bool ParsePosixRule(std::string_view rule, TimeZoneInfo& out);

// The POSIX rule at the end of a TZif zone file; empty when the file is not
// one or carries none, or is no regular file of at most 1 MiB.
std::string RuleOfZoneFile(const std::string& path);

// Where the rules come from. The default source reads the system's rules as
// described above; a test sets its own (returning a POSIX rule text), and
// an empty function restores the default.
using RuleSource = std::function<std::string()>;
void SetRuleSource(RuleSource source);

// The record of the moment of the call; a zone the rules cannot express
// becomes a fixed one at the offset the C library reports now.
TimeZoneInfo GetTimeZoneInformation();

// Whether daylight time is in force at the UTC date-time under the record.
bool IsDaylightTime(const TimeZoneInfo& zone, DateTime utc);

// Local time minus UTC in seconds, now.
std::int32_t GetTimeDifference();

// The UTC readings of a local date-time that the rules allow: none (the
// skipped hour), one, two (the repeated hour: daylight reading first) or
// three (a zone whose daylight bias is 0).
std::vector<DateTime> LocalToUTC(DateTime local);

DateTime UTCtoLocal(DateTime utc);

// Epoch seconds of the first reading of LocalToUTC; 0 for the skipped hour,
// for a result outside 32 bits and on any failure.
std::int32_t LocalToUTC_L(DateTime local);

// The current local date-time.
DateTime LocalNow();

}  // namespace modTimeZone

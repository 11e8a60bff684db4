/*
 * Turns a POSIX time zone rule into a bias record and uses it to convert between UTC and local
 * seconds. The rule text comes from a replaceable source or from TZ and the zone files, passes
 * through ParsePosixRule, and gives way to the C library's present offset when it does not parse.
 * A locked cache keeps the system's rule text between calls. IsDaylightTime decides which bias
 * applies, and LocalToUTC inverts the conversion by trying candidates against it.
 */
#include "common/runtime/modTimeZone.h"

#include "common/runtime/StateReset.h"

#include "platform/rt/Calendar.h"
#include "platform/rt/Clock.h"
#include "platform/rt/InputFile.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

namespace modTimeZone {

namespace {

using rt::kSecondsPerDay;

constexpr std::uint64_t kZoneFileLimit = 1 << 20;

// The local day (days since 1970-01-01) on which a change falls in a year.
std::int64_t TransitionDay(const TransitionDate& t, std::int64_t year) {
    const std::int64_t jan1 = rt::DaysFromCivil(year, 1, 1);
    switch (t.form) {
        case TransitionDate::Form::JulianNoLeap:
            // J60 is 1 March in every year: index 59 from 1 January in a common year, and 60 in a
            // leap year, where the extra 1 steps over 29 February.
            return jan1 + t.wDay - 1 + ((rt::IsLeapYear(year) && t.wDay >= 60) ? 1 : 0);
        case TransitionDate::Form::DayOfYear:
            return jan1 + t.wDay;
        case TransitionDate::Form::MonthWeekDay:
            break;
    }
    // Week 5 is the last one.
    return rt::NthWeekdayOfMonth(year, static_cast<unsigned>(t.wMonth), t.wDayOfWeek, t.wDay);
}

// The local seconds (in the time in force before it) of a change in a year.
std::int64_t TransitionLocal(const TransitionDate& t, std::int64_t year) {
    return TransitionDay(t, year) * kSecondsPerDay + t.lTimeOfDay;
}

DateTime UTCtoLocal(const TimeZoneInfo& zone, DateTime utc) {
    const std::int32_t bias = zone.Bias + (IsDaylightTime(zone, utc) ? zone.DaylightBias : zone.StandardBias);
    return DateTime{utc.Seconds - std::int64_t{bias} * 60};
}

// --- POSIX rule text -------------------------------------------------------

class RuleReader {
public:
    // Keeps only a view, so the text must outlive the reader. A failed Name, Number, Clock or
    // Change may leave the position advanced, so callers give up on false instead of trying
    // another form.
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    // "<+08>" or at least three letters.
    bool Name(std::string& out) {
        if (Take('<')) {
            const auto end = text_.find('>', pos_);
            if (end == std::string_view::npos || end - pos_ < 3) return false;
            out = std::string(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return true;
        }
        const auto start = pos_;
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        if (pos_ - start < 3) return false;
        out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    bool Number(long& out, long max) {
        const auto start = pos_;
        long value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = value * 10 + (text_[pos_] - '0');
            // Tested at each digit, so a long run of digits stops before the value can overflow;
            // out is then left unset.
            if (value > max) return false;
            ++pos_;
        }
        out = value;
        return pos_ > start;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    bool Clock(std::int32_t& out, long maxHours) {
        const bool negative = Take('-');
        if (!negative) Take('+');
        long h = 0, m = 0, s = 0;
        if (!Number(h, maxHours)) return false;
        if (Take(':')) {
            if (!Number(m, 59)) return false;
            if (Take(':') && !Number(s, 59)) return false;
        }
        const long total = h * 3600 + m * 60 + s;
        out = static_cast<std::int32_t>(negative ? -total : total);
        return true;
    }

    bool Change(TransitionDate& out) {
        long a = 0, b = 0, c = 0;
        if (Take('M')) {
            if (!Number(a, 12) || a < 1 || !Take('.') || !Number(b, 5) || b < 1 || !Take('.') ||
                !Number(c, 6))
                return false;
            out.form = TransitionDate::Form::MonthWeekDay;
            out.wMonth = static_cast<std::int16_t>(a);
            out.wDay = static_cast<std::int16_t>(b);
            out.wDayOfWeek = static_cast<std::int16_t>(c);
        } else {
            const bool julian = Take('J');
            if (!Number(a, 365) || (julian && a < 1)) return false;
            out.form = julian ? TransitionDate::Form::JulianNoLeap : TransitionDate::Form::DayOfYear;
            out.wDay = static_cast<std::int16_t>(a);
            // The month the day falls in, so that the record reads as a zone
            // with daylight saving.
            const std::int64_t day = TransitionDay(out, 1971);
            // 1971 is a common year, so J60 lands on 1 March and gives month 3. Day 365 counted
            // from 0 runs past December, and the bound of 12 holds it there.
            std::int64_t month = 1;
            while (month < 12 && day >= rt::DaysFromCivil(1971, static_cast<unsigned>(month + 1), 1)) ++month;
            out.wMonth = static_cast<std::int16_t>(month);
        }
        // Set first, as the default of 02:00 that a "/time" part replaces: "/3" gives 10800, and
        // "/-1" gives -3600, which is 23:00 on the day before.
        out.lTimeOfDay = 7200;
        if (Take('/') && !Clock(out.lTimeOfDay, 167)) return false;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The unsigned char casts keep a byte of 0x80 or more from being sign-extended over the higher
// bytes. The caller must make sure that four bytes exist at `at`.
std::uint32_t BigEndian32(const std::string& data, std::size_t at) {
    return (std::uint32_t{static_cast<unsigned char>(data[at])} << 24) |
           (std::uint32_t{static_cast<unsigned char>(data[at + 1])} << 16) |
           (std::uint32_t{static_cast<unsigned char>(data[at + 2])} << 8) |
           std::uint32_t{static_cast<unsigned char>(data[at + 3])};
}

// Length of a TZif header and data block at `at` with times of timeSize
// bytes, or 0 when the data is not one.
std::size_t TzifBlockLength(const std::string& data, std::size_t at, std::size_t timeSize) {
    if (data.size() < at + 44 || data.compare(at, 4, "TZif") != 0) return 0;
    const std::size_t isut = BigEndian32(data, at + 20), isstd = BigEndian32(data, at + 24),
                      leap = BigEndian32(data, at + 28), times = BigEndian32(data, at + 32),
                      types = BigEndian32(data, at + 36), chars = BigEndian32(data, at + 40);
    // Computed from the counts alone: one type, 4 name characters and nothing else give 44 + 6 + 4
    // = 54. Whether the data is that long is left for the caller to test.
    return 44 + times * (timeSize + 1) + types * 6 + chars + leap * (timeSize + 4) + isstd + isut;
}

std::string ZoneFolder() {
    const char* dir = std::getenv("TZDIR");
    return (dir != nullptr && *dir != '\0') ? std::string(dir) : std::string("/usr/share/zoneinfo");
}

// The rules the workstation uses: TZ, else /etc/localtime.
std::string ReadSystemRule(const char* tz) {
    if (tz == nullptr) return RuleOfZoneFile("/etc/localtime");
    std::string value = tz;
    if (value.empty()) return "UTC0";
    if (value.front() == ':') value.erase(0, 1);
    if (!value.empty() && value.front() == '/') return RuleOfZoneFile(value);
    if (value.find("..") == std::string::npos) {
        std::string rule = RuleOfZoneFile(ZoneFolder() + "/" + value);
        if (!rule.empty()) return rule;
    }
    // No zone file of this name gave a rule, or the name contains "..", so the text itself is
    // handed on and ParsePosixRule decides whether it is a rule.
    return value;
}

// Every conversion asks for the rule: the zone file is read once for each
// value of TZ, not at every call.
struct SystemRuleCache {
    std::mutex lock;
    bool filled = false;
    std::optional<std::string> tz;  // the TZ it was read for; none: TZ unset
    std::string rule;
};

SystemRuleCache& RuleCache() {
    static SystemRuleCache cache;
    return cache;
}

std::string SystemRule() {
    const char* tz = std::getenv("TZ");
    SystemRuleCache& cache = RuleCache();
    // Held through the file read, so threads that arrive together wait for one read, and the
    // returned copy is made before the lock is released.
    std::lock_guard lock(cache.lock);
    // An unset TZ and an empty one are different keys, hence the has_value test. Only the last
    // value is kept: switching TZ to another zone and back reads the first file again. An empty
    // rule from a failed read is cached too.
    const bool same = cache.filled && cache.tz.has_value() == (tz != nullptr) && (!tz || *cache.tz == tz);
    if (!same) {
        cache.rule = ReadSystemRule(tz);
        cache.tz = tz ? std::optional<std::string>(tz) : std::nullopt;
        cache.filled = true;
    }
    return cache.rule;
}

RuleSource& Source() {
    static RuleSource source;
    return source;
}

const StateReset::Group kmodTimeZoneReset([] {
    StateReset::Renew(Source());
    SystemRuleCache& cache = RuleCache();
    std::lock_guard lock(cache.lock);
    cache.filled = false;
});

TimeZoneInfo FixedZoneOfCLibrary() {
    TimeZoneInfo zone;
    const std::time_t now = static_cast<std::time_t>(rt::GetClock().Now().sec);
    std::tm local{};
    if (::localtime_r(&now, &local) != nullptr) {
        // tm_gmtoff counts seconds east of UTC and Bias minutes the other way: 3600 becomes -60.
        // The dates keep month 0, so the record has no daylight change; daylight time in force now
        // is already part of the offset.
        zone.Bias = static_cast<std::int32_t>(-local.tm_gmtoff / 60);
        if (local.tm_zone != nullptr) zone.StandardName = local.tm_zone;
    }
    return zone;
}

}  // namespace

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    // Year and month are tested before DaysInMonth is called, so it gets only a valid pair. Second
    // 60 is refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(rt::DaysInMonth(year, static_cast<unsigned>(month))) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        throw std::invalid_argument("The fields do not form a date and time");
    }
    return DateTime{rt::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) *
                        kSecondsPerDay +
                    hour * 3600 + minute * 60 + second};
}

DateFields SplitDateTime(DateTime value) {
    const std::int64_t days = rt::DayOfSecond(value.Seconds);
    // Has to lie in 0..86399. Before 1970 this needs the day rounded down: second -1 belongs to
    // day -1 with 86399 left, which reads 23:59:59.
    const std::int64_t secs = value.Seconds - days * kSecondsPerDay;
    const rt::CivilDate date = rt::CivilFromDays(days);
    DateFields f;
    f.Year = static_cast<int>(date.year);
    f.Month = static_cast<int>(date.month);
    f.Day = static_cast<int>(date.day);
    f.Hour = static_cast<int>(secs / 3600);
    f.Minute = static_cast<int>(secs / 60 % 60);
    f.Second = static_cast<int>(secs % 60);
    f.DayOfWeek = rt::WeekdayOfDay(days);
    return f;
}

bool ParsePosixRule(std::string_view rule, TimeZoneInfo& out) {
    RuleReader r(rule);
    TimeZoneInfo zone;
    std::int32_t stdOffset = 0;
    if (!r.Name(zone.StandardName) || !r.Clock(stdOffset, 24)) return false;
    // POSIX offsets count west of UTC as positive, which is also the sign of Bias: CET-1 gives
    // -3600 seconds and a Bias of -60.
    zone.Bias = stdOffset / 60;
    if (!r.AtEnd()) {
        if (!r.Name(zone.DaylightName)) return false;
        // Without an offset of its own, daylight time is one hour ahead: for CET-1CEST this is
        // -7200, so DaylightBias becomes -60.
        std::int32_t dstOffset = stdOffset - 3600;
        if (!r.AtEnd() && r.Peek() != ',' && !r.Clock(dstOffset, 24)) return false;
        zone.DaylightBias = (dstOffset - stdOffset) / 60;
        if (r.AtEnd()) {
            // A daylight name without dates: the customary rule of the tz code.
            zone.DaylightDate = TransitionDate{TransitionDate::Form::MonthWeekDay, 3, 2, 0, 7200};
            zone.StandardDate = TransitionDate{TransitionDate::Form::MonthWeekDay, 11, 1, 0, 7200};
        } else if (!r.Take(',') || !r.Change(zone.DaylightDate) || !r.Take(',') ||
                   !r.Change(zone.StandardDate)) {
            return false;
        }
    }
    // Left-over text fails the whole rule. The record is built in a local and moved out only after
    // this test, which keeps out unchanged on every failure.
    if (!r.AtEnd()) return false;
    out = std::move(zone);
    return true;
}

std::string RuleOfZoneFile(const std::string& path) {
    // No zone file comes near a mebibyte; a pipe, a device or a folder
    // named as one reads as an unreadable file.
    std::string data;
    if (!rt::ReadInputFile(path, &data, kZoneFileLimit)) return {};
    // The first block, with 4-byte times, is measured only to find where the second, with 8-byte
    // times, begins. A nonzero length also guarantees 44 bytes, so the version in data[4] can be
    // read; version 1 files end without a rule.
    const std::size_t first = TzifBlockLength(data, 0, 4);
    if (first == 0 || data[4] < '2') return {};
    const std::size_t second = TzifBlockLength(data, first, 8);
    if (second == 0) return {};
    const std::size_t start = first + second;
    // The rule stands between two newlines after the second block. The bound test comes first
    // because the lengths come from the file's own counts.
    if (start >= data.size() || data[start] != '\n') return {};
    const std::size_t end = data.find('\n', start + 1);
    if (end == std::string::npos) return {};
    return data.substr(start + 1, end - start - 1);
}

void SetRuleSource(RuleSource source) {
    Source() = std::move(source);
}

TimeZoneInfo GetTimeZoneInformation() {
    const std::string rule = Source() ? Source()() : SystemRule();
    TimeZoneInfo zone;
    if (ParsePosixRule(rule, zone)) return zone;
    return FixedZoneOfCLibrary();
}

bool IsDaylightTime(const TimeZoneInfo& zone, DateTime utc) {
    if (!zone.HasDaylightSaving() || zone.DaylightDate.wMonth == 0) return false;
    const std::int64_t year = SplitDateTime(DateTime{utc.Seconds - std::int64_t{zone.Bias} * 60}).Year;
    // Each change is written in the local time in force before it, so the start adds the standard
    // bias and the end adds both. For CET in 2024, 31 March 02:00 becomes 01:00 UTC, and 27
    // October 03:00, less 120 minutes, is also 01:00 UTC.
    const std::int64_t daylightStarts =
        TransitionLocal(zone.DaylightDate, year) + std::int64_t{zone.Bias} * 60;
    const std::int64_t standardStarts =
        TransitionLocal(zone.StandardDate, year) + std::int64_t{zone.Bias + zone.DaylightBias} * 60;
    if (daylightStarts < standardStarts) {
        return utc.Seconds >= daylightStarts && utc.Seconds < standardStarts;
    }
    // Southern hemisphere: daylight time spans the turn of the year.
    return !(utc.Seconds >= standardStarts && utc.Seconds < daylightStarts);
}

std::int32_t GetTimeDifference() {
    const TimeZoneInfo zone = GetTimeZoneInformation();
    const DateTime now{rt::GetClock().Now().sec};
    if (IsDaylightTime(zone, now) && zone.DaylightDate.wMonth != 0) {
        return -60 * (zone.Bias + zone.DaylightBias);
    }
    return -60 * zone.Bias;
}

std::vector<DateTime> LocalToUTC(DateTime local) {
    const TimeZoneInfo zone = GetTimeZoneInformation();
    const DateTime standard{local.Seconds + std::int64_t{zone.Bias} * 60};
    if (!zone.HasDaylightSaving()) return {standard};
    const std::int64_t shift = std::int64_t{zone.DaylightBias} * 60;
    std::vector<DateTime> readings;
    // A candidate is kept only if converting it back yields the local time. In CET on 27 October
    // 2024, 02:30 matches at 00:30 and 01:30 UTC. On 31 March 02:30 has no match, since 00:30 UTC
    // reads 01:30 and 01:30 UTC reads 03:30.
    for (const DateTime candidate :
         {DateTime{standard.Seconds + shift}, standard, DateTime{standard.Seconds - shift}}) {
        if (UTCtoLocal(zone, candidate) == local) readings.push_back(candidate);
    }
    return readings;
}

DateTime UTCtoLocal(DateTime utc) {
    return UTCtoLocal(GetTimeZoneInformation(), utc);
}

std::int32_t LocalToUTC_L(DateTime local) {
    try {
        const auto readings = LocalToUTC(local);
        if (readings.empty()) return 0;
        const std::int64_t seconds = readings.front().Seconds;
        // Tested before the cast, which would otherwise change the value: the last second that
        // fits is 2038-01-19 03:14:07 UTC.
        if (seconds < std::numeric_limits<std::int32_t>::min() ||
            seconds > std::numeric_limits<std::int32_t>::max()) {
            return 0;
        }
        return static_cast<std::int32_t>(seconds);
    } catch (...) {
        return 0;
    }
}

DateTime LocalNow() {
    return UTCtoLocal(DateTime{rt::GetClock().Now().sec});
}

}  // namespace modTimeZone

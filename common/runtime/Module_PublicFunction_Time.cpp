#include "common/runtime/Module_PublicFunction_Time.h"

#include "common/runtime/Module_Log.h"

#include "platform/rt/Calendar.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Module_PublicFunction {

namespace {

using modTimeZone::DateTime;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kMonthSpan = 2678400;  // 31 days

bool Fits32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

std::int64_t FloorTo(std::int64_t t, std::int64_t unit) {
    return rt::FloorDiv(t, unit) * unit;
}

std::int64_t HourStart(std::int64_t t) {
    return FloorTo(t, kHour);
}
std::int64_t DayStart(std::int64_t t) {
    return FloorTo(t, kDay);
}

std::int64_t MonthStart(int year, int month) {
    return rt::DaysFromCivil(year, static_cast<unsigned>(month), 1) * kDay;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

int Field(std::string_view part) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) {
        throw std::invalid_argument("A field of the time text is not a number");
    }
    return value;
}

// The date-time of the first six fields of a separated time text.
DateTime ReadFields(const std::string& text, char separator) {
    const auto parts = Split(text, separator);
    if (parts.size() < 6) throw std::invalid_argument("The time text has fewer than six fields");
    return modTimeZone::MakeDateTime(Field(parts[0]), Field(parts[1]), Field(parts[2]), Field(parts[3]),
                                     Field(parts[4]), Field(parts[5]));
}

std::int32_t To32(DateTime value) {
    if (!Fits32(value.Seconds)) throw std::out_of_range("The date and time lie outside 32-bit seconds");
    return static_cast<std::int32_t>(value.Seconds);
}

// The environment's LC_TIME locale, by the usual precedence.
std::string TimeLocaleName() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return v;
    }
    return "C";
}

bool IsPlainLocale(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

std::string UnixToTimeString(std::int32_t seconds) {
    const auto f = modTimeZone::SplitDateTime(DateTime{seconds});
    return std::to_string(f.Year) + ":" + std::to_string(f.Month) + ":" + std::to_string(f.Day) + ":" +
           std::to_string(f.Hour) + ":" + std::to_string(f.Minute) + ":" + std::to_string(f.Second);
}

std::int32_t TimeStringToUnix(const std::string& text) {
    return To32(ReadFields(text, ':'));
}

std::string ConverStringtoTimeFormat(const std::string& text) {
    if (text.empty()) return {};
    std::int32_t seconds = 0;
    try {
        seconds = To32(ReadFields(text, ','));
    } catch (const std::exception&) {
        seconds = 0;
    }
    return GeneralDateText(DateTime{seconds});
}

std::string GeneralDateText(DateTime value) {
    const auto f = modTimeZone::SplitDateTime(value);
    std::tm tm{};
    tm.tm_year = f.Year - 1900;
    tm.tm_mon = f.Month - 1;
    tm.tm_mday = f.Day;
    tm.tm_hour = f.Hour;
    tm.tm_min = f.Minute;
    tm.tm_sec = f.Second;
    tm.tm_wday = f.DayOfWeek;
    const bool midnight = f.Hour == 0 && f.Minute == 0 && f.Second == 0;

    const std::string name = TimeLocaleName();
    locale_t loc = IsPlainLocale(name) ? locale_t{} : ::newlocale(LC_TIME_MASK, name.c_str(), locale_t{});
    char buffer[128] = {};
    std::size_t length = 0;
    if (loc == locale_t{}) {
        length = std::strftime(buffer, sizeof buffer, midnight ? "%Y-%m-%d" : "%Y-%m-%d %H:%M:%S", &tm);
    } else {
        length = ::strftime_l(buffer, sizeof buffer, midnight ? "%x" : "%x %X", &tm, loc);
        ::freelocale(loc);
    }
    return std::string(buffer, length);
}

NormalizedTime CalNormalizeTime(std::int32_t Start, std::int32_t End, std::int16_t Mode) {
    if (Start == 0) return NormalizedTime{1199145600, End, 1};
    try {
        const std::int64_t s = Start, e = End, span = e - s;
        std::int64_t begin = 0, end = 0, count = 0;
        const auto hourWindow = [&] {
            begin = HourStart(s);
            end = (span == kHour ? HourStart(e - 1) : HourStart(e)) + kHour;
        };
        if (Mode == 1) {
            hourWindow();
            if (end - begin == kHour) {
                count = 360;
            } else {
                count = (end - begin) / kHour;
                if (count > 24) {
                    count = 24;
                    end = begin + kDay;
                }
            }
        } else if (span <= kHour) {
            hourWindow();
            count = (end - begin <= kHour) ? 360 : 2;
        } else if (span <= kDay) {
            begin = HourStart(s);
            end = HourStart(e - 1) + kHour;
            count = (end - begin) / kHour;
        } else if (span <= kMonthSpan) {
            begin = DayStart(s);
            end = DayStart(e) + kDay;
            count = (end - begin > kMonthSpan) ? 2 : (end - begin) / kDay;
        } else {
            const auto first = modTimeZone::SplitDateTime(DateTime{s});
            const auto last = modTimeZone::SplitDateTime(DateTime{e});
            begin = MonthStart(first.Year, first.Month);
            end =
                (last.Month == 12 ? MonthStart(last.Year + 1, 1) : MonthStart(last.Year, last.Month + 1)) - 1;
            count = (end - begin) / kDay / 31 + 1;
        }
        if (!Fits32(begin) || !Fits32(end) || !Fits32(count)) return NormalizedTime{};
        return NormalizedTime{static_cast<std::int32_t>(begin), static_cast<std::int32_t>(end),
                              static_cast<std::int32_t>(count)};
    } catch (...) {
        return NormalizedTime{};
    }
}

std::int32_t ReCaculateHourTime(std::int32_t Seconds, std::int16_t NextHour) {
    constexpr const char* kSource = "Module_PublicFunction - ReCaculateHourTime";
    std::int64_t t = NextHour != 0 ? std::int64_t{Seconds} + kHour : Seconds;
    if (!Fits32(t)) {
        Module_Log::LogError(kSource, "Overflow");
        t = 0;
    }
    const std::int64_t result = HourStart(t);
    if (!Fits32(result)) {
        Module_Log::LogError(kSource, "Overflow");
        return 0;
    }
    return static_cast<std::int32_t>(result);
}

}  // namespace Module_PublicFunction

/*
 * Cuts a camera's plain-text answers into records, using string views over the caller's bytes and
 * copying only the fields that end up in a result. The readers bound their input through View
 * first and then peel lines or items off the front of a shrinking view, so a missing separator
 * ends the walk instead of running past the data. Numbers go through Number, which cannot fail:
 * text without digits reads as 0. The two time functions undo each other for valid dates, in UTC.
 * No state is kept between calls.
 */
#include "session/control/CameraTexts.h"

#include "platform/rt/Calendar.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

std::string_view View(const char* text, std::size_t length) {
    return text ? std::string_view(text, strnlen(text, length)) : std::string_view();
}

// The line `n` (from 1) of `s` split at "\n"; empty when there is none.
std::string_view Line(std::string_view s, int n) {
    for (int i = 1; i < n; ++i) {
        const std::size_t at = s.find('\n');
        if (at == std::string_view::npos) return {};
        s.remove_prefix(at + 1);
    }
    // Without a further break find gives npos and substr takes the rest, so an unended last line
    // still counts. A "\r" before the break stays on the line.
    return s.substr(0, s.find('\n'));
}

// Decimal value as the cameras write it: digits after an optional sign,
// up to the first other character; clamped to int.
int Number(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    // Digits are no longer added once v has reached the int maximum, so a long run cannot overflow
    // v: "99999999999" stops growing after ten digits and is then cut to 2147483647.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (v < 0x7FFFFFFF) v = v * 10 + (s[i] - '0');
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    return static_cast<int>(negative ? -v : v);
}

// An empty item still takes its place, which keeps index and channel in step: "3,,7" gives 3, 0,
// 7. Elements the line does not reach keep their value.
void CommaValues(std::string_view line, std::array<int, kCameraStatusChannels>& out) {
    for (int i = 0; i < kCameraStatusChannels && !line.empty(); ++i) {
        const std::size_t at = line.find(',');
        out[static_cast<std::size_t>(i)] = Number(line.substr(0, at));
        if (at == std::string_view::npos) break;
        line.remove_prefix(at + 1);
    }
}

}  // namespace

CameraStatusTable ParseCameraStatus(const char* text, std::size_t length) {
    CameraStatusTable t;
    const std::string_view s = View(text, length);
    CommaValues(Line(s, 2), t.status);
    CommaValues(Line(s, 12), t.bitrate);
    CommaValues(Line(s, 13), t.fps);
    return t;
}

std::vector<CameraEvent> ParseCameraEvents(const char* text, std::size_t length, int count) {
    std::vector<CameraEvent> out;
    std::string_view line = Line(View(text, length), 2);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int read = 0;
    while (!line.empty() && read < count) {
        const std::size_t at = line.find(',');
        std::string_view item = line.substr(0, at);
        line = at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
        // Counted before the fields are checked, so a malformed item uses up part of `count` too.
        ++read;
        std::string fields[4];
        int n = 0;
        // A field counts only with a ':' behind it: "3:1:7:1700:" fills all four, "3:1:7:1700"
        // stops with n at 3 and is dropped. Text after the fourth ':' is ignored.
        for (; n < 4; ++n) {
            const std::size_t colon = item.find(':');
            if (colon == std::string_view::npos) break;
            fields[n] = std::string(item.substr(0, colon));
            item.remove_prefix(colon + 1);
        }
        if (n == 4) out.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return out;
}

std::vector<CameraPreset> ParseCameraPresets(const std::string& text) {
    std::vector<CameraPreset> out;
    std::string_view s = View(text.data(), text.size());
    while (!s.empty()) {
        const std::size_t at = s.find(',');
        const std::string_view item = s.substr(0, at);
        s = at == std::string_view::npos ? std::string_view() : s.substr(at + 1);
        // Only the first ':' separates, so "2:Gate: left" gives the name "Gate: left".
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) continue;
        out.push_back({std::string(item.substr(0, colon)), std::string(item.substr(colon + 1))});
    }
    return out;
}

int64_t CameraUtcSeconds(int year, int month, int day, int hour, int minute, int second) {
    // For 1970, 1, 2, 1, 0, 5 this is 86400 + 3600 + 5 = 90005.
    return rt::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) *
               rt::kSecondsPerDay +
           static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
}

std::string CameraTimeText(int64_t t) {
    const int64_t days = rt::DayOfSecond(t);
    // For 90005 the day is 1 and 3605 seconds are left, printed as "1970:01:02:01:00:05".
    const int64_t rest = t - days * rt::kSecondsPerDay;
    const rt::CivilDate date = rt::CivilFromDays(days);
    char text[160];
    std::snprintf(text, sizeof text, "%04lld:%02u:%02u:%02lld:%02lld:%02lld",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

std::vector<CameraRecordedLine> ParseCameraRecordedLines(const char* text, std::size_t length, int maxLines) {
    std::vector<CameraRecordedLine> out;
    std::string_view s = View(text, length);
    bool first = true;
    while (!s.empty() && static_cast<int>(out.size()) < maxLines) {
        const std::size_t at = s.find("\r\n");
        std::string_view line = s.substr(0, at);
        s = at == std::string_view::npos ? std::string_view() : s.substr(at + 2);
        // The skipped line adds nothing to `out`, so maxLines 1 still returns the first data line.
        if (first) {
            first = false;
            continue;
        }
        int v[13];
        int n = 0;
        for (; n < 13; ++n) {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                // Twelve numbers are read and no ':' is left: the remainder is the thirteenth, and
                // emptying the line leaves the range text empty.
                if (n == 12 && !line.empty()) {
                    v[n++] = Number(line);
                    line = {};
                }
                break;
            }
            v[n] = Number(line.substr(0, colon));
            line.remove_prefix(colon + 1);
        }
        if (n < 13) break;
        CameraRecordedLine r;
        r.channel = v[0];
        // Year 0 is how a camera writes "no time".
        r.begin = v[1] == 0 ? 0 : CameraUtcSeconds(v[1], v[2], v[3], v[4], v[5], v[6]);
        r.end = v[7] == 0 ? 0 : CameraUtcSeconds(v[7], v[8], v[9], v[10], v[11], v[12]);
        r.range = std::string(line);  // the rest of the line: the last field
        out.push_back(std::move(r));
    }
    return out;
}

#include "client/events/SyncText.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "common/runtime/Module_Log.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

namespace SyncText {

std::vector<std::string> Lines(const std::string& reply) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = reply.find('\n', from);
        std::string line = reply.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

std::optional<int32_t> Number(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

std::optional<int32_t> CalendarSeconds(const std::vector<std::string>& fields, std::size_t first) {
    if (fields.size() < first + 6) return std::nullopt;
    int parts[6];
    for (std::size_t k = 0; k < 6; ++k) {
        const std::optional<int32_t> n = Number(fields[first + k]);
        if (!n) return std::nullopt;
        parts[k] = *n;
    }
    try {
        const int64_t s =
            modTimeZone::MakeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]).Seconds;
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(s);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string TimeText(int64_t seconds) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(modTimeZone::DateTime{seconds});
    char text[48];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return text;
}

int32_t UtcNow() {
    return static_cast<int32_t>(rt::GetClock().Now().sec);
}

void WriteLog(const LogFn& log, const std::string& source, const std::string& message) {
    if (log)
        log(source, message);
    else
        Module_Log::LogError(source, message);
}

}  // namespace SyncText

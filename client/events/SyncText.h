// Reading the recorders' plain replies and writing the time texts of the
// event-list requests. Replies are outside input: every reader says "no"
// rather than throwing, and a caller skips what it cannot read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SyncText {

// The lines of a reply, split at line feeds, each without a trailing
// carriage return.
std::vector<std::string> Lines(const std::string& reply);

// A decimal number with optional sign and surrounding blanks (line ends
// included); nothing for any other text or a value outside 32 bits.
std::optional<int32_t> Number(std::string_view text);

// The seconds from 1970-01-01 00:00:00 to the date and time the six texts
// name (year, month, day, hour, minute, second), read on the plain calendar
// with no zone shift; nothing when they do not form a date-time within
// 32-bit seconds.
std::optional<int32_t> CalendarSeconds(const std::vector<std::string>& fields, std::size_t first);

// "yyyy:mm:dd:hh:mm:ss" of the seconds on the plain calendar.
std::string TimeText(int64_t seconds);

// Seconds since 1970 UTC now (the injected clock).
int32_t UtcNow();

// Where the synchronisation steps' system-log lines go: (source, message).
using LogFn = std::function<void(const std::string& source, const std::string& message)>;
// One line through `log`, or into the system log when it is empty.
void WriteLog(const LogFn& log, const std::string& source, const std::string& message);

}  // namespace SyncText

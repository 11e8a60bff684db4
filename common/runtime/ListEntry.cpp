/*
 * Reads single list entries as whole numbers and joins entry texts back into one comma list,
 * keeping no state between calls.
 */
#include "common/runtime/ListEntry.h"

#include <charconv>

std::optional<int64_t> ListEntryNumber(const std::string& entry) {
    const size_t first = entry.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const size_t last = entry.find_last_not_of(' ');
    int64_t value = 0;
    const char* begin = entry.data() + first;
    const char* end = entry.data() + last + 1;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // Requiring ptr to reach end rejects trailing characters: " 12 " gives 12, "12a" gives none.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string JoinListEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        out += entries[i];
    }
    return out;
}

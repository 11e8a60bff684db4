// Text helpers of the per-brand conversions: reading and writing the items
// and parameter values of a group context, and building comma lists that
// never outgrow an item.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "devicecmd/CgiTypes.h"
#include "devicecmd/GroupContext.h"

namespace tamblet::conv {

// The fixed account names the cameras' own lists use: the recorders'
// administrator and the name a level-1 user is listed under.
inline constexpr std::string_view kAdministratorName = "vorpa";
inline constexpr std::string_view kLevelOneName = "wisp";

inline constexpr std::size_t kFieldLimit = kItemValueSize - 1;

inline std::string_view Item(const GroupContext& c, int n) {
    return c.request->items[n];
}
inline std::string_view Pv(const GroupContext& c, int n) {
    return c.params[n].value;
}
// The whole reply that a "<f>" form kept.
inline std::string_view RawReply(const GroupContext& c) {
    const ReplyTextArea& a = c.replyText[0];
    return {a.text, static_cast<std::size_t>(a.length > 0 ? a.length : 0)};
}

inline void Put(char* field, std::string_view text) {
    const std::size_t n = text.size() < kFieldLimit ? text.size() : kFieldLimit;
    if (n != 0) std::memmove(field, text.data(), n);
    field[n] = '\0';
}
inline void SetItem(GroupContext& c, int n, std::string_view text) {
    Put(c.request->items[n], text);
}
inline void SetPv(GroupContext& c, int n, std::string_view text) {
    Put(c.params[n].value, text);
}
// A credential: set whole or not at all (it is useless cut), and marked
// secret so that no diagnostic line shows it.
inline bool SetPvSecret(GroupContext& c, int n, std::string_view text) {
    if (text.size() > kFieldLimit) return false;
    Put(c.params[n].value, text);
    c.params[n].secret = true;
    return true;
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}
inline bool StartsWith(std::string_view text, std::string_view part) {
    return text.substr(0, part.size()) == part;
}

// A leading decimal number as the C library reads it (blanks, a sign,
// digits; the rest ignored), or nullopt when no digit follows. Kept within
// int range.
inline std::optional<int> LeadingNumber(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    if (i >= t.size() || t[i] < '0' || t[i] > '9') return std::nullopt;
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        if (v < 1'000'000'000'0LL) v = v * 10 + (t[i] - '0');
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int>(negative ? -v : v);
}

// The text after the first occurrence of `mark`, or nothing.
inline std::optional<std::string_view> After(std::string_view text, std::string_view mark) {
    std::size_t at = text.find(mark);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + mark.size());
}
// `text` up to the first of `stops` (all of it when none occurs).
inline std::string_view UpTo(std::string_view text, std::string_view stops) {
    return text.substr(0, text.find_first_of(stops));
}

// "name,rest" → the parts around the first comma.
struct Pair {
    std::string_view first, second;
    bool comma = false;
};
inline Pair SplitComma(std::string_view text) {
    std::size_t at = text.find(',');
    if (at == std::string_view::npos) return {text, {}, false};
    return {text.substr(0, at), text.substr(at + 1), true};
}

// Calls f(entry) for each part of `text` between separators.
template <typename F>
void ForEachPart(std::string_view text, char separator, F&& f) {
    for (;;) {
        std::size_t at = text.find(separator);
        f(text.substr(0, at));
        if (at == std::string_view::npos) return;
        text.remove_prefix(at + 1);
    }
}

// A list that ends at the last whole entry fitting an item.
class EntryList {
public:
    explicit EntryList(std::string_view start = {}) { Add(start); }
    // Appends `entry` when it fits whole; once one did not, nothing more is
    // taken (the list keeps its order).
    bool Add(std::string_view entry) {
        if (m_full || m_text.size() + entry.size() > kFieldLimit) {
            m_full = !entry.empty() || m_full;
            return false;
        }
        m_text += entry;
        return true;
    }
    // `name`, ":", `level`, ",".
    bool AddLevel(std::string_view name, int level) {
        return Add(std::string(name) + ':' + std::to_string(level) + ',');
    }
    // `k`, ":", `name`, ",".
    bool AddNumbered(int k, std::string_view name) {
        return Add(std::to_string(k) + ':' + std::string(name) + ',');
    }
    // `word`, joined to the ones before by `separator`.
    bool Join(std::string_view word, char separator = ',') {
        return Add(m_text.empty() ? std::string(word) : separator + std::string(word));
    }
    void DropTrailingComma() {
        if (!m_text.empty() && m_text.back() == ',') m_text.pop_back();
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    bool m_full = false;
};

// A comma list cut after its last whole entry that fits an item.
inline std::string FitList(std::string_view text) {
    if (text.size() <= kFieldLimit) return std::string(text);
    std::size_t comma = text.substr(0, kFieldLimit + 1).rfind(',');
    return comma == std::string_view::npos ? std::string() : std::string(text.substr(0, comma));
}

// `list` without the entry `entry` and one comma next to it.
inline std::string RemoveEntry(std::string_view list, std::string_view entry) {
    std::string out;
    bool removed = false, first = true;
    ForEachPart(list, ',', [&](std::string_view part) {
        if (!removed && part == entry) {
            removed = true;
            return;
        }
        if (!first) out += ',';
        out += part;
        first = false;
    });
    return out;
}

}  // namespace tamblet::conv

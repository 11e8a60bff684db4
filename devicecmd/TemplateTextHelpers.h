// Small text helpers the brand template code shares.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tamblet {

// A whole text that reads as a decimal integer (optional sign), or nullopt.
inline std::optional<int64_t> ReadDecimal(std::string_view t) {
    if (t.empty() || t.size() > 20) return std::nullopt;
    std::string s(t);
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() || *end != '\0' || !std::isdigit(static_cast<unsigned char>(s.back())))
        return std::nullopt;
    return v;
}

// Every occurrence of `from`, left to right without overlap.
inline std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    if (from.empty()) return s;
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace tamblet

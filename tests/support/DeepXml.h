// Elements nested far deeper than any device sends: what a hostile peer
// answers to exhaust the stack of a reader that walks by recursion.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// `levels` nested <a> elements around the text "x".
inline std::string DeepXml(std::size_t levels) {
    std::string out;
    out.reserve(levels * 7 + 1);
    for (std::size_t i = 0; i < levels; ++i) out += "<a>";
    out += 'x';
    for (std::size_t i = 0; i < levels; ++i) out += "</a>";
    return out;
}

// Far past the point where a recursive walk ends the process (about 490 KB).
inline constexpr std::size_t kHostileDepth = 70000;

}  // namespace testsupport

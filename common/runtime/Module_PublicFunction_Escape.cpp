#include "common/runtime/Module_PublicFunction_Escape.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/rt/Codec.h"

namespace Module_PublicFunction {

namespace {

// UTF-8 → UTF-16 code units; a byte that starts no valid sequence counts as
// the character of that byte's value.
std::vector<uint16_t> ToUnits(const std::string& s) {
    std::vector<uint16_t> units;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t extra = b >= 0xF0 && b < 0xF5   ? 3
                                  : b >= 0xE0 && b < 0xF0 ? 2
                                  : b >= 0xC2 && b < 0xE0 ? 1
                                                          : 0;
        uint32_t cp = b & (0x3Fu >> extra);
        bool ok = extra > 0 && i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        if (!ok) {  // ASCII, or a byte that starts no valid sequence
            units.push_back(b);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(cp));
        }
        i += extra + 1;
    }
    return units;
}

// UTF-16 code units → UTF-8 (a lone surrogate is written as its own value).
std::string FromUnits(const std::vector<uint16_t>& units) {
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        rt::AppendUtf8(out, u);
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Hex(const std::vector<uint16_t>& u, std::size_t at, int count, uint16_t& value) {
    if (at + static_cast<std::size_t>(count) > u.size()) return false;
    value = 0;
    for (int k = 0; k < count; ++k) {
        uint16_t c = u[at + static_cast<std::size_t>(k)];
        int h = c < 128 ? HexValue(static_cast<char>(c)) : -1;
        if (h < 0) return false;
        value = static_cast<uint16_t>(value * 16 + h);
    }
    return true;
}

}  // namespace

std::string Escape(const std::string& text) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (uint16_t u : ToUnits(text)) {
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          (u < 128 && std::strchr("@*_+-./", static_cast<char>(u)) && u != 0);
        if (keep) {
            out += static_cast<char>(u);
        } else if (u < 256) {
            out += '%';
            out += kDigits[u >> 4];
            out += kDigits[u & 15];
        } else {
            out += "%u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(u >> shift) & 15];
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::vector<uint16_t> in = ToUnits(text), out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        uint16_t v;
        if (in[i] == '%' && i + 1 < in.size() && in[i + 1] == 'u' && Hex(in, i + 2, 4, v)) {
            out.push_back(v);
            i += 5;
        } else if (in[i] == '%' && Hex(in, i + 1, 2, v)) {
            out.push_back(v);
            i += 2;
        } else {
            out.push_back(in[i]);
        }
    }
    return FromUnits(out);
}

}  // namespace Module_PublicFunction

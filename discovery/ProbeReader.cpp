#include "discovery/ProbeReader.h"

#include <arpa/inet.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace veskor {

bool ProbeReader::Equals(std::size_t offset, std::string_view bytes) const noexcept {
    return Has(offset, bytes.size()) && std::memcmp(m_data + offset, bytes.data(), bytes.size()) == 0;
}

std::string_view ProbeReader::TextAt(std::size_t offset) const noexcept {
    if (offset >= m_length) return {};
    auto start = reinterpret_cast<const char*>(m_data + offset);
    auto end = static_cast<const char*>(std::memchr(start, 0, m_length - offset));
    return {start, end ? static_cast<std::size_t>(end - start) : m_length - offset};
}

std::string_view ProbeReader::RawAt(std::size_t offset, std::size_t n) const noexcept {
    if (offset >= m_length) return {};
    std::size_t left = m_length - offset;
    return {reinterpret_cast<const char*>(m_data + offset), n < left ? n : left};
}

std::string ProbeReader::IPv4At(std::size_t offset) const {
    return DottedIPv4(At(offset), At(offset + 1), At(offset + 2), At(offset + 3));
}

bool IsDottedIPv4(const char* text) noexcept {
    in_addr parsed{};
    return text && inet_pton(AF_INET, text, &parsed) == 1;
}

std::string DottedIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", a, b, c, d);
    return text;
}

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t HexPairOctet(char first, char second) noexcept {
    return static_cast<uint8_t>((16 * HexDigitValue(first) + HexDigitValue(second)) & 0xFF);
}

void MacFromText(std::string_view text, bool withSeparators, uint8_t (&mac)[6]) noexcept {
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    std::size_t step = withSeparators ? 3 : 2;
    for (std::size_t k = 0; k < 6; ++k) mac[k] = HexPairOctet(at(k * step), at(k * step + 1));
}

int DecimalAt(std::string_view text, int fallback) noexcept {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return fallback;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void SetMac(SearchDeviceRecord& record, const ProbeReader& reply, std::size_t offset) noexcept {
    for (std::size_t k = 0; k < 6; ++k) record.hardwareAddress[k] = reply.At(offset + k);
}

}  // namespace veskor

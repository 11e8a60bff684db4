// A bounded reader over one received datagram: every read of a reply parser
// goes through it, so no parser can look past the bytes that arrived.
//
// Reads at an offset beyond the datagram give 0 or an empty text; a parser
// that needs a fixed field checks Has() first and rejects a shorter reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/SearchTypes.h"

namespace veskor {

class ProbeReader {
public:
    ProbeReader(const uint8_t* data, std::size_t length) noexcept
        : m_data(data), m_length(data ? length : 0) {}

    std::size_t size() const noexcept { return m_length; }
    const uint8_t* data() const noexcept { return m_data; }
    // True when the n bytes at offset lie inside the datagram.
    bool Has(std::size_t offset, std::size_t n) const noexcept {
        return offset <= m_length && n <= m_length - offset;
    }
    uint8_t At(std::size_t offset) const noexcept { return offset < m_length ? m_data[offset] : 0; }
    uint16_t U16LE(std::size_t offset) const noexcept {
        return static_cast<uint16_t>(At(offset) | At(offset + 1) << 8);
    }
    uint16_t U16BE(std::size_t offset) const noexcept {
        return static_cast<uint16_t>(At(offset) << 8 | At(offset + 1));
    }
    uint32_t U32LE(std::size_t offset) const noexcept {
        return static_cast<uint32_t>(U16LE(offset)) | static_cast<uint32_t>(U16LE(offset + 2)) << 16;
    }
    // True when the datagram holds `bytes` at offset.
    bool Equals(std::size_t offset, std::string_view bytes) const noexcept;
    bool StartsWith(std::string_view bytes) const noexcept { return Equals(0, bytes); }
    // The whole datagram as characters.
    std::string_view View() const noexcept { return {reinterpret_cast<const char*>(m_data), m_length}; }
    // The text at offset up to its first NUL or the end of the datagram.
    std::string_view TextAt(std::size_t offset) const noexcept;
    // n bytes at offset, fewer when the datagram ends first.
    std::string_view RawAt(std::size_t offset, std::size_t n) const noexcept;
    // The dotted text of the IPv4 field at offset (first octet first).
    std::string IPv4At(std::size_t offset) const;
    // The datagram up to its first NUL as a string (for patterns read with
    // the C library, which stop at that NUL too).
    std::string CString() const { return std::string(TextAt(0)); }

private:
    const uint8_t* m_data;
    std::size_t m_length;
};

std::string DottedIPv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// True when the text is a dotted IPv4 address ("192.0.2.1") and nothing else.
bool IsDottedIPv4(const char* text) noexcept;

// The value of one hexadecimal digit, -1 for any other character.
int HexDigitValue(char c) noexcept;
// The octet of a hexadecimal pair: the low 8 bits of 16 × first + second.
uint8_t HexPairOctet(char first, char second) noexcept;
// A hardware address written as six pairs, with a separator after each pair
// (positions 0, 3, 6, ...) or without (0, 2, 4, ...). Characters missing
// from the text count as NUL.
void MacFromText(std::string_view text, bool withSeparators, uint8_t (&mac)[6]) noexcept;

// Reads a decimal number as "%d" does (leading blanks, a sign, digits);
// `fallback` when there are no digits. Values beyond int are clamped.
int DecimalAt(std::string_view text, int fallback = 0) noexcept;

// Copies six raw bytes into the record's hardware address.
void SetMac(SearchDeviceRecord& record, const ProbeReader& reply, std::size_t offset) noexcept;

}  // namespace veskor

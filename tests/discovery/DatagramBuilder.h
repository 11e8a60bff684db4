// Builds reply datagrams for the row tests: zeros of a given size with
// pieces placed at offsets.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "discovery/ProbeRows.h"
#include "discovery/SearchTypes.h"

namespace veskor::test {

class Datagram {
public:
    explicit Datagram(std::size_t size = 0) : m_bytes(size, '\0') {}
    explicit Datagram(std::string bytes) : m_bytes(std::move(bytes)) {}
    Datagram& At(std::size_t offset, std::string_view text) {
        Grow(offset + text.size());
        m_bytes.replace(offset, text.size(), text);
        return *this;
    }
    Datagram& At(std::size_t offset, std::initializer_list<uint8_t> bytes) {
        Grow(offset + bytes.size());
        for (uint8_t b : bytes) m_bytes[offset++] = static_cast<char>(b);
        return *this;
    }
    Datagram& Append(std::string_view text) { return At(m_bytes.size(), text); }
    Datagram& Append(std::initializer_list<uint8_t> bytes) { return At(m_bytes.size(), bytes); }
    const std::string& str() const { return m_bytes; }
    operator const std::string&() const { return m_bytes; }

private:
    void Grow(std::size_t n) {
        if (m_bytes.size() < n) m_bytes.resize(n, '\0');
    }
    std::string m_bytes;
};

// Runs row `row`'s parse on `bytes` with a record holding `sender` as its
// address; returns the parse's result.
inline int ParseRow(std::size_t row, const std::string& bytes, SearchDeviceRecord& record,
                    std::string_view sender = "198.51.100.7") {
    record = SearchDeviceRecord{};
    SetField(record.address, sender);
    return ProbeRowAt(row).parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &record);
}

// The probe row `row` composes.
inline std::string ComposeRow(std::size_t row) {
    uint8_t buffer[kProbeBufferSize] = {};
    std::size_t length = 0;
    ProbeRowAt(row).compose(buffer, &length);
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace veskor::test

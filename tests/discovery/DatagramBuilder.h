// Builds reply datagrams for the row tests: zeros of a given size with
// pieces placed at offsets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// Replies of the session table's two extra families (rows 27 and 28).
inline std::string FuhoReply(std::string_view mac, std::string_view address, std::string_view name) {
    return std::string(mac) + "," + std::string(address) + ":80,255.255.255.0," + std::string(name) +
           ",FH-100,Fuho Tech";
}
inline std::string SmaxReply(std::string_view model,
                             std::initializer_list<uint8_t> address = {192, 0, 2, 60}) {
    return Datagram(302)
        .At(0, "SMTC")
        .At(14, address)
        .At(18, {0x00, 0x30, 0x4F, 0xA1, 0xB2, 0xC3})
        .At(30, "SmaxVision")
        .At(94, model)
        .At(156, "Lobby")
        .At(284, {255, 255, 255, 0})
        .At(300, {0x90, 0x1F});  // 8080, low byte first
}

// Runs row `row`'s parse (of `table`) on `bytes` with a record holding
// `sender` as its address; returns the parse's result.
inline int ParseRow(std::size_t row, const std::string& bytes, SearchDeviceRecord& record,
                    std::string_view sender = "198.51.100.7", SearchTable table = SearchTable::Station) {
    record = SearchDeviceRecord{};
    SetField(record.address, sender);
    return ProbeRowAt(row, table)
        .parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &record);
}

// The probe row `row` composes.
inline std::string ComposeRow(std::size_t row, SearchTable table = SearchTable::Station) {
    uint8_t buffer[kProbeBufferSize] = {};
    std::size_t length = 0;
    ProbeRowAt(row, table).compose(buffer, &length);
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

// One golden reply of a row: accepted or not, and what the record holds.
struct ReplyCase {
    const char* name;
    std::size_t row;
    std::string bytes;
    bool accepted;
    std::function<void(const SearchDeviceRecord&)> check = nullptr;
    SearchTable table = SearchTable::Station;
};

inline void ExpectReplies(const std::vector<ReplyCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchDeviceRecord r;
        int result = ParseRow(c.row, c.bytes, r, "198.51.100.7", c.table);
        EXPECT_EQ(result == 0, c.accepted);
        if (result == 0 && c.check) c.check(r);
    }
}

// Every prefix of an accepted reply is read without reaching past its end
// (the sanitizer build checks the reads) and leaves NUL-ended texts; a
// prefix shorter than the row's last fixed field (`fixedEnd` by row) is
// rejected.
inline void ExpectTruncationsHandled(const std::vector<ReplyCase>& cases,
                                     const std::map<std::size_t, std::size_t>& fixedEnd) {
    for (const auto& c : cases) {
        if (!c.accepted) continue;
        SCOPED_TRACE(c.name);
        auto it = fixedEnd.find(c.row);
        std::size_t needed = it == fixedEnd.end() ? 0 : it->second;
        for (std::size_t n = 0; n < c.bytes.size(); ++n) {
            SearchDeviceRecord r;
            int result = ParseRow(c.row, c.bytes.substr(0, n), r, "198.51.100.7", c.table);
            if (n < needed) {
                EXPECT_NE(result, 0) << n;
            }
            EXPECT_EQ(r.address[sizeof r.address - 1], '\0');
            EXPECT_EQ(r.netMask[sizeof r.netMask - 1], '\0');
            EXPECT_EQ(r.model[sizeof r.model - 1], '\0');
            EXPECT_EQ(r.manufacturer[sizeof r.manufacturer - 1], '\0');
            EXPECT_EQ(r.deviceName[sizeof r.deviceName - 1], '\0');
        }
    }
}

inline void ExpectMac(const SearchDeviceRecord& r, std::initializer_list<uint8_t> mac) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.hardwareAddress), 6),
              std::string(mac.begin(), mac.end()));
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

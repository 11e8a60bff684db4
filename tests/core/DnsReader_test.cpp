#include "core/DnsReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace dnsmsg;

std::string U16(uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

std::string Name(std::initializer_list<std::string_view> labels) {
    std::string out;
    for (auto l : labels) out += static_cast<char>(l.size()) + std::string(l);
    return out + '\0';
}

std::string Header(uint16_t qd, uint16_t an, uint16_t ns, uint16_t ar) {
    return U16(0x1234) + U16(0x8400) + U16(qd) + U16(an) + U16(ns) + U16(ar);
}

std::string Rr(const std::string& name, uint16_t type, uint16_t cls, const std::string& data) {
    return name + U16(type) + U16(cls) + std::string("\0\0\0\x78", 4) +
           U16(static_cast<uint16_t>(data.size())) + data;
}

int Parse(const std::string& bytes, Message& m, bool mdns = true) {
    Options o;
    o.mdnsDepartures = mdns;
    return ParseMessage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), m, o);
}

TEST(DnsReader, ReadsEverySectionWithCompression) {
    // The answer's PTR target points back at the question's name.
    std::string msg = Header(1, 1, 0, 3) + Name({"_http", "_tcp", "local"}) + U16(12) + U16(1);
    msg += Rr(std::string("\xC0\x0C", 2), kTypePtr, 1,
              "\x04"
              "cam1"
              "\xC0\x0C");
    msg += Rr(Name({"cam1", "local"}), kTypeA, 0x8001, std::string("\xC0\x00\x02\x05", 4));
    msg += Rr(Name({"cam1", "local"}), kTypeSrv, 1, U16(0) + U16(0) + U16(8080) + std::string("\xC0\x0C", 2));
    msg += Rr(Name({"cam1", "local"}), kTypeTxt, 1,
              "\x05"
              "a=b c");
    Message m;
    ASSERT_EQ(Parse(msg, m), kOk);
    EXPECT_EQ(m.id, 0x1234);
    ASSERT_EQ(m.questions.size(), 1u);
    EXPECT_EQ(m.questions[0].name, "_http._tcp.local");
    ASSERT_EQ(m.answers.size(), 1u);
    EXPECT_EQ(m.answers[0].name, "_http._tcp.local");
    EXPECT_EQ(m.answers[0].target, "cam1._http._tcp.local");
    ASSERT_EQ(m.additional.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.additional[0].address), 4),
              std::string("\xC0\x00\x02\x05", 4));
    EXPECT_EQ(m.additional[0].cls, 0x8001);  // cache-flush bit: class 1
    EXPECT_EQ(m.additional[1].port, 8080);
    EXPECT_EQ(m.additional[1].target, "_http._tcp.local");
    EXPECT_EQ(m.additional[2].raw,
              "\x05"
              "a=b c");
}

TEST(DnsReader, RefusesMalformedMessages) {
    const std::string base = Header(0, 1, 0, 0);
    // A TXT record holds the name "a" (at 25) and a chain of pointers, each
    // to the one before it (at 28, 30, ...); an A record's name enters the
    // chain so that `pointers` pointers are followed, its own included.
    auto chain = [](int pointers) {
        std::string data = Name({"a"});
        for (int i = 0; i < 11; ++i)
            data += U16(static_cast<uint16_t>(0xC000 | (i == 0 ? 25 : 28 + 2 * (i - 1))));
        return Header(0, 2, 0, 0) + Rr(Name({"t"}), kTypeTxt, 1, data) +
               Rr(U16(static_cast<uint16_t>(0xC000 | (28 + 2 * (pointers - 2)))), kTypeA, 1, "\1\2\3\4");
    };
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    const Case cases[] = {
        {"empty", "", kInvalidArgument},
        {"short header", base.substr(0, 11), kInvalidSize},
        {"class 3", base + Rr(Name({"x"}), kTypeA, 3, "\1\2\3\4"), kInvalidClass},
        {"pointer past the end", base + Rr(std::string("\xC0\xFF", 2), kTypeA, 1, "\1\2\3\4"),
         kInvalidNamePointer},
        {"label past the end",
         base + "\x09"
                "abc",
         kInvalidNamePointer},
        {"name without its end",
         base + "\x03"
                "abc",
         kInvalidSize},
        {"fixed part cut", base + Name({"x"}) + U16(1) + U16(1), kInvalidSize},
        {"data past the end",
         base + Name({"x"}) + U16(16) + U16(1) + std::string("\0\0\0\0\0\x09", 6) + "abc", kInvalidSize},
        {"a record without its 4 bytes",
         base + Name({"x"}) + U16(1) + U16(1) + std::string("\0\0\0\0\0\0", 6) + "\1", kInvalidSize},
        {"eleven pointers", chain(11), kInvalidNamePointer},
        {"ten pointers", chain(10), kOk},
        {"name of 256 characters",
         base + Rr(Name({std::string(63, 'a'), std::string(63, 'b'), std::string(63, 'c'),
                         std::string(64, 'd')}),
                   kTypeA, 1, "\1\2\3\4"),
         kInvalidSize},
    };
    for (const auto& c : cases) {
        Message m;
        EXPECT_EQ(Parse(c.bytes, m), c.status) << c.name;
    }
}

TEST(DnsReader, CameraDepartures) {
    // An A record whose data length claims 6 bytes ends after 4 of them,
    // and one byte is skipped when the additional records begin 0C C0.
    std::string msg = Header(0, 1, 0, 1) + Name({"cam"}) + U16(kTypeA) + U16(1) +
                      std::string("\0\0\0\0\0\x06\x0A\x00\x00\x01", 10) + std::string("\x0C\xC0\x0C", 3) +
                      U16(kTypeA) + U16(1) + std::string("\0\0\0\0\0\x04\x0A\x00\x00\x02", 10);
    Message m;
    ASSERT_EQ(Parse(msg, m), kOk);
    ASSERT_EQ(m.additional.size(), 1u);
    EXPECT_EQ(m.additional[0].name, "cam");
    EXPECT_EQ(m.additional[0].address[3], 2);
    EXPECT_NE(Parse(msg, m, false), kOk);  // plain reading: the bytes are no message
}

TEST(DnsReader, EveryPrefixIsReadWithinItsBytes) {
    std::string msg = Header(1, 1, 0, 1) + Name({"_http", "_tcp", "local"}) + U16(12) + U16(1) +
                      Rr(std::string("\xC0\x0C", 2), kTypePtr, 1,
                         "\x04"
                         "cam1"
                         "\xC0\x0C") +
                      Rr(Name({"cam1"}), kTypeSrv, 1, U16(0) + U16(0) + U16(80) + std::string("\xC0\x0C", 2));
    for (std::size_t n = 0; n < msg.size(); ++n) {
        Message m;
        EXPECT_NE(Parse(msg.substr(0, n), m), kOk) << n;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <functional>

#include "discovery/ProbeReader.h"
#include "discovery/VeskorCtrl.h"
#include "tests/discovery/DatagramBuilder.h"

namespace veskor {
namespace {

using test::Datagram;
using test::ExpectMac;
using test::Hex;
using test::ParseRow;
using test::ReplyCase;

TEST(ProbeRows, TableRowsAndComposedProbes) {
    struct Case {
        std::size_t row;
        const char* tag;
        std::string probeHex;
    };
    const Case cases[] = {
        {0, "ACTI", Hex("80503736")},
        {1, "ALPHA",
         "fdfd0100a100ffffffffffff000000000000"
         "01000000"},
        {3, "CANON", Hex("MV-SEARCH * HTTPU\r\nST: VB\r\nOPTION: HOSTNAME")},
        {4, "HUNT", Hex(Datagram(74).At(0, "PCEdit").At(6, {2}).At(60, {2}).str())},
        {5, "NTIC", Hex(std::string("PV_SearchNetDevice\0", 19))},
        {6, "PANASONIC",
         "0001001200"
         "0d" +
             std::string(36, '0') + "20111e11231f1e191300" + std::string(28, '0') +
             "fff0000e00200021002500b800b300b700a8ffff0838"},
        {7, "SONY", "02" + Hex("ENQ:network") + "ff03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_STREQ(ProbeRowAt(c.row).tag, c.tag);
        EXPECT_EQ(Hex(test::ComposeRow(c.row)), c.probeHex);
    }
    EXPECT_EQ(ProbeRowAt(5).portB, 5555);
    EXPECT_STREQ(ProbeRowAt(5).group, "235.5.6.7");
    EXPECT_STREQ(ProbeRowAt(6).group, kBroadcastGroup);
}

std::string ActiReply(std::size_t size, std::string_view maker) {
    return Datagram(size)
        .At(12, maker)
        .At(36, "ACD-21")
        .At(44, "192.0.2.10")
        .At(92, "00:0f:7c:01:aB:cd")
        .At(160, {0x50, 0x1F});
}

std::string AlphaReply(std::string_view maker) {
    return Datagram(302)
        .At(22, maker)
        .At(150, "AL-100")
        .At(220, {0, 1, 2, 3, 4, 5})
        .At(226, "lobby")
        .At(290, {192, 0, 2, 11})
        .At(294, {0x90, 0x1F})
        .At(298, {255, 255, 255, 0});
}

std::string PanasonicReply(std::initializer_list<std::pair<uint16_t, std::string>> items) {
    Datagram d(48);
    d.At(6, {0x00, 0x80, 0x45, 1, 2, 3}).At(24, "\x20\x11\x1E\x11\x23\x1F\x1E\x19\x13");
    for (const auto& [type, value] : items) {
        d.Append({static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0,
                  static_cast<uint8_t>(value.size())});
        d.Append(value);
    }
    d.Append({0xFF, 0xFF});
    return d;
}

std::string SonyReply(std::initializer_list<std::string_view> units) {
    Datagram d;
    d.Append({0x02});
    for (auto u : units) d.Append(u).Append({0xFF});
    d.Append({0x03});
    return d;
}

std::vector<ReplyCase> Rows00To07Cases() {
    using R = const SearchDeviceRecord&;
    return {
        {"acti 268", 0, ActiReply(268, "ACTi"), true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "ACTi");
             EXPECT_STREQ(r.model, "ACD-21");
             EXPECT_STREQ(r.address, "192.0.2.10");
             ExpectMac(r, {0x00, 0x0f, 0x7c, 0x01, 0xab, 0xcd});
             EXPECT_EQ(r.httpPort, 8016);
             EXPECT_EQ(r.brandCode, 9);
             EXPECT_EQ(r.deviceType, kDeviceCamera);
         }},
        {"acti 176 without maker", 0, ActiReply(176, ""), true,
         [](R r) { EXPECT_STREQ(r.manufacturer, "ACTi_OEM"); }},
        {"acti 267", 0, ActiReply(267, "ACTi"), false},
        {"acti 269", 0, ActiReply(269, "ACTi"), false},
        {"acti address without NUL is cut", 0, Datagram(ActiReply(176, "x")).At(44, std::string(48, '1')),
         true, [](R r) { EXPECT_EQ(std::string(r.address), std::string(15, '1')); }},
        {"alpha", 1, AlphaReply("Acme"), true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.11");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_STREQ(r.model, "AL-100");
             EXPECT_STREQ(r.deviceName, "lobby");
             EXPECT_STREQ(r.manufacturer, "Acme");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_EQ(r.brandCode, 11);
         }},
        {"alpha is RapidMax", 1, AlphaReply("AlphaCam"), true,
         [](R r) { EXPECT_STREQ(r.manufacturer, "RapidMax"); }},
        {"alpha byte 17 set", 1, Datagram(AlphaReply("A")).At(17, {1}), false},
        {"canon", 3, "HTTPU 200 OK\r\nPORT: 8081\r\nSERVER: VB-C60 v1\r\n\r\n", true,
         [](R r) {
             EXPECT_STREQ(r.address, "198.51.100.7");
             EXPECT_EQ(r.httpPort, 8081);
             EXPECT_STREQ(r.model, "VB-C60 v1");
             EXPECT_STREQ(r.manufacturer, "Canon");
             EXPECT_EQ(r.brandCode, 13);
         }},
        {"canon without port", 3, "HTTPU 200 OK\r\nSERVER: VB", true,
         [](R r) {
             EXPECT_EQ(r.httpPort, 0);
             EXPECT_STREQ(r.model, "VB");
         }},
        {"canon long server text is cut", 3, "HTTPU 200 OK\r\nSERVER: " + std::string(80, 'm'), true,
         [](R r) { EXPECT_EQ(std::string(r.model), std::string(63, 'm')); }},
        {"canon other answer", 3, "HTTP/1.1 200 OK\r\n", false},
        {"hunt", 4,
         Datagram(71)
             .At(0, "IPCam")
             .At(10, {192, 0, 2, 12})
             .At(14, {1, 2, 3, 4, 5, 6})
             .At(20, {255, 255, 0, 0})
             .At(50, "8088")
             .At(70, {42}),
         true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.12");
             EXPECT_STREQ(r.netMask, "255.255.0.0");
             EXPECT_EQ(r.httpPort, 8088);
             EXPECT_STREQ(r.model, "42");
             EXPECT_STREQ(r.manufacturer, "Hunt_OEM");
             EXPECT_EQ(r.brandCode, 8);
             ExpectMac(r, {1, 2, 3, 4, 5, 6});
         }},
        {"hunt other head", 4, Datagram(71).At(0, "3SCam"), false},
        {"ntic", 5, "192.0.2.13:80,1,2,0011AABBCCdd,NT-100,x", true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.13");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.model, "NT-100");
             ExpectMac(r, {0x00, 0x11, 0xaa, 0xbb, 0xcc, 0xdd});
             EXPECT_STREQ(r.manufacturer, "Neotech");
             EXPECT_EQ(r.brandCode, 12);
         }},
        {"ntic provideo", 5,
         Datagram().Append("192.0.2.14:7,PID-PV-9,HTTP8000,WH,MAC").Append({1, 2, 3, 4, 5, 6}), true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.14");
             EXPECT_STREQ(r.model, "PV-9");
             EXPECT_EQ(r.httpPort, 8000);
             ExpectMac(r, {1, 2, 3, 4, 5, 6});
             EXPECT_STREQ(r.manufacturer, "Provideo");
             EXPECT_EQ(r.brandCode, 32);
         }},
        {"ntic address only", 5, "192.0.2.15", true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.15");
             EXPECT_EQ(r.httpPort, 0);
         }},
        {"ntic without address", 5, ":80,1,2", false},
        // Any datagram on the port: only one whose address field reads as IPv4 is a device.
        {"ntic foreign text", 5, "AAAAAAAAAAAAAAAAAAAA:80,1,2", false},
        {"ntic control bytes", 5, std::string("\x01\x02\x7f\x1b[2J", 7), false},
        {"ntic address out of range", 5, "192.0.2.300:80,1,2", false},
        {"ntic provideo foreign text", 5, "host.example:7,PID-PV-9,HTTP8000,WH", false},
        {"panasonic NP240 becomes NP244", 6,
         PanasonicReply({{0xA8, "NP240-X"}, {0x20, std::string("\xC0\x00\x02\x10", 4)}}), true,
         [](R r) {
             EXPECT_STREQ(r.model, "NP244");
             EXPECT_EQ(r.brandCode, 7);
             EXPECT_STREQ(r.address, "192.0.2.16");
             EXPECT_STREQ(r.manufacturer, "Panasonic");
             ExpectMac(r, {0x00, 0x80, 0x45, 1, 2, 3});
         }},
        {"panasonic kind 1 model from code B", 6,
         PanasonicReply(
             {{0xB7, std::string("\x01", 1)}, {0xB8, std::string("\x00\x21", 2)}, {0x25, "\x1F\x90"}}),
         true,
         [](R r) {
             EXPECT_STREQ(r.model, "BB-HCM311A");
             EXPECT_EQ(r.brandCode, 3);
             EXPECT_EQ(r.httpPort, 8080);
         }},
        {"panasonic code B FF takes code A", 6,
         PanasonicReply({{0xB8, std::string("\x00\xFF", 2)}, {0xB3, std::string("\x00\xD1", 2)}}), true,
         [](R r) { EXPECT_STREQ(r.model, "KX-CM70A"); }},
        {"panasonic kind 2 without model", 6, PanasonicReply({{0xB7, "\x02"}}), true,
         [](R r) {
             EXPECT_STREQ(r.model, "");
             EXPECT_EQ(r.brandCode, 3);
         }},
        {"panasonic kind 2 BB-HCM705", 6, PanasonicReply({{0xB7, "\x02"}, {0xA8, "BB-HCM705"}}), true,
         [](R r) {
             EXPECT_STREQ(r.model, "BB-HCM705");
             EXPECT_EQ(r.brandCode, 29);
         }},
        {"panasonic WV-NP244 whatever its kind", 6, PanasonicReply({{0xB7, "\x05"}, {0xA8, "WV-NP244"}}),
         true,
         [](R r) {
             EXPECT_STREQ(r.model, "WV-NP244");
             EXPECT_EQ(r.brandCode, 7);
         }},
        {"panasonic long model is cut", 6, PanasonicReply({{0xA8, "N" + std::string(90, 'x')}}), true,
         [](R r) { EXPECT_EQ(std::string(r.model).size(), 63u); }},
        {"panasonic wrong mark", 6, Datagram(PanasonicReply({})).At(30, {0}), false},
        {"panasonic without end marker", 6, PanasonicReply({{0xA8, "N1"}}).substr(0, 54), false},
        {"panasonic item past the end", 6,
         Datagram(48).At(24, "\x20\x11\x1E\x11\x23\x1F\x1E\x19\x13").Append({0, 0xA8, 0, 40}).Append("short"),
         false},
        {"sony brand 30", 7,
         SonyReply({"MAC:00:11:22:33:44:55", "MODEL:SNC-RH164", "IPADR:192.0.2.17", "MASK:255.255.255.0",
                    "WEBPORT:81"}),
         true,
         [](R r) {
             ExpectMac(r, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
             EXPECT_EQ(r.brandCode, 30);
             EXPECT_STREQ(r.model, "SNC-RH164");
             EXPECT_STREQ(r.address, "192.0.2.17");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 81);
             EXPECT_STREQ(r.manufacturer, "SONY");
         }},
        {"sony brand 6", 7, SonyReply({"MAC:00:11:22:33:44:55", "MODEL:SNC-Z20"}), true,
         [](R r) { EXPECT_EQ(r.brandCode, 6); }},
        {"sony without MAC", 7, SonyReply({"MODEL:SNC-RH164"}), false},
        {"sony without start of text", 7, SonyReply({"MAC:00:11:22:33:44:55"}).substr(1), false},
        {"sony without end of text", 7, SonyReply({"MAC:00:11:22:33:44:55"}).substr(0, 23), false},
    };
}

TEST(ProbeRows, RepliesOfRows0To7) {
    test::ExpectReplies(Rows00To07Cases());
}

TEST(ProbeRows, TruncatedRepliesOfRows0To7) {
    test::ExpectTruncationsHandled(Rows00To07Cases(),
                                   {{0, 176}, {1, 302}, {3, 12}, {4, 71}, {6, 50}, {7, 2}});
}

}  // namespace
}  // namespace veskor

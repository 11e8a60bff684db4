#include <gtest/gtest.h>

#include "platform/rt/Codec.h"
#include "tests/discovery/DatagramBuilder.h"

namespace veskor {
namespace {

using test::Datagram;
using test::ExpectMac;
using test::Hex;
using test::ReplyCase;
using R = const SearchDeviceRecord&;

constexpr std::initializer_list<uint8_t> kMac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
constexpr std::initializer_list<uint8_t> kMask = {255, 255, 255, 0};

TEST(ProbeRows, ComposedProbesOfRows9To26) {
    const std::pair<std::size_t, std::string> cases[] = {
        {9,
         Datagram(1500).At(0, "AV_SEARCH").At(16, {1}).At(24, "vorpa").At(40, "vorpa").At(72, {0x05, 0x0D})},
        {10, Datagram().Append({0x01, 0xDF, 0x2F, 0xC2, 0x01})},
        {11, Datagram().Append("ADCT").Append({0x03, 0x09, 0x00, 0x03, 0xFB})},
        {12, Datagram().Append("Arecont_Vision-AV2000").Append({0x01})},
        {13, std::string("\x00\x01"
                         "caminfo\x00"
                         "netascii\x00",
                         19)},
        {14, Datagram(64).At(0, "PCEdit").At(6, {2})},
        {15, Datagram().Append({1, 1, 0, 0, 0, 0xFF, 0, 0})},
        {16, Datagram().Append({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0xFF, 0xFD})},
        {17, Datagram(288)
                 .At(0, "96c363be-b894-43b5-8501-ae5c00e779b3")
                 .At(40, "5c04d640-0bde-4ec4-a108-5ba2e243f989")
                 .At(80, {0x20, 0x01})
                 .At(84, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {18, Datagram(24).At(0, {0x34, 0x52, 0x34, 0x87, 0x01, 0x05})},
        {19, Datagram(29)
                 .At(0, "FIVI")
                 .At(4, {0, 0, 0, 1, 0x0A, 0x01, 0x00, 0x0E})
                 .At(17, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {20, Datagram(27).At(0, "MO_I").At(15, {4}).At(19, {4}).At(26, {1})},
        {21, Datagram(512).At(0, {0x40, 0x31}).At(9, {1}).At(11, {2}).At(13, {1}).At(15, {1}).At(33, {1})},
        {22, "u4aRnryQk5CN08/P08DAwMD/"},
        {23, Datagram().Append({0x00, 0xF6, 0xD9, 0xA4, 0x00, 0x00, 0x00, 0x01})},
        {24, Datagram(64).At(0, "3SEdit").At(6, {2})},
        {25, Datagram()
                 .Append(R"({ "command": 0, "source": { "mac": "FFFFFFFFFFFF", "port": 2814 } })")
                 .Append({0})},
        {26, Datagram(28)
                 .At(0, {0x53, 0x46, 0x49, 0x01, 0x1C})
                 .At(8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                 .At(21, {1, 1})},
    };
    for (const auto& [row, probe] : cases) {
        SCOPED_TRACE(ProbeRowAt(row).tag);
        EXPECT_EQ(Hex(test::ComposeRow(row)), Hex(probe));
    }
    EXPECT_EQ(ProbeRowAt(14).sharesPortWith, 24);
    EXPECT_EQ(ProbeRowAt(24).sharesPortWith, 14);
}

std::string Avtech(uint8_t kind, uint8_t byte16 = 1) {
    return Datagram(74)
        .At(0, "AV_SEARCH")
        .At(16, {byte16, kind})
        .At(18, kMac)
        .At(56, {192, 0, 2, 20})
        .At(60, kMask)
        .At(72, {0x50, 0x00});
}

std::string CamHeader(std::string_view head, std::initializer_list<uint8_t> address) {
    return Datagram(52)
        .At(0, head)
        .At(10, address)
        .At(14, kMac)
        .At(20, kMask)
        .At(32, "AL-9122")
        .At(51, "8080");
}

std::string Vivotek(std::initializer_list<uint8_t> items) {
    return Datagram(5).At(0, {0x02}).Append(items);
}

std::string Etrovision() {
    return Datagram(18)
        .At(0, "ENCP")
        .At(9, kMac)
        .At(17, {5})
        .Append("EV100")
        .Append({2, 'x', 'x'})
        .Append({4})
        .Append("ETRO")
        .Append({0, 0, 0, 0})
        .Append(kMask)
        .Append({0, 0, 0, 0, 0, 0, 0, 0})
        .Append({1, 0})
        .Append({1, 0})
        .Append({1, 0})
        .At(71, {0x90, 0x1F});
}

std::string DynaColor(std::string_view fields) {
    std::string inverted(fields);
    for (char& c : inverted) c = static_cast<char>(~c);
    return rt::Base64Encode(inverted);
}

std::string Sanyo(uint16_t l1, std::string_view name, std::string_view model) {
    Datagram d(55);
    d.At(0, {0x00, 0x31}).At(2, kMac).At(32, {192, 0, 2, 27}).At(36, kMask).At(51, {0, 80});
    d.At(53, {static_cast<uint8_t>(l1 >> 8), static_cast<uint8_t>(l1)});
    d.Append({0, static_cast<uint8_t>(name.size())}).Append(name);
    d.Append({0, static_cast<uint8_t>(model.size())}).Append(model).Append({0});
    return d;
}

std::vector<ReplyCase> Rows09To26Cases() {
    return {
        {"avtech camera", 9, Avtech(0x11), true,
         [](R r) {
             EXPECT_EQ(r.deviceType, kDeviceCamera);
             ExpectMac(r, kMac);
             EXPECT_STREQ(r.address, "192.0.2.20");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.manufacturer, "AVTECH");
             EXPECT_EQ(r.brandCode, 4);
         }},
        {"avtech kind 0x55", 9, Avtech(0x55), true, [](R r) { EXPECT_EQ(r.deviceType, kDeviceAvtechKind); }},
        {"avtech kind 0x12 kept", 9, Avtech(0x12), true,
         [](R r) { EXPECT_EQ(r.deviceType, kDeviceUnknown); }},
        {"avtech byte 16 = 02", 9, Avtech(0x11, 2), false},
        {"vivotek nested address", 10,
         Vivotek({1,    11,   'I',  'P',  '8', '1', '6', '1', '-', 'V', 'V', 'T', 'K', 2, 6,    0x00, 0x11,
                  0x22, 0x33, 0x44, 0x55, 4,   6,   3,   4,   192, 0,   2,   21,  6,   2, 0x50, 0x00}),
         true,
         [](R r) {
             EXPECT_STREQ(r.model, "IP8161");
             EXPECT_STREQ(r.manufacturer, "VVTK");
             EXPECT_STREQ(r.address, "192.0.2.21");
             ExpectMac(r, kMac);
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_EQ(r.brandCode, 0);
         }},
        {"vivotek long length ends the scan", 10, Vivotek({6, 2, 0x50, 0x00, 9, 0x81, 1, 2, 3}), true,
         [](R r) {
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.address, "198.51.100.7");  // the sender's
         }},
        {"vivotek lists nest 4 deep at most", 10,
         Vivotek({4, 14, 4, 12, 4, 10, 4, 8, 4, 6, 3, 4, 192, 0, 2, 99}), true,
         [](R r) { EXPECT_STREQ(r.address, "198.51.100.7"); }},
        {"vivotek item past the end", 10, Vivotek({1, 20, 'I', 'P'}), false},
        {"vivotek other head", 10, Datagram(8).At(0, {0x01}), false},
        {"etrovision", 11, Etrovision(), true,
         [](R r) {
             EXPECT_STREQ(r.model, "EV100");
             EXPECT_STREQ(r.manufacturer, "ETRO");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.address, "198.51.100.7");
             EXPECT_EQ(r.brandCode, 10);
         }},
        {"etrovision chain past the end", 11, Etrovision().substr(0, 72), false},
        {"arecont AV2000", 12,
         Datagram(36).At(0, "Arecont").At(22, kMac).At(28, {192, 0, 2, 22}).At(34, {0x07, 0xD0}), true,
         [](R r) {
             EXPECT_STREQ(r.model, "AV2000");
             EXPECT_STREQ(r.address, "192.0.2.22");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.manufacturer, "ArecontVision");
             EXPECT_EQ(r.brandCode, 22);
         }},
        {"ingrasys lines", 13,
         Datagram()
             .Append({0x00, 0x03, 0x00, 0x01, '.'})
             .Append("MODEL : X1\r\nIPADDR : 192.0.2.5\r\nPORT : 8080\r\nMAC : 00:11:22:33:44:55\r\nMASK : "
                     "255.255.255.0\r\nNAME : Ingrasys\r\n"),
         true,
         [](R r) {
             EXPECT_STREQ(r.model, "X1");
             EXPECT_STREQ(r.address, "192.0.2.5");
             EXPECT_EQ(r.httpPort, 8080);
             ExpectMac(r, kMac);
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_STREQ(r.manufacturer, "Ingrasys");
             EXPECT_EQ(r.brandCode, 25);
         }},
        {"ingrasys other block", 13, Datagram().Append({0x00, 0x03, 0x00, 0x02, '.'}).Append("IP : 1.2.3.4"),
         false},
        {"alinking", 14, CamHeader("IPCam", {192, 0, 2, 24}), true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.24");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             ExpectMac(r, kMac);
             EXPECT_STREQ(r.model, "AL-9122");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.manufacturer, "Alinking");
             EXPECT_EQ(r.brandCode, 24);
         }},
        {"alinking 3S device", 14, CamHeader("3SCam", {192, 0, 2, 24}), true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "3S");
             EXPECT_EQ(r.brandCode, 42);
         }},
        {"alinking address 0.0.0.0", 14, CamHeader("IPCam", {0, 0, 0, 0}), false},
        {"iqinvision items", 15,
         Datagram(28)
             .At(6, kMac)
             .Append({1, 0, 0, 4, 192, 0, 2, 23})
             .Append({6, 0, 0, 5})
             .Append("IQeye")
             .Append({7, 0, 0, 4})
             .Append("IQ04")
             .Append({11, 0, 0, 2, 0x1F, 0x90, 0}),
         true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.23");
             EXPECT_STREQ(r.manufacturer, "IQeye");
             EXPECT_STREQ(r.model, "IQ04");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_EQ(r.brandCode, 23);
         }},
        {"iqinvision first type 0", 15, Datagram(29).At(6, kMac), true,
         [](R r) {
             ExpectMac(r, kMac);
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.address, "");
             EXPECT_STREQ(r.model, "");
         }},
        {"iqinvision item past the end", 15, Datagram(28).Append({7, 0, 0, 40}).Append("short"), false},
        {"iqinvision length of 128", 15, Datagram(28).Append({7, 0, 0, 128}).Append(std::string(128, 'x')),
         false},
        {"edimax", 16, Datagram(202).At(0, kMac).At(74, kMask).At(88, {0x1F, 0x90}).At(170, "IC-3030"), true,
         [](R r) {
             ExpectMac(r, kMac);
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.model, "IC-3030");
             EXPECT_STREQ(r.address, "198.51.100.7");
             EXPECT_STREQ(r.manufacturer, "Edimax");
             EXPECT_EQ(r.brandCode, 27);
         }},
        {"pixord", 17,
         Datagram(232).At(84, kMac).At(92, {192, 0, 2, 25}).At(96, kMask).At(116, {0, 80}).At(216, "P-463"),
         true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.25");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.model, "P-463");
             EXPECT_STREQ(r.manufacturer, "Pixord");
             EXPECT_EQ(r.brandCode, 28);
         }},
        {"nadatel", 18,
         Datagram(64)
             .At(24, kMac)
             .At(36, {0x05, 0x02, 0x00, 0xC0})
             .At(44, {0x00, 0xFF, 0xFF, 0xFF})
             .At(52, {0x50, 0x00})
             .At(64, "NADATEL NVC-100"),
         true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.5");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.manufacturer, "NADATEL");
             EXPECT_STREQ(r.model, "NVC-100");
             EXPECT_EQ(r.brandCode, 35);
         }},
        {"nadatel echo", 18, test::ComposeRow(18), false},
        {"nadatel echo inside a reply", 18,
         Datagram(64).At(0, "ab").At(2, {0x34, 0x52, 0x34, 0x87, 0x01, 0x05}), false},
        {"trendnet", 19,
         Datagram(301)
             .At(0, "FIVI")
             .At(13, {192, 0, 2, 26})
             .At(17, kMac)
             .At(29, "TRENDnet")
             .At(125, "TV-IP100")
             .At(155, "front door")
             .At(283, kMask)
             .At(299, {0x50, 0x00}),
         true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.26");
             EXPECT_STREQ(r.manufacturer, "TRENDnet");
             EXPECT_STREQ(r.model, "TV-IP100");
             EXPECT_STREQ(r.deviceName, "front door");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_EQ(r.brandCode, 36);
         }},
        {"trendnet echo", 19, test::ComposeRow(19), false},
        {"foscam", 20,
         Datagram(87)
             .At(0, "MO_I")
             .At(4, {1})
             .At(36, "FI8918W")
             .At(57, {192, 0, 2, 27})
             .At(61, kMask)
             .At(85, {0x1F, 0x90}),
         true,
         [](R r) {
             EXPECT_STREQ(r.deviceName, "FI8918W");
             EXPECT_STREQ(r.address, "192.0.2.27");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.manufacturer, "IP CAM");
             EXPECT_EQ(r.brandCode, 37);
             ExpectMac(r, {0, 0, 0, 0, 0, 0});
         }},
        {"foscam address 0.0.0.0 kept", 20, Datagram(87).At(0, "MO_I").At(4, {1}), true,
         [](R r) { EXPECT_STREQ(r.address, "0.0.0.0"); }},
        {"foscam other kind", 20, Datagram(87).At(0, "MO_I").At(4, {2}), false},
        {"sanyo lengths", 21, Sanyo(0, "cam1", "VCC-HD2"), true,
         [](R r) {
             EXPECT_STREQ(r.deviceName, "cam1");
             EXPECT_STREQ(r.model, "VCC-HD2");
             EXPECT_STREQ(r.address, "192.0.2.27");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.manufacturer, "SANYO");
             EXPECT_EQ(r.brandCode, 38);
         }},
        {"sanyo length past the end", 21, Sanyo(0x100, "cam1", "VCC-HD2"), false},
        {"dynacolor", 22,
         DynaColor("DynaColor,00,DC-100,lobby,192.0.2.28,8080,255.255.255.0,a,b,00:11:22:33:44:55,"), true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "DynaColor");
             EXPECT_STREQ(r.model, "DC-100");
             EXPECT_STREQ(r.deviceName, "lobby");
             EXPECT_STREQ(r.address, "192.0.2.28");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             ExpectMac(r, kMac);
             EXPECT_EQ(r.brandCode, 39);
         }},
        {"dynacolor 65-character model", 22,
         DynaColor("DynaColor,00," + std::string(65, 'm') + ",n,192.0.2.28,80,m,a,b,00:11:22:33:44:55,"),
         false},
        {"dynacolor nine fields", 22, DynaColor("DynaColor,00,DC-100,n,192.0.2.28,80,m,a,00:11:22:33:44:55"),
         false},
        {"dynacolor other head", 22, DynaColor("Other,00,DC-100,n,192.0.2.28,80,m,a,b,00:11:22:33:44:55,"),
         false},
        {"solvitec", 23,
         Datagram(24).At(8, kMac).At(16, {192, 0, 2, 29}).At(22, {0x1F, 0x90}).At(24, "cam1 SV-100"), true,
         [](R r) {
             EXPECT_STREQ(r.deviceName, "cam1");
             EXPECT_STREQ(r.model, "SV-100");
             EXPECT_STREQ(r.address, "192.0.2.29");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.manufacturer, "SIC");
             EXPECT_EQ(r.brandCode, 41);
         }},
        {"solvitec echo", 23, test::ComposeRow(23), false},
        {"3S", 24, CamHeader("3SCam", {192, 0, 2, 30}), true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "3S");
             EXPECT_EQ(r.brandCode, 42);
             EXPECT_STREQ(r.address, "192.0.2.30");
         }},
        {"3S row refuses IPCam", 24, CamHeader("IPCam", {192, 0, 2, 30}), false},
        {"raylios", 25, R"({"mac": "001122334455", "ip": "192.0.2.31", "http_port": 8080, "model": "RL-1"})",
         true,
         [](R r) {
             ExpectMac(r, kMac);
             EXPECT_STREQ(r.address, "192.0.2.31");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.model, "RL-1");
             EXPECT_STREQ(r.manufacturer, "Raylios");
             EXPECT_EQ(r.brandCode, 43);
         }},
        {"raylios without http_port", 25, R"({"ip":"192.0.2.32","mac":"001122334455"})", true,
         [](R r) {
             EXPECT_EQ(r.httpPort, 0);
             EXPECT_STREQ(r.address, "192.0.2.32");
         }},
        {"raylios without address keys", 25, R"({"relationship": "x"})", false},
        {"flexwatch", 26,
         Datagram(138)
             .At(30, kMac)
             .At(36, "FW-1100")
             .At(116, {192, 0, 2, 33})
             .At(120, kMask)
             .At(136, {0x90, 0x1F}),
         true,
         [](R r) {
             ExpectMac(r, kMac);
             EXPECT_STREQ(r.model, "FW-1100");
             EXPECT_STREQ(r.address, "192.0.2.33");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.manufacturer, "FlexWATCH");
             EXPECT_EQ(r.brandCode, 44);
         }},
    };
}

TEST(ProbeRows, RepliesOfRows9To26) {
    test::ExpectReplies(Rows09To26Cases());
}

TEST(ProbeRows, TruncatedRepliesOfRows9To26) {
    test::ExpectTruncationsHandled(Rows09To26Cases(), {{9, 74},
                                                       {10, 5},
                                                       {11, 73},
                                                       {12, 36},
                                                       {13, 4},
                                                       {14, 52},
                                                       {15, 29},
                                                       {16, 202},
                                                       {17, 232},
                                                       {18, 64},
                                                       {19, 301},
                                                       {20, 87},
                                                       {21, 57},
                                                       {23, 24},
                                                       {24, 52},
                                                       {26, 138}});
}

}  // namespace
}  // namespace veskor

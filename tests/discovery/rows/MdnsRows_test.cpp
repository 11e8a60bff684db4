#include <gtest/gtest.h>

#include "core/DnsReader.h"
#include "discovery/SearchDiagnostics.h"
#include "tests/discovery/DatagramBuilder.h"

namespace veskor {
namespace {

using test::ExpectMac;
using test::Hex;
using test::ReplyCase;
using R = const SearchDeviceRecord&;

std::string U16(uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

std::string Name(std::string_view dotted) {
    std::string out;
    std::size_t p = 0;
    while (p < dotted.size()) {
        auto dot = dotted.find('.', p);
        if (dot == std::string_view::npos) dot = dotted.size();
        out += static_cast<char>(dot - p);
        out += dotted.substr(p, dot - p);
        p = dot + 1;
    }
    return out + '\0';
}

std::string Rr(std::string_view name, uint16_t type, const std::string& data, uint16_t cls = 1) {
    return Name(name) + U16(type) + U16(cls) + std::string("\0\0\0\x78", 4) +
           U16(static_cast<uint16_t>(data.size())) + data;
}

struct Response {
    std::vector<std::string> answers;
    std::vector<std::string> additional;
    uint16_t questions = 0;
    operator std::string() const {
        std::string m = U16(0) + U16(0x8400) + U16(questions) + U16(static_cast<uint16_t>(answers.size())) +
                        U16(0) + U16(static_cast<uint16_t>(additional.size()));
        for (const auto& a : answers) m += a;
        for (const auto& a : additional) m += a;
        return m;
    }
};

std::string Ptr(std::string_view target) {
    return Rr("_http._tcp.local", dnsmsg::kTypePtr, Name(target));
}

std::string A(std::initializer_list<uint8_t> address) {
    return Rr("cam.local", dnsmsg::kTypeA, std::string(address.begin(), address.end()));
}

std::string Txt(std::string_view text) {
    return Rr("cam.local", dnsmsg::kTypeTxt, static_cast<char>(text.size()) + std::string(text));
}

std::string Srv(uint16_t port, std::string_view target) {
    return Rr("cam._http._tcp.local", dnsmsg::kTypeSrv, U16(0) + U16(0) + U16(port) + Name(target));
}

std::vector<ReplyCase> MdnsRowCases() {
    const std::string m1011 = "AXIS M1011 - 00408C123456._http._tcp.local";
    return {
        {"axis M1011", 2, Response{{Ptr(m1011)}, {A({192, 0, 2, 40}), Srv(80, "axis.local")}}, true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "AXIS");
             EXPECT_EQ(r.brandCode, 2);
             EXPECT_STREQ(r.model, "AXIS M1011 - 00408C123456");
             EXPECT_STREQ(r.address, "192.0.2.40");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_EQ(r.deviceType, kDeviceCamera);
         }},
        {"axis link-local address", 2, Response{{Ptr(m1011)}, {A({169, 254, 10, 20})}}, true,
         [](R r) { EXPECT_STREQ(r.address, "198.51.100.7"); }},
        {"axis own query", 2, test::ComposeRow(2), false},
        {"answer that is an A record", 2, Response{{A({192, 0, 2, 41})}, {Srv(80, "x.local")}}, false},
        {"digieye", 2, Response{{Ptr("IPM-100._http._tcp.local")}, {}}, true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "DigiEye");
             EXPECT_STREQ(r.model, "IPM-100._http._tcp.local");
             EXPECT_EQ(r.brandCode, 16);
         }},
        {"mobotix", 2,
         Response{{Ptr("mx10-1-2._http._tcp.local")},
                  {Txt("vendor=mobotix full_name=abcdefghijklM24-Sec#x")}},
         true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "Mobotix");
             EXPECT_EQ(r.brandCode, 20);
             EXPECT_STREQ(r.model, "M24-Sec");
         }},
        {"mobotix text without its name", 2,
         Response{{Ptr("mx10-1-2._http._tcp.local")}, {Txt("vendor=other")}}, false},
        {"planet", 2, Response{{Ptr("PLANET_ICA-100_00:30:4f:11:22:33._http._tcp.local")}, {}}, true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "PLANET");
             EXPECT_STREQ(r.model, "ICA-100");
             ExpectMac(r, {0x00, 0x30, 0x4f, 0x11, 0x22, 0x33});
             EXPECT_EQ(r.brandCode, 28);
         }},
        {"planet with one underscore", 2, Response{{Ptr("PLANET_ICA.local")}, {}}, false},
        {"fitivision", 2,
         Response{{Ptr("TV-IP110._http._tcp.local")},
                  {Srv(8080, "TV-IP110-001122334455.local"), Txt("macaddress= 00:11:22:33:44:66")}},
         true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "FITIVISION");
             EXPECT_STREQ(r.model, "TV-IP110");
             EXPECT_EQ(r.httpPort, 8080);
             ExpectMac(r, {0x00, 0x11, 0x22, 0x33, 0x44, 0x66});  // the text record came last
             EXPECT_EQ(r.brandCode, 36);
         }},
        {"other names", 2, Response{{Ptr("printer._http._tcp.local")}, {}}, false},
        {"no answers", 2, Response{{}, {A({192, 0, 2, 42})}}, true,
         [](R r) { EXPECT_STREQ(r.address, "192.0.2.42"); }},
        {"class 3", 2, Response{{Rr("_http._tcp.local", dnsmsg::kTypePtr, Name("AXIS.local"), 3)}, {}},
         false},
        {"cache-flush class", 2,
         Response{{Rr("_http._tcp.local", dnsmsg::kTypePtr, Name("AXIS.local"), 0x8001)}, {}}, true,
         [](R r) { EXPECT_STREQ(r.manufacturer, "AXIS"); }},
        {"syaciph", 8,
         "\x0B_enc2-video\x04_tcp|eth_mac=00:11:22:33:44:55|prod_sname=DE-100|eth_ip=192.0.2.9|"
         "eth_subnet=255.255.255.0|web_port=8080|",
         true,
         [](R r) {
             ExpectMac(r, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
             EXPECT_STREQ(r.model, "DE-100");
             EXPECT_STREQ(r.address, "192.0.2.9");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_STREQ(r.manufacturer, "DigiEye");
             EXPECT_EQ(r.brandCode, 17);
         }},
        {"syaciph keeps the sender", 8, "_enc2-video web_port=81", true,
         [](R r) {
             EXPECT_STREQ(r.address, "198.51.100.7");
             EXPECT_EQ(r.httpPort, 81);
         }},
        {"syaciph other service", 8, "_http._tcp eth_ip=192.0.2.9|", false},
    };
}

// The session component's reading of row 2: two names more, and a TV-IP
// camera's maker left to its other answers.
std::vector<ReplyCase> SessionMdnsCases() {
    constexpr auto kSession = SearchTable::Session;
    return {
        {"session fitivision", 2, Response{{Ptr("TV-IP110._http._tcp.local")}, {}}, true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "");
             EXPECT_STREQ(r.model, "TV-IP110");
             EXPECT_EQ(r.brandCode, 36);
         },
         kSession},
        {"session camera mark", 2, Response{{Ptr("door_CAM_2._http._tcp.local")}, {A({192, 0, 2, 50})}}, true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "");
             EXPECT_STREQ(r.model, "");
             EXPECT_EQ(r.brandCode, 0);
             EXPECT_STREQ(r.address, "192.0.2.50");
             EXPECT_EQ(r.deviceType, kDeviceCamera);
         },
         kSession},
        {"station camera mark", 2, Response{{Ptr("door_CAM_2._http._tcp.local")}, {}}, false},
        {"station genetec", 2, Response{{Ptr("Genetec SV-100 00:0f:7c:01:02:03")}, {}}, false},
        {"session genetec", 2, Response{{Ptr("Genetec SV-100 00:0f:7c:01:02:03._http._tcp.local")}, {}}, true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "Scallop");
             EXPECT_STREQ(r.model, "SV-100");
             ExpectMac(r, {0x00, 0x0f, 0x7c, 0x01, 0x02, 0x03});
             EXPECT_EQ(r.brandCode, 0);
         },
         kSession},
        // The parts are counted over every Genetec name of the answer.
        {"session genetec parts over two names", 2,
         Response{{Ptr("Genetec"), Ptr("SV-200 00:0f:7c:0a:0b:0c Genetec")}, {}}, true,
         [](R r) {
             EXPECT_STREQ(r.model, "SV-200");
             ExpectMac(r, {0x00, 0x0f, 0x7c, 0x0a, 0x0b, 0x0c});
         },
         kSession},
        {"session planet with one underscore", 2, Response{{Ptr("PLANET_ICA.local")}, {}}, false, nullptr,
         kSession},
        {"session other names", 2, Response{{Ptr("printer._http._tcp.local")}, {}}, false, nullptr, kSession},
    };
}

TEST(ProbeRows, MdnsProbes) {
    std::string axis =
        std::string(5, '\0') + "\x01" + std::string(6, '\0') + Name("_http._tcp.local") + U16(12) + U16(1);
    EXPECT_EQ(Hex(test::ComposeRow(2)), Hex(axis));
    std::string syaciph = test::ComposeRow(8);
    ASSERT_EQ(syaciph.size(), 296u);
    EXPECT_EQ(
        Hex(syaciph.substr(0, 59)),
        Hex(std::string(5, '\0') + "\x01" + std::string(5, '\0') + "\x01" + Name("_enc2-video._tcp.local") +
            U16(12) + U16(1) + Name("Command") + U16(0x32) + U16(1) + std::string("\0\0\0\xF0\0\xEC", 6)));
    EXPECT_EQ(syaciph.substr(59, 18), "cmd=query|request=");
    EXPECT_EQ(syaciph.substr(284), std::string("description") + '\0');
}

TEST(ProbeRows, RepliesOfTheMdnsRows) {
    SEARCH_SetDiagnostics(false);
    test::ExpectReplies(MdnsRowCases());
}

TEST(ProbeRows, TruncatedRepliesOfTheMdnsRows) {
    SEARCH_SetDiagnostics(false);
    test::ExpectTruncationsHandled(MdnsRowCases(), {{2, 12}});
}

TEST(ProbeRows, RepliesOfTheSessionsMdnsRow) {
    SEARCH_SetDiagnostics(false);
    test::ExpectReplies(SessionMdnsCases());
    test::ExpectTruncationsHandled(SessionMdnsCases(), {{2, 12}});
    // Everything else of the station's reading holds for the session's.
    for (auto c : MdnsRowCases()) {
        if (c.row != 2 || std::string_view(c.name) == "fitivision") continue;
        c.table = SearchTable::Session;
        test::ExpectReplies({c});
    }
}

}  // namespace
}  // namespace veskor

#include <gtest/gtest.h>

#include "discovery/SearchDiagnostics.h"
#include "tests/discovery/DatagramBuilder.h"

namespace veskor {
namespace {

using test::Datagram;
using test::ExpectMac;
using test::Hex;
using test::ReplyCase;
using test::SmaxReply;
using R = const SearchDeviceRecord&;

constexpr auto kSession = SearchTable::Session;
constexpr std::size_t kFuho = 27;
constexpr std::size_t kSmax = 28;

std::string SmaxProbe() {
    return Datagram(30).At(0, "SMTC").At(9, {0x0A, 0x01}).At(18, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
}

std::vector<ReplyCase> SessionRowCases() {
    return {
        {"fuho", kFuho, test::FuhoReply("00:1A:2b:3C:4d:5E", "192.0.2.61", "Gate"), true,
         [](R r) {
             ExpectMac(r, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
             EXPECT_STREQ(r.address, "192.0.2.61");
             EXPECT_EQ(r.httpPort, 80);
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_STREQ(r.deviceName, "Gate");
             EXPECT_STREQ(r.model, "FH-100");
             EXPECT_STREQ(r.manufacturer, "Fuho Tech");
             EXPECT_EQ(r.deviceType, kDeviceCamera);
             EXPECT_EQ(r.brandCode, 52);
         },
         kSession},
        // Plain texts count only after the net mask, a second mask and a
        // fourth text are passed over; the record starts cleared.
        {"fuho name before the mask", kFuho, "Gate,255.255.255.0,FH-100,Fuho,255.0.0.0,Maker,Extra", true,
         [](R r) {
             EXPECT_STREQ(r.deviceName, "FH-100");
             EXPECT_STREQ(r.model, "Fuho");
             EXPECT_STREQ(r.manufacturer, "Maker");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_STREQ(r.address, "");
         },
         kSession},
        {"fuho bad address digits", kFuho, "0g:1A:2b:3C:4d:5", true,
         [](R r) {
             ExpectMac(r, {0xFF, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF});
         },
         kSession},
        {"fuho long texts", kFuho, "1.2.3.4.5.6.7.8.9.0.1.2.3:81," + std::string(200, 'n'), true,
         [](R r) {
             EXPECT_STREQ(r.address, "1.2.3.4.5.6.7.8");
             EXPECT_EQ(r.httpPort, 81);
         },
         kSession},
        {"smax", kSmax, SmaxReply("SV-3000"), true,
         [](R r) {
             EXPECT_STREQ(r.address, "192.0.2.60");
             ExpectMac(r, {0x00, 0x30, 0x4F, 0xA1, 0xB2, 0xC3});
             EXPECT_STREQ(r.manufacturer, "SmaxVision");
             EXPECT_STREQ(r.model, "SV-3000");
             EXPECT_STREQ(r.deviceName, "Lobby");
             EXPECT_STREQ(r.netMask, "255.255.255.0");
             EXPECT_EQ(r.httpPort, 8080);
             EXPECT_EQ(r.deviceType, kDeviceCamera);
             EXPECT_EQ(r.brandCode, 58);
         },
         kSession},
        {"smax sold under another name", kSmax, SmaxReply("ICA-4200"), true,
         [](R r) {
             EXPECT_STREQ(r.manufacturer, "PLANET");
             EXPECT_STREQ(r.model, "ICA-4200");
         },
         kSession},
        {"smax fields without an end", kSmax,
         Datagram(SmaxReply("x")).At(30, std::string(64, 'm')).At(94, std::string(32, 'o')), true,
         [](R r) {
             EXPECT_EQ(std::string(r.manufacturer), std::string(63, 'm'));
             EXPECT_EQ(std::string(r.model), std::string(32, 'o'));
         },
         kSession},
        {"smax probe heard back", kSmax, Datagram(SmaxProbe()).At(301, {0}), false, nullptr, kSession},
        {"smax short", kSmax, SmaxReply("SV-3000").substr(0, 301), false, nullptr, kSession},
    };
}

TEST(ProbeRows, TheSessionsTableIsTheStationsAndTwoRowsMore) {
    ASSERT_EQ(ProbeRowCount(SearchTable::Station), 27u);
    ASSERT_EQ(ProbeRowCount(kSession), 29u);
    for (std::size_t i = 0; i < kProbeRowCount; ++i) {
        SCOPED_TRACE(i);
        const ProbeRow& station = ProbeRowAt(i);
        const ProbeRow& session = ProbeRowAt(i, kSession);
        EXPECT_STREQ(station.tag, session.tag);
        EXPECT_EQ(station.compose, session.compose);
        EXPECT_EQ(station.parse == session.parse, i != 2);
        EXPECT_EQ(station.portA, session.portA);
        EXPECT_EQ(station.portB, session.portB);
        EXPECT_EQ(station.portC, session.portC);
        EXPECT_EQ(station.sharesPortWith, session.sharesPortWith);
    }
    const ProbeRow& fuho = ProbeRowAt(kFuho, kSession);
    EXPECT_STREQ(fuho.tag, "FUHO");
    EXPECT_EQ(fuho.portA, 0);
    EXPECT_EQ(fuho.portB, 9999);
    EXPECT_EQ(fuho.portC, 10000);
    EXPECT_STREQ(fuho.group, kBroadcastGroup);
    const ProbeRow& smax = ProbeRowAt(kSmax, kSession);
    EXPECT_STREQ(smax.tag, "SMAX");
    EXPECT_EQ(smax.portA, 0);
    EXPECT_EQ(smax.portB, 0);
    EXPECT_EQ(smax.portC, 63096);
    EXPECT_STREQ(smax.group, kBroadcastGroup);
}

TEST(ProbeRows, FuhoAndSmaxProbes) {
    EXPECT_EQ(test::ComposeRow(kFuho, kSession), "IMAGIAQUERY,0");
    EXPECT_EQ(Hex(test::ComposeRow(kSmax, kSession)), Hex(SmaxProbe()));
}

TEST(ProbeRows, RepliesOfTheFuhoAndSmaxRows) {
    SEARCH_SetDiagnostics(false);
    test::ExpectReplies(SessionRowCases());
    test::ExpectTruncationsHandled(SessionRowCases(), {{kSmax, 302}});
}

}  // namespace
}  // namespace veskor

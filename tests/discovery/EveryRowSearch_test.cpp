// A loopback search with one fake device per built row.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "discovery/SearchDiagnostics.h"
#include "platform/rt/Codec.h"
#include "tests/discovery/DatagramBuilder.h"
#include "tests/discovery/LoopbackLan.h"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using test::Datagram;

struct Device {
    std::size_t row;
    std::string reply;
    std::string address;    // the record's address
    std::string replyFrom;  // for rows that keep the sender's address
};

std::string Inverted64(std::string text) {
    for (char& c : text) c = static_cast<char>(~c);
    return rt::Base64Encode(text);
}

std::string Cam(std::string_view head, uint8_t last) {
    return Datagram(53).At(0, head).At(10, {192, 0, 2, last}).At(51, "80");
}

std::vector<Device> OnePerRow() {
    Datagram sony;
    sony.Append({0x02})
        .Append("MAC:00:11:22:33:44:55")
        .Append({0xFF})
        .Append("IPADR:192.0.2.7")
        .Append({0xFF, 3});
    Datagram panasonic(48);
    panasonic.At(24, "\x20\x11\x1E\x11\x23\x1F\x1E\x19\x13")
        .Append({0, 0x20, 0, 4, 192, 0, 2, 6, 0xFF, 0xFF});
    // An mDNS answer naming an AXIS camera, with its address.
    Datagram axis;
    axis.Append({0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 1})
        .Append("\x05_http\x04_tcp\x05local")
        .Append({0, 0, 12, 0, 1, 0, 0, 0, 0x78, 0, 13})
        .Append(
            "\x0A"
            "AXIS M1011")
        .Append({0xC0, 0x0C})
        .Append({0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 0x78, 0, 4, 192, 0, 2, 2});
    return {
        {0, Datagram(176).At(12, "ACTi").At(44, "192.0.2.0"), "192.0.2.0", ""},
        {1, Datagram(302).At(290, {192, 0, 2, 1}), "192.0.2.1", ""},
        {2, axis, "192.0.2.2", ""},
        {3, "HTTPU 200 OK\r\nPORT: 80\r\n", "127.0.0.3", "127.0.0.3"},
        {4, Datagram(71).At(0, "IPCam").At(10, {192, 0, 2, 4}), "192.0.2.4", ""},
        {5, "192.0.2.5:80,1,2,001122334455,N1,", "192.0.2.5", ""},
        {6, panasonic, "192.0.2.6", ""},
        {7, sony, "192.0.2.7", ""},
        {8, "_enc2-video eth_ip=192.0.2.8|", "192.0.2.8", ""},
        {9, Datagram(74).At(0, "AV_SEARCH").At(16, {1, 0x11}).At(56, {192, 0, 2, 9}), "192.0.2.9", ""},
        {10, Datagram(5).At(0, {2}).Append({3, 4, 192, 0, 2, 10}), "192.0.2.10", ""},
        {11, Datagram(18).At(0, "ENCP").At(17, {0}).Append({0, 0}).At(70, {0, 0, 0, 0}), "127.0.0.11",
         "127.0.0.11"},
        {12, Datagram(36).At(0, "Arecont").At(28, {192, 0, 2, 12}), "192.0.2.12", ""},
        {13, Datagram().Append({0, 3, 0, 1, '.'}).Append("IP : 192.0.2.13\r\n"), "192.0.2.13", ""},
        {14, Cam("IPCam", 14), "192.0.2.14", ""},
        {15, Datagram(28).Append({1, 0, 0, 4, 192, 0, 2, 15, 0}), "192.0.2.15", ""},
        {16, Datagram(202).At(0, {1, 2, 3, 4, 5, 6}), "127.0.0.16", "127.0.0.16"},
        {17, Datagram(232).At(92, {192, 0, 2, 17}), "192.0.2.17", ""},
        {18, Datagram(64).At(36, {18, 2, 0, 192}).At(64, "N M"), "192.0.2.18", ""},
        {19, Datagram(301).At(13, {192, 0, 2, 19}), "192.0.2.19", ""},
        {20, Datagram(87).At(0, "MO_I").At(4, {1}).At(57, {192, 0, 2, 20}), "192.0.2.20", ""},
        {21, Datagram(55).At(0, {0, 0x31}).At(32, {192, 0, 2, 21}).Append({0, 0, 0, 0, 0}), "192.0.2.21", ""},
        {22, Inverted64("DynaColor,00,M,N,192.0.2.22,80,m,a,b,00:11:22:33:44:55,"), "192.0.2.22", ""},
        {23, Datagram(24).At(16, {192, 0, 2, 23}).At(24, "n m"), "192.0.2.23", ""},
        {24, Cam("3SCam", 24), "192.0.2.24", ""},
        {25, R"({"ip": "192.0.2.25"})", "192.0.2.25", ""},
        {26, Datagram(138).At(116, {192, 0, 2, 26}), "192.0.2.26", ""},
    };
}

struct Result {
    std::mutex m;
    int calls = 0;
    uint16_t total = 0;
    SearchKey key = nullptr;
};

class EveryRowSearch : public test::LoopbackLan {
protected:
    void SetUp() override {
        SEARCH_SetDiagnostics(false);
        ASSERT_EQ(SEARCH_Create(), 0);
    }
    void TearDown() override { SEARCH_Destroy(); }

    // Runs one search of T = 3 s once `heard` datagrams have arrived; returns
    // the records by address.
    std::map<std::string, SearchDeviceRecord> Search(int heard) {
        Result result;
        SearchKey key = nullptr;
        EXPECT_EQ(SEARCH_Start(
                      &key, 3,
                      [&](SearchKey k, uint16_t total, uint16_t, uint16_t) {
                          std::lock_guard lock(result.m);
                          ++result.calls;
                          result.total = total;
                          result.key = k;
                      },
                      1),
                  0);
        EXPECT_TRUE(WaitUntil([heard] { return SEARCH_DatagramsReceived() >= heard; }))
            << SEARCH_DatagramsReceived();
        Step(3s);
        std::map<std::string, SearchDeviceRecord> found;
        std::lock_guard lock(result.m);
        EXPECT_EQ(result.calls, 1);
        for (int i = 0; i < result.total; ++i) {
            SearchDeviceRecord r;
            EXPECT_EQ(SEARCH_GetResult(key, i, &r), 0);
            found[r.address] = r;
        }
        SEARCH_Stop(key);
        return found;
    }
};

TEST_F(EveryRowSearch, FindsOneDevicePerRow) {
    auto devices = OnePerRow();
    for (const auto& d : devices) {
        bool toPortB = ProbeRowAt(d.row).portB != 0;
        AddDevice(d.row, {d.reply}, "", toPortB ? To::PortB : To::Sender, d.replyFrom);
    }
    StartLan();
    auto found = Search(static_cast<int>(devices.size()));
    EXPECT_EQ(found.size(), devices.size());
    for (const auto& d : devices) {
        SCOPED_TRACE(ProbeRowAt(d.row).tag);
        ASSERT_EQ(found.count(d.address), 1u);
        EXPECT_EQ(found[d.address].deviceType, kDeviceCamera);
    }
}

// ALinking and 3S devices answer unicast to the one port both rows bind;
// the kernel hands such a datagram to one of the two sockets only.
TEST_F(EveryRowSearch, RowsSharingAPortBothFindTheirDevices) {
    AddDevice(14, {Cam("IPCam", 14)}, "PCEdit", To::PortB);
    AddDevice(24, {Cam("3SCam", 24)}, "3SEdit", To::PortB);
    const uint16_t shared = plan.rows[14].portB;
    plan.rows[14].portA = shared;
    plan.rows[24].portB = shared;
    // Both devices answer to the shared port.
    lan = std::make_unique<fakelan::FakeLan>();
    for (std::size_t row : {14u, 24u}) {
        fakelan::Responder r;
        r.port = plan.rows[row].portC;
        r.replies = {row == 14 ? Cam("IPCam", 14) : Cam("3SCam", 24)};
        r.replyPort = shared;
        lan->Add(r);
    }
    StartLan();
    auto found = Search(2);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_STREQ(found["192.0.2.14"].manufacturer, "Alinking");
    EXPECT_STREQ(found["192.0.2.24"].manufacturer, "3S");
    EXPECT_EQ(found["192.0.2.24"].brandCode, 42);
}

// NADATEL and Solvitec listen on the port their probe goes to: they hear
// their own probes and take nothing from them.
TEST_F(EveryRowSearch, RowsListeningOnTheirProbePortIgnoreTheirOwnProbes) {
    for (std::size_t row : {18u, 23u}) {
        auto& route = plan.rows[row];
        route.enabled = true;
        route.destination = "127.0.0.1";
        route.group = kBroadcastGroup;
        uint16_t port = fakelan::FreeUdpPort();
        route.portC = port;
        if (route.portB != 0) {
            route.portA = 0;
            route.portB = port;
        } else {
            route.portA = port;
        }
    }
    StartLan();
    EXPECT_TRUE(Search(2).empty());
}

}  // namespace
}  // namespace veskor

#include "discovery/SearchEngine.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>

#include "tests/discovery/DatagramBuilder.h"
#include "tests/discovery/LoopbackLan.h"

namespace veskor {
namespace {

using namespace std::chrono_literals;
using test::Datagram;

std::string HuntReply(uint8_t last) {
    return Datagram(71).At(0, "IPCam").At(10, {192, 0, 2, last}).At(50, "80").At(70, {1});
}

// A socket on a free loopback port bound without address reuse, so no
// other socket can share the port.
int ExclusiveUdpSocket(uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

using Done = test::SearchDone;

class SearchEngine : public test::LoopbackLan {
protected:
    void SetUp() override { ASSERT_EQ(SEARCH_Create(), 0); }
    void TearDown() override { SEARCH_Destroy(); }
};

TEST_F(SearchEngine, FindsTheDevicesAndReportsOnceAtTheTimeOut) {
    auto hunt = AddDevice(4, {HuntReply(1), HuntReply(2), HuntReply(1)}, "PCEdit");
    AddDevice(3, {"HTTPU 200 OK\r\nPORT: 81\r\n"}, "", To::Sender, "127.0.0.3");
    AddDevice(5, {"192.0.2.13:80,1,2,0011AABBCCDD,NT-100,x"}, "", To::PortB);
    StartLan();
    Done done;
    SearchKey key = nullptr;
    ASSERT_EQ(SEARCH_Start(&key, 6, done.Callback(), 1), 0);
    SearchKey other = nullptr;
    EXPECT_EQ(SEARCH_Start(&other, 6, done.Callback(), 1), -1);  // one search at a time
    ASSERT_TRUE(WaitUntil([] { return SEARCH_DatagramsReceived() >= 5; }));
    EXPECT_EQ(lan->Matched(hunt), 1);

    Step(5s);
    EXPECT_EQ(done.Calls(), 0);
    EXPECT_EQ(SEARCH_Stop(key), -1);  // still running
    Step(1s);
    ASSERT_EQ(done.Calls(), 1);
    EXPECT_EQ(done.total, 4);
    EXPECT_EQ(done.error, 0);

    std::set<std::string> addresses;
    for (int i = 0; i < done.total; ++i) {
        SearchDeviceRecord r;
        ASSERT_EQ(SEARCH_GetResult(key, i, &r), 0);
        addresses.insert(r.address);
        EXPECT_EQ(r.fetched, 1);
    }
    EXPECT_EQ(addresses, (std::set<std::string>{"192.0.2.1", "192.0.2.2", "127.0.0.3", "192.0.2.13"}));
    SearchDeviceRecord r;
    EXPECT_EQ(SEARCH_GetResult(key, done.total, &r), 1);
    EXPECT_EQ(SEARCH_GetResult(nullptr, 0, &r), -1);
    EXPECT_EQ(SEARCH_GetResult(key, 0, nullptr), -1);

    EXPECT_EQ(SEARCH_Start(&other, 6, done.Callback(), 1), -1);  // finished, not released
    EXPECT_EQ(SEARCH_Stop(key), 0);
    EXPECT_EQ(SEARCH_GetResult(key, 0, &r), 0);  // still readable after the release
    EXPECT_EQ(SEARCH_Stop(nullptr), -1);
}

TEST_F(SearchEngine, ProbesAreSentAgainEveryThirdOfTheTimeOut) {
    struct Case {
        int32_t timeout;
        std::chrono::seconds interval;
    };
    for (Case c : {Case{1, 1s}, Case{2, 1s}, Case{12, 4s}}) {
        SCOPED_TRACE(c.timeout);
        ResetLan();
        auto device = AddDevice(4, {}, "PCEdit");
        StartLan();
        Done done;
        SearchKey key = nullptr;
        ASSERT_EQ(SEARCH_Start(&key, c.timeout, done.Callback(), 1), 0);
        ASSERT_TRUE(WaitUntil([&] { return lan->Matched(device) == 1; }));
        int sent = 1;
        for (int second = 1; second < c.timeout; ++second) {
            Step(1s);
            if (second % c.interval.count() == 0) {
                ++sent;
                ASSERT_TRUE(WaitUntil([&] { return lan->Matched(device) == sent; })) << second;
            } else {
                EXPECT_EQ(lan->Matched(device), sent) << second;
            }
        }
        Step(1s);
        ASSERT_EQ(done.Calls(), 1);
        EXPECT_EQ(SEARCH_Stop(key), 0);
    }
}

TEST_F(SearchEngine, OwnProbesAndRepliesWithoutTheCameraBitAreIgnored) {
    // A device echoing another row's probe is not a device.
    auto echo = AddDevice(4, {test::ComposeRow(7)}, "PCEdit");
    AddDevice(3, {"HTTPU 200 OK\r\n"}, "", To::Sender, "127.0.0.4");
    StartLan();
    for (uint32_t mask : {1u, 16u}) {
        SCOPED_TRACE(mask);
        Done done;
        SearchKey key = nullptr;
        ASSERT_EQ(SEARCH_Start(&key, 3, done.Callback(), mask), 0);
        ASSERT_TRUE(WaitUntil([] { return SEARCH_DatagramsReceived() >= 2; }));
        Step(3s);
        ASSERT_EQ(done.Calls(), 1);
        EXPECT_EQ(done.total, mask == 1 ? 1 : 0);
        EXPECT_GE(lan->Matched(echo), 1);
        EXPECT_EQ(SEARCH_Stop(key), 0);
    }
}

// The session component's table probes two families more; the station's
// never sends their probes.
TEST_F(SearchEngine, OnlyTheSessionsTableProbesFuhoAndSmax) {
    auto fuho = AddDevice(27, {test::FuhoReply("00:1a:2b:3c:4d:5e", "192.0.2.61", "Gate")}, "IMAGIAQUERY,0",
                          To::PortB);
    auto smax = AddDevice(28, {test::SmaxReply("SV-3000")}, "SMTC");
    StartLan();
    for (SearchTable table : {SearchTable::Station, SearchTable::Session}) {
        const bool session = table == SearchTable::Session;
        SCOPED_TRACE(session);
        Done done;
        SearchKey key = nullptr;
        ASSERT_EQ(SEARCH_Start(&key, 3, done.Callback(), 1, table), 0);
        if (session) {
            ASSERT_TRUE(WaitUntil([] { return SEARCH_DatagramsReceived() >= 2; }));
        }
        ASSERT_TRUE(SEARCH_Settle());
        Step(3s);
        ASSERT_EQ(done.Calls(), 1);
        ASSERT_EQ(done.total, session ? 2 : 0);
        std::set<std::string> found;
        for (int i = 0; i < done.total; ++i) {
            SearchDeviceRecord r{};
            ASSERT_EQ(SEARCH_GetResult(key, i, &r), 0);
            found.insert(std::string(FieldText(r.address)) + " " + std::to_string(r.brandCode));
        }
        const std::set<std::string> expected = {"192.0.2.61 52", "192.0.2.60 58"};
        EXPECT_EQ(found, session ? expected : std::set<std::string>{});
        EXPECT_EQ(lan->Matched(fuho) > 0, session);
        EXPECT_EQ(lan->Matched(smax) > 0, session);
        EXPECT_EQ(SEARCH_Stop(key), 0);
    }
}

TEST_F(SearchEngine, ARowWhosePortIsTakenFailsAndTheSearchStillEnds) {
    AddDevice(4, {HuntReply(5)}, "PCEdit");
    uint16_t taken = 0;
    int squatter = ExclusiveUdpSocket(&taken);
    ASSERT_GE(squatter, 0);
    // Row 3 binds its socket A to a port another program holds without
    // sharing it.
    plan.rows[3].enabled = true;
    plan.rows[3].destination = "127.0.0.1";
    plan.rows[3].group = kBroadcastGroup;
    plan.rows[3].portA = taken;
    plan.rows[3].portC = taken;
    StartLan();
    Done done;
    SearchKey key = nullptr;
    ASSERT_EQ(SEARCH_Start(&key, 2, done.Callback(), 1), 0);
    ASSERT_TRUE(WaitUntil([] { return SEARCH_DatagramsReceived() >= 1; }));
    Step(2s);
    ASSERT_EQ(done.Calls(), 1);
    EXPECT_EQ(done.total, 1);
    EXPECT_EQ(done.error, kSearchErrorFlag);
    ::close(squatter);
}

TEST(SearchEngineReferences, CountedCreateAndDestroy) {
    EXPECT_EQ(SEARCH_Destroy(), 1);  // none held
    SearchKey key = nullptr;
    EXPECT_EQ(SEARCH_Start(&key, 1, nullptr, 1), -1);  // no engine
    ASSERT_EQ(SEARCH_Create(), 0);
    ASSERT_EQ(SEARCH_Create(), 0);
    EXPECT_EQ(SEARCH_Destroy(), 0);
    EXPECT_TRUE(SEARCH_IsRunning());
    EXPECT_EQ(SEARCH_Destroy(), 0);
    EXPECT_FALSE(SEARCH_IsRunning());
    EXPECT_EQ(SEARCH_Destroy(), 1);
}

}  // namespace
}  // namespace veskor

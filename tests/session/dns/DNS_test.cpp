#include "session/dns/DNS.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/rt/Clock.h"
#include "platform/rt/Status.h"
#include "tests/session/dns/DnsTestServer.h"
#include "tests/support/TempAppPath.h"

using namespace dns;
using namespace dnstest;
using namespace std::chrono_literals;

namespace {

// Collects handler calls; waits (bounded, real time) for the resolver's thread.
struct Answers {
    std::mutex m;
    std::condition_variable cv;
    struct Got {
        void* user;
        int status;
        DnsAddressResult result;
        bool hasResult;
    };
    std::vector<Got> got;
    DnsResolvedHandler Handler() {
        return [this](void* user, int status, const DnsAddressResult* r) {
            std::lock_guard lk(m);
            got.push_back({user, status, r ? *r : DnsAddressResult{}, r != nullptr});
            cv.notify_all();
        };
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds limit = 3000ms) {
        std::unique_lock lk(m);
        return cv.wait_for(lk, limit, [&] { return got.size() >= n; });
    }
    std::size_t Size() {
        std::lock_guard lk(m);
        return got.size();
    }
};

class DnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        WriteConf("nameserver 127.0.0.2\n");
        DNS_SetSettings({conf, server.Port()});
    }
    void TearDown() override {
        while (DNS_Shutdown() > 0) {
        }
        rt::SetClock(nullptr);
    }
    void WriteConf(const std::string& text) { std::ofstream(conf) << text; }
    // Waits (bounded, real time) for the resolver's thread to get somewhere.
    template <class Pred>
    static bool Eventually(Pred p) {
        for (int i = 0; i < 300 && !p(); ++i) std::this_thread::sleep_for(10ms);
        return p();
    }

    rt::ManualClock clock;
    testsupport::TempDir dir;
    std::string conf = (dir.path() / "resolv.conf").string();
    FakeNameServer server;
    Answers answers;
};

TEST_F(DnsTest, ResolvesThroughTheNameServerAndAnswersRepeatsFromTheCache) {
    Answer a;
    a.addresses = {"192.0.2.10", "192.0.2.11"};
    server.Set("nvr.site", a);
    ASSERT_EQ(DNS_Init(), 0);
    EXPECT_EQ(DNS_NameServers(), std::vector<std::string>{"127.0.0.2"});
    DnsQueryRecord* rec = nullptr;
    int user = 5;
    ASSERT_EQ(DNS_Query("nvr.site", &rec, &user, answers.Handler()), 0);
    EXPECT_NE(rec, nullptr);
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(answers.got[0].user, &user);
    EXPECT_EQ(answers.got[0].status, 0);
    ASSERT_EQ(answers.got[0].result.addrCount, 2u);
    EXPECT_EQ(Dotted(answers.got[0].result.addr[0]), "192.0.2.10");
    EXPECT_EQ(DNS_ActiveQueries(), 0u);

    // Within 10 s the answer comes at once, from inside the call.
    ASSERT_EQ(DNS_Query("NVR.site", &rec, &user, answers.Handler()), 0);
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(answers.Size(), 2u);
    EXPECT_EQ(server.Queries(), 1);
    clock.Advance(11s);
    ASSERT_EQ(DNS_Query("nvr.site", &rec, &user, answers.Handler()), 0);
    ASSERT_TRUE(answers.WaitFor(3));
    EXPECT_EQ(server.Queries(), 2);
}

TEST_F(DnsTest, ErrorsOfTheServerAndSilenceHaveTheirStatus) {
    Answer silent;
    silent.silent = true;
    server.Set("quiet.site", silent);
    ASSERT_EQ(DNS_Init(), 0);
    DnsQueryRecord* rec = nullptr;
    ASSERT_EQ(DNS_Query("missing.site", &rec, nullptr, answers.Handler()), 0);  // the server says name error
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(answers.got[0].status, DNS_STATUS_RCODE_BASE + 3);
    EXPECT_FALSE(answers.got[0].hasResult);

    ASSERT_EQ(DNS_Query("quiet.site", &rec, nullptr, answers.Handler()), 0);
    ASSERT_TRUE(Eventually([&] { return server.Queries() == 2; }));
    clock.Advance(2999ms);
    clock.Advance(1ms);  // sent once more after 3 s
    ASSERT_TRUE(Eventually([&] { return server.Queries() == 3; }));
    EXPECT_EQ(answers.Size(), 1u);
    clock.Advance(3s);
    ASSERT_TRUE(answers.WaitFor(2));
    EXPECT_EQ(answers.got[1].status, rt::kTimedOut);
}

TEST_F(DnsTest, QueriesThatCannotBeAskedAreRefused) {
    DnsQueryRecord* rec = nullptr;
    EXPECT_EQ(DNS_Query("nvr.site", &rec, nullptr, answers.Handler()), -3);  // not started
    EXPECT_EQ(DNS_CancelQuery(nullptr), -3);
    EXPECT_EQ(DNS_Shutdown(), -3);
    ASSERT_EQ(DNS_Init(), 0);
    EXPECT_EQ(DNS_Query(std::string(128, 'a'), &rec, nullptr, answers.Handler()), -1);
    EXPECT_EQ(DNS_CancelQuery(nullptr), 1);  // nothing active

    Answer silent;
    silent.silent = true;
    for (int i = 0; i < DNS_QUERY_RECORDS; ++i) {
        const std::string name = "q" + std::to_string(i) + ".site";
        server.Set(name, silent);
        ASSERT_EQ(DNS_Query(name, &rec, nullptr, answers.Handler()), 0) << i;
    }
    EXPECT_EQ(DNS_Query("one-more.site", &rec, nullptr, answers.Handler()), -1);
    EXPECT_EQ(DNS_ActiveQueries(), static_cast<std::size_t>(DNS_QUERY_RECORDS));
    // Stopping detaches them all: no handler runs.
    EXPECT_EQ(DNS_Shutdown(), 0);
    EXPECT_EQ(answers.Size(), 0u);
}

TEST_F(DnsTest, ACancelledQueryNeverReachesItsHandler) {
    Answer a;
    a.addresses = {"192.0.2.1"};
    server.Set("nvr.site", a);
    ASSERT_EQ(DNS_Init(), 0);
    DnsQueryRecord* rec = nullptr;
    server.Hold();  // the answer comes only after the cancel, however slow this thread is
    ASSERT_EQ(DNS_Query("nvr.site", &rec, nullptr, answers.Handler()), 0);
    ASSERT_TRUE(Eventually([&] { return server.Queries() == 1; }));
    EXPECT_EQ(DNS_CancelQuery(rec), 0);
    server.Release();
    // A later query is answered after anything of the cancelled one: by then
    // only the later one has reached a handler.
    server.Set("other.site", a);
    int later = 3;
    ASSERT_EQ(DNS_Query("other.site", &rec, &later, answers.Handler()), 0);
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(answers.got[0].user, &later);
    EXPECT_EQ(answers.Size(), 1u);

    // A record reused by another look-up is not cancelled through a stale hold of it.
    int first = 1, second = 2;
    Answer silent;
    silent.silent = true;
    server.Set("quiet.site", silent);
    ASSERT_EQ(DNS_Query("quiet.site", &rec, &second, answers.Handler()), 0);
    EXPECT_EQ(DNS_CancelQuery(rec, &first), 0);
    EXPECT_EQ(DNS_ActiveQueries(), 1u);
}

TEST_F(DnsTest, NameServersComeFromResolvConfAndAFailedRefreshIsTriedAgain) {
    std::string eleven;
    for (int i = 1; i <= 11; ++i) eleven += "nameserver 127.0.1." + std::to_string(i) + "\n";
    const auto parsed = DnsParseResolvConf("# comment\nsearch site\nnameserver ::1\n" + eleven);
    ASSERT_EQ(parsed.size(), DNS_MAX_SERVERS);
    EXPECT_EQ(parsed.front(), "127.0.1.1");
    EXPECT_EQ(parsed.back(), "127.0.1.10");

    WriteConf("search site\n");  // no server at all
    EXPECT_EQ(DNS_Init(), -1);
    EXPECT_EQ(DNS_Shutdown(), -3);  // nothing stayed started

    WriteConf("nameserver 127.0.0.2\n");
    ASSERT_EQ(DNS_Init(), 0);
    std::filesystem::remove(conf);
    clock.Advance(60s);  // the refresh fails: the old server stays
    ASSERT_TRUE(Eventually([] { return DNS_RefreshCount() == 1; }));
    EXPECT_EQ(DNS_NameServers(), std::vector<std::string>{"127.0.0.2"});
    WriteConf("nameserver 127.0.0.3\n");
    clock.Advance(60s);  // and is tried again a minute later
    ASSERT_TRUE(Eventually([] { return DNS_RefreshCount() == 2; }));
    EXPECT_EQ(DNS_NameServers(), std::vector<std::string>{"127.0.0.3"});
}

TEST_F(DnsTest, StartAndStopAreCounted) {
    ASSERT_EQ(DNS_Init(), 0);
    ASSERT_EQ(DNS_Init(), 0);
    EXPECT_EQ(DNS_Shutdown(), 1);
    DnsQueryRecord* rec = nullptr;
    Answer a;
    a.addresses = {"192.0.2.1"};
    server.Set("nvr.site", a);
    EXPECT_EQ(DNS_Query("nvr.site", &rec, nullptr, answers.Handler()), 0);
    EXPECT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(DNS_Shutdown(), 0);
}

// A start that comes while the last user's stop is under way leaves the new
// user with a running module.
TEST_F(DnsTest, AStartDuringTheLastStopLeavesTheModuleRunning) {
    ASSERT_EQ(DNS_Init(), 0);
    std::atomic<int> stopResult{1};
    std::thread stopper([&] { stopResult = DNS_Shutdown(); });
    // The stop waits for the resolver's thread for up to one poll: start
    // again inside that window.
    bool seenStopping = false;
    for (int i = 0; i < 1000000 && !seenStopping && stopResult.load() == 1; ++i)
        seenStopping = DNS_Query("a.b", nullptr, nullptr, {}) == -2;
    EXPECT_EQ(DNS_Init(), 0);
    stopper.join();
    EXPECT_EQ(stopResult.load(), 0);
    DnsQueryRecord* rec = nullptr;
    Answer a;
    a.addresses = {"192.0.2.7"};
    server.Set("nvr.site", a);
    EXPECT_EQ(DNS_Query("nvr.site", &rec, nullptr, answers.Handler()), 0);
    EXPECT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(DNS_Shutdown(), 0);
}

}  // namespace

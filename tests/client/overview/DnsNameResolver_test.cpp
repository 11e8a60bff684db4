// The overview's host-name look-ups against a name server on loopback: the
// answer reaches the UI thread's queue, never the caller directly; a name
// that does not resolve gives an empty address; a look-up still open when
// the resolver goes never calls back.
#include "client/overview/DnsNameResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "session/dns/DNS.h"
#include "tests/session/dns/DnsTestServer.h"
#include "tests/support/TempAppPath.h"

using namespace std::chrono_literals;

namespace {

// What the UI thread would run, in order.
struct UiQueue {
    std::mutex m;
    std::vector<std::function<void()>> posted;
    overview::DnsNameResolver::PostFn Post() {
        return [this](std::function<void()> fn) {
            std::lock_guard lk(m);
            posted.push_back(std::move(fn));
        };
    }
    // Runs what was posted until `done` holds (bounded, real time).
    template <class Done>
    bool RunUntil(Done done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            std::vector<std::function<void()>> now;
            {
                std::lock_guard lk(m);
                now.swap(posted);
            }
            for (auto& fn : now) fn();
            if (!done()) std::this_thread::sleep_for(10ms);
        }
        return done();
    }
};

class DnsNameResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(conf) << "nameserver 127.0.0.5\n";
        dns::DNS_SetSettings({conf, server.Port()});
        dnstest::Answer gate;
        gate.addresses = {"192.0.2.10"};
        server.Set("gate.test", gate);
    }
    void TearDown() override { dns::DNS_SetSettings({}); }

    testsupport::TempDir dir;
    std::string conf = (dir.path() / "resolv.conf").string();
    dnstest::FakeNameServer server{"127.0.0.5"};
    UiQueue ui;
};

TEST_F(DnsNameResolverTest, AnswersComeThroughTheUiQueue) {
    overview::DnsNameResolver resolver(ui.Post());
    std::vector<std::string> got;
    resolver.Resolve("gate.test", [&](const std::string& a) { got.push_back(a); });
    resolver.Resolve("nowhere.test", [&](const std::string& a) { got.push_back("?" + a); });
    EXPECT_TRUE(got.empty()) << "never inside Resolve";
    ASSERT_TRUE(ui.RunUntil([&] { return got.size() == 2; }));
    EXPECT_NE(std::find(got.begin(), got.end(), "192.0.2.10"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "?"), got.end()) << "no address for an unknown name";
    // Asked again within the cache's time: answered at once, still through the queue.
    resolver.Resolve("gate.test", [&](const std::string& a) { got.push_back(a); });
    EXPECT_EQ(got.size(), 2u);
    ASSERT_TRUE(ui.RunUntil([&] { return got.size() == 3; }));
    EXPECT_EQ(got.back(), "192.0.2.10");
}

TEST_F(DnsNameResolverTest, ALookUpOpenWhenTheResolverGoesNeverCallsBack) {
    server.Hold();
    bool called = false;
    {
        overview::DnsNameResolver resolver(ui.Post());
        resolver.Resolve("gate.test", [&](const std::string&) { called = true; });
        ASSERT_TRUE(ui.RunUntil([&] { return server.Queries() > 0; }));
    }
    server.Release();
    std::this_thread::sleep_for(200ms);
    int rounds = 0;
    ui.RunUntil([&] { return ++rounds > 2; });
    EXPECT_FALSE(called);
}

}  // namespace

// The session control against the system's own listening side on 127.0.0.2,
// extended to answer the login command and echo requests: states and
// events from the tick, blocking and non-blocking requests in flight
// together, refusals, a lost recorder, two controls, create and destroy.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"
#include "tests/session/control/RecorderPeer.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

struct Sink : DVornControlCOMEvents {
    std::vector<std::pair<long, long>> statuses;
    std::vector<std::pair<long, std::string>> responses, events;
    std::thread::id thread;
    bool otherThread = false;
    void Note() {
        if (std::this_thread::get_id() != thread) otherThread = true;
    }
    void OnNotifyServiceStatus(long id, long status) override {
        Note();
        statuses.emplace_back(id, status);
    }
    void OnResponse(long id, const std::string& text) override {
        Note();
        responses.emplace_back(id, text);
    }
    void OnNotifyEvent(long id, const std::string& text) override {
        Note();
        events.emplace_back(id, text);
    }
    std::vector<long> Of(long id) const {
        std::vector<long> v;
        for (auto& [i, s] : statuses)
            if (i == id) v.push_back(s);
        return v;
    }
};

// The recorder's answers: the login by user name, every other request
// echoed; "<Hold/>" requests wait for a "<Flush/>", which answers them in
// reverse order, and a stray blocking tag is sent first.
void Answer(RecorderPeer& peer, uint16_t conn, uint32_t kind, uint32_t tag, const std::string& text) {
    static std::mutex lock;
    static std::vector<std::pair<uint32_t, std::string>> held;
    if (kind != 1) return;
    if (tag == 322) {
        int ret = 0;
        for (int code : {3001, 3002, 3003, 3004})
            if (text.find("<UserName>u" + std::to_string(code) + "</UserName>") != std::string::npos)
                ret = code;
        peer.WriteTo(conn, 2, tag,
                     "<RESPONSE TYPE=\"CMD\" ID=\"4107\" RET=\"" + std::to_string(ret) + "\"/>");
        return;
    }
    const std::string reply =
        "<RESPONSE TYPE=\"CMD\" ID=\"1\" RET=\"0\"><Echo>" + text + "</Echo></RESPONSE>";
    std::lock_guard lk(lock);
    if (text.find("<Hold/>") != std::string::npos) {
        held.emplace_back(tag, reply);
        return;
    }
    peer.WriteTo(conn, 2, 0x2FFFF, "<RESPONSE>stray</RESPONSE>");
    peer.WriteTo(conn, 2, tag, reply);
    if (text.find("<Flush/>") != std::string::npos) {
        for (auto it = held.rbegin(); it != held.rend(); ++it) peer.WriteTo(conn, 2, it->first, it->second);
        held.clear();
    }
}

class VornControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        peer.SetDataHook(Answer);
        control = CreateVornControl();
        sink.thread = std::this_thread::get_id();
        control->Advise(&sink);
    }
    void TearDown() override {
        control.reset();
        rt::SetClock(nullptr);
    }
    // Ticks (and steps the clock a second at a time, for the connect steps)
    // until `done` holds.
    template <class Pred>
    bool TickUntil(Pred done, DVornControlCOM* c = nullptr, int seconds = 40) {
        for (int i = 0; i < seconds * 10; ++i) {
            control->Tick();
            if (c) c->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
            if (i % 10 == 9) clock.Advance(1s);
        }
        return done();
    }
    long Connect(const std::string& user = "admin") {
        return control->ConnectService(kHost, side.port, user, "pw", "Caddow Feltmark");
    }
    rt::ManualClock clock;
    ListeningSide side;
    RecorderPeer peer;
    std::unique_ptr<DVornControlCOM> control;
    Sink sink;
};

TEST_F(VornControlTest, ConnectsLogsInAndAnswersRequestsInFlightTogether) {
    const long id = Connect();
    ASSERT_EQ(id, 0);
    EXPECT_EQ(control->ServiceStatus(id), 3);
    ASSERT_TRUE(TickUntil([&] { return control->ServiceStatus(id) == 9 && sink.Of(id).size() >= 2; }));
    EXPECT_EQ(sink.Of(id), (std::vector<long>{16, 9}));  // in order, from the tick
    EXPECT_FALSE(sink.otherThread);
    EXPECT_EQ(control->ServiceIP(id), kHost);
    EXPECT_EQ(control->ServicePort(id), side.port);

    // Two blocking requests held by the recorder, then a non-blocking one
    // that releases them: each gets its own reply, a stray one none.
    std::string a, b;
    std::thread ta([&] { a = control->SendRequest(id, true, "<CMD ID=\"1\"><Hold/>A</CMD>"); });
    std::this_thread::sleep_for(50ms);
    std::thread tb([&] { b = control->SendRequest(id, true, "<CMD ID=\"1\"><Hold/>B</CMD>"); });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(control->SendRequest(id, false, "<CMD ID=\"1\"><Flush/></CMD>"), "1");
    ta.join();
    tb.join();
    EXPECT_NE(a.find("<Hold/>A"), std::string::npos) << a;
    EXPECT_NE(b.find("<Hold/>B"), std::string::npos) << b;
    ASSERT_TRUE(TickUntil([&] { return !sink.responses.empty(); }));
    EXPECT_EQ(sink.responses.size(), 1u);
    EXPECT_NE(sink.responses[0].second.find("<Flush/>"), std::string::npos);

    // A hook can claim a response before the host sees it.
    struct Claim : ResponseHook {
        int seen = 0;
        void VornControl_ReceiveResponse(long, const std::string&, bool& handled) override {
            ++seen;
            handled = true;
        }
    } claim;
    EXPECT_EQ(control->HookOnResponse(&claim), 1);
    EXPECT_EQ(control->SendRequest(id, false, "<CMD ID=\"2\"/>"), "1");
    ASSERT_TRUE(TickUntil([&] { return claim.seen == 1; }));
    EXPECT_EQ(sink.responses.size(), 1u);
    EXPECT_EQ(control->UnHookOnResponse(&claim), 1);
    EXPECT_EQ(control->UnHookOnResponse(&claim), 0);

    // The recorder goes away: status 0, then the link comes back by itself
    // and logs in again.
    peer.DropNewest();
    ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() >= 5; })) << ::testing::PrintToString(sink.Of(id));
    EXPECT_EQ(sink.Of(id), (std::vector<long>{16, 9, 0, 16, 9}));
    EXPECT_EQ(control->SendRequest(id, true, "<CMD ID=\"3\"/>").find("<RESPONSE"), 0u);

    EXPECT_EQ(control->DisconnectService(id), 1);
    EXPECT_EQ(control->DisconnectService(id), -1);
    EXPECT_EQ(control->ServiceStatus(id), 0);
    EXPECT_EQ(control->ServiceIP(id), "");
    EXPECT_EQ(control->ServicePort(id), 0);
    ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() == 6; }));
    EXPECT_EQ(sink.Of(id).back(), 0);
}

TEST_F(VornControlTest, RefusalsComeBackWithTheirStatuses) {
    EXPECT_EQ(control->ConnectService("", 1, "a", "b", "c"), -1);
    EXPECT_EQ(control->SendRequest(128, false, "x"), "-1");
    EXPECT_EQ(control->ServiceStatus(-1), -1);
    EXPECT_EQ(control->ServiceIP(200), "-1");
    EXPECT_EQ(control->MaxServiceConnection(), 128);

    // Login refusals 3001..3004 (one at a time: one address and port).
    for (int k = 0; k < 4; ++k) {
        const long id = Connect("u" + std::to_string(3001 + k));
        ASSERT_GE(id, 0);
        ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() >= 2; }))
            << k << " " << control->ServiceStatus(id) << ::testing::PrintToString(sink.statuses);
        EXPECT_EQ(sink.Of(id), (std::vector<long>{16, -11 - k})) << k;
        EXPECT_EQ(control->ServiceStatus(id), -11 - k);
        EXPECT_EQ(control->SendRequest(id, false, "x"), "-23");
        EXPECT_EQ(control->DisconnectService(id), 1);
        ASSERT_TRUE(TickUntil([&] { return sink.Of(id).size() >= 3; }));
        sink.statuses.clear();
    }

    // The same address and port twice, wherever the first one sits; a full table.
    ASSERT_EQ(control->ConnectService("192.0.2.1", 1, "a", "b", "c"), 0);
    ASSERT_EQ(control->ConnectService("192.0.2.1", 2, "a", "b", "c"), 1);
    ASSERT_EQ(control->ConnectService("192.0.2.1", 3, "a", "b", "c"), 2);
    EXPECT_EQ(control->DisconnectService(1), 1);
    EXPECT_EQ(control->ConnectService("192.0.2.1", 3, "a", "b", "c"), -20);  // slot 2, after the free slot 1
    for (int port = 4; port <= 129; ++port)
        ASSERT_GE(control->ConnectService("192.0.2.1", port, "a", "b", "c"), 0);
    EXPECT_EQ(control->ConnectService("192.0.2.1", 200, "a", "b", "c"), -2);
}

TEST_F(VornControlTest, TwoControlsInOneProcessKeepTheirOwnServices) {
    auto second = CreateVornControl();
    Sink other;
    other.thread = std::this_thread::get_id();
    second->Advise(&other);
    const long a = Connect();
    const long b = second->ConnectService(kHost, side.port, "admin", "pw", "Harlowe");
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 0);
    ASSERT_TRUE(TickUntil([&] { return control->ServiceStatus(a) == 9 && second->ServiceStatus(b) == 9; },
                          second.get()))
        << control->ServiceStatus(a) << " " << second->ServiceStatus(b) << " " << peer.SessionsOpened() << " "
        << peer.ChannelsAdded();
    EXPECT_NE(control->SendRequest(a, true, "<CMD>first</CMD>").find("first"), std::string::npos);
    EXPECT_NE(second->SendRequest(b, true, "<CMD>second</CMD>").find("second"), std::string::npos);
    second.reset();
    EXPECT_NE(control->SendRequest(a, true, "<CMD>still</CMD>").find("still"), std::string::npos);
}

int Threads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST(VornControl, CreateThenDestroyLeavesNoThreadBehind) {
    const int before = Threads();
    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto c = CreateVornControl();
        EXPECT_EQ(c->ServiceStatus(0), -1);
        c.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(Threads(), before);
    }
}

}  // namespace

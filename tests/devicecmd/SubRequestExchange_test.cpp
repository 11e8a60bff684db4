/*
 * Sends sub-requests through the engine to a fake HTTP device on loopback and checks the exact
 * bytes sent, the values written back and the result code. The result of an accepted sub-request
 * comes later through a callback, which stores it in a shared record under a mutex and wakes the
 * waiting test. Engine time is a manual clock, so delays and time-outs run out only when a test
 * advances it, while short real sleeps let the other threads catch up first.
 */
#include "devicecmd/SubRequestExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicecmd/CgiEngine.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "tests/devicecmd/TambletFixture.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace tamblet {
namespace {

using fakehttp::Route;
using testing_support::kPassword;
using testing_support::kUser;

// What the callbacks leave for the test thread. The mutex guards every field, since a callback may
// run while the test is reading.
struct Outcome {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<int32_t, int>> results;  // (result, sub-request index)
    std::string cookie, cookieHost;
};
// The cookie callback gets no context argument, so it finds the current test's record here. It is
// set only between SetUp and TearDown.
Outcome* g_outcome = nullptr;

void Done(int32_t result, void* context, int index) {
    auto* o = static_cast<Outcome*>(context);
    {
        std::lock_guard lk(o->m);
        o->results.emplace_back(result, index);
    }
    // Notified after the lock is released, so that the woken test does not run straight into a
    // held mutex.
    o->cv.notify_all();
}

// Copies by the given length and does not count on a terminator after the cookie.
int Cookie(const char* cookie, int length, const char* ip) {
    std::lock_guard lk(g_outcome->m);
    g_outcome->cookie.assign(cookie, static_cast<std::size_t>(length));
    g_outcome->cookieHost = ip;
    return 0;
}

// The engine running the fixture brands against a fake device, on a manual clock.
class SubRequestTest : public testing::Test {
protected:
    void SetUp() override {
        // The manual clock goes in before the engine starts, so that no delay or time-out is
        // measured on the real one.
        rt::SetClock(&m_clock);
        CGI_SetDiagnostics(false);
        ASSERT_TRUE(m_device.Start());
        m_device.SetCredentials(kUser, kPassword);
        const auto folder = std::filesystem::path(CADDOW_SOURCE_DIR) / "tests" / "devicecmd" / "brands";
        ASSERT_EQ(CGI_Init(2, folder.string().c_str(), nullptr, 0), 0);
        m_profile = CGI_FindProfile(19);
        ASSERT_NE(m_profile, nullptr);
        g_outcome = &m_outcome;
    }
    void TearDown() override {
        // The engine goes down first, while the device, the outcome record and the clock its
        // callbacks and timers may use still exist. The clock is taken out last because it is a
        // member that dies with the fixture.
        CGI_Deinit();
        m_device.Stop();
        g_outcome = nullptr;
        CGI_SetDiagnostics(false);
        rt::SetClock(nullptr);
    }

    // A sub-request of group `group` over the given parameters (index, value).
    SubRequest& Make(int32_t set, int32_t group, std::vector<std::pair<int, std::string>> params,
                     int delayMs = 0) {
        // The sub-request points into its own holder (values, text area, buffer), and the caller
        // keeps a reference to it. Holding it by pointer keeps those addresses fixed when the
        // vector grows, and it has to live until the result has come.
        m_subs.emplace_back(std::make_unique<Holder>());
        Holder& h = *m_subs.back();
        h.sub.setFlag = set;
        h.sub.groupNumber = group;
        h.sub.delayMs = delayMs;
        for (auto& [index, value] : params) {
            // paramCount is both the next free slot and the count. Nothing here checks it, so a
            // test must pass no more than kMaxSubRequestParams parameters.
            ParamValue& p = h.values[h.sub.paramCount];
            p.paramIndex = index;
            CopyField(p.value, value.c_str());
            h.sub.params[h.sub.paramCount++] = &p;
        }
        h.sub.replyText = &h.text;
        h.sub.replyBuffer = h.buffer;
        h.sub.replySize = &h.bufferSize;
        return h.sub;
    }
    // The return value only says whether the sub-request was accepted; the outcome comes through
    // Done, paired with `index`. A port of 0 stands for the fake device's own port.
    int Send(SubRequest& sub, int index = 0, int timeout = 30, uint16_t port = 0,
             SubRequestCookie cookie = nullptr) {
        return CGI_SendSubRequest(*m_profile, sub, "127.0.0.1", port ? port : m_device.Port(), timeout, kUser,
                                  kPassword, &m_outcome, index, &Done, cookie);
    }
    // The results so far once `count` have come (bounded real time).
    using Results_t = std::vector<std::pair<int32_t, int>>;
    // Gives up after ten real seconds and returns what is there, so a lost result fails the
    // caller's comparison and does not hang the test. It may return more than `count` results, and
    // a count of 0 returns at once.
    Results_t Results(std::size_t count) {
        std::unique_lock lk(m_outcome.m);
        m_outcome.cv.wait_for(lk, std::chrono::seconds(10),
                              [&] { return m_outcome.results.size() >= count; });
        return m_outcome.results;
    }
    void AdvanceAfterRequests(std::size_t requests, std::chrono::milliseconds by) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(m_device.WaitForRequests(requests, std::chrono::seconds(10)));
        // The device having the request does not mean the engine is already waiting for the
        // answer; the real pause gives it time to get there before the clock jumps.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_clock.Advance(by);
    }

    // Everything one sub-request points to. bufferSize goes in as the room in the buffer, hence
    // the same 64.
    struct Holder {
        SubRequest sub;
        ParamValue values[kMaxSubRequestParams];
        ReplyTextArea text;
        char buffer[64] = {};
        int32_t bufferSize = 64;
    };
    // `sub` counts the calls of Make from 0; it is not the index given to Send.
    std::string Value(int sub, int param) const { return m_subs.at(sub)->values[param].value; }

    rt::ManualClock m_clock;
    fakehttp::FakeHttpDevice m_device;
    const BrandCgiProfile* m_profile = nullptr;
    Outcome m_outcome;
    std::vector<std::unique_ptr<Holder>> m_subs;
};

std::string Auth() {
    return "Authorization: Basic " + rt::Base64Encode(std::string(kUser) + ":" + kPassword) + "\r\n";
}

TEST_F(SubRequestTest, GetPostAndPutGoOutWithTheExactText) {
    m_device.AddRoute({"GET", "/get.cgi", 200, {}, "codec=jpeg\nmode=on\n"});
    m_device.AddRoute({"POST", "/form.cgi", 200, {}, "OK"});
    m_device.AddRoute({"PUT", "/xml.cgi", 200, {}, "<status>OK</status>"});
    // Group 2 read with two parameters: one request asks for both, and the reply's texts come back
    // through the read maps, "jpeg" as "MJPEG" and "on" as "1".
    ASSERT_EQ(Send(Make(0, 2, {{0, ""}, {1, ""}}), 0), 0);
    EXPECT_EQ(Results(1), (Results_t{{0, 0}}));
    EXPECT_EQ(Value(0, 0), "MJPEG");
    EXPECT_EQ(Value(0, 1), "1");
    ASSERT_EQ(Send(Make(1, 2, {{3, "cam@1$"}}), 1), 0);
    ASSERT_EQ(Send(Make(1, 2, {{4, "640"}}), 2), 0);
    // The last two were under way together and may finish in either order, so the results are
    // sorted before comparing.
    auto results = Results(3);
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (Results_t{{0, 0}, {0, 1}, {0, 2}}));

    auto reqs = m_device.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    // By method name the order is GET, POST, PUT, whichever request reached the device first.
    std::sort(reqs.begin(), reqs.end(), [](auto& a, auto& b) { return a.method < b.method; });
    EXPECT_EQ(reqs[0].raw, "GET /get.cgi?ch=0&codec&mode HTTP/1.1\r\n" + Auth() + "Host: 127.0.0.1\r\n\r\n");
    const std::string form = "name=cam@1$";
    EXPECT_EQ(reqs[1].raw, "POST /form.cgi HTTP/1.1\r\n" + Auth() + "Host: 127.0.0.1\r\nContent-Length: " +
                               std::to_string(form.size()) + "\r\n\r\n" + form);
    // The dotted group of the form becomes nested elements, Video around Input, and the parameter
    // becomes the innermost one with its value as text.
    const std::string xml = "<Video><Input><Width>640</Width></Input></Video>";
    EXPECT_EQ(reqs[2].raw, "PUT /xml.cgi HTTP/1.1\r\n" + Auth() + "Host: 127.0.0.1\r\nContent-Length: " +
                               std::to_string(xml.size()) + "\r\n\r\n" + xml);
}

TEST_F(SubRequestTest, ResultsByTheDevicesAnswer) {
    // The routes for one path differ in their query, so each parameter asked for gets an answer of
    // its own.
    m_device.AddRoute({"GET", "/get.cgi?ch=0&codec", 204, {}, ""});
    m_device.AddRoute({"GET", "/get.cgi?ch=0&mode", 404, {}, "Not Found"});
    m_device.AddRoute({"GET", "/get.cgi?ch=0&title", 200, {}, "ERROR: bad account/password"});
    m_device.AddRoute({"GET", "/whole.cgi", 200, {}, std::string(100, 'w')});
    m_device.AddRoute({"GET", "/login.cgi", 200, {}, "no acknowledgement here"});
    // 1120 raw bytes without the blank line that ends a header, so the engine never gets to a
    // body.
    Route header{"GET",           "/xmlget.cgi", 200, {}, "HTTP/1.1 200 OK\r\nX: " + std::string(1100, 'h'),
                 Route::Mode::Raw};
    m_device.AddRoute(header);
    ASSERT_EQ(Send(Make(0, 2, {{0, ""}}), 1), 0);
    ASSERT_EQ(Send(Make(0, 2, {{1, ""}}), 2), 0);
    ASSERT_EQ(Send(Make(0, 5, {{4, ""}}), 3), 0);  // a refused-account page
    ASSERT_EQ(Send(Make(0, 5, {{1, ""}}), 4), 0);  // the whole reply into a 64-byte buffer
    ASSERT_EQ(Send(Make(0, 5, {{3, ""}}), 5), 0);  // "OK" expected, not found
    ASSERT_EQ(Send(Make(0, 2, {{4, ""}}), 6), 0);  // a header that fills the receive area
    auto results = Results(6);
    std::sort(results.begin(), results.end());
    // Sorted by result, then by index. An HTTP error status comes through as it is, the engine's
    // own failures are negative, and a refused-account page counts as 401 although it came with
    // status 200.
    EXPECT_EQ(results, (Results_t{{-11, 4}, {-1, 5}, {-1, 6}, {0, 1}, {401, 3}, {404, 2}}));
    // The fourth one made, which was sent with index 4: 100 bytes came for 64 places.
    EXPECT_EQ(m_subs[3]->bufferSize, 64);  // what was kept

    // The wrong password: the device's own 401.
    m_device.SetCredentials(kUser, "other");
    ASSERT_EQ(Send(Make(0, 2, {{0, ""}}), 7), 0);
    EXPECT_EQ(Results(7).back(), std::make_pair(401, 7));
    // Seven sub-requests, failed ones included, have given their request objects back; the pool
    // holds eight.
    EXPECT_EQ(CGI_FreeRequestObjects(), 8);
}

TEST_F(SubRequestTest, RefusedPortSilentDeviceAndAFullPool) {
    uint16_t closed;
    {
        // A device that has started and gone again leaves a port number on which nothing listens
        // any more.
        fakehttp::FakeHttpDevice gone;
        ASSERT_TRUE(gone.Start());
        closed = gone.Port();
    }
    ASSERT_EQ(Send(Make(0, 2, {{0, ""}}), 1, 30, closed), 0);
    EXPECT_EQ(Results(1), (Results_t{{-12, 1}}));
    SubRequest& bad = Make(0, 2, {{0, ""}});
    // A bad address fails in the call itself, while the refused port above was reported through
    // Done. Neither this call nor the next one adds a result, which the counts below rely on.
    EXPECT_EQ(CGI_SendSubRequest(*m_profile, bad, "not-an-address", 80, 30, kUser, kPassword, &m_outcome, 0,
                                 &Done, nullptr),
              -12);
    EXPECT_EQ(Send(Make(1, 2, {{1, "7"}})), -2);  // no map takes the value: nothing sent

    m_device.AddRoute({"GET", "/", 200, {}, "", Route::Mode::Silent});
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Send(Make(0, 2, {{0, ""}}), 10 + i, 0), 0);
    EXPECT_EQ(Send(Make(0, 2, {{0, ""}})), -1);  // every request object in use
    // The clock moves only after all eight requests have arrived, so their time-outs start from
    // the same moment: 19 s is too early, one more second is enough.
    AdvanceAfterRequests(8, std::chrono::seconds(19));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Results(1).size(), 1u);  // a time-out of 0 is 20 s
    m_clock.Advance(std::chrono::seconds(1));
    auto results = Results(9);
    ASSERT_EQ(results.size(), 9u);
    // Starts at 1 because the first result is the refused port's.
    for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i].first, kCgiTimedOut);
    EXPECT_EQ(CGI_FreeRequestObjects(), 8);
}

TEST_F(SubRequestTest, DelayedSubRequestConnectsAfterItsDelayAndThenTimesOut) {
    m_device.AddRoute({"*", "/", 200, {}, "", Route::Mode::Silent});
    ASSERT_EQ(Send(Make(1, 2, {{3, "x"}}, 60200), 4, 5), 0);
    // Lets the engine take up the delay at the present clock time; a jump before that would not
    // count towards it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_clock.Advance(std::chrono::milliseconds(60199));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // 60199 of 60200 ms have passed, so there must not even be a connection yet.
    EXPECT_EQ(m_device.Connections(), 0u);
    m_clock.Advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    // The time-out runs from the connection on.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 4999 ms of the 5 s time-out. Counted from the call on, it would have run out long ago during
    // the delay.
    m_clock.Advance(std::chrono::milliseconds(4999));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Results(0).empty());
    m_clock.Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(Results(1), (Results_t{{-5, 4}}));
    // A further minute would bring out a second report from a timer left running.
    m_clock.Advance(std::chrono::seconds(60));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Results(1).size(), 1u);  // exactly once
}

TEST_F(SubRequestTest, CookieAndRecordsSplitOverPausedPieces) {
    Route pieces{"GET", "/get.cgi", 200, {{"Set-Cookie", "NOBSESS=abc; path=/"}}, "codec=H264\nmode=auto\n"};
    // Seven bytes at a time cut through header lines, labels and values, so the parser has to join
    // them again.
    pieces.pieceSize = 7;
    pieces.piecePause = std::chrono::milliseconds(10);
    m_device.AddRoute(pieces);
    ASSERT_EQ(Send(Make(0, 2, {{0, ""}, {1, ""}}), 0, 30, 0, &Cookie), 0);
    // A value without a map entry stays empty but does not fail the sub-request. The cookie
    // callback gets only the value, without its name and the path attribute.
    EXPECT_EQ(Results(1), (Results_t{{0, 0}}));
    EXPECT_EQ(Value(0, 0), "");  // "H264" is no device text of the map
    EXPECT_EQ(Value(0, 1), "2");
    EXPECT_EQ(m_outcome.cookie, "abc");
    EXPECT_EQ(m_outcome.cookieHost, "127.0.0.1");
}

}  // namespace
}  // namespace tamblet

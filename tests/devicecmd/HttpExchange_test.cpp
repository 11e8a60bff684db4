#include "devicecmd/HttpExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace tamblet {
namespace {

std::string Compose(const char* method, const char* path, const char* user, const char* pass,
                    const char* host, const char* extra, const char* body, int capacity = 1024) {
    std::vector<char> buf(static_cast<std::size_t>(capacity));
    int cap = capacity;
    if (CGI_ComposeRequest(method, path, user, pass, host, extra, body, &cap, buf.data()) != 0)
        return "<refused>";
    return std::string(buf.data(), static_cast<std::size_t>(cap));
}

TEST(HttpCompose, RequestTextIsExact) {
    EXPECT_EQ(Compose("GET", "/a.cgi?x=1", "admin", "pw", "10.0.0.5", nullptr, nullptr),
              "GET /a.cgi?x=1 HTTP/1.1\r\nAuthorization: Basic " + rt::Base64Encode("admin:pw") +
                  "\r\nHost: 10.0.0.5\r\n\r\n");
    // An empty password still sends the Authorization line.
    EXPECT_EQ(Compose("GET", "/", "admin", "", nullptr, nullptr, nullptr),
              "GET / HTTP/1.1\r\nAuthorization: Basic YWRtaW46\r\n\r\n");
    EXPECT_EQ(Compose("POST", "/xmlcmd.cgi?", nullptr, nullptr, "h", "Content-Length: 4\r\n", "body"),
              "POST /xmlcmd.cgi? HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nbody");
    std::string exact = Compose("GET", "/", nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(
        Compose("GET", "/", nullptr, nullptr, nullptr, nullptr, nullptr, static_cast<int>(exact.size())),
        "<refused>");  // no room for the zero
    EXPECT_EQ(
        Compose("GET", "/", nullptr, nullptr, nullptr, nullptr, nullptr, static_cast<int>(exact.size()) + 1),
        exact);
}

TEST(HttpCompose, DiagnosticCopyHidesCredentials) {
    std::string req = Compose("POST", "/set?u=admin&p=se%20cret", "admin", "se cret", "h",
                              "Content-Length: 9\r\n", "pw=hidden");
    EXPECT_EQ(RedactedRequest(req, "admin", "se cret"),
              "POST /set?u=****&p=**** HTTP/1.1\r\nAuthorization: Basic ****\r\nHost: h\r\n"
              "Content-Length: 9\r\n\r\n[body: 9 bytes]");
    std::string cookie = Compose("GET", "/", "a", "b", nullptr, "Cookie: NOBSESS=xyz\r\n", nullptr);
    EXPECT_EQ(RedactedRequest(cookie), "GET / HTTP/1.1\r\nAuthorization: Basic ****\r\nCookie: ****\r\n\r\n");
}

TEST(HttpPlaceholders, ChannelAndCredentials) {
    EXPECT_EQ(ReplaceChannel("/cam#/ch#.cgi", 2), "/cam2/ch#.cgi");
    EXPECT_EQ(ReplaceChannel("/none", 2), "/none");
    EXPECT_EQ(ReplaceCredentials("/l?u=<u>&p=<w>&u2=<u>", "ad min", "p&w=1", true),
              "/l?u=ad%20min&p=p%26w%3D1&u2=<u>");
    EXPECT_EQ(ReplaceCredentials("<w>:<u>", "a", "b", false), "b:a");
    // A user name that itself holds "<w>" is not taken for the marker.
    EXPECT_EQ(ReplaceCredentials("<u>/<w>", "<w>", "x", false), "<w>/x");
}

TEST(HttpCookies, StoreReplaceAndRotate) {
    HostCookieTable t;
    t.Store("abc;", 3, "10.0.0.1");
    EXPECT_EQ(t.Find("10.0.0.1"), "abc");
    t.Store("xyz", 3, "10.0.0.1");
    EXPECT_EQ(t.Find("10.0.0.1"), "xyz");
    std::string longCookie(300, 'c');
    t.Store(longCookie.c_str(), 300, "10.0.0.2");
    EXPECT_EQ(t.Find("10.0.0.2").size(), 256u);
    for (int i = 3; i <= 16; ++i) t.Store("k", 1, ("10.0.0." + std::to_string(i)).c_str());
    // The seventeenth device replaces the entry at the rotating index (0).
    t.Store("new", 3, "10.0.0.17");
    EXPECT_EQ(t.Find("10.0.0.17"), "new");
    EXPECT_EQ(t.Find("10.0.0.1"), "");
    t.Store("next", 4, "10.0.0.18");
    EXPECT_EQ(t.Find("10.0.0.2"), "");
    t.Clear("10.0.0.18");
    EXPECT_EQ(t.Find("10.0.0.18"), "");
}

TEST(HttpReplyReader, FindsBodyByLowerCaseContentLength) {
    HttpReplyReader r;
    EXPECT_EQ(r.Feed("HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 5\r\n"), HttpReplyReader::Result::NeedMore);
    EXPECT_EQ(r.Feed("\r\nhel"), HttpReplyReader::Result::NeedMore);
    EXPECT_EQ(r.Feed("loEXTRA"), HttpReplyReader::Result::Complete);
    EXPECT_EQ(r.Body(), "hello");

    HttpReplyReader noLength;
    EXPECT_EQ(noLength.Feed("HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody"), HttpReplyReader::Result::Complete);
    EXPECT_EQ(noLength.Body(), "");

    HttpReplyReader bad;
    EXPECT_EQ(bad.Feed("HTTP/1.1 200 OK\r\nServer:x\r\n\r\n"), HttpReplyReader::Result::Error);
    HttpReplyReader badStatus;
    EXPECT_EQ(badStatus.Feed("HTTP/1.1\r\n\r\n"), HttpReplyReader::Result::Error);
}

// An I/O loop with its poll thread, on a manual clock.
class ExchangeTest : public testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&m_clock);
        m_loop = std::make_unique<rt::IoLoop>();
        m_poller = std::thread([this] {
            while (!m_stop) m_loop->Poll(std::chrono::milliseconds(10));
        });
        ASSERT_TRUE(m_device.Start());
    }
    void TearDown() override {
        m_stop = true;
        m_poller.join();
        m_loop.reset();
        rt::SetClock(nullptr);
    }

    struct Sink {
        std::mutex m;
        std::condition_variable cv;
        std::vector<long> events;
        std::string received;
        char buffer[64];
    };
    static void OnDone(void* user, int, long bytes, char** next, std::size_t* cap) {
        auto* s = static_cast<Sink*>(user);
        std::lock_guard lk(s->m);
        s->events.push_back(bytes);
        if (bytes > 0) {
            s->received.append(s->buffer, static_cast<std::size_t>(bytes));
            *next = s->buffer;
            *cap = sizeof s->buffer;
        }
        s->cv.notify_all();
    }
    rt::Status Start(HttpExchange& ex, Sink& s, const char* host, uint16_t port, int timeoutSec,
                     int index = 0) {
        static const char req[] = "GET / HTTP/1.1\r\n\r\n";
        return HttpExchangeStart(*m_loop, host, port, timeoutSec, ex, req, sizeof req - 1, s.buffer,
                                 sizeof s.buffer, &ExchangeTest::OnDone, &s, index);
    }
    long WaitEnd(Sink& s) {
        std::unique_lock lk(s.m);
        bool ok = s.cv.wait_for(lk, std::chrono::seconds(10),
                                [&] { return !s.events.empty() && s.events.back() <= 0; });
        return ok ? s.events.back() : 999;
    }

    rt::ManualClock m_clock;
    std::unique_ptr<rt::IoLoop> m_loop;
    std::thread m_poller;
    std::atomic<bool> m_stop{false};
    fakehttp::FakeHttpDevice m_device;
};

TEST_F(ExchangeTest, ReceivesInChunksUntilTheDeviceCloses) {
    m_device.AddRoute({"GET", "/x", 200, {}, std::string(200, 'b')});
    static const char req[] = "GET /x HTTP/1.1\r\n\r\n";
    Sink s;
    HttpExchange ex;
    ASSERT_EQ(ex.Start(*m_loop, "127.0.0.1", m_device.Port(), 30, req, sizeof req - 1, s.buffer,
                       sizeof s.buffer, &ExchangeTest::OnDone, &s, 0),
              rt::kSuccess);
    EXPECT_EQ(WaitEnd(s), 0);
    HttpExchangeClose(ex);
    EXPECT_NE(s.received.find(std::string(200, 'b')), std::string::npos);
    EXPECT_EQ(m_device.Requests().at(0).target, "/x");
}

TEST_F(ExchangeTest, SilentDeviceEndsByTheTimeOutOnTheClock) {
    m_device.AddRoute({"GET", "/", 200, {}, "", fakehttp::Route::Mode::Silent});
    Sink s;
    HttpExchange ex;
    ASSERT_EQ(Start(ex, s, "127.0.0.1", m_device.Port(), 5, 7), rt::kSuccess);
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    m_clock.Advance(std::chrono::seconds(4));
    {
        std::unique_lock lk(s.m);
        EXPECT_FALSE(s.cv.wait_for(lk, std::chrono::milliseconds(100), [&] { return !s.events.empty(); }));
    }
    m_clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(WaitEnd(s), kExchangeTimedOut);
    EXPECT_FALSE(ex.IsOpen());
}

TEST_F(ExchangeTest, RefusedConnectionAndBadAddress) {
    uint16_t port;
    {
        fakehttp::FakeHttpDevice gone;
        ASSERT_TRUE(gone.Start());
        port = gone.Port();
    }
    Sink s;
    HttpExchange ex;
    ASSERT_EQ(Start(ex, s, "127.0.0.1", port, 30), rt::kSuccess);
    EXPECT_EQ(WaitEnd(s), kExchangeConnectFailed);
    EXPECT_EQ(Start(ex, s, "camera.local", 80, 30), rt::kInvalidArgument);
}

TEST_F(ExchangeTest, ClosedExchangeReportsNothing) {
    m_device.AddRoute({"GET", "/", 200, {}, "", fakehttp::Route::Mode::Silent});
    Sink s;
    HttpExchange ex;
    ASSERT_EQ(Start(ex, s, "127.0.0.1", m_device.Port(), 5), rt::kSuccess);
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    HttpExchangeClose(ex);
    m_clock.Advance(std::chrono::seconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let late completions run
    std::lock_guard lk(s.m);
    EXPECT_TRUE(s.events.empty());
}

}  // namespace
}  // namespace tamblet

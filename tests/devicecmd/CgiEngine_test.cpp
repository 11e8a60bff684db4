/*
 * Drives the CGI engine through its MCT messages and checks both the replies and what reaches a
 * fake HTTP device on the local host. Each fixture test sends from a module of its own to the
 * engine's module, then polls that module for a first reply and, where one is due, a final one.
 * Request time-outs run on a manual clock that moves only when a test advances it, while waits for
 * other threads use real time. The clock and the profile loader must be set before the engine
 * starts. The last test calls the status combination directly, without an engine.
 */
#include "devicecmd/CgiEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "devicecmd/HttpExchange.h"
#include "platform/rt/Clock.h"
#include "tests/devicecmd/TambletFixture.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace tamblet {
namespace {

using fakehttp::Route;

constexpr int32_t kInitBrand = 77;
constexpr int32_t kEmptyBrand = 78;
constexpr int32_t kCookieBrand = 38;
constexpr int32_t kXmlBrand = 79;

// The engine driven straight through its messages, as the session
// component's camera-control front end drives it.
class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&m_clock);
        CGI_SetDiagnostics(false);
        CGI_SetProfileLoader(
            [](const std::string&, const std::vector<int>&, std::vector<BrandCgiProfile>& out) {
                // The character after the path picks the method: "?" sends a GET, "$" a POST and
                // "@" a PUT with an XML body. "#" stands for the channel, "<u>" for the user name
                // and "<w>" for the password.
                out.push_back(
                    testing_support::InitProfile(kInitBrand, "Test",
                                                 {"/init.cgi?ch=#&user=<u>&pass=<w>", "/form.cgi$a=1&pw=<w>",
                                                  "/xml.cgi@group=Video.Input&width=640&name=<u>"}));
                out.push_back(testing_support::InitProfile(kEmptyBrand, "Empty", {}));
                out.push_back(testing_support::InitProfile(kCookieBrand, "Cookie", {"/session.cgi"}));
                out.push_back(testing_support::InitProfile(
                    kXmlBrand, "Xml", {"/xml.cgi@group=Auth&user=<u>&pass=<w>", "/bad.cgi@<u>=1"}));
                return true;
            });
        ASSERT_TRUE(m_device.Start());
        ASSERT_EQ(CGI_Init(4, nullptr, nullptr, 0), 0);
        MCT_Create();
        m_module = MCT_RegisterModule(kCgiModuleType, 0, 0);
        ASSERT_NE(m_module, MCT_NO_MODULE);
    }
    void TearDown() override {
        // The loop fits every test's end state: the start count may be 1, 2 after a failed
        // assertion, or 0 when the test has stopped the engine itself. The clock is taken back
        // before the fixture, which owns it, is destroyed.
        MCT_UnregisterModule(m_module);
        while (CGI_StartCount() > 0) CGI_Deinit();
        MCT_Destroy();
        CGI_SetProfileLoader({});
        CGI_SetDiagnostics(false);
        rt::SetClock(nullptr);
    }

    // The next reply on the test's module (bounded real time); id 0 when none.
    uint16_t NextReply(EngineReply& reply, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // The limit runs on the steady clock, so polling ends even while the manual clock stands
        // still.
        auto until = std::chrono::steady_clock::now() + limit;
        alignas(8) uint8_t buffer[1024];
        while (std::chrono::steady_clock::now() < until) {
            // The length goes in by pointer as the buffer's capacity, so it is set afresh for each
            // call.
            uint16_t length = sizeof buffer, sender = 0;
            uint16_t id = MCT_ReceiveMessage(m_module, &length, &sender, buffer);
            if (id != 0) {
                std::memcpy(&reply, buffer, sizeof reply);
                return id;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return 0;
    }
    // The final reply of a request, passing over its first reply.
    int32_t FinalStatus(uint16_t finalId) {
        // Replies with any other id are taken off the queue and lost, so a test that checks the
        // first reply must read it before calling this. The ten-second limit starts again with
        // each reply; 999 means that no matching reply came.
        EngineReply r{};
        for (uint16_t id; (id = NextReply(r)) != 0;)
            if (id == finalId) return r.status;
        return 999;
    }

    void SendTransmit(TransmitRequest& req, const std::string& path, char* buffer, int capacity) {
        std::memset(&req, 0, sizeof req);
        CopyField(req.ipAddress, "127.0.0.1");
        req.httpPort = m_device.Port();
        CopyField(req.userName, "u");
        CopyField(req.password, "p");
        CopyField(req.path, path.c_str());
        req.replyBuffer = buffer;
        req.replyLength = capacity;
        req.timeoutSec = 30;
        // The message carries only the record's address. The record and its reply buffer must
        // therefore stay in place until the final reply or until the engine is stopped.
        TransmitRequest* address = &req;
        ASSERT_EQ(
            MCT_SendMessage(m_module, kMsgTransmitRequest, 0, CGI_ModuleId(), 0, 0, &address, sizeof address),
            MCT_OK);
    }

    void SendCameraInit(int32_t brand, const char* user = "ad min", const char* password = "p@ss&1",
                        uint16_t port = 0) {
        // Unlike a transmit request, this record travels whole inside the message, so a local one
        // is enough. A port of 0 selects the fixture's device; the tag 42 comes back as the first
        // reply's value.
        CameraInitRequest req{};
        CopyField(req.ipAddress, "127.0.0.1");
        req.httpPort = port ? port : m_device.Port();
        CopyField(req.userName, user);
        CopyField(req.password, password);
        req.brand = brand;
        req.channel = 3;
        req.tag = 42;
        ASSERT_EQ(MCT_SendMessage(m_module, kMsgCameraInitRequest, 0, CGI_ModuleId(), 0, 0, &req, sizeof req),
                  MCT_OK);
    }

    rt::ManualClock m_clock;
    fakehttp::FakeHttpDevice m_device;
    uint16_t m_module = MCT_NO_MODULE;
};

TEST_F(EngineTest, TransmitReplyFillingTheBufferFailsAndAShorterOneIsKept) {
    const int capacity = 100;
    m_device.AddRoute({"GET", "/full", 200, {}, std::string(capacity, 'f'), Route::Mode::Raw});
    m_device.AddRoute({"GET", "/fits", 200, {}, std::string(capacity - 1, 'k'), Route::Mode::Raw});
    // The 16 extra "#" bytes show a write beyond the 100 that the engine is told of. A reply of
    // 100 bytes is refused and one of 99 is kept.
    std::vector<char> buffer(capacity + 16, '#');
    TransmitRequest req;
    SendTransmit(req, "/full", buffer.data(), capacity);
    EXPECT_EQ(FinalStatus(kMsgTransmitFinalReply), kCgiReplyTooLong);
    EXPECT_EQ(buffer[capacity], '#');  // nothing written past the buffer

    SendTransmit(req, "/fits", buffer.data(), capacity);
    EngineReply first{};
    ASSERT_NE(NextReply(first), 0);
    EXPECT_EQ(first.value, 0u);  // the request's tag (its record: none here)
    EXPECT_EQ(first.record, reinterpret_cast<uintptr_t>(&req));
    EXPECT_EQ(FinalStatus(kMsgTransmitFinalReply), kCgiOk);
    // The field is the buffer's capacity on the way in and the reply's length on the way out: 100
    // becomes 99.
    EXPECT_EQ(req.replyLength, capacity - 1);
    EXPECT_EQ(std::string(buffer.data(), capacity - 1), std::string(capacity - 1, 'k'));
}

TEST_F(EngineTest, RequestWaitsForAFreeContextAndHoldsUpLaterOnes) {
    m_device.AddRoute({"GET", "/hang", 200, {}, "", Route::Mode::Silent});
    // This route answers "/quick" as well, since a route's path matches as a prefix.
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    char buffers[6][64];
    TransmitRequest reqs[6];
    for (int i = 0; i < 5; ++i) SendTransmit(reqs[i], "/hang", buffers[i], 64);  // 4 contexts
    SendTransmit(reqs[5], "/quick", buffers[5], 64);
    ASSERT_TRUE(m_device.WaitForRequests(4, std::chrono::seconds(10)));
    // Real time passes here so that a fifth request sent too early would show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_device.RequestCount(), 4u);  // the fifth waits, and the sixth behind it
    // 30 s is the time-out that SendTransmit sets, so the four running requests end together and
    // free their contexts for the fifth and sixth.
    m_clock.Advance(std::chrono::seconds(30));
    ASSERT_TRUE(m_device.WaitForRequests(6, std::chrono::seconds(10)));

    // Every request must end before its record and buffer go out of scope:
    // the fifth is silent too, so time goes on until it has timed out.
    int finals = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finals < 6 && std::chrono::steady_clock::now() < until) {
        m_clock.Advance(std::chrono::seconds(30));
        EngineReply reply{};
        // The short limit returns control to the outer loop, which has to advance the clock again:
        // the fifth request's time-out counts from its own start, not from that of the first four.
        for (uint16_t id; (id = NextReply(reply, std::chrono::milliseconds(100))) != 0;) {
            if (id == kMsgTransmitFinalReply) ++finals;
        }
    }
    EXPECT_EQ(finals, 6);
}

TEST_F(EngineTest, CameraInitSendsEachMessageWithItsMethod) {
    m_device.AddRoute({"*", "/", 200, {}, "OK"});
    SendCameraInit(kInitBrand);
    EngineReply first{};
    ASSERT_EQ(NextReply(first), kMsgCameraInitFirstReply);
    EXPECT_EQ(first.status, kCgiOk);
    EXPECT_EQ(first.value, 42u);
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiOk);

    auto reqs = m_device.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    // The three messages may arrive in any order. Sorting by target puts "/form.cgi" at 0,
    // "/init.cgi" at 1 and "/xml.cgi" at 2.
    std::sort(reqs.begin(), reqs.end(), [](auto& a, auto& b) { return a.target < b.target; });
    EXPECT_EQ(reqs[1].method, "GET");
    // Credentials in the URL are percent-encoded; only the first "#" is the channel.
    EXPECT_EQ(reqs[1].target, "/init.cgi?ch=3&user=ad%20min&pass=p%40ss%261");
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/form.cgi");
    EXPECT_EQ(reqs[0].body, "a=1&pw=p@ss&1");  // the "@" of the password makes no PUT
    EXPECT_EQ(reqs[2].method, "PUT");
    EXPECT_EQ(reqs[2].target, "/xml.cgi");
    // The group "Video.Input" is split at the dot into nested elements, and the remaining
    // parameters become children of the innermost one.
    EXPECT_EQ(reqs[2].body, "<Video><Input><width>640</width><name>ad min</name></Input></Video>");
    EXPECT_EQ(reqs[2].Header("Content-Length"), std::to_string(reqs[2].body.size()));
}

TEST_F(EngineTest, CredentialsInAnXmlBodyAreEscapedAndNeverBecomeElementNames) {
    m_device.AddRoute({"*", "/", 200, {}, "OK"});
    SendCameraInit(kXmlBrand, "a<b", "ss<x>&y=1");
    EngineReply first{};
    ASSERT_EQ(NextReply(first), kMsgCameraInitFirstReply);
    // The second message would put the user name where an element name
    // stands: the initialisation is refused before anything is sent.
    EXPECT_EQ(first.status, kCgiCannotStart);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_device.RequestCount(), 0u);

    m_device.ClearRoutes();
    // The start count is 1 here, so this stops the engine, and the next start loads its profiles
    // through the new loader.
    CGI_Deinit();
    CGI_SetProfileLoader([](const std::string&, const std::vector<int>&, std::vector<BrandCgiProfile>& out) {
        out.push_back(
            testing_support::InitProfile(kXmlBrand, "Xml", {"/xml.cgi@group=Auth&user=<u>&pass=<w>"}));
        return true;
    });
    ASSERT_EQ(CGI_Init(4, nullptr, nullptr, 0), 0);
    m_device.AddRoute({"*", "/", 200, {}, "OK"});
    SendCameraInit(kXmlBrand, "a<b", "ss<x>&y=1");
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiOk);
    auto reqs = m_device.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The "&y=1" inside the password stays text: it is escaped and does not become a further
    // parameter with an element of its own.
    EXPECT_EQ(reqs[0].body, "<Auth><user>a&lt;b</user><pass>ss&lt;x&gt;&amp;y=1</pass></Auth>");
}

TEST_F(EngineTest, AMessageTooLongForTheEngineIsDroppedWithALine) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    std::vector<uint8_t> big(2000, 0x5A);
    // Capturing starts before the send, because the engine may print its line at any moment after
    // it.
    testing::internal::CaptureStdout();
    ASSERT_EQ(MCT_SendMessage(m_module, kMsgTransmitRequest, 0, CGI_ModuleId(), 0, 0, big.data(),
                              static_cast<uint32_t>(big.size())),
              MCT_OK);
    char buffer[64];
    TransmitRequest req;
    // This valid request also marks the point to wait for: once its final reply is in, the engine
    // has dealt with the long message before it and the line has been printed.
    SendTransmit(req, "/after", buffer, sizeof buffer);
    int32_t status = FinalStatus(kMsgTransmitFinalReply);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, kCgiOk);  // the engine goes on with the next message
    EXPECT_NE(out.find("message 0x1804 of 2000 bytes"), std::string::npos) << out;
}

TEST_F(EngineTest, RefusedRepliesArePostedAgainUntilTaken) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    // 100 requests give 200 replies, more than the client's queue holds; the
    // client drains only after all of them were answered.
    constexpr int kCount = 100;
    // Both vectors get their full size at once and are never resized, since the engine works with
    // the addresses of their elements.
    std::vector<std::array<char, 64>> buffers(kCount);
    std::vector<TransmitRequest> reqs(kCount);
    for (int i = 0; i < kCount; ++i) SendTransmit(reqs[i], "/r", buffers[i].data(), 64);
    ASSERT_TRUE(m_device.WaitForAnswers(kCount, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(MCT_QueuedCount(m_module), MCT_QUEUE_LENGTH);
    int finals = 0;
    EngineReply r{};
    // The count is tested before the next read, so the loop ends at the hundredth final reply
    // instead of waiting ten seconds on an empty queue.
    for (uint16_t id; finals < kCount && (id = NextReply(r)) != 0;)
        if (id == kMsgTransmitFinalReply && r.status == kCgiOk) ++finals;
    EXPECT_EQ(finals, kCount);
}

TEST_F(EngineTest, CameraInitKeepsOnlyRefusalAndTimeOut) {
    struct Case {
        // Of these four HTTP statuses only 401 shows in the final reply; 404, 500 and 204 all end
        // as kCgiOk.
        int status;
        int32_t expected;
    } cases[] = {{401, kCgiUnauthorised}, {404, kCgiOk}, {500, kCgiOk}, {204, kCgiOk}};
    for (const Case& c : cases) {
        m_device.ClearRoutes();
        m_device.AddRoute({"*", "/", c.status, {}, "x"});
        SendCameraInit(kInitBrand);
        EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), c.expected) << c.status;
    }
    m_device.ClearRoutes();
    m_device.AddRoute({"*", "/", 200, {}, "", Route::Mode::Silent});
    // The earlier cases have sent requests too, so the wait is for three more than the count so
    // far, one for each message of the brand.
    std::size_t before = m_device.RequestCount();
    SendCameraInit(kInitBrand);
    ASSERT_TRUE(m_device.WaitForRequests(before + 3, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_clock.Advance(std::chrono::seconds(20));  // a request time-out of 0 means 20 s
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiTimedOut);

    // A refused connection ends at once, with the status of a time-out.
    uint16_t closed;
    {
        // The device is started only to obtain a port number; leaving the block destroys it, and
        // nothing listens on that port any more.
        fakehttp::FakeHttpDevice gone;
        ASSERT_TRUE(gone.Start());
        closed = gone.Port();
    }
    SendCameraInit(kInitBrand, "u", "p", closed);
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiTimedOut);
}

TEST_F(EngineTest, CameraInitOfBrandsWithoutMessagesOrProfile) {
    SendCameraInit(kEmptyBrand);
    EngineReply r{};
    ASSERT_EQ(NextReply(r), kMsgCameraInitFirstReply);
    EXPECT_EQ(r.status, kCgiOk);
    ASSERT_EQ(NextReply(r), kMsgCameraInitFinalReply);
    EXPECT_EQ(r.status, kCgiOk);

    SendCameraInit(999);
    ASSERT_EQ(NextReply(r), kMsgCameraInitFirstReply);
    EXPECT_EQ(r.status, kCgiNoProfile);
    // No reply is expected, so the limit is 200 ms rather than the default ten seconds.
    EXPECT_EQ(NextReply(r, std::chrono::milliseconds(200)), 0);  // no final reply
}

TEST_F(EngineTest, SessionCookieIsSentOnceToItsDevice) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    // The length of 6 takes just "abc123" and leaves the attributes behind it out.
    CGI_StoreCookie("abc123; path=/", 6, "127.0.0.1");
    SendCameraInit(kCookieBrand);
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiOk);
    SendCameraInit(kCookieBrand);
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiOk);
    // A cookie of 256 characters reaches the device whole.
    std::string longCookie(256, 'c');
    longCookie.back() = 'z';
    // 259 characters are stored from, but only the first 256 are sent. The "z" in the last place
    // kept shows that the cut falls neither earlier nor later.
    CGI_StoreCookie((longCookie + "xyz").c_str(), 259, "127.0.0.1");
    SendCameraInit(kCookieBrand);
    EXPECT_EQ(FinalStatus(kMsgCameraInitFinalReply), kCgiOk);
    auto reqs = m_device.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    // The requests stand in the order of the calls, because each initialisation was waited for
    // before the next began.
    EXPECT_EQ(reqs[0].Header("Cookie"), "NOBSESS=abc123");
    EXPECT_EQ(reqs[1].Header("Cookie"), "");
    EXPECT_EQ(reqs[2].Header("Cookie"), "NOBSESS=" + longCookie);
    // The cookie table lives outside the fixture, so it is emptied here to keep cookies from
    // reaching later tests.
    CGI_CookieTable().Reset();
}

TEST_F(EngineTest, StartsAreCountedAndStoppingDropsRunningRequests) {
    // SetUp has already started the engine once, so this second start only raises the count, and
    // the first CGI_Deinit below lowers it without stopping anything.
    EXPECT_EQ(CGI_Init(4, nullptr, nullptr, 0), 0);
    EXPECT_EQ(CGI_StartCount(), 2);
    uint16_t engine = CGI_ModuleId();
    CGI_Deinit();
    EXPECT_EQ(CGI_ModuleId(), engine);  // still running

    m_device.AddRoute({"GET", "/", 200, {}, "", Route::Mode::Silent});
    char buffer[64];
    TransmitRequest req;
    SendTransmit(req, "/hang", buffer, sizeof buffer);
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    EngineReply r{};
    // The first reply is taken off the queue before the stop, so that any reply read afterwards
    // could only be a late one.
    ASSERT_EQ(NextReply(r), kMsgTransmitFirstReply);
    CGI_Deinit();
    EXPECT_EQ(CGI_ModuleId(), MCT_NO_MODULE);
    // 60 s is past the request's 30 s time-out: a request that had outlived the stop would now
    // post a final reply.
    m_clock.Advance(std::chrono::seconds(60));
    EXPECT_EQ(NextReply(r, std::chrono::milliseconds(200)), 0);
}

// One success outweighs a 404, as {0, 404} gives 0, but it does not hide a 401, -5, -11 or -8. A
// 401 beats a -5 and gives -6. Between -5 and -11 the one that comes first in the list wins. {404,
// 302}, with no success at all, gives -7, whereas a lone 500 gives -8.
TEST(CgiCombineStatus, SubRequestStatusesGiveOneGroupStatus) {
    struct Case {
        std::vector<int32_t> in;
        int32_t out;
    } cases[] = {
        {{0, 0}, 0},        {{0, 401, -5}, -6}, {{404, 302}, -7}, {{0, 404}, 0},
        {{0, -5, -11}, -5}, {{-11, -5}, -11},   {{500}, -8},      {{-8, 0}, -8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGI_CombineStatus(c.in.data(), static_cast<int>(c.in.size())), c.out);
}

}  // namespace
}  // namespace tamblet

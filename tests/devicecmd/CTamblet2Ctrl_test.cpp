#include "devicecmd/CTamblet2Ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Codec.h"
#include "tests/devicecmd/TambletFixture.h"

namespace tamblet {
namespace {

using fakehttp::Route;
using testing_support::kPassword;
using testing_support::kUser;
using testing_support::TambletTest;

TEST(Tamblet2Handles, PoolsCountAndReleaseIndependently) {
    CTamblet2Ctrl ctrl;
    EXPECT_EQ(ctrl.CGITimeout(), 30);
    EXPECT_EQ(ctrl.GetHandleIDCount(0), 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(ctrl.GetNewHandleID(0), i);
    EXPECT_EQ(ctrl.GetNewHandleID(0), kTbNoHandle);
    EXPECT_EQ(ctrl.GetHandleIDCount(0), 0);
    EXPECT_EQ(ctrl.GetHandleIDCount(1), 256);
    EXPECT_EQ(ctrl.GetNewHandleID(1), 0);
    EXPECT_EQ(ctrl.GetHandleIDCount(7), 0);
    EXPECT_EQ(ctrl.GetNewHandleID(2), kTbNoHandle);

    EXPECT_EQ(ctrl.ReleaseHandleID(0, 256), kTbHandleOutOfRange);
    EXPECT_EQ(ctrl.ReleaseHandleID(1, -1), kTbHandleOutOfRange);
    EXPECT_EQ(ctrl.ReleaseHandleID(2, 0), 0);
    EXPECT_EQ(ctrl.ReleaseHandleID(0, 5), kTbHandleNotSent);  // reserved, never sent
    EXPECT_EQ(ctrl.ReleaseHandleID(1, 9), kTbHandleNotSent);  // free

    EXPECT_EQ(ctrl.SetCgiItemValue(300, 0, "x"), kTbBadHandle);
    EXPECT_EQ(ctrl.SetCgiItemValue(3, 38, "x"), kTbBadHandle);
    EXPECT_EQ(ctrl.SetCgiItemValue(3, 37, "v"), kTbSuccess);
    EXPECT_EQ(ctrl.GetGroupItemValue(3, 37), "v");
    for (int32_t h : {-1, 256, 100000}) {
        EXPECT_EQ(ctrl.GetGroupItemValue(h, 0), "ERROR");
        EXPECT_EQ(ctrl.GetTransmitItemValue(h), "ERROR");
        EXPECT_EQ(ctrl.GetTransmitErrorReturn(h), "ERROR");
        EXPECT_EQ(ctrl.GetGeneralCGIReturn(h), "ERROR");
        EXPECT_EQ(ctrl.GetGroupCGIReturn(h), "ERROR");
    }
    EXPECT_EQ(ctrl.GetGroupItemValue(0, -1), "ERROR");
    EXPECT_EQ(ctrl.GetGroupItemValue(0, 38), "ERROR");
}

TEST(Tamblet2Handles, RequestsNeedARunningControl) {
    CTamblet2Ctrl ctrl;
    EXPECT_EQ(ctrl.GeneralCGI("127.0.0.1", 80, "u", "p", 1, "/", "", "", 1, 0), kTbNotRunning);
    EXPECT_EQ(ctrl.GetCGIGroupCommand("127.0.0.1", 80, "u", "p", 1, 0, 0, 1, 1), kTbNotRunning);
    EXPECT_EQ(ctrl.GetGeneralCGIUserData(0), "");
    ASSERT_EQ(ctrl.InitCGI(), kTbSuccess);
    EXPECT_EQ(ctrl.InitCGI(), kTbAlreadyRunning);
    EXPECT_EQ(ctrl.DestroyCGI(), 0);
    EXPECT_EQ(ctrl.GetCGITransmitCommand("127.0.0.1", 80, "u", "p", 1, "x", 1, 1), kTbNotRunning);
    EXPECT_EQ(ctrl.SetGroupCgi(0, "127.0.0.1", 80, "u", "p", 1, 0, 0, 1), kTbNotRunning);
    EXPECT_EQ(ctrl.InitCGI(), kTbSuccess);  // may start again
    EXPECT_EQ(ctrl.SetGroupCgi(256, "127.0.0.1", 80, "u", "p", 1, 0, 0, 1), kTbBadHandle);
}

TEST_F(TambletTest, BlockingGeneralRequestsByDeviceAnswer) {
    m_device.AddRoute({"GET", "/ok", 200, {{"Content-Type", "text/plain"}}, "OK value=1"});
    m_device.AddRoute({"GET", "/empty", 204, {}, ""});
    m_device.AddRoute({"GET", "/gone", 404, {}, "Not Found"});
    m_device.AddRoute({"GET", "/raw", 200, {}, "no http here", Route::Mode::Raw});
    m_device.AddRoute({"GET", "/short", 200, {{"Content-Length", "50"}}, "OK but short"});
    m_device.AddRoute({"GET", "/nolength", 200, {}, "OK", Route::Mode::Reply, {}, false, false});
    struct Case {
        std::string path;
        std::string expected;  // GetGeneralCGIReturn
    } cases[] = {
        {"/ok", "OK value=1"},
        {"/empty", "[ERROR]HTTP/1.1 204 No Content\r\n\r\n"},
        {"/gone", "[ERROR]HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found"},
        {"/raw", "no http here"},
        {"/short", "OK but short"},  // the device closed before its whole body came
        {"/nolength", ""},           // no content length: no body
    };
    for (const Case& c : cases) {
        int32_t h = General(c.path, 1);
        ASSERT_GE(h, 0) << c.path;
        EXPECT_EQ(m_ctrl.HandleStateOf(1, h), kReplyReady) << c.path;
        EXPECT_EQ(m_ctrl.GetGeneralCGIReturn(h), c.expected) << c.path;
        EXPECT_EQ(m_ctrl.ReleaseHandleID(1, h), kTbSuccess);
    }
    EXPECT_TRUE(m_sink.events.empty());
}

TEST_F(TambletTest, WrongPasswordReachesTheCallerAsTheDevicesAnswer) {
    m_device.AddRoute({"GET", "/ok", 200, {}, "OK"});
    int32_t h = m_ctrl.GeneralCGI("127.0.0.1", m_device.Port(), kUser, "wrong", 1, "/ok", "", "", 1, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGeneralCGIReturn(h).rfind("[ERROR]HTTP/1.1 401", 0), 0u);
    auto req = m_device.Requests().at(0);
    EXPECT_FALSE(req.authorised);
    EXPECT_EQ(req.Header("Authorization"), "Basic " + rt::Base64Encode(std::string(kUser) + ":wrong"));
    EXPECT_EQ(req.Header("Host"), "127.0.0.1");
}

TEST_F(TambletTest, SilentDeviceTimesOutOnTheClock) {
    m_device.AddRoute({"GET", "/", 200, {}, "", Route::Mode::Silent});
    m_ctrl.CGITimeout(5);
    std::thread stepper = AdvanceAfterRequests(1, std::chrono::seconds(5));
    EXPECT_EQ(General("/hang", 1), kTbTimedOut);
    stepper.join();
    EXPECT_EQ(m_ctrl.GetHandleIDCount(1), 256);  // freed
}

TEST_F(TambletTest, BlockingCallGivesUpWhenTheEngineNeverAnswers) {
    m_device.AddRoute({"GET", "/", 200, {}, "", Route::Mode::Silent});
    m_ctrl.CGITimeout(5);
    std::atomic<bool> returned{false};
    std::thread stopper([this, &returned] {
        if (!m_device.WaitForRequests(1, std::chrono::seconds(10))) return;
        CGI_Deinit();  // the engine stops: running requests get no final reply
        for (int i = 0; i < 500 && !returned; ++i) {
            m_clock.Advance(std::chrono::seconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_EQ(General("/hang", 1), kTbTimedOut);
    returned = true;
    stopper.join();
    // The slot is not handed out again while the request may still be written.
    EXPECT_EQ(m_ctrl.HandleStateOf(1, 0), kInProgress);
    EXPECT_EQ(m_ctrl.GetHandleIDCount(1), 255);
}

TEST_F(TambletTest, ZeroTimeOutMeansTwentySeconds) {
    m_device.AddRoute({"GET", "/", 200, {}, "", Route::Mode::Silent});
    m_ctrl.CGITimeout(0);
    int32_t h = General("/hang", 0);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_clock.Advance(std::chrono::seconds(19));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 5; ++i) m_ctrl.Tick();
    EXPECT_TRUE(m_sink.events.empty());
    m_clock.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(TickUntilEvents(1));
    EXPECT_EQ(m_sink.events[0].status, kTbTimedOut);
}

TEST_F(TambletTest, AnswerOnAConnectionKeptOpenEndsByTheTimeOutWithTheAnswerKept) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK", Route::Mode::Reply, {}, true});
    std::thread stepper([this] {
        if (!m_device.WaitForAnswers(1, std::chrono::seconds(10))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the answer arrive
        m_clock.Advance(std::chrono::seconds(30));
    });
    int32_t h = General("/keep", 1);
    stepper.join();
    EXPECT_EQ(h, kTbTimedOut);
    auto kept = m_ctrl.GetTransmitErrorReturn(0);
    EXPECT_EQ(kept.rfind("HTTP/1.1 200 OK", 0), 0u);
    EXPECT_EQ(kept.substr(kept.size() - 2), "OK");
}

TEST_F(TambletTest, OverLongReplyFailsWithoutOverrunningItsBuffer) {
    m_device.AddRoute({"GET", "/big", 200, {}, std::string(kTransmitReplySize, 'x')});
    EXPECT_EQ(General("/big", 1), kTbFailed);
    EXPECT_EQ(m_ctrl.GetHandleIDCount(1), 256);
    EXPECT_EQ(m_ctrl.GetTransmitErrorReturn(0).size(), static_cast<std::size_t>(kTransmitReplySize));
}

TEST_F(TambletTest, RefusedClosedAndUnstartableConnections) {
    uint16_t port;
    {
        fakehttp::FakeHttpDevice gone;
        ASSERT_TRUE(gone.Start());
        port = gone.Port();
    }
    // Refused: reported at once, as the time-out would report it later.
    EXPECT_EQ(m_ctrl.GeneralCGI("127.0.0.1", port, kUser, kPassword, 1, "/", "", "", 1, 0), kTbTimedOut);
    EXPECT_EQ(General("/", 1, "not-an-address"), kTbCannotStart);

    m_device.AddRoute({"GET", "/close", 200, {}, "", Route::Mode::CloseAtOnce});
    int32_t h = General("/close", 1);
    ASSERT_GE(h, 0);  // the device closed: the (empty) reply is complete
    EXPECT_EQ(m_ctrl.GetGeneralCGIReturn(h), "");
    EXPECT_EQ(m_ctrl.GetTransmitItemValue(h), "[ERROR]");
    EXPECT_EQ(m_ctrl.GetHandleIDCount(1), 255);
}

TEST_F(TambletTest, AsynchronousXmlCommandCompletesByEventFromTheTick) {
    m_device.AddRoute({"POST",
                       "/xmlcmd.cgi?",
                       200,
                       {},
                       "<?xml version=\"1.0\"?><RESPONSE TYPE=\"1\" ID=\"5\" RET=\"0\"/>"});
    const std::string body = "type=action&xml=<CMD ID=\"5\"/>";
    int32_t h = m_ctrl.GetCGITransmitCommand("127.0.0.1", m_device.Port(), kUser, kPassword, 1, body, 0, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(1, h), kTbHandleBusy);
    int32_t seen = 0;
    m_sink.onEvent = [&](const testing_support::Event& e) {
        // A handler may read and release at once.
        EXPECT_EQ(m_ctrl.GetTransmitItemValue(e.handle), "<RESPONSE TYPE=\"1\" ID=\"5\" RET=\"0\"/>");
        seen = m_ctrl.ReleaseHandleID(1, e.handle);
    };
    ASSERT_TRUE(TickUntilEvents(1));
    EXPECT_FALSE(m_sink.events[0].group);
    EXPECT_EQ(m_sink.events[0].handle, h);
    EXPECT_EQ(m_sink.events[0].status, kTbSuccess);
    EXPECT_EQ(seen, kTbSuccess);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(1, h), kTbHandleNotSent);

    auto req = m_device.Requests().at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/xmlcmd.cgi?");
    EXPECT_EQ(req.body, body);
    EXPECT_EQ(req.Header("Content-Length"), std::to_string(body.size()));
    EXPECT_TRUE(req.authorised);
}

TEST_F(TambletTest, WithoutHandleReturnSuccessIsSilentAndFailureStillReported) {
    m_device.AddRoute({"POST", "/xmlcmd.cgi?", 200, {}, "<RESPONSE/>"});
    int32_t ok = m_ctrl.GetCGITransmitCommand("127.0.0.1", m_device.Port(), kUser, kPassword, 1, "x", 0, 0);
    ASSERT_GE(ok, 0);
    int32_t bad = m_ctrl.GetCGITransmitCommand("999.1.1.1", 80, kUser, kPassword, 1, "x", 0, 0);
    ASSERT_GE(bad, 0);
    ASSERT_TRUE(TickUntilEvents(1));
    EXPECT_EQ(m_sink.events[0].handle, bad);
    EXPECT_EQ(m_sink.events[0].status, kTbCannotStart);
    // Let the successful one finish too: it frees its handle without an event.
    EXPECT_TRUE(TickUntil([&] { return m_ctrl.GetHandleIDCount(1) == 256; }));
    EXPECT_EQ(m_sink.events.size(), 1u);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(1, bad), kTbHandleNotSent);
}

TEST_F(TambletTest, OneEventPerTickAndHandlesReusedOnlyAfterRelease) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    std::vector<int32_t> handles;
    for (int i = 0; i < 30; ++i) handles.push_back(General("/n" + std::to_string(i), 0));
    for (int i = 0; i < 30; ++i) EXPECT_EQ(handles[static_cast<std::size_t>(i)], i);
    ASSERT_TRUE(m_device.WaitForRequests(30, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int ticks = 0;
    while (m_sink.events.size() < 30 && ticks < 5000) {
        std::size_t before = m_sink.events.size();
        m_ctrl.Tick();
        ++ticks;
        ASSERT_LE(m_sink.events.size(), before + 1);
        if (m_sink.events.size() == before) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(m_sink.events.size(), 30u);
    // All 30 are ready; a new request takes the next free slot, not a ready one.
    EXPECT_EQ(General("/again", 0), 30);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(1, 3), kTbSuccess);
    EXPECT_EQ(General("/again", 0), 3);
}

TEST_F(TambletTest, BurstOf256RequestsCompletesEveryOne) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    std::vector<int32_t> handles;
    for (int i = 0; i < kHandleCount; ++i) handles.push_back(General("/b" + std::to_string(i), 0));
    for (int i = 0; i < kHandleCount; ++i) ASSERT_EQ(handles[static_cast<std::size_t>(i)], i);
    // Every answer arrives before the host's timer runs once.
    ASSERT_TRUE(m_device.WaitForAnswers(kHandleCount, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(TickUntilEvents(kHandleCount));
    std::vector<bool> seen(kHandleCount);
    for (const auto& e : m_sink.events) {
        EXPECT_EQ(e.status, kTbSuccess);
        seen[static_cast<std::size_t>(e.handle)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), kHandleCount);
}

TEST_F(TambletTest, PortsOutsideTheRangeAreRefused) {
    m_device.AddRoute({"*", "/", 200, {}, "OK"});
    const int32_t wraps = 65536 + m_device.Port();  // would land on the device when cut to 16 bits
    for (int32_t port : {0, -1, wraps}) {
        EXPECT_EQ(m_ctrl.GeneralCGI("127.0.0.1", port, kUser, kPassword, 1, "/", "", "", 1, 0),
                  kTbCannotStart);
        EXPECT_EQ(m_ctrl.GetCGITransmitCommand("127.0.0.1", port, kUser, kPassword, 1, "x", 0, 1),
                  kTbCannotStart);
        EXPECT_EQ(m_ctrl.GetCGIGroupCommand("127.0.0.1", port, kUser, kPassword, 1, 2, 0, 0, 1),
                  kTbCannotStart);
        EXPECT_EQ(m_ctrl.CameraInit("127.0.0.1", port, kUser, kPassword, 1, 0), 0);
        int32_t h = m_ctrl.GetNewHandleID(0);
        EXPECT_EQ(m_ctrl.SetGroupCgi(h, "127.0.0.1", port, kUser, kPassword, 1, 0, 2, 1), kTbCannotStart);
        EXPECT_EQ(m_ctrl.ReleaseHandleID(0, h), kTbSuccess);
    }
    EXPECT_EQ(m_ctrl.GetHandleIDCount(0), kHandleCount);
    EXPECT_EQ(m_ctrl.GetHandleIDCount(1), kHandleCount);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_device.RequestCount(), 0u);
}

TEST_F(TambletTest, ADestroyedControlsRequestsEndWhileAnotherKeepsTheEngine) {
    // The device answers a moment after the request, with more than one
    // receive's worth, so the engine would be writing into the destroyed
    // control's reply buffer (AddressSanitizer reports it).
    Route slow{"GET", "/slow", 200, {}, std::string(200000, 'r')};
    slow.delay = std::chrono::milliseconds(150);
    m_device.AddRoute(slow);
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    {
        CTamblet2Ctrl other;
        ASSERT_EQ(other.InitCGI(), kTbSuccess);
        for (int i = 0; i < 4; ++i)
            ASSERT_GE(
                other.GeneralCGI("127.0.0.1", m_device.Port(), kUser, kPassword, 1, "/slow", "", "", 0, 0),
                0);
        ASSERT_TRUE(m_device.WaitForRequests(4, std::chrono::seconds(10)));
    }  // destroyed with its requests in flight
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // The engine still serves the remaining control.
    int32_t h = General("/after", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGeneralCGIReturn(h), "OK");
}

TEST_F(TambletTest, UserDataIsReturnedOnce) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    int32_t h = General("/u", 1, "127.0.0.1", "snap,3-7");
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGeneralCGIUserData(h), "snap,3-7");
    EXPECT_EQ(m_ctrl.GetGeneralCGIUserData(h), "");
    EXPECT_EQ(m_ctrl.GetGeneralCGIUserData(256), "ERROR");
}

TEST_F(TambletTest, GroupCommandsWithoutTemplatesFailWithTheirCodes) {
    EXPECT_EQ(m_ctrl.GetCGIGroupCommand("127.0.0.1", m_device.Port(), kUser, kPassword, 9, 2, 0, 1, 1),
              kTbNoTemplate);
    EXPECT_EQ(m_ctrl.GetHandleIDCount(0), 256);
    int32_t h = m_ctrl.GetCGIGroupCommand("127.0.0.1", m_device.Port(), kUser, kPassword, 9, 2, 0, 0, 1);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(TickUntilEvents(1));
    EXPECT_TRUE(m_sink.events[0].group);
    EXPECT_EQ(m_sink.events[0].groupId, 2);
    EXPECT_EQ(m_sink.events[0].status, kTbNoTemplate);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(0, h), kTbHandleNotSent);

    int32_t reserved = m_ctrl.GetNewHandleID(0);
    m_ctrl.SetCgiItemValue(reserved, 4, "on");
    EXPECT_EQ(m_ctrl.SetGroupCgi(reserved, "127.0.0.1", 80, kUser, kPassword, 9, 0, 2, 1), kTbNoTemplate);
    EXPECT_EQ(m_ctrl.HandleStateOf(0, reserved), kReplyReady);  // the caller releases it
    EXPECT_EQ(m_ctrl.GetGroupItemValue(reserved, 4), "on");
    EXPECT_EQ(m_ctrl.GetGroupCGIReturn(reserved), "ERROR");
    EXPECT_EQ(m_ctrl.ReleaseHandleID(0, reserved), kTbSuccess);
}

TEST_F(TambletTest, CredentialsNeverReachTheDiagnosticLines) {
    m_device.AddRoute({"GET", "/", 200, {}, "OK"});
    CGI_SetDiagnostics(true);
    testing::internal::CaptureStdout();
    int32_t h = General("/diag", 1);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_GE(h, 0);
    EXPECT_NE(out.find("Http Packet:GET /diag HTTP/1.1"), std::string::npos);
    EXPECT_EQ(out.find(kPassword), std::string::npos);
    EXPECT_EQ(out.find(rt::Base64Encode(std::string(kUser) + ":" + kPassword)), std::string::npos);
}

}  // namespace
}  // namespace tamblet

namespace tamblet {
namespace {

using testing_support::kPassword;
using testing_support::kUser;

constexpr int32_t kBrand = 77;

// A brand with a camera initialisation message, and a stand-in group engine
// that answers every group command of it at once with item 1 filled (or with
// the status the item 0 value asks for).
class TambletGroupTest : public testing_support::TambletTest {
protected:
    void SetUp() override {
        CGI_SetProfileLoader(
            [](const std::string&, const std::vector<int>&, std::vector<BrandCgiProfile>& out) {
                out.push_back(testing_support::InitProfile(kBrand, "Test", {"/init.cgi?user=<u>&ch=#"}));
                return true;
            });
        CGI_SetGroupRunner([](GroupRequest* req, uint16_t module, const BrandCgiProfile&) {
            int32_t status = std::atoi(req->items[0]);
            CopyField(req->items[1], req->setFlag ? "written" : "read");
            if (req->replyBuffer) CopyField(req->replyBuffer, 64, "whole reply");
            req->replySize = 11;
            CGI_PostReply(module, kMsgGroupFinalReply, reinterpret_cast<uintptr_t>(req->record), status,
                          nullptr, reinterpret_cast<uintptr_t>(req));
            return kCgiOk;
        });
        TambletTest::SetUp();
    }
    void TearDown() override {
        TambletTest::TearDown();
        CGI_SetGroupRunner({});
        CGI_SetProfileLoader({});
    }
    int32_t Group(int32_t blocking, int32_t handleReturn) {
        return m_ctrl.GetCGIGroupCommand("127.0.0.1", m_device.Port(), kUser, kPassword, kBrand, 2, 1,
                                         blocking, handleReturn);
    }
};

TEST_F(TambletGroupTest, BlockingGroupCommandFreesItsHandleButKeepsTheValues) {
    int32_t h = Group(1, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 1), "read");
    EXPECT_EQ(m_ctrl.ReleaseHandleID(0, h), kTbHandleNotSent);
    EXPECT_EQ(m_ctrl.GetHandleIDCount(0), 256);
    // The same slot serves the next command (its late first reply is passed over).
    EXPECT_EQ(Group(1, 1), h);
}

TEST_F(TambletGroupTest, AsynchronousGroupCommandsByNotifyFlag) {
    int32_t notified = Group(0, 1);
    int32_t silent = Group(0, 0);
    ASSERT_TRUE(TickUntil([&] { return m_ctrl.HandleStateOf(0, silent) == kFree; }));
    ASSERT_TRUE(TickUntilEvents(1));
    ASSERT_EQ(m_sink.events.size(), 1u);
    EXPECT_EQ(m_sink.events[0].handle, notified);
    EXPECT_EQ(m_sink.events[0].groupId, 2);
    EXPECT_EQ(m_sink.events[0].status, kTbSuccess);
    EXPECT_EQ(m_ctrl.HandleStateOf(0, notified), kReplyReady);
    EXPECT_EQ(m_ctrl.HandleStateOf(0, silent), kFree);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(0, notified), kTbSuccess);
}

TEST_F(TambletGroupTest, SetCommandOnAReservedHandleAndFinalStatuses) {
    struct Case {
        const char* status;
        int32_t result;
    } cases[] = {{"0", kTbSuccess}, {"-5", kTbTimedOut}, {"-6", kTbUnauthorised}, {"-8", kTbFailed}};
    for (const Case& c : cases) {
        int32_t h = m_ctrl.GetNewHandleID(0);
        ASSERT_GE(h, 0);
        m_ctrl.SetCgiItemValue(h, 0, c.status);
        EXPECT_EQ(m_ctrl.SetGroupCgi(h, "127.0.0.1", m_device.Port(), kUser, kPassword, kBrand, 1, 2, 1),
                  c.result)
            << c.status;
        EXPECT_EQ(m_ctrl.GetGroupItemValue(h, 1), "written");
        EXPECT_EQ(m_ctrl.GetGroupCGIReturn(h), "whole reply");
        EXPECT_EQ(m_ctrl.ReleaseHandleID(0, h), kTbSuccess);
    }
    // Asynchronous failure: the event carries the code and the handle is freed.
    int32_t h = m_ctrl.GetNewHandleID(0);
    m_ctrl.SetCgiItemValue(h, 0, "-6");
    EXPECT_EQ(m_ctrl.SetGroupCgi(h, "127.0.0.1", m_device.Port(), kUser, kPassword, kBrand, 1, 5, 0),
              kTbSuccess);
    ASSERT_TRUE(TickUntilEvents(1));
    EXPECT_EQ(m_sink.events[0].groupId, 5);
    EXPECT_EQ(m_sink.events[0].status, kTbUnauthorised);
    EXPECT_EQ(m_ctrl.ReleaseHandleID(0, h), kTbHandleNotSent);
}

TEST_F(TambletGroupTest, AHandleABlockingCallGaveUpOnComesBackByItself) {
    // This brand's commands are held by the stand-in engine until the test
    // answers them.
    static std::atomic<GroupRequest*> held{nullptr};
    static std::atomic<uint16_t> heldModule{0};
    CGI_SetGroupRunner([](GroupRequest* req, uint16_t module, const BrandCgiProfile&) {
        heldModule = module;
        held = req;
        return kCgiOk;
    });
    m_ctrl.CGITimeout(1);
    std::atomic<bool> returned{false};
    std::thread stepper([this, &returned] {
        for (int i = 0; i < 500 && !returned; ++i) {
            if (held) m_clock.Advance(std::chrono::seconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_EQ(Group(1, 1), kTbTimedOut);
    returned = true;
    stepper.join();
    ASSERT_NE(held.load(), nullptr);
    EXPECT_EQ(m_ctrl.HandleStateOf(0, 0), kInProgress);
    // The engine's late final reply frees the handle on a tick; no later
    // blocking call is needed.
    GroupRequest* req = held.exchange(nullptr);
    CGI_PostReply(heldModule, kMsgGroupFinalReply, reinterpret_cast<uintptr_t>(req->record), kCgiTimedOut,
                  nullptr, reinterpret_cast<uintptr_t>(req));
    EXPECT_TRUE(TickUntil([&] { return m_ctrl.HandleStateOf(0, 0) == kFree; }));
    EXPECT_TRUE(m_sink.events.empty());
}

TEST_F(TambletGroupTest, CameraInitReachesTheDeviceWithoutAHandle) {
    m_device.AddRoute({"GET", "/init.cgi", 200, {}, "OK"});
    EXPECT_EQ(m_ctrl.CameraInit("127.0.0.1", m_device.Port(), "op er", kPassword, kBrand, 1), 0);
    ASSERT_TRUE(m_device.WaitForRequests(1, std::chrono::seconds(10)));
    auto req = m_device.Requests().at(0);
    EXPECT_EQ(req.target, "/init.cgi?user=op%20er&ch=0");
    EXPECT_EQ(m_ctrl.GetHandleIDCount(0), 256);
    for (int i = 0; i < 20; ++i) m_ctrl.Tick();  // its answers are dropped
    EXPECT_TRUE(m_sink.events.empty());
}

}  // namespace
}  // namespace tamblet

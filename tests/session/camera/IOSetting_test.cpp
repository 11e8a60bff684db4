// The event set-up engine on the stepped clock: its start count, its three
// slots, the time-out of a silent camera, the stop with jobs in flight, the
// result messages byte for byte, and the driver's handling of what a camera
// sends (a whole reply at its length, a cut one, an oversized one).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "session/camera/IOSetting.h"
#include "tests/session/camera/EventRequester.h"
#include "tests/session/camera/IoRowsSupport.h"
#include "tools/fakehttp/EventSetupPersona.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace iosettingtest {

using namespace std::chrono_literals;
using fakehttp::EventSetupPersona;
using Family = EventSetupPersona::Family;
using Strings = std::vector<std::string>;

// Zeroes the whole field and then copies what fits. A text as long as the field or longer is cut
// and leaves no closing zero.
void Put(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

IoJobRequest JobOf(uint16_t port, uint32_t brand, int type, int queryKind, const IoSetupParams& params,
                   uint32_t record, const std::string& host = "127.0.0.1") {
    // Value-initialised, so members not set below are zero.
    IoJobRequest q{};
    Put(q.host, sizeof q.host, host);
    q.port = port;
    q.brand = brand;
    Put(q.user, sizeof q.user, "admin");
    Put(q.password, sizeof q.password, "secret");
    q.requestType = type;
    q.queryKind = queryKind;
    q.requesterRecord = record;
    q.params = params;
    return q;
}

// The words of a payload.
std::vector<int32_t> Words(const camevtest::Message& m) {
    // A payload of 20 bytes gives 5 words. Odd bytes at the end are dropped here and reported by
    // the check below.
    std::vector<int32_t> out(m.payload.size() / 4);
    std::memcpy(out.data(), m.payload.data(), out.size() * 4);
    EXPECT_EQ(m.payload.size() % 4, 0u);
    return out;
}

// Each test begins with the engine started once on a clock that moves only when the test steps it.
class IOSettingTest : public testing::Test {
protected:
    void SetUp() override {
        // Set before the engine starts, so that the engine never runs on the real clock.
        rt::SetClock(&m_clock);
        ASSERT_EQ(IO_Init(), 0);
    }
    // Tests leave different start counts behind, even none, so it stops the engine until the
    // module is gone rather than once.
    void TearDown() override {
        while (IO_ModuleId() != MCT_NO_MODULE) IO_DeInit();
        // m_clock ends with the fixture and must not stay installed.
        rt::SetClock(nullptr);
    }
    void Send(const IoJobRequest& q) { m_requester.Send(IO_ModuleId(), IO_Req_Job, q); }
    // Steps the clock past one request's time-out.
    void PastTimeout() { m_clock.Advance(std::chrono::seconds(kIoTimeoutSec) + 1ms); }
    // Waits (real time) until the camera's connections are all in.
    static void WaitForConnections(const fakehttp::FakeHttpDevice& d, std::size_t n) {
        // A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(camevtest::WaitUntil([&] { return d.RequestCount() >= n; }));
    }

    rt::ManualClock m_clock;
    camevtest::Requester m_requester;
};

// SetUp made the first start, so the one below is the second. Two stops are needed to end the
// module, and a third finds nothing to stop and returns -1.
TEST_F(IOSettingTest, StartsAreCounted) {
    const uint16_t module = IO_ModuleId();
    EXPECT_NE(module, MCT_NO_MODULE);
    EXPECT_EQ(IO_Init(), 0);
    EXPECT_EQ(IO_ModuleId(), module);
    EXPECT_EQ(IO_DeInit(), 0);
    EXPECT_EQ(IO_ModuleId(), module);  // still running
    EXPECT_EQ(IO_DeInit(), 0);
    EXPECT_EQ(IO_ModuleId(), MCT_NO_MODULE);
    EXPECT_EQ(IO_DeInit(), -1);
    // And it starts again.
    EXPECT_EQ(IO_Init(), 0);
    // This start is left for TearDown to undo.
    EXPECT_NE(IO_ModuleId(), MCT_NO_MODULE);
}

// Every result begins with the requester's record; what follows depends on the type. A query
// carries its kind and three words, a successful set its status and a handle, a removal or a
// refused job the status alone.
TEST_F(IOSettingTest, ResultPayloadsAreByteExact) {
    EventSetupPersona cam(Family::Syacipm);
    ASSERT_TRUE(cam.Start());
    struct Case {
        const char* name;
        int type;
        int queryKind;
        IoSetupParams params;
        uint16_t message;
        // In the query, `1 | 2 << 16` shifts first: 131073, with 1 in the low half and 2 in the
        // high half. The input handle is (3 * 256 + 5) * 256 = 197888 and the motion handle (4 *
        // 256 + 6) * 256 = 263680; the removals pass these same numbers back.
        std::vector<int32_t> words;  // after the record
    } cases[] = {
        {"query",
         kIoQuery,
         kIoQueryInputs,
         iorows::None(),
         IO_Rsp_Query,
         {kIoQueryInputs, 1 | 2 << 16, 3, 0}},
        {"set input", kIoSetInput, 0, iorows::Input(0, 1), IO_Rsp_SetInput, {0, (3 * 256 + 5) * 256}},
        {"remove input", kIoRemoveInput, 0, iorows::Removal((3 * 256 + 5) * 256), IO_Rsp_RemoveInput, {0}},
        {"set motion", kIoSetMotion, 0, iorows::Motion(), IO_Rsp_SetMotion, {0, (4 * 256 + 6) * 256}},
        {"remove motion", kIoRemoveMotion, 0, iorows::Removal((4 * 256 + 6) * 256), IO_Rsp_RemoveMotion, {0}},
        {"remove all", kIoRemoveAll, 0, iorows::None(), IO_Rsp_RemoveAll, {0}},
        // Refused by the brand: the result comes at once.
        {"set output", kIoSetOutput, 0, iorows::Output(0, 1), IO_Rsp_SetOutput, {kIoNotSupported}},
        {"refresh server", kIoRefreshServer, 0, iorows::Motion(), IO_Rsp_Refresh, {kIoNotSupported}},
    };
    // Raised before each use, so the first job carries 0x51000001. A distinct record per job shows
    // that a result belongs to its own job and not to an earlier one.
    uint32_t record = 0x51000000;
    for (const Case& c : cases) {
        Send(JobOf(cam.Port(), 16, c.type, c.queryKind, c.params, ++record));
        const camevtest::Message m = m_requester.Expect(c.message);
        std::vector<int32_t> expected{static_cast<int32_t>(record)};
        expected.insert(expected.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Words(m), expected) << c.name;
        EXPECT_EQ(m.sender, IO_ModuleId()) << c.name;
    }
    // Request types without a result message are refused without one.
    for (int type : {0, 7, 15, 18}) Send(JobOf(cam.Port(), 16, type, 0, iorows::None(), 1));
    // Also catches a second result from any of the jobs above.
    EXPECT_TRUE(m_requester.Quiet());
    EXPECT_EQ(IO_BusySlots(), 0);
}

// Fills the three slots with jobs that can't finish, tries a fourth, then moves the clock to
// either side of the time-out.
TEST_F(IOSettingTest, AFourthJobFindsNoSlotAndASilentCameraTimesOutOnce) {
    fakehttp::FakeHttpDevice silent;
    fakehttp::Route r;
    r.mode = fakehttp::Route::Mode::Silent;
    silent.AddRoute(r);
    ASSERT_TRUE(silent.Start());
    for (uint32_t record = 1; record <= 3; ++record)
        Send(JobOf(silent.Port(), 4, kIoSetInput, 0, iorows::Input(0, 1), record));
    // All three requests must have reached the camera before the fourth job is sent and the clock
    // moves.
    WaitForConnections(silent, 3);
    EXPECT_EQ(IO_BusySlots(), 3);
    // A query, so that its refusal arrives under another message than the three set-input results.
    // Query results have no status word: the refusal shows as the kind followed by zeros.
    Send(JobOf(silent.Port(), 4, kIoQuery, kIoQueryMotion, iorows::None(), 4));
    const camevtest::Message refused = m_requester.Expect(IO_Rsp_Query);
    EXPECT_EQ(Words(refused), (std::vector<int32_t>{4, kIoQueryMotion, 0, 0, 0}));
    // Still three, so the refused job never reached the camera.
    EXPECT_EQ(silent.RequestCount(), 3u);

    // 20 s of silence end each job once, with -2, and free its slot.
    m_clock.Advance(std::chrono::seconds(kIoTimeoutSec) - 1ms);
    // The clock stands at 19.999 s of silence here; the 100 ms are real time, for a result sent
    // too early to show up.
    EXPECT_TRUE(m_requester.Quiet(100ms));
    // Now 20.001 s, just past the limit.
    m_clock.Advance(2ms);
    std::vector<int32_t> records;
    for (int i = 0; i < 3; ++i) {
        const std::vector<int32_t> w = Words(m_requester.Expect(IO_Rsp_SetInput));
        // Fatal, because the words are indexed below.
        ASSERT_EQ(w.size(), 3u);
        records.push_back(w[0]);
        EXPECT_EQ(w[1], kIoTimedOut);
        EXPECT_EQ(w[2], 0);
    }
    // The order in which the three jobs end is left open, so the records are sorted before
    // comparing.
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<int32_t>{1, 2, 3}));
    // Polled rather than checked at once, since a result may arrive before its slot is free.
    EXPECT_TRUE(camevtest::WaitUntil([] { return IO_BusySlots() == 0; }));
    PastTimeout();
    PastTimeout();
    // Two more time-outs have passed by now; a job that was still being timed would have reported
    // again.
    EXPECT_TRUE(m_requester.Quiet());
}

// The first sensor read succeeds and the second stays silent, yet nothing of the first is
// reported: the result is the kind and three zeros.
TEST_F(IOSettingTest, ATimedOutQueryReportsItsKindAlone) {
    EventSetupPersona cam(Family::Pcc);
    ASSERT_TRUE(cam.Start());
    // Requests are numbered from 0.
    cam.FailRequest(1, EventSetupPersona::Fault::Silence);  // the second sensor read
    Send(JobOf(cam.Port(), 3, kIoQuery, kIoQueryInputs, iorows::None(), 77));
    // The second request must be waiting before the clock steps, or the time-out would not fall on
    // it.
    ASSERT_TRUE(cam.WaitForRequests(2, 5s));
    PastTimeout();
    EXPECT_EQ(Words(m_requester.Expect(IO_Rsp_Query)), (std::vector<int32_t>{77, kIoQueryInputs, 0, 0, 0}));
}

TEST_F(IOSettingTest, AStopWithJobsInFlightSendsNothing) {
    EventSetupPersona cam(Family::Canon);
    ASSERT_TRUE(cam.Start());
    cam.FailAll(EventSetupPersona::Fault::Silence);
    Send(JobOf(cam.Port(), 13, kIoSetMotion, 0, iorows::Motion(), 5));
    Send(JobOf(cam.Port(), 13, kIoQuery, kIoQueryMotion, iorows::None(), 6));
    // Both jobs are now waiting for a reply, which is the state the stop has to deal with.
    ASSERT_TRUE(cam.WaitForRequests(2, 5s));
    // SetUp's start is the only one, so this single stop ends the engine.
    EXPECT_EQ(IO_DeInit(), 0);
    // Passes the moment at which both jobs would have timed out, had they survived the stop.
    PastTimeout();
    EXPECT_TRUE(m_requester.Quiet());
    // A new start has every slot free.
    ASSERT_EQ(IO_Init(), 0);
    // The two jobs cut off by the stop must not still occupy slots after the restart.
    EXPECT_EQ(IO_BusySlots(), 0);
}

// Each job fails on its own content: a character that may not stand in the text, a brand or type
// that isn't supported, or a host given as a name. The result comes without a step of the clock.
TEST_F(IOSettingTest, JobsTheEngineRefusesAtOnce) {
    EventSetupPersona cam(Family::Avtech);
    ASSERT_TRUE(cam.Start());
    struct Case {
        const char* name;
        IoJobRequest job;
        int status;
    } cases[] = {
        {"a blank in the message",
         JobOf(cam.Port(), 4, kIoSetInput, 0, iorows::Input(0, 1, "127.0.0.9", "alarm", "cam 3"), 1),
         kIoBadText},
        {"a query in the path",
         JobOf(cam.Port(), 4, kIoSetMotion, 0, iorows::Motion("127.0.0.9", "a?b=1"), 2), kIoBadText},
        {"an ampersand in the server",
         JobOf(cam.Port(), 4, kIoSetMotion, 0, iorows::Motion("127.0.0.9&x=1"), 3), kIoBadText},
        {"a brand without a row", JobOf(cam.Port(), 99, kIoSetInput, 0, iorows::Input(0, 1), 4),
         kIoNotSupported},
        {"a kind its Init refuses", JobOf(cam.Port(), 4, kIoRemoveAll, 0, iorows::None(), 5),
         kIoNotSupported},
        {"a kind without a request", JobOf(cam.Port(), 4, kIoSetOutput, 0, iorows::Output(0, 1), 6),
         kIoNotSupported},
        {"a host name", JobOf(cam.Port(), 4, kIoSetInput, 0, iorows::Input(0, 1), 7, "camera.local"),
         kIoUnreachable},
    };
    for (const Case& c : cases) {
        Send(c.job);
        // Takes whatever message comes next, as the cases differ in type. If none comes, the empty
        // message gives no words and the size check below fails with the case's name.
        const camevtest::Message m = m_requester.Next().value_or(camevtest::Message{});
        const std::vector<int32_t> w = Words(m);
        // Two words are enough to read the record and status; a third is allowed but not compared.
        ASSERT_GE(w.size(), 2u) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(w[0]), c.job.requesterRecord) << c.name;
        EXPECT_EQ(w[1], c.status) << c.name;
    }
    // None of the seven jobs sent the camera a request.
    EXPECT_TRUE(cam.Requests().empty());
    EXPECT_EQ(IO_BusySlots(), 0);
}

// Four equal queries get four different replies. The routes share one target and the first three
// serve once each, so the order in which they are added is the order in which the cases meet them.
TEST_F(IOSettingTest, WhatTheCameraSendsDecidesTheEnd) {
    fakehttp::FakeHttpDevice dev;
    dev.SetCredentials("admin", "secret");
    // Takes the route by value and completes it, so the callers set only what is special about
    // their reply.
    auto route = [&](const std::string& target, fakehttp::Route r) {
        r.method = "GET";
        r.pathPrefix = target;
        r.exact = true;
        dev.AddRoute(r);
    };
    const std::string canonInput = "/admin/-set-?lg=en&pa=h&pt=4&sp00=0";
    // The reply is whole at its length although the connection stays open.
    fakehttp::Route open;
    open.body = "Status=0\r\n";
    // Only the announced length can end this reply, since no close follows it.
    open.keepOpen = true;
    open.uses = 1;
    route(canonInput, open);
    fakehttp::Route cut;
    cut.body = "Status=0\r\nStatus=0\r\n";
    cut.mode = fakehttp::Route::Mode::CutShort;
    cut.uses = 1;
    route(canonInput, cut);
    fakehttp::Route huge;
    // The body alone has kIoReplySize bytes, so with its header the reply is longer than that.
    huge.body = std::string(kIoReplySize, 'S');
    huge.uses = 1;
    route(canonInput, huge);
    // Without a length, the close ends the reply.
    fakehttp::Route unsized;
    // In this mode the body holds the entire reply, status line included, which allows one without
    // a length. It has no use limit and serves whatever is left.
    unsized.mode = fakehttp::Route::Mode::Raw;
    unsized.body = "HTTP/1.0 200 OK\r\n\r\nStatus=0\r\n";
    route(canonInput, unsized);
    ASSERT_TRUE(dev.Start());

    struct Case {
        const char* name;
        // The first word is the record, 1 to 4 in order. A reply that can't be used leaves the
        // three words after the kind at zero; there is no status to tell a cut reply from an
        // oversized one.
        std::vector<int32_t> words;
    } cases[] = {
        {"whole at its length", {1, kIoQueryInputs, 1 | 2 << 16, 3, 1}},
        {"closed before its length", {2, kIoQueryInputs, 0, 0, 0}},
        {"longer than the reply buffer", {3, kIoQueryInputs, 0, 0, 0}},
        {"whole at the close", {4, kIoQueryInputs, 1 | 2 << 16, 3, 1}},
    };
    uint32_t record = 0;
    for (const Case& c : cases) {
        Send(JobOf(dev.Port(), 13, kIoQuery, kIoQueryInputs, iorows::None(), ++record));
        EXPECT_EQ(Words(m_requester.Expect(IO_Rsp_Query)), c.words) << c.name;
    }
    for (const auto& r : dev.Requests()) {
        EXPECT_EQ(r.target, canonInput);
        // The credentials go out with every request, not only after a refusal.
        EXPECT_EQ(r.Header("Authorization"), "Basic " + rt::Base64Encode("admin:secret"));
    }
    // One request per job: neither the cut reply nor the oversized one is tried again.
    EXPECT_EQ(dev.RequestCount(), 4u);
}

// Lets one request of a set-up fail and checks that the job ends there with the matching status.
TEST_F(IOSettingTest, SetUpFailuresOfTheCamera) {
    using Fault = EventSetupPersona::Fault;
    struct Case {
        const char* name;
        Family family;
        uint32_t brand;
        int type;
        IoSetupParams params;
        // Counted from 0, so a job that stops at its failure has made `at` + 1 requests: 1 gives
        // 2, and 2 gives 3.
        std::size_t at;  // the request that fails
        Fault fault;
        int status;
        std::size_t requests;
    } cases[] = {
        {"no success mark at step 2", Family::Syacipm, 16, kIoSetInput, iorows::Input(0, 1), 1, Fault::NoMark,
         kIoNoMark, 2},
        {"an Error body", Family::Syacipm, 16, kIoSetMotion, iorows::Motion(), 1, Fault::ErrorBody, kIoNoMark,
         2},
        {"closed mid-reply", Family::Pcc, 3, kIoSetInput, iorows::Input(0, 4), 1, Fault::CloseMidReply,
         kIoUnreachable, 2},
        {"3S in capitals", Family::ThreeS, 42, kIoSetMotion, iorows::Motion(), 2, Fault::NoMark, kIoNoMark,
         3},
        {"silence", Family::Alinking, 24, kIoSetInput, iorows::Input(0, 1), 2, Fault::Silence, kIoTimedOut,
         3},
    };
    uint32_t record = 0;
    for (const Case& c : cases) {
        // A new camera per case, so that request numbers and counts start afresh.
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        cam.FailRequest(c.at, c.fault);
        Send(JobOf(cam.Port(), c.brand, c.type, 0, c.params, ++record));
        // Only silence needs the clock; the other faults end the job by what the camera does. The
        // wait makes sure that the failing request is the one that times out.
        if (c.fault == Fault::Silence) {
            ASSERT_TRUE(cam.WaitForRequests(c.requests, 5s));
            PastTimeout();
        }
        const std::vector<int32_t> w =
            Words(m_requester.Expect(c.type == kIoSetInput ? IO_Rsp_SetInput : IO_Rsp_SetMotion));
        // The last word, the handle of a successful set, is 0 after a failure.
        EXPECT_EQ(w, (std::vector<int32_t>{static_cast<int32_t>(record), c.status, 0})) << c.name;
        EXPECT_EQ(cam.Requests().size(), c.requests) << c.name;
    }
}

// Checks how a row's text becomes a request. A `$` makes it a POST and parts the path from the
// body: "/post.cgi$a=1&b=2" sends the 7 bytes "a=1&b=2". A missing leading slash is added, and
// `<u>` and `<p>`-style places such as `<w>` are filled from the credentials.
TEST(IoJobRequestText, MethodTargetAndCredentials) {
    // The header encodes the credentials as they are, while in the target they are
    // percent-escaped: "p&ss" becomes "p%26ss", so its ampersand can't start a new parameter.
    const std::string auth = "Authorization: Basic " + rt::Base64Encode("ad min:p&ss") + "\r\n";
    struct Case {
        const char* text;
        std::string request;
    } cases[] = {
        {"/a.cgi?x=1", "GET /a.cgi?x=1 HTTP/1.1\r\n" + auth + "Host: 10.0.0.5\r\n\r\n"},
        {"/post.cgi$a=1&b=2",
         "POST /post.cgi HTTP/1.1\r\n" + auth + "Host: 10.0.0.5\r\nContent-Length: 7\r\n\r\na=1&b=2"},
        {"Set?Func=Doutput", "GET /Set?Func=Doutput HTTP/1.1\r\n" + auth + "Host: 10.0.0.5\r\n\r\n"},
        {"/login?u=<u>&p=<w>",
         "GET /login?u=ad%20min&p=p%26ss HTTP/1.1\r\n" + auth + "Host: 10.0.0.5\r\n\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IoJob_Request(c.text, "10.0.0.5", "ad min", "p&ss"), c.request) << c.text;
}

// With a length of 2 and one body byte, the reply is More while the connection is open and Broken
// once it closes. Without a length, only the close makes it Whole. The status code plays no part:
// a 500 with length 0 is Whole.
TEST(IoReplyState, WholeAtItsLengthOrAtTheClose) {
    struct Case {
        // The header name matches in either case, with or without a blank after the colon, and
        // bare line feeds end lines too. "X-Content-Length" doesn't count as a length. The
        // twenty-digit length exceeds 64 bits and must not wrap to a small number that two bytes
        // could satisfy.
        std::string text;
        // Until the blank line has come, a length isn't applied: the cut header is More while open
        // and Whole at the close. An empty text is Broken at the close.
        bool closed;
        IoReplyState state;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK", false, IoReplyState::Whole},
        {"HTTP/1.1 200 OK\r\ncontent-length:2\r\n\r\nO", false, IoReplyState::More},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nO", true, IoReplyState::Broken},
        {"HTTP/1.1 500 Error\r\nContent-Length: 0\r\n\r\n", false, IoReplyState::Whole},
        {"HTTP/1.1 200 OK\nContent-Length: 3\n\nabc", false, IoReplyState::Whole},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", false, IoReplyState::More},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", true, IoReplyState::Whole},
        {"HTTP/1.1 200 OK\r\n\r\nbody", false, IoReplyState::More},
        {"HTTP/1.1 200 OK\r\n\r\nbody", true, IoReplyState::Whole},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 1\r\n\r\n", false, IoReplyState::More},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nab", false, IoReplyState::More},
        {"", true, IoReplyState::Broken},
        {"", false, IoReplyState::More},
    };
    for (const Case& c : cases) EXPECT_EQ(IoReply_State(c.text, c.closed), c.state) << c.text << c.closed;
}

}  // namespace iosettingtest

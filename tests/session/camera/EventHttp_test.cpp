// The event receiver's HTTP client: request texts byte-exact (GET, POST,
// PUT with its XML body), when a reply counts as complete or failed, and
// the exchanges against the fake HTTP device on a stepped clock.
#include "session/camera/EventHttp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace httptest {

using namespace std::chrono_literals;
using Kind = EventHttpReply::Kind;
using What = EventHttpReply::What;
using Verdict = EventHttpReply::Verdict;

const EventHttpLines kLines = EventHttp_Lines("10.0.0.5", "admin", "pw");
const std::string kHead = "Authorization: Basic " + rt::Base64Encode("admin:pw") + "\r\nHost: 10.0.0.5\r\n";

std::string SetupText(const std::string& path) {
    std::string out;
    EXPECT_EQ(EventHttp_SetupRequest(path, kLines, out), 0) << path;
    return out;
}

TEST(EventHttpRequest, MethodByPath) {
    EXPECT_EQ(SetupText("/config/motion.cgi?enable=yes"),
              "GET /config/motion.cgi?enable=yes HTTP/1.1\r\n" + kHead + "\r\n");
    EXPECT_EQ(SetupText("/cgi$a=1&b=2"),
              "POST /cgi HTTP/1.1\r\n" + kHead + "Content-Length:7\r\n\r\na=1&b=2");
    // The first "$" splits; a later "@" is body.
    EXPECT_EQ(SetupText("/x$to@me"), "POST /x HTTP/1.1\r\n" + kHead + "Content-Length:5\r\n\r\nto@me");
    const std::string body = "<MotionDetection><id>1</id><enabled>true</enabled></MotionDetection>\n";
    EXPECT_EQ(SetupText("/MotionDetection/1@group=MotionDetection&id=1&enabled=true"),
              "PUT /MotionDetection/1 HTTP/1.1\r\n" + kHead +
                  "Content-Length:" + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(EventHttp_ProbeRequest("/ini.htm", kLines), "GET /ini.htm HTTP/1.1\r\n" + kHead + "\r\n");
    // The Host line holds the host alone; the credentials are Base64 of "user:password".
    EXPECT_EQ(EventHttp_Lines("127.0.0.1", "a", "").authorization, "Authorization: Basic YTo=\r\n");
}

TEST(EventHttpRequest, PutBodiesAreTheirXml) {
    struct Case {
        const char* parameters;
        const char* body;
    } cases[] = {
        {"group=IOInputPort&id=1&triggering=low",
         "<IOInputPort><id>1</id><triggering>low</triggering></IOInputPort>\n"},
        {"group=EventTrigger&id=2&eventType=VMD&eventDescription=VMD Event is detected&"
         "EventTriggerNotificationList.EventTriggerNotification.id=1",
         "<EventTrigger><id>2</id><eventType>VMD</eventType><eventDescription>VMD Event is detected"
         "</eventDescription><EventTriggerNotificationList><EventTriggerNotification><id>1</id>"
         "</EventTriggerNotification></EventTriggerNotificationList></EventTrigger>\n"},
        {"group=EventSchedule&TimeBlockList.TimeBlock.TimeRange.beginTime=0:0&"
         "TimeBlockList.TimeBlock.TimeRange.endTime=24:0",
         "<EventSchedule><TimeBlockList><TimeBlock><TimeRange><beginTime>0:0</beginTime><endTime>24:0</"
         "endTime>"
         "</TimeRange></TimeBlock></TimeBlockList></EventSchedule>\n"},
        // Without "group=" the root is "root"; without parameters it is empty.
        {"a.b=1&c=2", "<root><a><b>1</b></a><c>2</c></root>\n"},
        {"", "<root/>\n"},
    };
    for (const Case& c : cases) {
        std::string body;
        ASSERT_EQ(EventHttp_PutBody(c.parameters, body), 0) << c.parameters;
        EXPECT_EQ(body, c.body) << c.parameters;
    }
    EXPECT_EQ(SetupText("/System/reboot@"),
              "PUT /System/reboot HTTP/1.1\r\n" + kHead + "Content-Length:8\r\n\r\n<root/>\n");
}

// One reply fed whole, then closed: what each kind and strictness makes of it.
TEST(EventHttpReply, StatusesAndCompleteness) {
    struct Case {
        const char* name;
        std::string reply;
        Kind kind;
        bool strict;
        Verdict onData;   // after the whole text arrived
        Verdict onClose;  // when the camera then closes
    };
    const Verdict more{}, handle{What::Handle, 0};
    auto fail = [](int s) { return Verdict{What::Fail, s}; };
    const Case cases[] = {
        {"200 with its length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Kind::Setup, true, handle,
         handle},
        {"200 with the body still coming", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nok", Kind::Setup,
         true, more, handle},
        {"200 without length waits for the close", "HTTP/1.1 200 OK\r\n\r\nok", Kind::Setup, true, more,
         handle},
        {"204 ends a set-up step at once", "HTTP/1.1 204 No Content\r\n\r\n", Kind::Setup, true, handle,
         fail(-4)},
        {"204 of a probe waits for the close", "HTTP/1.1 204 No Content\r\n\r\n", Kind::Probe, false, more,
         handle},
        {"401", "HTTP/1.1 401 Unauthorized\r\n\r\n", Kind::Setup, true, fail(-6), fail(-6)},
        {"401 of a probe", "HTTP/1.1 401 Unauthorized\r\n\r\n", Kind::Probe, true, fail(-6), fail(-6)},
        {"404 strict", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Kind::Setup, true, fail(-1),
         fail(-4)},
        {"404 not strict goes to the brand at the close",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", Kind::Setup, false, more, handle},
        {"a probe's zero length waits for the close", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
         Kind::Probe, true, more, handle},
        {"a set-up's zero length is complete", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", Kind::Setup,
         true, handle, handle},
        {"\"200 ok\" counts for probes only", "HTTP/1.1 200 ok\r\n\r\n", Kind::Probe, true, more, handle},
        {"\"200 ok\" of a set-up", "HTTP/1.1 200 ok\r\n\r\n", Kind::Setup, true, more, fail(-4)},
        {"no reply at all", "", Kind::Setup, true, more, fail(-4)},
        {"no reply at all to a probe", "", Kind::Probe, true, more, fail(-1)},
        {"garbage not strict", "garbage", Kind::Setup, false, more, handle},
    };
    for (const Case& c : cases) {
        EventHttpReply r(c.kind, c.strict);
        EXPECT_EQ(r.OnData(c.reply, c.reply.size()), c.onData) << c.name;
        EXPECT_EQ(r.OnClose(c.reply), c.onClose) << c.name;
    }
}

// The same reply cut into reads at every byte gives the verdict of the whole.
TEST(EventHttpReply, SplitReadsGiveTheSameVerdict) {
    const std::string replies[] = {
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
        "HTTP/1.1 204 No Content\r\n\r\n",
        "HTTP/1.1 404 Not Found\r\n\r\n",
        "HTTP/1.0 200 OK\nContent-length: 3\n\nabc",
        // A code on the line after "HTTP/1.1" is no status.
        "HTTP/1.1\r\n 200 OK\r\nContent-Length: 1\r\n\nx",
    };
    for (const std::string& reply : replies) {
        EventHttpReply whole(Kind::Setup, true);
        const Verdict expected = whole.OnData(reply, reply.size());
        for (std::size_t cut = 1; cut < reply.size(); ++cut) {
            EventHttpReply r(Kind::Setup, true);
            Verdict v = r.OnData(std::string_view(reply).substr(0, cut), cut);
            if (v.what == What::More) v = r.OnData(reply, reply.size() - cut);
            EXPECT_EQ(v, expected) << reply << " cut at " << cut;
        }
    }
}

// ------------------------------------------------------------------ exchanges

// A brand of two steps that keeps what it was handed.
struct Seen {
    std::mutex m;
    std::vector<std::string> replies;
};
Seen* g_seen = nullptr;

int TwoStepPath(const EventSetupState& s, std::string& path) {
    if (s.step > 1) return -1;
    path = s.step == 0 ? "/one" : "/two";
    return 0;
}
EventSetupStep TwoStepCheck(EventSetupState& s, std::string_view reply) {
    {
        std::lock_guard lk(g_seen->m);
        g_seen->replies.emplace_back(reply);
    }
    if (s.step++ == 0) return EventSetupStep::Next();
    return EventSetupStep::Done(4321);
}
int OneProbePath(const EventProbeState&, std::string& path) {
    path = "/probe";
    return 0;
}
EventProbeStep OneProbeReply(EventProbeState&, std::string_view reply) {
    {
        std::lock_guard lk(g_seen->m);
        g_seen->replies.emplace_back(reply);
    }
    return EventProbeStep::Done({true, 3, 2});
}
const EventBrandRow kTwoSteps{.brands = {900, 0},
                              .profile = "test",
                              .buildProbePath = OneProbePath,
                              .parseProbeReply = OneProbeReply,
                              .buildSetupPath = TwoStepPath,
                              .checkSetupReply = TwoStepCheck};

class EventExchangeTest : public testing::Test {
protected:
    void SetUp() override {
        g_seen = &m_seen;
        rt::SetClock(&m_clock);
        m_loop = std::make_unique<rt::IoLoop>();
        m_exchange = std::make_unique<EventHttpExchange>(*m_loop);
        m_poller = std::thread([this] {
            while (!m_stop) m_loop->Poll(10ms);
        });
        m_device.SetCredentials("admin", "pw");
        ASSERT_TRUE(m_device.Start());
    }
    void TearDown() override {
        OnLoop([this] { m_exchange->Stop(); });
        m_stop = true;
        m_poller.join();
        m_exchange.reset();
        m_loop.reset();
        m_device.Stop();
        rt::SetClock(nullptr);
        g_seen = nullptr;
    }
    // Runs `fn` on the poll thread and waits for it.
    void OnLoop(std::function<void()> fn) {
        std::promise<void> done;
        m_loop->Post([&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }
    void Route(const std::string& path, int status, const std::string& body,
               fakehttp::Route::Mode mode = fakehttp::Route::Mode::Reply, bool length = true) {
        fakehttp::Route r;
        r.pathPrefix = path;
        r.status = status;
        r.body = body;
        r.mode = mode;
        r.addContentLength = length;
        m_device.AddRoute(r);
    }
    EventHttpTarget Target(bool strict = true, uint16_t port = 0) {
        return {"127.0.0.1", port ? port : m_device.Port(), "admin", "pw", strict};
    }
    // Starts a set-up; → the start's result.
    int StartSetup(bool strict = true, uint16_t port = 0) {
        int rc = 0;
        OnLoop([&] {
            rc = m_exchange->StartSetup(Target(strict, port), {}, kTwoSteps, [this](int status, uint16_t p) {
                std::lock_guard lk(m_m);
                m_result = {status, p};
                m_cv.notify_all();
            });
        });
        return rc;
    }
    int StartProbe(bool strict = true) {
        int rc = 0;
        OnLoop([&] {
            rc = m_exchange->StartProbe(Target(strict), kEventQueryInputs, kTwoSteps,
                                        [this](int status, const EventProbeFindings& f) {
                                            std::lock_guard lk(m_m);
                                            m_result = {status, static_cast<uint16_t>(f.inputCount)};
                                            m_cv.notify_all();
                                        });
        });
        return rc;
    }
    // The exchange's end (status, port or input count); none within 5 s.
    std::optional<std::pair<int, uint16_t>> Result(std::chrono::milliseconds limit = 5s) {
        std::unique_lock lk(m_m);
        if (!m_cv.wait_for(lk, limit, [&] { return m_result.has_value(); })) return std::nullopt;
        return m_result;
    }
    std::vector<std::string> SeenReplies() {
        std::lock_guard lk(m_seen.m);
        return m_seen.replies;
    }

    rt::ManualClock m_clock;
    std::unique_ptr<rt::IoLoop> m_loop;
    std::unique_ptr<EventHttpExchange> m_exchange;
    std::thread m_poller;
    std::atomic<bool> m_stop{false};
    fakehttp::FakeHttpDevice m_device;
    Seen m_seen;
    std::mutex m_m;
    std::condition_variable m_cv;
    std::optional<std::pair<int, uint16_t>> m_result;
};

TEST_F(EventExchangeTest, EachStepOnItsOwnConnection) {
    Route("/one", 200, "first");
    Route("/two", 200, "second");
    ASSERT_EQ(StartSetup(), 0);
    EXPECT_EQ(Result(), std::make_pair(0, uint16_t{4321}));
    const auto requests = m_device.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].raw, "GET /one HTTP/1.1\r\nAuthorization: Basic " + rt::Base64Encode("admin:pw") +
                                   "\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(requests[1].target, "/two");
    EXPECT_EQ(m_device.Connections(), 2u);
    // The brand reads the whole reply, head and body.
    ASSERT_EQ(SeenReplies().size(), 2u);
    EXPECT_EQ(SeenReplies()[1], "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecond");
}

TEST_F(EventExchangeTest, RepliesThatEndOrContinue) {
    struct Case {
        const char* name;
        int status;
        fakehttp::Route::Mode mode;
        bool length;
        bool strict;
        int result;
        std::size_t checked;  // replies the brand was handed
    };
    using M = fakehttp::Route::Mode;
    const Case cases[] = {
        {"204 ends the step", 204, M::Reply, true, true, 0, 2},
        {"401 refused credentials", 401, M::Reply, true, true, -6, 0},
        {"404 strict", 404, M::Reply, true, true, -1, 0},
        {"404 handed to a brand that is not strict", 404, M::Reply, true, false, 0, 2},
        {"no Content-Length: read to the close", 200, M::Reply, false, true, 0, 2},
        {"closed without a reply", 200, M::CloseAtOnce, true, true, -4, 0},
    };
    for (const Case& c : cases) {
        m_device.ClearRoutes();
        {
            std::lock_guard lk(m_seen.m);
            m_seen.replies.clear();
        }
        m_result.reset();
        Route("/", c.status, c.status == 204 ? "" : "text", c.mode, c.length);
        ASSERT_EQ(StartSetup(c.strict), 0) << c.name;
        const auto r = Result();
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->first, c.result) << c.name;
        EXPECT_EQ(SeenReplies().size(), c.checked) << c.name;
    }
}

TEST_F(EventExchangeTest, SilenceEndsAfterTwentySeconds) {
    Route("/", 200, "", fakehttp::Route::Mode::Silent);
    ASSERT_EQ(StartSetup(), 0);
    ASSERT_TRUE(m_device.WaitForRequests(1, 5s));
    m_clock.Advance(19s);
    EXPECT_FALSE(Result(100ms));
    m_clock.Advance(1s);
    EXPECT_EQ(Result(), std::make_pair(-2, uint16_t{0}));
}

TEST_F(EventExchangeTest, NoConnectionAndNoAddress) {
    fakehttp::FakeHttpDevice closed;
    ASSERT_TRUE(closed.Start());
    const uint16_t port = closed.Port();
    closed.Stop();
    ASSERT_EQ(StartSetup(true, port), 0);
    EXPECT_EQ(Result(), std::make_pair(-7, uint16_t{0}));
    int rc = 0;
    OnLoop([&] {
        rc = m_exchange->StartSetup({"camera.local", 80, "a", "b", true}, {}, kTwoSteps, nullptr);
    });
    EXPECT_EQ(rc, -7);
}

TEST_F(EventExchangeTest, ProbeCompletesAtItsLengthOrAtTheClose) {
    Route("/probe", 200, "inputs");
    ASSERT_EQ(StartProbe(), 0);
    EXPECT_EQ(Result(), std::make_pair(0, uint16_t{2}));
    m_result.reset();
    // 204 and 401 of a probe.
    m_device.ClearRoutes();
    Route("/probe", 401, "no");
    ASSERT_EQ(StartProbe(), 0);
    EXPECT_EQ(Result()->first, -6);
    m_result.reset();
    m_device.ClearRoutes();
    Route("/probe", 204, "");
    ASSERT_EQ(StartProbe(false), 0);
    EXPECT_EQ(Result()->first, 0);  // handed to the brand when the camera closed
}

}  // namespace httptest

// The windows' asynchronous device requests on the real device command
// control against a fake device on loopback, on a manual clock: every
// request of the setup program goes out byte-exact with its values encoded,
// several run at once each to its own continuation, and every way a request
// ends (reply, unreachable, time-out, Cancel, a reply too long, refused at
// once) reaches its continuation once and leaves no handle behind.
#include "common/command/DeviceRequestRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "common/command/ModuleCGI.h"
#include "tests/devicecmd/TambletFixture.h"

using namespace std::chrono_literals;

namespace {

using Access = DeviceRequest::Access;

// The runner works on the fixture's real control: the control's events are handed on to the runner
// through the sink, and Run steps both until a condition holds. Tests send requests, turn the
// clock with Run and then look at what the continuations collected and at how many handles are
// free.
class RunnerTest : public tamblet::testing_support::TambletTest {
protected:
    void SetUp() override {
        TambletTest::SetUp();
        // The sink must be set before the first request, or its end would never reach the runner.
        // Group and transmit commands draw their handles from separate pools, so a number alone
        // does not name a request; e.group decides which receive method gets it.
        m_sink.onEvent = [this](const tamblet::testing_support::Event& e) {
            if (e.group)
                runner.GroupCommandReceive(e.handle, e.status);
            else
                runner.TransmitCommandReceive(e.handle, e.status);
        };
    }
    // The host's tick: the control's, then the runner's, the clock a tick on.
    bool Run(const std::function<bool()>& done) {
        // The condition is checked after the runner's step and before the clock moves, so time
        // stands still once it holds. At 100 ms a round, a request with a 2 second time-out needs
        // about 20 rounds, however fast the machine is.
        return TickUntil([&] {
            runner.Step();
            if (done()) return true;
            m_clock.Advance(100ms);
            return false;
        });
    }
    ModuleCGI::Target Device() const {
        return {"127.0.0.1", m_device.Port(), tamblet::testing_support::kUser,
                tamblet::testing_support::kPassword};
    }
    // Pool 1 holds the handles of CGI and XML requests. Group commands use pool 0, which their
    // tests count directly.
    int32_t FreeHandles() const { return m_ctrl.GetHandleIDCount(1); }
    void AddRoute(const std::string& prefix, std::string body,
                  fakehttp::Route::Mode mode = fakehttp::Route::Mode::Reply) {
        fakehttp::Route route;
        route.pathPrefix = prefix;
        route.body = std::move(body);
        route.mode = mode;
        m_device.AddRoute(route);
    }
    // A route whose answer waits until the test opens the gate.
    void AddGatedRoute(const std::string& prefix, std::string body) {
        // The gate is waited for inside the device's responder, so a request counts as received
        // while its reply is held back. That gives a test a stretch in which the request is surely
        // under way.
        m_device.SetResponder(
            [this, prefix, body](const fakehttp::RecordedRequest& req, fakehttp::Route& route) {
                // Other targets leave the route untouched and are answered without waiting for the
                // gate.
                if (req.target.rfind(prefix, 0) != 0) return;
                std::unique_lock lk(m_gateLock);
                // The predicate covers a gate opened before the request came as well as a spurious
                // wake-up. The 20 seconds are real time and end the wait even if the test never
                // opens the gate.
                m_gateCv.wait_for(lk, 20s, [this] { return m_gateOpen; });
                route.status = 200;
                route.body = body;
            });
    }
    // The flag changes under the lock so that a responder cannot miss the notification between
    // testing it and going to sleep. The gate stays open afterwards, so opening it a second time
    // from TearDown does no harm.
    void OpenGate() {
        std::lock_guard lk(m_gateLock);
        m_gateOpen = true;
        m_gateCv.notify_all();
    }
    // The gate opens before the base class tears down, since a responder may still be blocked on
    // it when a test has ended early. It waits on members of this class, which are destroyed
    // before those of the base.
    void TearDown() override {
        OpenGate();
        TambletTest::TearDown();
    }

    // Adapts the real control to the interface the runner talks to, the same one HeldControl
    // implements below. It is declared before the runner, so it outlives it.
    DeviceRequestRunner::ControlOf<tamblet::CTamblet2Ctrl> control{m_ctrl};
    DeviceRequestRunner runner{[this]() -> DeviceRequestRunner::Control* { return &control; }};
    // Guards m_gateOpen, which the test sets and the responder reads.
    std::mutex m_gateLock;
    std::condition_variable m_gateCv;
    bool m_gateOpen = false;
};

// Each row pairs a request builder with the exact method and target expected at the device, plus
// the time-out and access the builder must choose. All rows are sent before the first step, so
// they also run side by side.
TEST_F(RunnerTest, EveryRequestGoesOutByteExactWithItsValuesEncoded) {
    const std::string kXmlReply = "<RESPONSE TYPE=\"CMD\" ID=\"4100\" RET=\"0\"/>";
    // Both prefixes match the XML target; the check of the reply texts below relies on this one
    // winning over the catch-all.
    AddRoute("/xmlcmd.cgi", kXmlReply);
    AddRoute("/", "OK\n");
    // The password holds the characters that would break a query: sent raw, "a&b=c d" would arrive
    // as password "a" and a second parameter b.
    const ModuleCGI::Target camera{"192.168.1.20", 8080, "cam", "a&b=c d"};
    // Handed to SetCamEventNotifyRequest, which changes it in place while the table is built;
    // hence a named variable and not a literal.
    std::string items = "customevent_c1=0";
    const struct {
        DeviceRequest request;
        const char* method;
        const char* target;
        // Detecting all cameras gets 180 seconds, the one-channel form and the other requests 60.
        int32_t timeoutSec;
        // Access decides whether a waiting request can be cancelled: a read can, a write cannot.
        Access access;
    } cases[] = {
        {ModuleCGI::GetDetectCamRequest(camera, "2"), "POST",
         "/system/"
         "detectcam.cgi?ipaddr=192.168.1.20&httpport=8080&username=cam&password=a%26b%3Dc%20d&brand=2",
         180, Access::Read},
        {ModuleCGI::GetDetectCamByChannelRequest(camera, 3, "2"), "POST",
         "/system/"
         "detectcam.cgi?ipaddr=192.168.1.20&httpport=8080&username=cam&password=a%26b%3Dc%20d&camera=3"
         "&brand=2",
         60, Access::Read},
        {ModuleCGI::GetZelmCameraSearchRequest(), "POST", "/system/searchcam.cgi", 60, Access::Read},
        {ModuleCGI::GetFWVersionRequest(), "POST", "/getfwver.cgi", 60, Access::Read},
        {ModuleCGI::CheckCameraEventLimitRequest(5), "POST",
         "/param.cgi?action=get&group=camera_c5.event.eventlimit", 60, Access::Read},
        {ModuleCGI::CheckLoginRequest(), "POST", "/login.cgi", 60, Access::Read},
        {ModuleCGI::SetCamEventNotifyRequest(items, "Zelm 1"), "POST",
         "/event/basicevent.cgi?action=set&zelm=Zelm%201&customevent_c1=0&httpenabled=1", 60, Access::Write},
        {ModuleCGI::GetCamEventRequest(), "POST", "/event/basicevent.cgi?action=get", 60, Access::Read},
        {ModuleCGI::SetCamEventRequest(ModuleCGI::EventItem("customevent_c1", "0") +
                                       ModuleCGI::EventItem("customevent_c2", "0")),
         "POST", "/event/basicevent.cgi?action=set&customevent_c1=0&customevent_c2=0", 60, Access::Write},
        {ModuleCGI::GetPresetSeqListRequest(2), "POST",
         "/param.cgi?action=get&group=camera_c2.ptz.presetseqlist", 60, Access::Read},
        {ModuleCGI::GetPresetSeqDwellRequest(2), "POST",
         "/param.cgi?action=get&group=camera_c2.ptz.presetseqdwell", 60, Access::Read},
        {ModuleCGI::SetPresetSeqDwellRequest(2, 15), "POST",
         "/param.cgi?action=set&camera_c2.ptz.presetseqdwell=15", 60, Access::Write},
        {ModuleCGI::SetPresetSeqListRequest(2, "1,3,5"), "POST",
         "/param.cgi?action=set&camera_c2.ptz.presetseqlist=1%2C3%2C5", 60, Access::Write},
        {ModuleCGI::GetCHOnvifInfoRequest(4), "POST", "/param.cgi?action=get&group=camera_c4.onvif", 60,
         Access::Read},
        {ModuleCGI::GetCHImageInfoRequest(4), "POST", "/param.cgi?action=get&group=camera_c4.image", 60,
         Access::Read},
        {ModuleCGI::GetCHPTZInfoRequest(4), "POST", "/param.cgi?action=get&group=camera_c4.ptz", 60,
         Access::Read},
        {DeviceRequest::Xml("<CMD ID=\"4100\"><UserData>x</UserData></CMD>", Access::Read), "POST",
         "/xmlcmd.cgi?", 60, Access::Read},
    };
    // The builder put the missing "&" in front of the caller's own string, which let it follow
    // "zelm=Zelm%201" in the target.
    EXPECT_EQ(items, "&customevent_c1=0");
    // Remembered because the requests bring time-outs of their own, one of them 180 seconds; after
    // all the sends the control's setting must read as it did before.
    const int32_t controlTimeout = m_ctrl.CGITimeout();
    // Keyed by target, so the map reaches the number of cases only because every target in the
    // table is different. A new row with a target already listed would keep the wait below from
    // ending well.
    std::map<std::string, DeviceReply> replies;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(c.request.timeoutSec, c.timeoutSec) << c.target;
        EXPECT_EQ(c.request.access, c.access) << c.target;
        expected.push_back(std::string(c.method) + " " + c.target);
        runner.Send(Device(), c.request,
                    [&replies, t = std::string(c.target)](const DeviceReply& r) { replies.emplace(t, r); });
    }
    EXPECT_TRUE(replies.empty());  // never inside Send
    EXPECT_EQ(m_ctrl.CGITimeout(), controlTimeout);
    ASSERT_TRUE(Run([&] { return replies.size() == std::size(cases); }));
    for (const auto& [target, r] : replies) {
        EXPECT_EQ(r.outcome, DeviceOutcome::Reply) << target;
        EXPECT_EQ(r.text, target == "/xmlcmd.cgi?" ? kXmlReply : "OK\n") << target;
    }
    std::vector<std::string> seen;
    for (const auto& req : m_device.Requests()) {
        seen.push_back(req.method + " " + req.target);
        // The values are read back decoded: the password must be whole again and no parameter b
        // may have split off from it.
        if (req.target.rfind("/system/detectcam.cgi", 0) == 0) {
            EXPECT_EQ(req.QueryValue("password"), "a&b=c d");
            EXPECT_FALSE(req.QueryValue("b").has_value());
            EXPECT_EQ(req.QueryValue("brand"), "2");
        }
        // An XML command travels in the POST body, with the markup unencoded after "xml=", and its
        // target ends in a bare question mark.
        if (req.target == "/xmlcmd.cgi?") {
            EXPECT_EQ(req.body, "type=action&xml=<CMD ID=\"4100\"><UserData>x</UserData></CMD>");
        }
    }
    // The requests run at once and may arrive in any order, so both lists are sorted. Comparing
    // whole lists also catches a request that is missing or was sent twice.
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(FreeHandles(), tamblet::kHandleCount);
    EXPECT_EQ(runner.Pending(), 0u);
}

TEST_F(RunnerTest, SeveralAtOnceEachReachItsOwnContinuationInWhateverOrderTheyEnd) {
    // The delays turn the order round: sent as a, b, c, the requests end as c (no delay), b (250
    // ms), a (500 ms). The body repeats the target, so a reply handed to the wrong continuation
    // shows in its text.
    m_device.SetResponder([](const fakehttp::RecordedRequest& req, fakehttp::Route& route) {
        route.status = 200;
        route.body = "answer to " + req.target;
        // The first asked answers last.
        if (req.target == "/a.cgi") route.delay = 500ms;
        if (req.target == "/b.cgi") route.delay = 250ms;
    });
    std::vector<std::string> order;
    std::map<std::string, std::string> got;
    for (const char* path : {"/a.cgi", "/b.cgi", "/c.cgi"}) {
        // The path is copied into the continuation, which runs long after this turn of the loop
        // has ended; order and got outlive the run and are taken by reference.
        runner.Send(Device(), DeviceRequest::Cgi(path, 60, Access::Read),
                    [&, p = std::string(path)](const DeviceReply& r) {
                        order.push_back(p);
                        got[p] = r.text;
                    });
    }
    // No step has run yet, so all three still count as waiting.
    EXPECT_EQ(runner.WaitingRequests().size(), 3u);
    ASSERT_TRUE(Run([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"/c.cgi", "/b.cgi", "/a.cgi"}));
    for (const char* path : {"/a.cgi", "/b.cgi", "/c.cgi"})
        EXPECT_EQ(got[path], std::string("answer to ") + path);
    EXPECT_EQ(FreeHandles(), tamblet::kHandleCount);
}

// One row for each way to end, sent together. The outcome is judged by what the caller can know: a
// port nobody listens on ends as TimedOut, while a request the control will not start is Refused.
TEST_F(RunnerTest, EveryOtherEndReachesItsContinuationOnceAndLeavesNoHandle) {
    // A body of exactly ERROR still counts as a reply, but its text reaches the continuation
    // empty.
    AddRoute("/error.cgi", "ERROR");
    // One byte over the bound fails with no text; the route after it has exactly the bound and
    // must come through whole.
    AddRoute("/big.cgi", std::string(DeviceRequestRunner::kMaxReplyBytes + 1, 'x'));
    AddRoute("/full.cgi", std::string(DeviceRequestRunner::kMaxReplyBytes, 'x'));
    AddRoute("/login.cgi", "username=admin\nsecuritylevel=7\n");
    AddRoute("/silent.cgi", "", fakehttp::Route::Mode::Silent);

    ModuleCGI::Target closed = Device();
    {
        // The inner block ends the device's life after its port was read, which leaves a real port
        // number with no listener behind it.
        fakehttp::FakeHttpDevice gone;  // a port where nothing listens any more
        ASSERT_TRUE(gone.Start());
        closed.httpPort = gone.Port();
    }
    ModuleCGI::Target noPort = Device();
    noPort.httpPort = 0;
    ModuleCGI::Target wrongAccount = Device();
    wrongAccount.password = "wrong";

    const struct {
        const char* name;
        ModuleCGI::Target to;
        DeviceRequest request;
        DeviceOutcome outcome;
        // Left open where the text is checked separately after the loop: by its size at the bound,
        // by the login check for the wrong account.
        const char* text;  // nullptr: anything
    } cases[] = {
        {"exactly ERROR", Device(), DeviceRequest::Cgi("/error.cgi", 60, Access::Read), DeviceOutcome::Reply,
         ""},
        {"over the bound", Device(), DeviceRequest::Cgi("/big.cgi", 60, Access::Read), DeviceOutcome::Failed,
         ""},
        {"at the bound", Device(), DeviceRequest::Cgi("/full.cgi", 60, Access::Read), DeviceOutcome::Reply,
         nullptr},
        {"unreachable", closed, ModuleCGI::GetFWVersionRequest(), DeviceOutcome::TimedOut, ""},
        {"unreachable XML", closed, DeviceRequest::Xml("<CMD ID=\"4100\"/>", Access::Read),
         DeviceOutcome::TimedOut, ""},
        {"no port", noPort, ModuleCGI::CheckLoginRequest(), DeviceOutcome::Refused, ""},
        {"time-out", Device(), DeviceRequest::Cgi("/silent.cgi", 2, Access::Write), DeviceOutcome::TimedOut,
         ""},
        {"login", Device(), ModuleCGI::CheckLoginRequest(), DeviceOutcome::Reply,
         "username=admin\nsecuritylevel=7\n"},
        {"wrong account", wrongAccount, ModuleCGI::CheckLoginRequest(), DeviceOutcome::Reply, nullptr},
    };
    // A list for each name, so a continuation called twice shows up as a second entry instead of
    // overwriting the first.
    std::map<std::string, std::vector<DeviceReply>> got;
    for (const auto& c : cases)
        runner.Send(c.to, c.request,
                    [&got, n = std::string(c.name)](const DeviceReply& r) { got[n].push_back(r); });
    // Even the request without a port, which cannot start, must not call back from inside Send.
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(Run([&] { return got.size() == std::size(cases); }));
    for (const auto& c : cases) {
        ASSERT_EQ(got[c.name].size(), 1u) << c.name;
        const DeviceReply& r = got[c.name][0];
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        if (c.text) {
            EXPECT_EQ(r.text, c.text) << c.name;
        }
    }
    EXPECT_EQ(got["at the bound"][0].text.size(), DeviceRequestRunner::kMaxReplyBytes);
    // What the login check reads: the level, or the device's refusal of the account.
    EXPECT_EQ(ModuleCGI::CheckLoginFromReply(got["login"][0].text), 1);
    // A wrong password is a Reply to the runner, since the device did answer; only
    // CheckLoginFromReply turns that text into 401.
    EXPECT_EQ(ModuleCGI::CheckLoginFromReply(got["wrong account"][0].text), 401)
        << got["wrong account"][0].text;
    EXPECT_EQ(FreeHandles(), tamblet::kHandleCount);
    EXPECT_EQ(runner.Pending(), 0u);
}

TEST_F(RunnerTest, CancelEndsAReadAtOnceAndItsHandleGoesBackWhenTheReplyComes) {
    // Both requests below share this prefix and are held by the same gate; the ?r and ?w only tell
    // them apart.
    AddGatedRoute("/slow.cgi", "late\n");
    std::vector<DeviceReply> read, write;
    const auto readId = runner.Send(Device(), DeviceRequest::Cgi("/slow.cgi?r", 60, Access::Read),
                                    [&](const DeviceReply& r) { read.push_back(r); });
    const auto writeId = runner.Send(Device(), DeviceRequest::Cgi("/slow.cgi?w", 60, Access::Write),
                                     [&](const DeviceReply& r) { write.push_back(r); });
    // Both must have reached the device before the cancel, so that the read's handle is really in
    // use when its caller is let go.
    ASSERT_TRUE(m_device.WaitForRequests(2, 10s));
    m_clock.Advance(3s);
    DeviceRequestRunner::Waiting w;
    ASSERT_TRUE(runner.Find(readId, w));
    EXPECT_EQ(w.elapsedSec, 3);
    EXPECT_EQ(w.address, "127.0.0.1:" + std::to_string(m_device.Port()));
    EXPECT_TRUE(w.cancellable);
    ASSERT_TRUE(runner.Find(writeId, w));
    EXPECT_FALSE(w.cancellable);

    // A write that is already out may have taken effect, so it cannot be cancelled and keeps
    // waiting for its reply.
    EXPECT_FALSE(runner.Cancel(writeId));
    // The continuation runs inside Cancel itself, which is why the result is there without a step
    // in between. A second Cancel of the same id finds nothing to end.
    EXPECT_TRUE(runner.Cancel(readId));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].outcome, DeviceOutcome::Cancelled);
    EXPECT_EQ(read[0].text, "");
    EXPECT_FALSE(runner.Cancel(readId));
    // Two handles are out, not one: the cancelled read has ended for its caller, but the control
    // is still working on it.
    EXPECT_EQ(FreeHandles(), tamblet::kHandleCount - 2);

    OpenGate();
    // Waits for the handle count as well as the write's reply, because the read's handle comes
    // back without any call to its continuation.
    ASSERT_TRUE(Run([&] { return write.size() == 1 && FreeHandles() == tamblet::kHandleCount; }));
    EXPECT_EQ(write[0].outcome, DeviceOutcome::Reply);
    EXPECT_EQ(write[0].text, "late\n");
    // The late reply was dropped: the cancelled read still has its one entry.
    EXPECT_EQ(read.size(), 1u);
}

// Group commands of the brand's template: the reply's items come back by
// number, a refusal carries the control's code, and a cancelled read's group
// handle goes back once the reply is in.
TEST_F(RunnerTest, GroupCommandsBringBackTheirItemsAndEveryEndFreesTheGroupHandle) {
    AddRoute("/param.cgi?action=get&group=camera_c3.channel",
             "camera_c3.channel.ip=10.1.1.3\ncamera_c3.channel.httpport=81\ncamera_c3.channel.videoid=3\n");
    // Channel 4 is held at the gate so that it can be cancelled under way while channels 3 and 5
    // finish.
    AddGatedRoute("/param.cgi?action=get&group=camera_c4.channel", "camera_c4.channel.ip=10.1.1.4\n");
    ModuleCGI::Target noPort = Device();
    noPort.httpPort = 0;
    std::map<int, std::vector<DeviceReply>> got;
    // Makes a continuation that files its reply under the given key; the key is copied, the map is
    // shared.
    const auto Keep = [&got](int key) {
        return [&got, key](const DeviceReply& r) { got[key].push_back(r); };
    };
    // Asks for channel 3 with 20 items and a 60 second time-out; the answer must then hold 20
    // items, whatever the device sent.
    runner.Send(Device(), DeviceRequest::Group(15, 3, 20, 60), Keep(3));
    const auto slow = runner.Send(Device(), DeviceRequest::Group(15, 4, 20, 60), Keep(4));
    runner.Send(noPort, DeviceRequest::Group(15, 5, 20, 60), Keep(5));
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(Run([&] { return got.count(3) && got.count(5); }));
    ASSERT_EQ(got[3].size(), 1u);
    const DeviceReply& r = got[3][0];
    EXPECT_EQ(r.outcome, DeviceOutcome::Reply);
    // Items sit at their number in the template, not in the order of the reply: the third line,
    // videoid, lands at 17. An item the device did not name, such as 6, is an empty string.
    ASSERT_EQ(r.items.size(), 20u);
    EXPECT_EQ(r.items[0], "10.1.1.3");
    EXPECT_EQ(r.items[1], "81");
    EXPECT_EQ(r.items[17], "3");
    EXPECT_EQ(r.items[6], "");
    EXPECT_EQ(got[5][0].outcome, DeviceOutcome::Refused);
    EXPECT_EQ(got[5][0].code, tamblet::kTbCannotStart);

    DeviceRequestRunner::Waiting w;
    ASSERT_TRUE(runner.Find(slow, w));
    EXPECT_EQ(w.address, "127.0.0.1:" + std::to_string(m_device.Port()));
    EXPECT_TRUE(runner.Cancel(slow));
    EXPECT_EQ(got[4][0].outcome, DeviceOutcome::Cancelled);
    // Counts pool 0. Channels 3 and 5 have given their handles back, so only the cancelled channel
    // 4 is still out.
    EXPECT_EQ(m_ctrl.GetHandleIDCount(0), tamblet::kHandleCount - 1);
    OpenGate();
    ASSERT_TRUE(Run([&] { return m_ctrl.GetHandleIDCount(0) == tamblet::kHandleCount; }));
    EXPECT_EQ(got[4].size(), 1u);
    EXPECT_EQ(runner.Pending(), 0u);
}

// A control that keeps its requests under way until told: the runner's own
// bound, and the handles it gives up.
struct HeldControl final : DeviceRequestRunner::Control {
    // A test writes here to play the control's part, moving a request to reply-ready when it
    // chooses.
    std::map<int32_t, int32_t> state;  // handle → slot state
    std::vector<int32_t> released;
    int32_t next = 0;
    int32_t timeout = 30;
    int32_t CGITimeout() const override { return timeout; }
    void CGITimeout(int32_t s) override { timeout = s; }
    int32_t GeneralCGI(const std::string&, int32_t, const std::string&, const std::string&, int32_t,
                       const std::string&, const std::string&, const std::string&, int32_t,
                       int32_t) override {
        // Every CGI request starts and stays under way in state 2; handles count up from 0, so the
        // first request of a test holds handle 0.
        state[next] = 2;
        return next++;
    }
    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string&, int32_t, int32_t) override {
        // A negative result instead of a handle means the command was not started. The runner
        // takes XML commands this way, so they end as Refused.
        return -101;
    }
    // Would show up as a reply text if the runner still delivered an answer after the time-out.
    std::string GetGeneralCGIReturn(int32_t) const override { return "late"; }
    std::string GetTransmitItemValue(int32_t) const override { return {}; }
    int32_t ReleaseHandleID(int32_t, int32_t h) override {
        // A handle can only go back once its reply is ready. Until then the release fails, and the
        // runner has to keep the handle in mind and try again later.
        if (state[h] != DeviceRequestRunner::kStateReplyReady) return -3;
        state[h] = DeviceRequestRunner::kStateFree;
        released.push_back(h);
        return 1;
    }
    int32_t HandleStateOf(int32_t, int32_t h) const override {
        auto it = state.find(h);
        return it == state.end() ? -1 : it->second;
    }
};

// Checks the runner's own bound, which ends a request even when the control never reports an end,
// and then the return of the handle that was still busy at that moment.
TEST(DeviceRequestRunner, ARequestTheControlNeverEndsTimesOutAtItsBoundAndItsHandleGoesBackLater) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    HeldControl held;
    DeviceRequestRunner runner([&held] { return &held; });
    std::vector<DeviceReply> got;
    runner.Send({"10.0.0.9", 80, "u", "p"}, DeviceRequest::Cgi("/x.cgi", 2, Access::Write),
                [&](const DeviceReply& r) { got.push_back(r); });
    // A refused XML command ends at the next step, not inside Send.
    runner.Send({"10.0.0.9", 80, "u", "p"}, DeviceRequest::Xml("<CMD ID=\"1\"/>", Access::Read),
                [&](const DeviceReply& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty());
    // Ends only the refused XML command; the CGI request is under way and well inside its bound.
    runner.Step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].outcome, DeviceOutcome::Refused);
    // The bound is the request's 2 seconds plus the runner's margin. One millisecond short of it
    // nothing may happen; the next millisecond reaches it exactly and the request times out.
    clock.Advance(std::chrono::seconds(2 + DeviceRequestRunner::kMarginSec) - 1ms);
    runner.Step();
    EXPECT_EQ(got.size(), 1u);
    clock.Advance(1ms);
    runner.Step();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].outcome, DeviceOutcome::TimedOut);
    EXPECT_TRUE(held.released.empty());  // still under way: it cannot go back yet
    // The control finishes at last: the next step gives handle 0 back, and the caller, already
    // told of the time-out, hears nothing more.
    held.state[0] = DeviceRequestRunner::kStateReplyReady;
    runner.Step();
    EXPECT_EQ(held.released, std::vector<int32_t>{0});
    EXPECT_EQ(got.size(), 2u);
    // The manual clock is a local of this test, so the global pointer to it must be cleared before
    // it goes out of scope.
    rt::SetClock(nullptr);
}

}  // namespace

namespace {

// Item 3 of command 8 becomes camera_c3.ptz.gotopreset. The commas of its value go out as they
// are, unlike in SetPresetSeqListRequest, which sends them as %2C.
TEST_F(RunnerTest, AGroupSetGoesOutWithItsItemsAsAWriteAndFreesItsHandle) {
    AddRoute("/param.cgi?action=set", "OK\n");
    std::vector<DeviceReply> got;
    const auto id = runner.Send(Device(), DeviceRequest::GroupSet(8, 3, {{3, "2,5,home"}}, 60),
                                [&got](const DeviceReply& r) { got.push_back(r); });
    DeviceRequestRunner::Waiting w;
    ASSERT_TRUE(runner.Find(id, w));
    EXPECT_EQ(w.address, "127.0.0.1:" + std::to_string(m_device.Port()));
    EXPECT_FALSE(w.cancellable) << "a set may act on the device";
    EXPECT_FALSE(runner.Cancel(id));
    // The refused Cancel must have left the request alone, so its reply still arrives.
    ASSERT_TRUE(Run([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].outcome, DeviceOutcome::Reply) << got[0].code;
    bool seen = false;
    for (const auto& req : m_device.Requests())
        seen = seen || req.target == "/param.cgi?action=set&camera_c3.ptz.gotopreset=2,5,home";
    EXPECT_TRUE(seen) << "the item reaches the device";
    EXPECT_EQ(m_ctrl.GetHandleIDCount(0), tamblet::kHandleCount);
}

}  // namespace

namespace {

// The items are given as 0, 1, 4, 20, 11 but go out by rising number, so remove (11) comes before
// fps (20).
TEST_F(RunnerTest, AChannelSetNamesOnlyTheItemsGivenInOneRequest) {
    AddRoute("/param.cgi?action=set", "OK\n");
    std::vector<DeviceReply> got;
    runner.Send(
        Device(),
        DeviceRequest::GroupSet(15, 3, {{0, "10.1.1.3"}, {1, "81"}, {4, "1024"}, {20, "4"}, {11, "0"}}, 60),
        [&got](const DeviceReply& r) { got.push_back(r); });
    ASSERT_TRUE(Run([&] { return !got.empty(); }));
    EXPECT_EQ(got[0].outcome, DeviceOutcome::Reply) << got[0].code;
    std::vector<std::string> targets;
    for (const auto& req : m_device.Requests()) targets.push_back(req.target);
    // Comparing the full list of targets proves there was a single request and that no item left
    // out by the caller was named, which could otherwise overwrite a setting on the device.
    EXPECT_EQ(targets,
              std::vector<std::string>{"/param.cgi?action=set&camera_c3.channel.ip=10.1.1.3&camera_c3."
                                       "channel.httpport=81&camera_c3.channel.liveformat=1024&camera_c3."
                                       "channel.remove=0&camera_c3.channel.fps=4"});
}

}  // namespace

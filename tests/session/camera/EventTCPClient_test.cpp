// The camera event receiver as a requester meets it: its answers to
// probes, watches and stops, the set-up failures it reports, the stream it
// keeps open (keep-alive on, reconnected every 5 s of the stepped clock),
// against the fake HTTP device playing cameras of the brand families.
#include "session/camera/EventTCPClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "session/camera/EventCamera.h"
#include "session/camera/EventStreams.h"
#include "tests/session/camera/EventRequester.h"
#include "tools/fakehttp/CameraPersona.h"

namespace receivertest {

using namespace std::chrono_literals;
using camevtest::ProbeOf;
using camevtest::WatchOf;
using fakehttp::CameraPersona;
using Family = CameraPersona::Family;
using Fault = CameraPersona::Fault;

constexpr int kConnected = static_cast<int>(EventCameraState::Connected);
constexpr int kReconnecting = static_cast<int>(EventCameraState::Reconnecting);
constexpr int kConfigured = static_cast<int>(EventCameraState::Configured);

void ExpectReply(const camevtest::Message& m, int32_t handle, int32_t result, uint32_t user) {
    const EventTcpReply r = m.Reply();
    EXPECT_EQ(r.handle, handle) << std::hex << m.id;
    EXPECT_EQ(r.result, result) << std::hex << m.id;
    EXPECT_EQ(r.user_value, user) << std::hex << m.id;
}

class EventReceiverTest : public testing::Test {
protected:
    void SetUp() override { rt::SetClock(&m_clock); }
    void TearDown() override {
        if (m_started) {
            EXPECT_EQ(EventTCPClient_DeInit(), 0);
        }
        rt::SetClock(nullptr);
    }
    void Start(int cameras = 4) {
        ASSERT_EQ(EventTCPClient_Init(&m_module, cameras), 0);
        m_started = true;
    }
    void Watch(const EventTcpWatchRequest& q) { m_req.Send(m_module, EventTCP_Req_Watch, q); }
    void Probe(const EventTcpProbeRequest& q) { m_req.Send(m_module, EventTCP_Req_Probe, q); }
    void Stop(uint32_t handle, uint32_t user) {
        m_req.Send(m_module, EventTCP_Req_Stop, EventTcpStopRequest{handle, user});
    }
    // Watches the persona and waits for its stream to connect.
    void WatchConnected(CameraPersona& cam, int handle, uint32_t user, int brand) {
        Watch(WatchOf("127.0.0.1", cam.HttpPort(), brand, handle, user));
        ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), handle, 0, user);
        ExpectReply(m_req.Expect(EventTCP_Ntf_Status), handle, 0, user);
        ASSERT_TRUE(camevtest::WaitForCamera(handle, kConnected));
    }
    EventCameraInfo Info(int handle) {
        EventCameraInfo info;
        EXPECT_EQ(EventTCPClient_Describe(handle, &info), 0);
        return info;
    }

    rt::ManualClock m_clock;
    camevtest::Requester m_req;
    uint16_t m_module = 0;
    bool m_started = false;
};

TEST(EventReceiverLife, StartsAndStopsAreCounted) {
    EXPECT_EQ(EventTCPClient_DeInit(), -1);
    uint16_t a = 0, b = 0;
    ASSERT_EQ(EventTCPClient_Init(&a), 0);
    ASSERT_EQ(EventTCPClient_Init(&b), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(EventTCPClient_ModuleId(), a);
    EXPECT_EQ(EventTCPClient_DeInit(), 0);
    EXPECT_EQ(EventTCPClient_ModuleId(), a);  // still running
    EXPECT_EQ(EventTCPClient_DeInit(), 0);
    EXPECT_EQ(EventTCPClient_ModuleId(), MCT_NO_MODULE);
    EXPECT_EQ(EventTCPClient_DeInit(), -1);
}

// A camera that takes the only place of the pool and stays in its set-up.
TEST_F(EventReceiverTest, AnswersWhileACameraIsBeingSetUp) {
    Start(1);
    CameraPersona silent(Family::Syaciph);
    silent.FailAll(Fault::Silence);
    ASSERT_TRUE(silent.Start());
    Watch(WatchOf("127.0.0.1", silent.HttpPort(), 17, 1, 11));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 1, 0, 11);
    ASSERT_TRUE(silent.WaitForRequests(1, 5s));

    Watch(WatchOf("127.0.0.1", silent.HttpPort(), 17, 2, 12));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 2, -9, 12);  // no free camera
    Stop(1, 99);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Stop), 1, -1, 11);  // still being set up: the camera's value
    Stop(5, 99);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Stop), 5, -3, 99);
    EventTcpWatchRequest update = WatchOf("127.0.0.1", silent.HttpPort(), 17, 5, 13);
    update.update = 1;
    Watch(update);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 5, -3, 13);
    update.handle = 1;
    Watch(update);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 1, -1, 13);  // not connected
    EXPECT_EQ(Info(1).state, static_cast<int>(EventCameraState::Configuring));
    m_req.Quiet();
}

TEST_F(EventReceiverTest, WatchesRefusedBeforeAnyRequest) {
    Start(2);
    CameraPersona cam(Family::Syaciph);
    cam.FailAll(Fault::Silence);
    ASSERT_TRUE(cam.Start());
    const uint16_t port = cam.HttpPort();
    EventTcpWatchRequest longName = WatchOf("127.0.0.1", port, 17, 3, 3);
    camevtest::Text(longName.user, "sixteen-chars-xx");
    EventTcpWatchRequest longPassword = WatchOf("127.0.0.1", port, 17, 4, 4);
    camevtest::Text(longPassword.password, "0123456789abcdef");
    struct Case {
        const char* name;
        EventTcpWatchRequest request;
        int result;
    } cases[] = {
        {"empty host", WatchOf("", port, 17, 1, 1), -4},
        {"a brand outside the table", WatchOf("127.0.0.1", port, 7, 2, 2), -7},
        {"a user name of 16 characters", longName, -4},
        {"a password of 16 characters", longPassword, -4},
        {"a host that is no address", WatchOf("camera.lan", port, 17, 5, 5), -7},
    };
    for (const Case& c : cases) {
        Watch(c.request);
        ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), c.request.handle, c.result, c.request.statusUser);
        EXPECT_EQ(EventTCPClient_Describe(c.request.handle, nullptr), -3) << c.name;
    }
    EXPECT_EQ(cam.Requests().size(), 0u);
    // A handle that is watched already.
    Watch(WatchOf("127.0.0.1", port, 17, 6, 6));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 6, 0, 6);
    Watch(WatchOf("127.0.0.1", port, 17, 6, 7));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 6, -1, 7);
}

TEST_F(EventReceiverTest, ProbesAnswerOnceAcceptedAndThenWithTheirResult) {
    Start();
    CameraPersona sony(Family::Sony);
    ASSERT_TRUE(sony.Start());
    Probe(ProbeOf("127.0.0.1", sony.HttpPort(), 6, kEventQueryInputs, 21));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Probe), 0, 0, 21);
    const auto result = m_req.Expect(EventTCP_Rsp_ProbeResult).As<EventTcpProbeResult>();
    EXPECT_EQ(result.queryKind, kEventQueryInputs);
    EXPECT_EQ(result.supported, 1);
    EXPECT_EQ(result.inputCount, 2);
    EXPECT_EQ(result.triggerModes, 7);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.user_value, 21u);

    struct Case {
        const char* name;
        EventTcpProbeRequest request;
        int ack;
        std::optional<int> status;
    } cases[] = {
        {"refused credentials",
         ProbeOf("127.0.0.1", sony.HttpPort(), 6, kEventQueryMotion, 22, "admin", "wrong"), 0, -6},
        {"no camera there", ProbeOf("127.0.0.1", 1, 30, kEventQueryMotion, 23), 0, -8},
        {"a brand outside the table",
         ProbeOf("127.0.0.1", sony.HttpPort(), 99, kEventQueryMotion, 24),
         -7,
         {}},
        {"empty host", ProbeOf("", sony.HttpPort(), 6, kEventQueryMotion, 25), -4, {}},
        {"an unknown query", ProbeOf("127.0.0.1", sony.HttpPort(), 6, 3, 26), -4, {}},
    };
    for (const Case& c : cases) {
        Probe(c.request);
        ExpectReply(m_req.Expect(EventTCP_Rsp_Probe), 0, c.ack, c.request.user_value);
        if (!c.status) continue;
        const auto r = m_req.Expect(EventTCP_Rsp_ProbeResult).As<EventTcpProbeResult>();
        EXPECT_EQ(r.status, *c.status) << c.name;
        EXPECT_EQ(r.supported, 0) << c.name;
        EXPECT_EQ(r.user_value, c.request.user_value) << c.name;
    }
    m_req.Quiet();
}

TEST_F(EventReceiverTest, AThirdProbeCannotStart) {
    Start();
    CameraPersona silent(Family::Fuho);
    silent.FailAll(Fault::Silence);
    ASSERT_TRUE(silent.Start());
    for (uint32_t user : {1u, 2u}) {
        Probe(ProbeOf("127.0.0.1", silent.HttpPort(), 52, kEventQueryInputs, user));
        ExpectReply(m_req.Expect(EventTCP_Rsp_Probe), 0, 0, user);
    }
    ASSERT_TRUE(silent.WaitForRequests(2, 5s));
    Probe(ProbeOf("127.0.0.1", silent.HttpPort(), 52, kEventQueryInputs, 3));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Probe), 0, -4, 3);
    // Both time out after 20 s, and the places are free again.
    m_clock.Advance(20s);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_req.Expect(EventTCP_Rsp_ProbeResult).As<EventTcpProbeResult>().status, -8);
    Probe(ProbeOf("127.0.0.1", silent.HttpPort(), 52, kEventQueryInputs, 4));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Probe), 0, 0, 4);
}

// Each way a set-up fails, as the requester hears it; the camera is gone.
TEST_F(EventReceiverTest, SetupFailuresAreReportedAndTheCameraReleased) {
    Start();
    struct Case {
        const char* name;
        Family family;
        int brand;
        int mask;
        std::optional<std::pair<std::size_t, Fault>> fault;
        bool motionOff;
        int result;
    } cases[] = {
        {"credentials refused", Family::Sony, 6, 3, std::make_pair(std::size_t{0}, Fault::Unauthorized),
         false, -6},
        {"motion off while motion is asked for", Family::Sony, 6, 2, {}, true, -10},
        {"a strict camera answering 404", Family::Etrovision, 10, 3,
         std::make_pair(std::size_t{1}, Fault::NotFound), false, -9},
        {"closed without a reply", Family::Etrovision, 10, 3,
         std::make_pair(std::size_t{2}, Fault::CloseWithoutReply), false, -8},
        {"a 204 where a count is read", Family::Etrovision, 10, 3,
         std::make_pair(std::size_t{2}, Fault::NoContent), false, -8},
    };
    int handle = 100;
    for (const Case& c : cases) {
        CameraPersona::Options o;
        o.motionOn = !c.motionOff;
        CameraPersona cam(c.family, o);
        if (c.fault) cam.FailRequest(c.fault->first, c.fault->second);
        ASSERT_TRUE(cam.Start());
        ++handle;
        Watch(WatchOf("127.0.0.1", cam.HttpPort(), c.brand, handle, 7, c.mask));
        ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), handle, 0, 7);
        ExpectReply(m_req.Expect(EventTCP_Ntf_Status), handle, c.result, 7);
        EXPECT_EQ(EventTCPClient_Describe(handle, nullptr), -3) << c.name;
    }
    // No camera at the address, and one that never answers.
    fakehttp::FakeHttpDevice gone;
    ASSERT_TRUE(gone.Start());
    const uint16_t port = gone.Port();
    gone.Stop();
    Watch(WatchOf("127.0.0.1", port, 10, 201, 8));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 201, 0, 8);
    ExpectReply(m_req.Expect(EventTCP_Ntf_Status), 201, -5, 8);
    CameraPersona silent(Family::Etrovision);
    silent.FailAll(Fault::Silence);
    ASSERT_TRUE(silent.Start());
    Watch(WatchOf("127.0.0.1", silent.HttpPort(), 10, 202, 9));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 202, 0, 9);
    ASSERT_TRUE(silent.WaitForRequests(1, 5s));
    m_clock.Advance(19s);
    m_req.Quiet(100ms);
    m_clock.Advance(1s);
    ExpectReply(m_req.Expect(EventTCP_Ntf_Status), 202, -2, 9);
}

TEST_F(EventReceiverTest, AConnectedCameraKeepsItsStreamOpenWithKeepAlive) {
    Start();
    CameraPersona cam(Family::Syaciph);
    ASSERT_TRUE(cam.Start());
    WatchConnected(cam, 7, 70, 17);
    const EventCameraInfo info = Info(7);
    EXPECT_EQ(info.streamPort, cam.StreamPort());
    EXPECT_NE(info.streamPort, cam.HttpPort());
    camevtest::ExpectStreamWithKeepAlive(cam);

    // An update of the connected camera answers twice with its own values.
    EventTcpWatchRequest update = WatchOf("127.0.0.1", cam.HttpPort(), 17, 7, 71, 1);
    update.update = 1;
    m_req.Send(m_module, EventTCP_Req_Watch, update);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 7, 0, 71);
    ExpectReply(m_req.Expect(EventTCP_Ntf_Status), 7, 0, 71);
    EXPECT_EQ(Info(7).connects, 1u);  // the stream stays as it is

    Stop(7, 0);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Stop), 7, 0, 70);
    EXPECT_EQ(EventTCPClient_Describe(7, nullptr), -3);
    EXPECT_TRUE(camevtest::WaitUntil([&] { return !cam.StreamConnections().front().open; }));
    m_req.Quiet();
}

TEST_F(EventReceiverTest, AfterAResetAndRefusedConnectsItRetriesEveryFiveSeconds) {
    Start();
    CameraPersona cam(Family::Syaciph);
    ASSERT_TRUE(cam.Start());
    WatchConnected(cam, 3, 30, 17);
    ASSERT_TRUE(cam.WaitForStreamConnections(1, 5s));

    cam.ResetStream();
    ASSERT_TRUE(camevtest::WaitForCamera(3, kReconnecting, 0));
    ASSERT_TRUE(cam.RefuseStream(true));
    uint32_t connects = Info(3).connects;
    for (int round = 0; round < 3; ++round) {
        m_clock.Advance(4s);
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(Info(3).connects, connects);
        m_clock.Advance(1s);
        // Refused again: idle, the next retry due.
        camevtest::WaitUntil([&] {
            const EventCameraInfo now = Info(3);
            return now.connects == connects + 1 && now.stream == 0 && now.state == kReconnecting;
        });
        ASSERT_EQ(Info(3).connects, ++connects) << "round " << round;
    }
    ASSERT_TRUE(cam.RefuseStream(false));
    m_clock.Advance(5s);
    ASSERT_TRUE(cam.WaitForStreamConnections(2, 5s));
    EXPECT_TRUE(camevtest::WaitForCamera(3, kConnected));
    m_req.Quiet();  // neither a loss nor a status
}

TEST_F(EventReceiverTest, AProvideoStreamStartsFiveSecondsAfterItsSetUp) {
    Start();
    CameraPersona cam(Family::Provideo);
    ASSERT_TRUE(cam.Start());
    Watch(WatchOf("127.0.0.1", cam.HttpPort(), 32, 9, 90));
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 9, 0, 90);
    ASSERT_TRUE(camevtest::WaitForCamera(9, kConfigured));
    m_clock.Advance(4s);
    EXPECT_TRUE(m_req.Quiet(100ms));
    EXPECT_EQ(cam.StreamConnections().size(), 0u);
    m_clock.Advance(1s);
    ExpectReply(m_req.Expect(EventTCP_Ntf_Status), 9, 0, 90);
    EXPECT_TRUE(cam.WaitForStreamConnections(1, 5s));
    EXPECT_EQ(Info(9).streamPort, cam.StreamPort());
}

// Each brand family's camera, as the fake device plays it, is set up and
// streams where its set-up said (HikVision, on port 80, is the end-to-end
// tests').
TEST_F(EventReceiverTest, EveryFamilyIsSetUpAndStreamsOnItsPort) {
    Start(16);
    const std::pair<Family, int> families[] = {
        {Family::Sony, 30},       {Family::Etrovision, 10},   {Family::Syaciph, 17},
        {Family::IQinVision, 23}, {Family::Ingrasys, 25},     {Family::Provideo, 32},
        {Family::Cnb, 47},        {Family::Etrovision2M, 48}, {Family::Fuho, 52}};
    int handle = 0;
    for (auto [family, brand] : families) {
        CameraPersona cam(family);
        ASSERT_TRUE(cam.Start());
        ++handle;
        Watch(WatchOf("127.0.0.1", cam.HttpPort(), brand, handle, handle));
        ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), handle, 0, handle);
        if (brand == 32) {
            ASSERT_TRUE(camevtest::WaitForCamera(handle, kConfigured));
            m_clock.Advance(5s);
        }
        ExpectReply(m_req.Expect(EventTCP_Ntf_Status), handle, 0, handle);
        EXPECT_EQ(Info(handle).streamPort, cam.StreamPort()) << brand;
        EXPECT_TRUE(cam.WaitForStreamConnections(1, 5s)) << brand;
        Stop(handle, 0);
        ExpectReply(m_req.Expect(EventTCP_Rsp_Stop), handle, 0, handle);
    }
}

// The local time of the stepped clock, as events carry it.
std::pair<uint32_t, uint32_t> LocalNow(const rt::ManualClock& clock) {
    const rt::TimeOfDay t = clock.Now();
    return {static_cast<uint32_t>(t.sec + rt::LocalTime(t.sec).tm_gmtoff), static_cast<uint32_t>(t.msec)};
}

// A connected camera's events go to the watch's event module with the
// watch's values; an update's filter applies to the next event at once.
TEST_F(EventReceiverTest, EventsOfAConnectedCameraReachItsEventModule) {
    Start();
    CameraPersona cam(Family::Cnb);
    ASSERT_TRUE(cam.Start());
    WatchConnected(cam, 8, 80, 46);  // event module and value 0: the sender and the status value
    ASSERT_TRUE(cam.WaitForStream(1, 5s));
    EXPECT_EQ(cam.StreamRequests(),
              (std::vector<std::string>{"GET /cnb-cgi/event.cgi HTTP/1.1\r\nAuthorization: Basic " +
                                        rt::Base64Encode("admin:secret") + "\r\nHost: 127.0.0.1\r\n\r\n"}));
    m_clock.Advance(1234ms);
    ASSERT_TRUE(cam.PushMotion());
    EventTcpEvent e = m_req.Expect(EventTCP_Ntf_Event).As<EventTcpEvent>();
    const auto [seconds, millis] = LocalNow(m_clock);
    const EventTcpEvent motion{8, kEventKindMotion, 0, 0, seconds, millis, 1, 80};
    EXPECT_EQ(std::memcmp(&e, &motion, sizeof e), 0) << e.kind << " " << e.extra << " " << e.eventUser;
    ASSERT_TRUE(cam.PushInput(1, true));  // not the watched input
    ASSERT_TRUE(cam.PushInput(0, true));
    e = m_req.Expect(EventTCP_Ntf_Event).As<EventTcpEvent>();
    EXPECT_EQ(e.kind, kEventKindInput);
    EXPECT_EQ(e.triggerType, kTriggerNormallyClosed);
    EXPECT_EQ(e.inputIndex, 0);
    EXPECT_EQ(e.extra, 0u);
    EXPECT_TRUE(m_req.Quiet(100ms));

    // Inputs only, input 1, either mode, events to another module with their own value.
    camevtest::Requester other;
    EventTcpWatchRequest update =
        WatchOf("127.0.0.1", cam.HttpPort(), 46, 8, 81, kEventKindInput, kTriggerEither);
    update.update = 1;
    update.inputIndex = 1;
    update.eventModule = other.Module();
    update.eventUser = 99;
    Watch(update);
    ExpectReply(m_req.Expect(EventTCP_Rsp_Watch), 8, 0, 81);
    ExpectReply(m_req.Expect(EventTCP_Ntf_Status), 8, 0, 81);
    ASSERT_TRUE(cam.PushMotion());
    ASSERT_TRUE(cam.PushInput(0, true));
    ASSERT_TRUE(cam.PushInput(1, true));
    e = other.Expect(EventTCP_Ntf_Event).As<EventTcpEvent>();
    EXPECT_EQ(e.kind, kEventKindInput);
    EXPECT_EQ(e.inputIndex, 1);
    // The stream was started in mode 1 and still reports it; the watch's mode 4 sends 4.
    EXPECT_EQ(e.triggerType, kTriggerEither);
    EXPECT_EQ(e.eventUser, 99u);
    EXPECT_TRUE(other.Quiet(100ms));
    EXPECT_TRUE(m_req.Quiet(100ms));
}

// One message that does not fit the 16 KiB buffer ends the watch; a parser
// that finds another protocol does too.
TEST_F(EventReceiverTest, AStreamThatCannotBeReadIsLost) {
    Start();
    CameraPersona fuho(Family::Fuho);
    ASSERT_TRUE(fuho.Start());
    WatchConnected(fuho, 1, 10, 52);
    ASSERT_TRUE(fuho.WaitForStream(1, 5s));
    ASSERT_TRUE(fuho.Push(std::string(kEventStreamBufferSize + 100, '1')));
    ExpectReply(m_req.Expect(EventTCP_Ntf_Lost), 1, -8, 10);
    EXPECT_EQ(EventTCPClient_Describe(1, nullptr), -3);
    EXPECT_TRUE(camevtest::WaitUntil([&] { return fuho.OpenStreams() == 0; }));

    // Closed, it reconnects; refused by its status line then, it is lost.
    CameraPersona sony(Family::Sony);
    ASSERT_TRUE(sony.Start());
    WatchConnected(sony, 2, 20, 6);
    ASSERT_TRUE(sony.WaitForStream(1, 5s));
    sony.FailAll(Fault::Unauthorized);
    sony.CloseStream();
    ASSERT_TRUE(camevtest::WaitForCamera(2, kReconnecting));
    m_clock.Advance(5s);
    ExpectReply(m_req.Expect(EventTCP_Ntf_Lost), 2, -8, 20);
    ASSERT_EQ(sony.StreamRequests().size(), 2u);
    m_req.Quiet(100ms);
}

TEST(EventCameraRules, EventsThroughTheWatchsFilter) {
    using S = EventCameraState;
    const EventWatchFilter connected{S::Connected, kEventKindInput | kEventKindMotion, 1,
                                     kTriggerNormallyClosed};
    auto with = [&](auto change) {
        EventWatchFilter w = connected;
        change(w);
        return w;
    };
    const struct {
        const char* name;
        EventWatchFilter watch;
        int kind, type, index;
        EventPass pass;
    } cases[] = {
        {"motion", connected, kEventKindMotion, 0, 0, {true, 0, 0}},
        {"motion before the camera is connected",
         with([](auto& w) { w.state = S::Connecting; }),
         kEventKindMotion,
         0,
         0,
         {}},
        {"motion while reconnecting",
         with([](auto& w) { w.state = S::Reconnecting; }),
         kEventKindMotion,
         0,
         0,
         {}},
        {"a kind outside the mask", connected, kEventKindVmf, 0, 0, {}},
        {"VMF in the mask",
         with([](auto& w) { w.eventMask = kEventKindVmf; }),
         kEventKindVmf,
         0,
         0,
         {true, 0, 0}},
        {"the watched input", connected, kEventKindInput, 1, 1, {true, 1, 1}},
        {"another input", connected, kEventKindInput, 1, 0, {}},
        {"a trigger type outside the mode", connected, kEventKindInput, 2, 1, {}},
        {"inputs outside the mask",
         with([](auto& w) { w.eventMask = kEventKindMotion; }),
         kEventKindInput,
         1,
         1,
         {}},
        {"mode 4 sends type 4 whatever the parser said",
         with([](auto& w) { w.triggerMode = kTriggerEither; }),
         kEventKindInput,
         1,
         1,
         {true, 4, 1}},
        {"mode 2",
         with([](auto& w) { w.triggerMode = kTriggerNormallyOpen; }),
         kEventKindInput,
         2,
         1,
         {true, 2, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventCamera_FilterEvent(c.watch, c.kind, c.type, c.index), c.pass) << c.name;
}

TEST(EventCameraRules, StreamStatusesByState) {
    using S = EventCameraState;
    using N = EventStreamAction::Notice;
    struct Case {
        S state;
        int status;
        EventStreamAction action;
    } cases[] = {
        {S::Connecting, 0, {S::Connected, N::Status, 0, false, false}},
        {S::Connecting, -5, {S::Reconnecting, N::Status, 0, true, false}},
        {S::Connecting, -2, {S::Reconnecting, N::Status, 0, true, false}},
        {S::Connecting, -3, {S::Idle, N::Status, -8, false, true}},
        {S::Connected, 0, {S::Connected, N::None, 0, false, false}},
        {S::Connected, -5, {S::Reconnecting, N::None, 0, true, false}},
        {S::Connected, -3, {S::Idle, N::Lost, -8, false, true}},
        {S::Reconnecting, 0, {S::Connected, N::None, 0, false, false}},
        {S::Reconnecting, -2, {S::Reconnecting, N::None, 0, true, false}},
        {S::Reconnecting, -3, {S::Idle, N::Lost, -8, false, true}},
        {S::Configured, 0, {S::Idle, N::None, 0, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventCamera_OnStreamStatus(c.state, c.status), c.action)
            << static_cast<int>(c.state) << " " << c.status;
    const std::pair<int, int> results[] = {{-8, -10}, {-7, -5}, {-6, -6}, {-4, -8}, {-3, -8},
                                           {-2, -2},  {-1, -9}, {-5, 0},  {-99, 0}};
    for (auto [status, result] : results) EXPECT_EQ(EventCamera_SetupResult(status), result) << status;
}

}  // namespace receivertest

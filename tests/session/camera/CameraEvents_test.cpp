// Camera events end to end: camera control started with a brand list that
// starts the event receiver, a requester module that hands it probes and
// watches through the CGI worker's requester records, and the fake HTTP
// device as SONY, Etrovision, SYACIPH, HikVision and Ingrasys cameras. The
// cameras' request logs are read back byte-exact; the streams open on their
// ports with keep-alive on and come back every 5 s of the stepped clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"
#include "session/camera/CAMCTRL.h"
#include "session/camera/CGIW.h"
#include "session/camera/EventCamera.h"
#include "session/camera/EventTCPClient.h"
#include "tests/session/camera/EventRequester.h"
#include "tests/session/control/CameraProfile.h"
#include "tools/fakehttp/CameraPersona.h"

namespace e2etest {

using namespace std::chrono_literals;
using fakehttp::CameraPersona;
using Family = CameraPersona::Family;

constexpr uint16_t kForwarded = 0x7164;

// What the requester's callback hands its module: one answer.
struct Forward {
    int32_t message;
    int32_t status;
    uint32_t tag;
    uint8_t payload[24];
};

// The requester: a module of the framework that hands the receiver its
// jobs through the worker's records and takes every answer on its module.
class TestRequester {
public:
    uint16_t Module() const { return m_inbox.Module(); }

    uint32_t Probe(const std::string& host, uint16_t port, int brand, int kind, uint32_t tag) {
        const uint32_t token = Take(CgiwList::Probes, tag);
        Post(EventTCP_Req_Probe, camevtest::ProbeOf(host, port, brand, kind, token));
        return token;
    }
    uint32_t Watch(const std::string& host, uint16_t port, int brand, int handle, uint32_t tag, int mask = 3,
                   int trigger = kTriggerNormallyClosed) {
        const uint32_t token = Take(CgiwList::Watches, tag);
        EventTcpWatchRequest q = camevtest::WatchOf(host, port, brand, handle, token, mask, trigger);
        q.eventModule = Module();  // events come here directly
        Post(EventTCP_Req_Watch, q);
        return token;
    }
    void Stop(int handle, uint32_t token) {
        Post(EventTCP_Req_Stop, EventTcpStopRequest{static_cast<uint32_t>(handle), token});
    }
    // The next answer the worker handed over.
    Forward Next(uint16_t message, std::chrono::milliseconds limit = 5s) {
        const camevtest::Message m = m_inbox.Expect(kForwarded, limit);
        Forward f{};
        if (m.payload.size() == sizeof f) std::memcpy(&f, m.payload.data(), sizeof f);
        EXPECT_EQ(f.message, message) << std::hex << "got 0x" << f.message;
        return f;
    }
    bool Quiet(std::chrono::milliseconds limit = 200ms) { return m_inbox.Quiet(limit); }
    // The next event, sent straight to this module.
    EventTcpEvent NextEvent(std::chrono::milliseconds limit = 5s) {
        return m_inbox.Expect(EventTCP_Ntf_Event, limit).As<EventTcpEvent>();
    }

private:
    static void Hand(int status, const void* payload, uintptr_t module, uintptr_t tag, int message) {
        Forward f{};
        f.message = message;
        f.status = status;
        f.tag = static_cast<uint32_t>(tag);
        std::memcpy(f.payload, payload, message == EventTCP_Rsp_ProbeResult ? 24 : 12);
        MCT_SendMessage(static_cast<uint16_t>(module), kForwarded, 0, static_cast<uint16_t>(module), 0, 0, &f,
                        sizeof f);
    }
    uint32_t Take(CgiwList list, uint32_t tag) {
        const uint32_t token = CGIW_TakeRequester(list, Hand, Module(), tag);
        EXPECT_NE(token, 0u);
        return token;
    }
    template <class T>
    void Post(uint16_t id, const T& payload) {
        // Sent as the worker's reply module, so the answers reach its records.
        m_inbox.Send(CGIW_EventReceiverModule(), id, payload, CGIW_EventReplyModule());
    }

    camevtest::Requester m_inbox;
};

// A loopback address of this process's own, so that the fixed port 80 of a
// HikVision stream is not shared with another test process.
std::string OwnLoopback() {
    const unsigned pid = static_cast<unsigned>(getpid());
    return "127.34." + std::to_string((pid >> 8) & 0xFF) + "." + std::to_string(1 + pid % 254);
}

EventTcpProbeResult ProbeOf(const Forward& f) {
    EventTcpProbeResult r{};
    std::memcpy(&r, f.payload, sizeof r);
    return r;
}

class CameraEventsTest : public testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&m_clock);
        cameratest::InstallEngine();
        CamCtrlConfig config;
        config.brand = 6;
        ASSERT_EQ(CAMCTRL_Init(config), 0);
        ASSERT_TRUE(CGIW_EventModulesStarted());
        m_requester = std::make_unique<TestRequester>();
    }
    void TearDown() override {
        m_requester.reset();
        CAMCTRL_Shutdown();
        EXPECT_EQ(EventTCPClient_ModuleId(), MCT_NO_MODULE);
        cameratest::RemoveEngine();
        rt::SetClock(nullptr);
    }
    // The requests a camera received: method, target and body.
    static std::vector<std::string> Log(const CameraPersona& cam) {
        std::vector<std::string> out;
        for (const auto& r : cam.Requests()) {
            EXPECT_EQ(r.Header("Authorization"), "Basic " + rt::Base64Encode("admin:secret")) << r.target;
            out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
        }
        return out;
    }
    rt::ManualClock m_clock;
    std::unique_ptr<TestRequester> m_requester;
};

TEST_F(CameraEventsTest, ProbeResultsArrive) {
    struct Case {
        Family family;
        const char* address;
        int brand;
        int kind;
        bool supported;
        int triggerModes;
        int inputs;
        std::vector<std::string> log;
    } cases[] = {
        {Family::Sony,
         "127.0.0.6",
         6,
         kEventQueryInputs,
         true,
         7,
         2,
         {"GET /command/inquiry.cgi?inq=system"}},
        {Family::Etrovision, "127.0.0.10", 10, kEventQueryInputs, true, 3, 2, {"GET /common/info.cgi"}},
        {Family::Syaciph,
         "127.0.0.17",
         17,
         kEventQueryMotion,
         true,
         0,
         0,
         {"GET /nvc-cgi/admin/param.cgi?action=list&group=Event"}},
        {Family::HikVision, "127.0.0.35", 34, kEventQueryInputs, true, 3, 1, {"GET /IO/inputs"}},
        {Family::Ingrasys,
         "127.0.0.25",
         25,
         kEventQueryMotion,
         true,
         0,
         0,
         {"GET /operator/get_param.cgi?surveillance.motion0.control"}},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        CameraPersona::Options o;
        o.stream = false;  // a probe opens no stream
        CameraPersona cam(c.family, o);
        ASSERT_TRUE(cam.Start(c.address));
        m_requester->Probe(c.address, cam.HttpPort(), c.brand, c.kind, ++tag);
        const Forward f = m_requester->Next(EventTCP_Rsp_ProbeResult);
        EXPECT_EQ(f.tag, tag);
        EXPECT_EQ(f.status, 0);
        const EventTcpProbeResult r = ProbeOf(f);
        EXPECT_EQ(r.queryKind, c.kind) << c.address;
        EXPECT_EQ(r.supported, c.supported ? 1 : 0) << c.address;
        EXPECT_EQ(r.triggerModes, c.triggerModes) << c.address;
        EXPECT_EQ(r.inputCount, c.inputs) << c.address;
        EXPECT_EQ(Log(cam), c.log) << c.address;
    }
    EXPECT_TRUE(m_requester->Quiet());  // the acknowledgements needed no call
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Probes), 0);
}

TEST_F(CameraEventsTest, EachSetUpConfiguresTheCameraAndOpensItsStream) {
    const std::string nvc = "GET /nvc-cgi/admin/param.cgi?action=";
    struct Case {
        Family family;
        const char* address;
        int brand;
        CameraPersona::Options options;
        std::vector<std::string> log;
    };
    CameraPersona::Options noAlarmData;
    noAlarmData.sonyAlarmData = "";
    CameraPersona::Options oneInput;
    oneInput.inputs = 1;
    const Case cases[] = {
        {Family::Sony,
         "127.0.0.6",
         6,
         noAlarmData,
         {"GET /command/inquiry.cgi?inq=system",
          "GET /command/motiondetection.cgi?MdAlarmData=on&MdWin1=on"}},
        {Family::Etrovision,
         "127.0.0.10",
         10,
         oneInput,
         {"GET /config/motion.cgi?enable=yes",
          "GET /config/event.cgi?name=1&event=md1&action=none&schedule=always", "GET /common/info.cgi",
          "GET /config/event.cgi?name=2&event=input1&action=none&schedule=always",
          "GET /config/event_input.cgi?input=1&type=NC"}},
        {Family::Syaciph,
         "127.0.0.17",
         17,
         oneInput,
         {nvc + "update&group=Event.Notify.tcp&enable=yes", nvc + "update&group=Event.Rule.di&tcp=yes",
          nvc + "update&group=Event.Rule.md&tcp=yes", nvc + "update&group=MD&enable=yes",
          nvc + "update&group=MD.Ch1&enable=yes", nvc + "update&group=MD.Ch1.Z0&enable=yes",
          nvc + "list&group=DIDO.DI.nbrofchannel", nvc + "update&group=DIDO.Map.DI.Ch0&type=nc&elapse=0",
          nvc + "list&group=Event"}},
        {Family::Ingrasys,
         "127.0.0.25",
         25,
         CameraPersona::Options{},
         {"GET /operator/get_param.cgi?surveillance.motion0.control",
          "GET /operator/get_param.cgi?system.feature.alarm_num",
          "GET /operator/set_param.cgi?surveillance.alarm0.control=1&surveillance.eventdido.di_initial=0",
          "GET /operator/set_param.cgi?surveillance.alarm1.control=1&surveillance.eventdido.di_initial_2=0",
          "GET /operator/get_param.cgi?network.http.port"}},
    };
    int handle = 0;
    for (const Case& c : cases) {
        CameraPersona cam(c.family, c.options);
        ASSERT_TRUE(cam.Start(c.address));
        ++handle;
        const uint32_t token = m_requester->Watch(c.address, cam.HttpPort(), c.brand, handle, handle);
        const Forward status = m_requester->Next(EventTCP_Ntf_Status);
        EXPECT_EQ(status.status, 0) << c.address;
        EXPECT_EQ(status.tag, static_cast<uint32_t>(handle));
        EXPECT_EQ(Log(cam), c.log) << c.address;
        EventCameraInfo info;
        ASSERT_EQ(EventTCPClient_Describe(handle, &info), 0);
        EXPECT_EQ(info.streamPort, cam.StreamPort()) << c.address;
        camevtest::ExpectStreamWithKeepAlive(cam);
        m_requester->Stop(handle, token);
        const Forward stopped = m_requester->Next(EventTCP_Rsp_Stop);
        EXPECT_EQ(stopped.status, 0);
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Watches), 0);
}

// HikVision is programmed with PUTs and restarts; its stream is on port 80,
// refused while it restarts and retried every 5 s until it is back.
TEST_F(CameraEventsTest, AHikVisionCameraIsProgrammedRestartsAndIsWatchedOnPort80) {
    const std::string address = OwnLoopback();
    CameraPersona cam(Family::HikVision);
    ASSERT_TRUE(cam.Start(address));
    m_requester->Watch(address, cam.HttpPort(), 34, 1, 1);
    // The first refused connect reports the watch on; retries are silent.
    EXPECT_EQ(m_requester->Next(EventTCP_Ntf_Status).status, 0);
    const auto body = [](const std::string& xml) { return xml + "\n"; };
    const std::vector<std::string> log = {
        "PUT /MotionDetection/1 " +
            body("<MotionDetection><id>1</id><enabled>true</enabled></MotionDetection>"),
        "PUT /IO/inputs/1 " + body("<IOInputPort><id>1</id><triggering>low</triggering></IOInputPort>"),
        "PUT /Event/triggers/1 " +
            body("<EventTrigger><id>1</id><eventType>IO</eventType><eventDescription>IO Event is detected"
                 "</eventDescription><inputIOPortID>1</inputIOPortID><EventTriggerNotificationList>"
                 "<EventTriggerNotification><id>1</id></EventTriggerNotification></"
                 "EventTriggerNotificationList>"
                 "</EventTrigger>"),
        "PUT /Event/triggers/2 " +
            body("<EventTrigger><id>2</id><eventType>VMD</eventType><eventDescription>VMD Event is detected"
                 "</eventDescription><EventTriggerNotificationList><EventTriggerNotification><id>1</id>"
                 "</EventTriggerNotification></EventTriggerNotificationList></EventTrigger>"),
        "PUT /Event/schedule " +
            body("<EventSchedule><TimeBlockList><TimeBlock><TimeRange><beginTime>0:0</beginTime>"
                 "<endTime>24:0</endTime></TimeRange></TimeBlock></TimeBlockList></EventSchedule>"),
        "PUT /System/reboot " + body("<root/>"),
    };
    EXPECT_EQ(Log(cam), log);
    for (const auto& r : cam.Requests()) EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));
    EventCameraInfo info;
    ASSERT_EQ(EventTCPClient_Describe(1, &info), 0);
    EXPECT_EQ(info.streamPort, 80);
    EXPECT_TRUE(cam.Restarting());
    ASSERT_TRUE(camevtest::WaitForCamera(1, static_cast<int>(EventCameraState::Reconnecting), 0));
    m_clock.Advance(5s);  // still restarting: refused again
    ASSERT_TRUE(camevtest::WaitForCamera(1, static_cast<int>(EventCameraState::Reconnecting), 0));
    if (!cam.FinishRestart()) GTEST_SKIP() << "port 80 of " << address << " cannot be opened here";
    m_clock.Advance(5s);
    camevtest::ExpectStreamWithKeepAlive(cam);
    EXPECT_TRUE(camevtest::WaitForCamera(1, static_cast<int>(EventCameraState::Connected)));
    EXPECT_TRUE(m_requester->Quiet());
}

TEST_F(CameraEventsTest, AfterAResetAndRefusedConnectsTheStreamComesBackEveryFiveSecondsUntilStopped) {
    CameraPersona cam(Family::Ingrasys);
    ASSERT_TRUE(cam.Start("127.0.0.25"));
    const uint32_t token = m_requester->Watch("127.0.0.25", cam.HttpPort(), 25, 4, 4);
    EXPECT_EQ(m_requester->Next(EventTCP_Ntf_Status).status, 0);
    camevtest::ExpectStreamWithKeepAlive(cam);

    cam.ResetStream();
    ASSERT_TRUE(camevtest::WaitForCamera(4, static_cast<int>(EventCameraState::Reconnecting), 0));
    ASSERT_TRUE(cam.RefuseStream(true));
    for (int round = 0; round < 2; ++round) {
        EventCameraInfo before;
        ASSERT_EQ(EventTCPClient_Describe(4, &before), 0);
        m_clock.Advance(5s);
        EventCameraInfo now;
        camevtest::WaitUntil([&] {
            return EventTCPClient_Describe(4, &now) == 0 && now.connects == before.connects + 1 &&
                   now.stream == 0;
        });
        EXPECT_EQ(now.connects, before.connects + 1);
        EXPECT_EQ(now.state, static_cast<int>(EventCameraState::Reconnecting));
    }
    ASSERT_TRUE(cam.RefuseStream(false));
    m_clock.Advance(4s);
    EXPECT_TRUE(m_requester->Quiet(100ms));
    EXPECT_EQ(cam.StreamConnections().size(), 1u);  // the one reset
    m_clock.Advance(1s);
    ASSERT_TRUE(cam.WaitForStreamConnections(2, 5s));
    camevtest::ExpectStreamWithKeepAlive(cam);
    EXPECT_TRUE(camevtest::WaitForCamera(4, static_cast<int>(EventCameraState::Connected)));
    EXPECT_TRUE(m_requester->Quiet());  // no loss was reported

    m_requester->Stop(4, token);
    EXPECT_EQ(m_requester->Next(EventTCP_Rsp_Stop).status, 0);
    EXPECT_TRUE(camevtest::WaitUntil([&] { return !cam.StreamConnections().back().open; }));
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Watches), 0);
}

// Each camera's motion and input arrive once as event messages; a stall,
// garbage, a reset in the middle of an event and a close lose no later one;
// a stop closes the stream.
TEST_F(CameraEventsTest, AlarmsOfEachCameraArriveOnceThroughItsFaults) {
    struct Case {
        Family family;
        std::string address;
        int brand;
        int trigger;     // the watch's trigger mode
        uint32_t extra;  // what its motion events carry
        int inputType;   // the trigger type its input event arrives with
    };
    const Case cases[] = {
        {Family::Sony, "127.0.0.6", 6, kTriggerNormallyOpen, 0, kTriggerNormallyOpen},
        {Family::HikVision, OwnLoopback(), 34, kTriggerNormallyClosed, 1, kTriggerNormallyClosed},
        {Family::Etrovision, "127.0.0.10", 10, kTriggerNormallyOpen, 0, kTriggerNormallyOpen},
        {Family::Fuho, "127.0.0.52", 52, kTriggerEither, 0, kTriggerEither},
    };
    bool noPort80 = false;
    int handle = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand);
        CameraPersona cam(c.family);
        ASSERT_TRUE(cam.Start(c.address));
        ++handle;
        const uint32_t token =
            m_requester->Watch(c.address, cam.HttpPort(), c.brand, handle, handle, 3, c.trigger);
        EXPECT_EQ(m_requester->Next(EventTCP_Ntf_Status).status, 0);
        if (c.family == Family::HikVision) {
            ASSERT_TRUE(
                camevtest::WaitForCamera(handle, static_cast<int>(EventCameraState::Reconnecting), 0));
            if (!cam.FinishRestart()) {
                noPort80 = true;
                m_requester->Stop(handle, token);
                m_requester->Next(EventTCP_Rsp_Stop);
                continue;
            }
            m_clock.Advance(5s);
        }
        std::size_t streams = 1;
        ASSERT_TRUE(cam.WaitForStream(streams, 5s));
        ASSERT_TRUE(camevtest::WaitForCamera(handle, static_cast<int>(EventCameraState::Connected)));
        EXPECT_EQ(cam.StreamRequests().back().substr(0, 4 + cam.StreamPath().size()),
                  "GET " + cam.StreamPath());

        const auto expectMotion = [&] {
            const EventTcpEvent e = m_requester->NextEvent();
            const rt::TimeOfDay now = m_clock.Now();
            const EventTcpEvent want{handle,
                                     kEventKindMotion,
                                     0,
                                     0,
                                     static_cast<uint32_t>(now.sec + rt::LocalTime(now.sec).tm_gmtoff),
                                     static_cast<uint32_t>(now.msec),
                                     c.extra,
                                     token};
            EXPECT_EQ(std::memcmp(&e, &want, sizeof e), 0)
                << "kind " << e.kind << " extra " << e.extra << " at " << e.seconds;
        };
        const auto expectInput = [&] {
            const EventTcpEvent e = m_requester->NextEvent();
            EXPECT_EQ(e.handle, handle);
            EXPECT_EQ(e.kind, kEventKindInput);
            EXPECT_EQ(e.triggerType, c.inputType);
            EXPECT_EQ(e.inputIndex, 0);
            EXPECT_EQ(e.extra, 0u);
            EXPECT_EQ(e.eventUser, token);  // the status value: the watch names no event value
        };
        // A motion and an input, once each (their ends bring nothing).
        ASSERT_TRUE(cam.PushMotion(true));
        expectMotion();
        cam.PushMotion(false);
        ASSERT_TRUE(cam.PushInput(0, true));
        expectInput();
        cam.PushInput(0, false);
        EXPECT_TRUE(m_requester->Quiet(100ms));

        // A stall of 3 s in the middle of a message: the event once, when the rest arrives.
        cam.StallAfter(2);
        ASSERT_TRUE(cam.PushMotion(true));
        m_clock.Advance(3s);
        EXPECT_TRUE(m_requester->Quiet(100ms));
        ASSERT_TRUE(cam.Resume());
        expectMotion();
        cam.PushMotion(false);

        // Garbage: the next event still arrives.
        ASSERT_TRUE(cam.PushGarbage());
        ASSERT_TRUE(cam.PushMotion(true));
        expectMotion();
        cam.PushMotion(false);

        // A reset in the middle of an event: back within 5 s, the half event never reported.
        const std::string half = cam.MotionEvent(true);
        ASSERT_TRUE(cam.Push(half.substr(0, half.size() / 2)));
        cam.MotionEvent(false);  // over while the stream was down
        cam.ResetStream();
        ASSERT_TRUE(camevtest::WaitForCamera(handle, static_cast<int>(EventCameraState::Reconnecting)));
        m_clock.Advance(5s);
        ASSERT_TRUE(cam.WaitForStream(++streams, 5s));
        ASSERT_TRUE(camevtest::WaitForCamera(handle, static_cast<int>(EventCameraState::Connected)));
        EXPECT_TRUE(m_requester->Quiet(100ms));
        ASSERT_TRUE(cam.PushInput(0, true));
        expectInput();
        cam.PushInput(0, false);

        // The camera closes its stream: back within 5 s.
        cam.CloseStream();
        ASSERT_TRUE(camevtest::WaitForCamera(handle, static_cast<int>(EventCameraState::Reconnecting)));
        m_clock.Advance(5s);
        ASSERT_TRUE(cam.WaitForStream(++streams, 5s));
        ASSERT_TRUE(camevtest::WaitForCamera(handle, static_cast<int>(EventCameraState::Connected)));
        ASSERT_TRUE(cam.PushMotion(true));
        expectMotion();
        EXPECT_TRUE(m_requester->Quiet(100ms));  // neither a loss nor a status

        // A stop closes the stream.
        m_requester->Stop(handle, token);
        EXPECT_EQ(m_requester->Next(EventTCP_Rsp_Stop).status, 0);
        EXPECT_TRUE(camevtest::WaitUntil([&] { return cam.OpenStreams() == 0; }));
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::Watches), 0);
    if (noPort80)
        GTEST_SKIP() << "port 80 of " << OwnLoopback() << " cannot be opened here: HikVision not run";
}

}  // namespace e2etest

// Camera event set-up end to end: camera control started with a brand of
// the set-up engine, a requester module that hands the engine its jobs with
// the CGI worker's requester records, and the fake HTTP device as SYACIPM,
// AVTECH, PCC, Canon and Alinking cameras. The cameras' request logs are
// read back byte-exact; the SetupId a set-up returns drives its removal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "session/camera/CAMCTRL.h"
#include "session/camera/CGIW.h"
#include "session/camera/IOSetting.h"
#include "tests/session/camera/IoRowsSupport.h"
#include "tests/session/camera/SetupRequester.h"
#include "tests/session/control/CameraProfile.h"
#include "tools/fakehttp/EventSetupPersona.h"

namespace setupe2etest {

using namespace std::chrono_literals;
using fakehttp::EventSetupPersona;
using Family = EventSetupPersona::Family;
using Strings = std::vector<std::string>;
using setupe2e::Forward;
using setupe2e::SetupRequester;

class EventSetupEndToEndTest : public setupe2e::SetupStation {};

TEST_F(EventSetupEndToEndTest, EachQueryResultArrives) {
    struct Case {
        Family family;
        uint32_t brand;
        int kind;
        std::vector<int32_t> result;  // QueryKind, Supported | InputCount << 16, TriggerModes, Extra
        Strings log;
    } cases[] = {
        {Family::Syacipm,
         16,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 0},
         {"GET /enc-cgi/admin/param.cgi?action=remove&group=EventServers.TCP.T0",
          "GET /enc-cgi/io/input.cgi?checkactive=1,2"}},
        {Family::Avtech,
         4,
         kIoQueryMotion,
         {2, 1, 0, 0},
         {"GET /cgi-bin/user/Config.cgi?action=get&category=Notification.*"}},
        {Family::Pcc,
         3,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 7, 0},
         {"GET /Get?Func=Sensor&Kind=1", "GET /Get?Func=Sensor&Kind=2",
          "GET /Get?Func=ImageTransfer&Kind=1"}},
        {Family::Canon,
         13,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 1},
         {"GET /admin/-set-?lg=en&pa=h&pt=4&sp00=0"}},
        {Family::Alinking,
         24,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 0},
         {"GET /param.cgi?action=list&group=Input.NbrOfInputs"}},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        m_requester->Job(cam.Port(), c.brand, kIoQuery, c.kind, iorows::None(), ++tag);
        const Forward f = m_requester->Next(IO_Rsp_Query);
        EXPECT_EQ(f.tag, tag);
        EXPECT_EQ(f.status, 0);
        EXPECT_EQ(std::vector<int32_t>(f.words + 1, f.words + 5), c.result) << c.brand;
        EXPECT_EQ(cam.Log(), c.log) << c.brand;
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupEndToEndTest, SetUpsConfigureTheCameraAndTheirSetupIdRemovesIt) {
    const std::string syacipm = "GET /enc-cgi/admin/param.cgi?action=";
    const std::string actions5 = syacipm +
                                 "add&group=Event.E5.Actions&Event.E5.Actions.A.Server=T3&Event.E5.Actions.A."
                                 "Message=GET%20/alarm?Message=cam3"
                                 "%20HTTP/1.1\\r\\nHost:%20127.0.0.9\\r\\n\\r\\n";
    const std::string actions6 = syacipm +
                                 "add&group=Event.E6.Actions&Event.E6.Actions.A.Server=T4&Event.E6.Actions.A."
                                 "Message=GET%20/alarm?Message=cam3"
                                 "%20HTTP/1.1\\r\\nHost:%20127.0.0.9\\r\\n\\r\\n";
    const std::string pccTail =
        "&PostEnable=1&PostIntervalPer=1000&PostIntervalNum=1&PostNum=1&PreEnable=1&PreIntervalPer=1000"
        "&PreIntervalNum=1&PreNum=1&TMode=16&MMode=128&MHttpUrl=http://";
    const std::string avtech = "GET /cgi-bin/user/Config.cgi?action=";
    const std::string canon =
        "GET /admin/-set-?lg=en&pa=h&pt=4&ja03=2&jc01-0=1&jc02-0=http://127.0.0.9:8080/alarm"
        "?Message=cam3&";
    const std::string alinkingServer =
        "&EventServers.HTTP.H0.Login=&EventServers.HTTP.H0.Password=&EventServers.HTTP.H0.Proxy="
        "&EventServers.HTTP.H0.ProxyPort=&EventServers.HTTP.H0.ProxyLogin=&EventServers.HTTP.H0."
        "ProxyPassword="
        "&EventServers.HTTP.H0.Address=127.0.0.9&EventServers.HTTP.H0.Port=8080";
    struct Case {
        Family family;
        uint32_t brand;
        int setupIdInput;
        int setupIdMotion;
        Strings input, motion, removeInput, removeMotion;  // a removal is checked when given
    } cases[] = {
        {Family::Syacipm,
         16,
         (3 * 256 + 5) * 256,
         (4 * 256 + 6) * 256,
         {syacipm + "add&group=EventServers.TCP&EventServers.TCP.T.Name=InputTcpServer"
                    "&EventServers.TCP.T.Address=127.0.0.9&EventServers.TCP.T.Port=8080",
          syacipm + "add&Event.E.Name=DigitalInput&Event.E.HWInputs=1xxx&Event.E.Image=1&&"
                    "Event.E.MinimumTriggerInterval=00:00:01",
          actions5},
         {"GET /enc-cgi/operator/param.cgi?action=list&group=Motion.M0",
          syacipm + "add&group=EventServers.TCP&EventServers.TCP.T.Name=MotionTcpServer"
                    "&EventServers.TCP.T.Address=127.0.0.9&EventServers.TCP.T.Port=8080",
          syacipm + "add&group=Event&Event.E.Name=MotionDetection&Event.E.SWInput=M0", actions6},
         {syacipm + "remove&group=Event.E5", syacipm + "remove&group=EventServers.TCP.T3"},
         {syacipm + "remove&group=Event.E6", syacipm + "remove&group=EventServers.TCP.T4"}},
        {Family::Avtech,
         4,
         0,
         0,
         {avtech + "set&Notification.Trigger.Alarm=ENABLE&Notification.Trigger.HttpNotify.Enable=ENABLE"
                   "&Notification.Trigger.HttpNotify.ServerURL=127.0.0.9:8080/alarm"
                   "&Notification.Trigger.HttpNotify.AlarmMsg=Message=cam3"},
         {avtech + "get&category=Camera.Detection.*",
          avtech + "set&Notification.Trigger.Motion=ENABLE&Notification.Trigger.HttpNotify.Enable=ENABLE"
                   "&Notification.Trigger.HttpNotify.ServerURL=127.0.0.9:8080/alarm"
                   "&Notification.Trigger.HttpNotify.MotionMsg=Message=cam3"},
         {},
         {}},
        {Family::Pcc,
         3,
         1,
         1,
         {"GET /Set?Func=ImageTransfer&Kind=2&TaskEnable=1&TCondition=1&Trigger=2" + pccTail +
          "127.0.0.9:8080/alarm?Message=cam3"},
         {"GET /Set?Func=ImageTransfer&Kind=1&TaskEnable=1&TCondition=4" + pccTail +
          "127.0.0.9:8080/alarm?Message=cam3"},
         {"GET /Set?Func=ImageTransfer&Kind=2&TaskEnable=0&TCondition=1&Trigger=2" + pccTail +
          "xxx/yyy?Message=zzz"},
         {}},
        {Family::Canon,
         13,
         1,
         1,
         {canon + "sp00=1&sp30-0=1&sp91-0=1"},
         {"GET /admin/-set-?el=oi10", canon + "oa00=1&oj30-0=1&oj91-0=1"},
         {},
         {}},
        {Family::Alinking,
         24,
         0,
         257,
         {"GET /param.cgi?action=update&Input.I0.Trig=open",
          "GET /param.cgi?action=update&EventServers.HTTP.H0.Name=InputServer0" + alinkingServer},
         {"GET /param.cgi?action=list&group=Motion.M0.Enable"},
         {"GET /param.cgi?action=remove&group=Event.E0&group=EventServers.HTTP.H0"},
         {"GET /param.cgi?action=remove&group=Event.E1&group=EventServers.HTTP.H1"}},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        // Kind 1, then kind 4: each log is the camera's requests of that job.
        std::size_t seen = 0;
        auto logSince = [&] {
            const Strings all = cam.Log();
            Strings out(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
            seen = all.size();
            return out;
        };
        m_requester->Job(cam.Port(), c.brand, kIoSetInput, 0, iorows::Input(0, 1), ++tag);
        const Forward input = m_requester->Next(IO_Rsp_SetInput);
        EXPECT_EQ(input.tag, tag);
        EXPECT_EQ(std::vector<int32_t>(input.words, input.words + 3),
                  (std::vector<int32_t>{input.words[0], 0, c.setupIdInput}))
            << c.brand;
        Strings log = logSince();
        // Alinking's event text is long: its first requests are enough here.
        if (c.family == Family::Alinking) {
            EXPECT_EQ(log.size(), 3u);
            log.resize(std::min<std::size_t>(log.size(), 2));
        }
        EXPECT_EQ(log, c.input) << c.brand;

        m_requester->Job(cam.Port(), c.brand, kIoSetMotion, 0, iorows::Motion(), ++tag);
        const Forward motion = m_requester->Next(IO_Rsp_SetMotion);
        EXPECT_EQ(motion.words[1], 0) << c.brand;
        EXPECT_EQ(motion.words[2], c.setupIdMotion) << c.brand;
        log = logSince();
        if (c.family == Family::Alinking) {
            EXPECT_EQ(log.size(), 3u);
            log.resize(std::min<std::size_t>(log.size(), 1));
        }
        EXPECT_EQ(log, c.motion) << c.brand;

        if (!c.removeInput.empty()) {
            m_requester->Job(cam.Port(), c.brand, kIoRemoveInput, 0,
                             iorows::Removal(static_cast<uint32_t>(input.words[2])), ++tag);
            EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveInput).words[1], 0);
            EXPECT_EQ(logSince(), c.removeInput) << c.brand;
        }
        if (!c.removeMotion.empty()) {
            m_requester->Job(cam.Port(), c.brand, kIoRemoveMotion, 0,
                             iorows::Removal(static_cast<uint32_t>(motion.words[2])), ++tag);
            EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveMotion).words[1], 0);
            EXPECT_EQ(logSince(), c.removeMotion) << c.brand;
        }
        for (const auto& r : cam.Requests()) EXPECT_TRUE(r.authorised) << r.target;
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupEndToEndTest, ASilentCameraNeverHoldsTheRequester) {
    EventSetupPersona silent(Family::Canon);
    ASSERT_TRUE(silent.Start());
    silent.FailAll(EventSetupPersona::Fault::Silence);
    EventSetupPersona answering(Family::Alinking);
    ASSERT_TRUE(answering.Start());

    m_requester->Job(silent.Port(), 13, kIoSetInput, 0, iorows::Input(0, 1), 1);
    ASSERT_TRUE(silent.WaitForRequests(1, 5s));
    // While it waits for the silent camera, another job comes and goes.
    m_requester->Job(answering.Port(), 24, kIoQuery, kIoQueryMotion, iorows::None(), 2);
    const Forward other = m_requester->Next(IO_Rsp_Query);
    EXPECT_EQ(other.tag, 2u);
    EXPECT_EQ(other.words[2], 1);  // Supported
    EXPECT_TRUE(m_requester->Quiet());

    m_clock.Advance(std::chrono::seconds(kIoTimeoutSec) + 1ms);
    const Forward late = m_requester->Next(IO_Rsp_SetInput);
    EXPECT_EQ(late.tag, 1u);
    EXPECT_EQ(late.words[1], kIoTimedOut);
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupEndToEndTest, TheSystemsOwnBrandStartsNoSetUpEngine) {
    CAMCTRL_Shutdown();
    EXPECT_EQ(IO_ModuleId(), MCT_NO_MODULE);
    CamCtrlConfig own;
    ASSERT_EQ(CAMCTRL_Init(own), 0);
    EXPECT_EQ(IO_ModuleId(), MCT_NO_MODULE);
    CAMCTRL_Shutdown();
    CamCtrlConfig config;
    config.brand = 16;
    ASSERT_EQ(CAMCTRL_Init(config), 0);  // for TearDown
}

}  // namespace setupe2etest

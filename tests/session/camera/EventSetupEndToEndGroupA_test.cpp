// Camera event set-up end to end with the AMTK, Zavio_2M, Gemtek, Compro,
// ZAVIO and Solvitek rows: camera control started, the test requester over
// the message framework, and the fake HTTP device as each camera. Queries
// answer; AMTK, Gemtek and Zavio_2M set-ups configure the camera (its request
// log read back byte-exact) and their SetupId removes what they made; a full
// or refusing camera, a failed step and a silent camera end the job as the
// row says.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "session/camera/IOSetting.h"
#include "tests/session/camera/EventSetupRequester.h"
#include "tests/session/camera/IoRowsGroupATexts.h"
#include "tests/session/camera/IoRowsSupport.h"
#include "tools/fakehttp/EventSetupPersona.h"

namespace setupe2egroupatest {

using namespace std::chrono_literals;
using fakehttp::EventSetupPersona;
using Family = EventSetupPersona::Family;
using Fault = EventSetupPersona::Fault;
using Strings = std::vector<std::string>;
using namespace grouparows;

class EventSetupEndToEndGroupATest : public setupe2e::EngineTest {};
using setupe2e::Forward;

// "GET <text>" for a request text without "$", "POST <path> <body>" for one with it.
std::string Logged(const std::string& text) {
    const std::size_t dollar = text.find('$');
    if (dollar == std::string::npos) return "GET " + text;
    return "POST " + text.substr(0, dollar) + " " + text.substr(dollar + 1);
}
Strings Logged(const Strings& texts) {
    Strings out;
    for (const std::string& t : texts) out.push_back(Logged(t));
    return out;
}

// The camera's requests since the last call.
class LogReader {
public:
    explicit LogReader(const EventSetupPersona& cam) : m_cam(cam) {}
    Strings Since() {
        const Strings all = m_cam.Log();
        Strings out(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, all.size())), all.end());
        m_seen = all.size();
        return out;
    }

private:
    const EventSetupPersona& m_cam;
    std::size_t m_seen = 0;
};

TEST_F(EventSetupEndToEndGroupATest, EachQueryResultArrives) {
    struct Case {
        Family family;
        uint32_t brand;
        int kind;
        std::vector<int32_t> result;  // QueryKind, Supported | InputCount << 16, TriggerModes, Extra
        Strings log;
    } cases[] = {
        {Family::Amtk,
         18,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 0},
         {"GET " + kAmtk + "list&group=Input.NbrOfInputs"}},
        {Family::Amtk, 33, kIoQueryMotion, {2, 1, 0, 0}, {"GET /config.cgi?action=list&group=Motion"}},
        {Family::Zavio2m,
         54,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 7, 0},
         {"GET " + kZ2Admin + "list&group=Input.NbrOfInputs"}},
        {Family::Gemtek,
         14,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 1},
         {"GET /cgi-bin/event.cgi?action=getHttp", "GET /cgi-bin/capability.cgi?action=get"}},
        {Family::Gemtek,
         50,
         kIoQueryMotion,
         {2, 1, 0, 1},
         {"GET /cgi-bin/event.cgi?action=getHttp", "GET /cgi-bin/capability.cgi?action=get"}},
        {Family::Compro,
         40,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 4, 1},
         {"GET /cgi-bin/view/list_param.cgi?Action=List&Group=HttpServer",
          "GET /cgi-bin/admin/param2.cgi?Action=List&Group=IO"}},
        {Family::Zavio,
         19,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 0},
         {"GET /cgi-bin/admin/param?action=list&group=Input.NbrOfInputs"}},
        {Family::Zavio,
         31,
         kIoQueryMotion,
         {2, 1, 0, 0},
         {"GET /cgi-bin/admin/param?action=list&group=HTTPEvent.Alarm.Motion"}},
        {Family::Solvitek,
         41,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 7, 1},
         {"GET /goform/Parameters?Act=1&Page=15", "GET /goform/Parameters?Act=1&Page=20"}},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        m_requester->Job(cam.Port(), c.brand, kIoQuery, c.kind, iorows::None(), ++tag);
        const Forward f = m_requester->Next(IO_Rsp_Query);
        EXPECT_EQ(f.tag, tag);
        EXPECT_EQ(std::vector<int32_t>(f.words + 1, f.words + 5), c.result) << c.brand;
        EXPECT_EQ(cam.Log(), c.log) << c.brand;
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupEndToEndGroupATest, SetUpsConfigureTheCameraAndTheirSetupIdRemovesIt) {
    const std::string diAdd =
        kEvent + "addEventSetting&index=1&name=DI&eventID=DI&sched.type=0&actions=HTTP:NONE&enabled=1";
    struct Case {
        Family family;
        uint32_t brand;
        int setupIdInput, setupIdMotion;
        Strings input, motion, removeInput, removeMotion;  // request texts
    } cases[] = {
        // The camera numbers its first server 3 and its first event 5.
        {Family::Amtk,
         18,
         3 << 16 | 5 << 8,
         4 << 16 | 6 << 8,
         {AmtkServer(kAmtk, "127.0.0.9:8080"), AmtkEvent(kAmtk, "HWInputs=0", 3)},
         {AmtkServer(kAmtk, "127.0.0.9:8080"), kAmtk + "list&group=Motion.M0",
          AmtkEvent(kAmtk, "SWInput=M0", 4)},
         {kAmtk + "remove&group=Event.E5,EventServers.HTTP.H3"},
         {kAmtk + "remove&group=Event.E6,EventServers.HTTP.H4"}},
        {Family::Zavio2m,
         54,
         3 << 16 | 5 << 8,
         4 << 16 | 6 << 8,
         {Z2ServerAdd("s1", "127.0.0.9", 8080), Z2InputEvent(1, '/'), Z2EventServer(5, 3), Z2Priorities(5)},
         {kZ2Admin + "list&group=Motion", Z2ServerAdd("s0", "127.0.0.9", 8080), kZ2MotionEvent,
          Z2EventServer(6, 4), Z2Priorities(6)},
         {Z2Removal(5)},
         {Z2Removal(6)}},
        // A camera without settings: the inputs' DI is added, then motion's MD.
        {Family::Gemtek,
         14,
         0,
         0,
         {GemtekAddress("127.0.0.9:8080"), "/cgi-bin/gpio.cgi$action=set&di1.triggerType=1", kPolicy, diAdd},
         {GemtekAddress("127.0.0.9:8080"), "/cgi-bin/motiondetection.cgi?action=get", kPolicy, kMdAdd},
         {kPolicy, kEvent + "removeEventSetting&name=DI"},
         {kPolicy, kEvent + "removeEventSetting&name=MD"}},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        LogReader log(cam);
        m_requester->Job(cam.Port(), c.brand, kIoSetInput, 0, iorows::Input(0, 1), ++tag);
        const Forward input = m_requester->Next(IO_Rsp_SetInput);
        EXPECT_EQ(input.tag, tag);
        EXPECT_EQ(input.words[1], 0) << c.brand;
        EXPECT_EQ(input.words[2], c.setupIdInput) << c.brand;
        EXPECT_EQ(log.Since(), Logged(c.input)) << c.brand;

        m_requester->Job(cam.Port(), c.brand, kIoSetMotion, 0, iorows::Motion(), ++tag);
        const Forward motion = m_requester->Next(IO_Rsp_SetMotion);
        EXPECT_EQ(motion.words[1], 0) << c.brand;
        EXPECT_EQ(motion.words[2], c.setupIdMotion) << c.brand;
        EXPECT_EQ(log.Since(), Logged(c.motion)) << c.brand;

        m_requester->Job(cam.Port(), c.brand, kIoRemoveInput, 0,
                         iorows::Removal(static_cast<uint32_t>(input.words[2])), ++tag);
        EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveInput).words[1], 0) << c.brand;
        EXPECT_EQ(log.Since(), Logged(c.removeInput)) << c.brand;
        m_requester->Job(cam.Port(), c.brand, kIoRemoveMotion, 0,
                         iorows::Removal(static_cast<uint32_t>(motion.words[2])), ++tag);
        EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveMotion).words[1], 0) << c.brand;
        EXPECT_EQ(log.Since(), Logged(c.removeMotion)) << c.brand;
        for (const auto& r : cam.Requests()) EXPECT_TRUE(r.authorised) << r.target;
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupEndToEndGroupATest, AFullOrRefusingCameraEndsTheJobAsTheRowSays) {
    EventSetupPersona::Options full;
    full.tableFull = true;
    EventSetupPersona::Options motionOff;
    motionOff.motionOn = false;
    const std::string server = AmtkServer(kAmtk, "127.0.0.9:8080");
    struct Case {
        const char* name;
        Family family;
        uint32_t brand;
        EventSetupPersona::Options options;
        int type;
        std::size_t failAt;  // the request answered with `fault`
        Fault fault;
        Strings log;
        int status, setupId;
    } cases[] = {
        {"Zavio_2M on a full camera: server S0 and the fixed event E1",
         Family::Zavio2m,
         54,
         full,
         kIoSetInput,
         0,
         Fault::None,
         {Z2ServerAdd("s1", "127.0.0.9", 8080), Z2ServerUpdate("127.0.0.9", 8080), Z2InputEvent(1, '/'),
          kZ2E1Update, Z2Removal(1), Z2EventServer(1, 0)},
         0,
         256},
        {"Zavio_2M motion on a full camera: server S0 and the fixed event E0",
         Family::Zavio2m,
         54,
         full,
         kIoSetMotion,
         0,
         Fault::None,
         {kZ2Admin + "list&group=Motion", Z2ServerAdd("s0", "127.0.0.9", 8080),
          Z2ServerUpdate("127.0.0.9", 8080), kZ2MotionEvent, kZ2E0Update, Z2Removal(0), Z2EventServer(0, 0)},
         0,
         0},
        {"AMTK event refused with err=-8: the server it made goes again",
         Family::Amtk,
         18,
         full,
         kIoSetInput,
         0,
         Fault::None,
         {server, AmtkEvent(kAmtk, "HWInputs=0", 3), AmtkRollback(3)},
         kIoTableFull,
         0},
        {"AMTK event answered Error",
         Family::Amtk,
         18,
         {},
         kIoSetInput,
         1,
         Fault::ErrorBody,
         {server, AmtkEvent(kAmtk, "HWInputs=0", 3), AmtkRollback(3)},
         kIoNoMark,
         0},
        {"AMTK with motion detection off",
         Family::Amtk,
         18,
         motionOff,
         kIoSetMotion,
         0,
         Fault::None,
         {server, kAmtk + "list&group=Motion.M0", AmtkRollback(3)},
         kIoMotionOff,
         0},
        {"AMTK event reply without the mark",
         Family::Amtk,
         18,
         {},
         kIoSetInput,
         1,
         Fault::NoMark,
         {server, AmtkEvent(kAmtk, "HWInputs=0", 3), AmtkRollback(3)},
         kIoNoMark,
         0},
        {"Zavio_2M priorities without the mark: the job ends there",
         Family::Zavio2m,
         54,
         {},
         kIoSetInput,
         3,
         Fault::NoMark,
         {Z2ServerAdd("s1", "127.0.0.9", 8080), Z2InputEvent(1, '/'), Z2EventServer(5, 3), Z2Priorities(5)},
         kIoNoMark,
         0},
        {"Gemtek with motion detection off",
         Family::Gemtek,
         14,
         motionOff,
         kIoSetMotion,
         0,
         Fault::None,
         {GemtekAddress("127.0.0.9:8080"), "/cgi-bin/motiondetection.cgi?action=get"},
         kIoMotionOff,
         0},
        {"Gemtek trigger type answered Error",
         Family::Gemtek,
         14,
         {},
         kIoSetInput,
         1,
         Fault::ErrorBody,
         {GemtekAddress("127.0.0.9:8080"), "/cgi-bin/gpio.cgi$action=set&di1.triggerType=1"},
         kIoNoMark,
         0},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family, c.options);
        ASSERT_TRUE(cam.Start());
        if (c.fault != Fault::None) cam.FailRequest(c.failAt, c.fault);
        const IoSetupParams params = c.type == kIoSetInput ? iorows::Input(0, 1) : iorows::Motion();
        m_requester->Job(cam.Port(), c.brand, c.type, 0, params, ++tag);
        const Forward f = m_requester->Next(c.type == kIoSetInput ? IO_Rsp_SetInput : IO_Rsp_SetMotion);
        EXPECT_EQ(f.tag, tag) << c.name;
        EXPECT_EQ(f.words[1], c.status) << c.name;
        EXPECT_EQ(f.words[2], c.setupId) << c.name;
        EXPECT_EQ(cam.Log(), Logged(c.log)) << c.name;
    }
}

TEST_F(EventSetupEndToEndGroupATest, GemtekCleanUpReadsThePolicyAfterEachRemoval) {
    EventSetupPersona::Options both;
    both.settings = {"MD", "DI"};
    EventSetupPersona cam(Family::Gemtek, both);
    ASSERT_TRUE(cam.Start());
    m_requester->Job(cam.Port(), 14, kIoRemoveAll, 0, iorows::None(), 1);
    EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveAll).words[1], 0);
    EXPECT_EQ(cam.Log(), Logged({kPolicy, kEvent + "removeEventSetting&name=MD", kPolicy,
                                 kEvent + "removeEventSetting&name=DI", kPolicy}));

    // A camera that says it removed a setting but keeps listing it: the
    // engine's request bound ends the job.
    EventSetupPersona::Options stuck = both;
    stuck.keepsSettings = true;
    EventSetupPersona stubborn(Family::Gemtek, stuck);
    ASSERT_TRUE(stubborn.Start());
    m_requester->Job(stubborn.Port(), 50, kIoRemoveAll, 0, iorows::None(), 2);
    EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveAll).words[1], kIoTimedOut);
    EXPECT_EQ(stubborn.Log().size(), static_cast<std::size_t>(kIoMaxRequests));
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupEndToEndGroupATest, ASilentStepEndsTheJobAtItsTimeOut) {
    EventSetupPersona cam(Family::Gemtek);
    ASSERT_TRUE(cam.Start());
    cam.FailRequest(2, Fault::Silence);
    m_requester->Job(cam.Port(), 14, kIoSetInput, 0, iorows::Input(1, 2), 1);
    ASSERT_TRUE(cam.WaitForRequests(3, 5s));
    EXPECT_TRUE(m_requester->Quiet());
    m_clock.Advance(std::chrono::seconds(kIoTimeoutSec) + 1ms);
    const Forward late = m_requester->Next(IO_Rsp_SetInput);
    EXPECT_EQ(late.words[1], kIoTimedOut);
    EXPECT_EQ(cam.Log(), Logged({GemtekAddress("127.0.0.9:8080"),
                                 "/cgi-bin/gpio.cgi$action=set&di2.triggerType=0", kPolicy}));
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

}  // namespace setupe2egroupatest

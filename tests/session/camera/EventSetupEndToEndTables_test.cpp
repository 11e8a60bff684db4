// Camera event set-up end to end for the cameras with parameter tables,
// fixed notification entries and numbered notification servers: camera
// control started, the set-up requester over the message framework, and the
// fake HTTP device as AXIS, Raylios, HUNT, SYACIPH, Sercomm, NTIC and Pixord
// cameras, with the request logs read back byte-exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/camera/IOSetting.h"
#include "tests/session/camera/EventSetupRequester.h"
#include "tests/session/camera/IoRowsSupport.h"
#include "tools/fakehttp/EventSetupPersona.h"

namespace tablese2etest {

using fakehttp::EventSetupPersona;
using Family = EventSetupPersona::Family;
using Fault = EventSetupPersona::Fault;
using Strings = std::vector<std::string>;
using setupe2e::Forward;

class EventSetupTablesTest : public setupe2e::EngineTest {};

const std::string kAxis = "GET /axis-cgi/admin/param.cgi?action=";
const std::string kNticIn = "GET /cgi-bin/InputTriggerHttpNotify.cgi?";

EventSetupPersona::Options AxisNumbers() {
    EventSetupPersona::Options o;
    o.firstServer = 2;
    o.firstEvent = 5;
    o.firstAction = 1;
    return o;
}

TEST_F(EventSetupTablesTest, EachQueryResultArrives) {
    ExpectQueries({
        {Family::Axis,
         2,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 7, 0},
         {kAxis + "list&group=Input.NbrOfInputs", kAxis + "add&group=Event&template=event",
          kAxis + "remove&group=Event.E5", kAxis + "list&group=Brand.ProdNbr"}},
        {Family::Raylios,
         43,
         kIoQueryMotion,
         {2, 1, 0, 0},
         {"GET /cgi/admin/param.cgi?action=add&group=Motion&template=motion",
          "GET /cgi/admin/param.cgi?action=list&group=Motion",
          "GET /cgi/admin/param.cgi?action=add&group=Event&template=event",
          "GET /cgi/admin/param.cgi?action=remove&group=Event.E5",
          "GET /cgi/admin/param.cgi?action=list&group=Brand.ProdNbr"}},
        {Family::Hunt,
         8,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 4, 0},
         {"GET /InputTriggerHttpNotify.cgi", "GET /GetCameraType.cgi"}},
        {Family::Syaciph,
         17,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 4, 0},
         {"GET /nvc-cgi/admin/param.cgi?action=list&group=DIDO.DI.nbrofchannel"}},
        {Family::Sercomm,
         26,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 1},
         {"GET /adm/set_group.cgi?group=EVENT&event_mt=email:0;ftpu:0;op1:0;httpn:0;smbc:0",
          "GET /util/query.cgi", "GET /io/query_io.cgi"}},
        {Family::Ntic, 12, kIoQueryInputs, {1, 1 | 2 << 16, 2, 0}, {kNticIn + "KeepAlive=1"}},
        {Family::Pixord,
         28,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 7, 0},
         {"GET /cgi-bin/admin/gpiostatus.cgi", "GET /cgi-bin/admin/param.cgi?action=listgroup&GPIO"}},
    });
}

TEST_F(EventSetupTablesTest, AxisSetUpsTakeTheCamerasNumbersAndTheirSetupIdRemovesThem) {
    EventSetupPersona cam(Family::Axis, AxisNumbers());
    ASSERT_TRUE(cam.Start());
    m_requester->Job(cam.Port(), 2, kIoSetInput, 0, iorows::Input(0, 1), 1);
    const Forward input = m_requester->Next(IO_Rsp_SetInput);
    EXPECT_EQ(input.words[1], 0);
    EXPECT_EQ(input.words[2], 132353);  // server 2, event 5, action 1
    EXPECT_EQ(cam.Log(),
              (Strings{kAxis + "list&group=Brand.ProdNbr",
                       kAxis + "add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address="
                               "http://127.0.0.9:8080/alarm",
                       kAxis + "add&group=Event&template=event&Event.E.Type=T&Event.E.HWInputs=1xxx",
                       kAxis + "add&group=Event.E5.Actions&template=httpaction&Event.E5.Actions.A.Type=N"
                               "&Event.E5.Actions.A.Server=H2&Event.E5.Actions.A.Message=cam3",
                       kAxis + "update&Input.I0.Trig=open", kAxis + "update&IOPort.I0.Input.Trig=open"}));

    m_requester->Job(cam.Port(), 2, kIoSetMotion, 0, iorows::Motion(), 2);
    const Forward motion = m_requester->Next(IO_Rsp_SetMotion);
    EXPECT_EQ(motion.words[1], 0);
    EXPECT_EQ(motion.words[2], (3 << 16) | (6 << 8) | 2);
    const Strings all = cam.Log();
    EXPECT_EQ(Strings(all.begin() + 6, all.end()),
              (Strings{kAxis + "list&group=Brand.ProdNbr",
                       kAxis + "add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address="
                               "http://127.0.0.9:8080/alarm",
                       kAxis + "list&group=Motion.M0",
                       kAxis + "add&group=Event&template=event&Event.E.Type=T&Event.E.SWInput=M0:/",
                       kAxis + "add&group=Event.E6.Actions&template=httpaction&Event.E6.Actions.A.Type=N"
                               "&Event.E6.Actions.A.Server=H3&Event.E6.Actions.A.Message=cam3"}));

    m_requester->Job(cam.Port(), 2, kIoRemoveInput, 0, iorows::Removal(static_cast<uint32_t>(input.words[2])),
                     3);
    EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveInput).words[1], 0);
    EXPECT_EQ(cam.Log().back(), kAxis + "remove&group=Event.E5,EventServers.HTTP.H2");
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupTablesTest, AxisRefusedEventRemovesTheServerItMade) {
    EventSetupPersona cam(Family::Axis, AxisNumbers());
    ASSERT_TRUE(cam.Start());
    cam.FailRequest(2, Fault::TableFull);
    m_requester->Job(cam.Port(), 2, kIoSetInput, 0, iorows::Input(1, 2), 1);
    EXPECT_EQ(m_requester->Next(IO_Rsp_SetInput).words[1], kIoTableFull);
    EXPECT_EQ(cam.Log(),
              (Strings{kAxis + "list&group=Brand.ProdNbr",
                       kAxis + "add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address="
                               "http://127.0.0.9:8080/alarm",
                       kAxis + "add&group=Event&template=event&Event.E.Type=T&Event.E.HWInputs=x1xx",
                       kAxis + "remove&group=EventServers.HTTP.H2"}));
}

// A camera that takes the event add without naming the new entry: the
// set-up fails, the server it made goes again, and nothing goes to or
// removes the camera's own entry E0.
TEST_F(EventSetupTablesTest, AxisEventAddWithoutItsNumberFailsAndLeavesTheCamerasEntries) {
    EventSetupPersona cam(Family::Axis, AxisNumbers());
    ASSERT_TRUE(cam.Start());
    cam.FailRequest(2, Fault::Unnumbered);
    m_requester->Job(cam.Port(), 2, kIoSetInput, 0, iorows::Input(0, 1), 1);
    const Forward input = m_requester->Next(IO_Rsp_SetInput);
    EXPECT_EQ(input.words[1], kIoNoMark);
    EXPECT_EQ(input.words[2], 0);
    EXPECT_EQ(cam.Log(),
              (Strings{kAxis + "list&group=Brand.ProdNbr",
                       kAxis + "add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address="
                               "http://127.0.0.9:8080/alarm",
                       kAxis + "add&group=Event&template=event&Event.E.Type=T&Event.E.HWInputs=1xxx",
                       kAxis + "remove&group=EventServers.HTTP.H2"}));
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupTablesTest, AxisModel207RefusesBothConditions) {
    EventSetupPersona::Options o = AxisNumbers();
    o.model = "207";
    EventSetupPersona cam(Family::Axis, o);
    ASSERT_TRUE(cam.Start());
    m_requester->Job(cam.Port(), 2, kIoQuery, kIoQueryInputs, iorows::None(), 1);
    const Forward query = m_requester->Next(IO_Rsp_Query);
    EXPECT_EQ(query.words[3], 3);  // TriggerModes
    EXPECT_EQ(query.words[4], 1);  // Extra
    const std::size_t seen = cam.Log().size();

    m_requester->Job(cam.Port(), 2, kIoSetInput, 0, iorows::Input(0, 4), 2);
    EXPECT_EQ(m_requester->Next(IO_Rsp_SetInput).words[1], kIoNoMark);
    const Strings all = cam.Log();
    EXPECT_EQ(Strings(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()),
              Strings{kAxis + "list&group=Brand.ProdNbr"});
    // A job the row cannot write reaches no camera.
    m_requester->Job(cam.Port(), 2, kIoSetInput, 0, iorows::Input(4, 1), 3);
    EXPECT_EQ(m_requester->Next(IO_Rsp_SetInput).words[1], kIoNoMark);
    EXPECT_EQ(cam.Log().size(), all.size());
}

TEST_F(EventSetupTablesTest, NticRegistersRemovesAndRefreshes) {
    EventSetupPersona::Options o;
    o.servers = {"http://10.0.0.5/other", "http://10.0.0.6/other", ""};
    EventSetupPersona cam(Family::Ntic, o);
    ASSERT_TRUE(cam.Start());
    m_requester->Job(cam.Port(), 12, kIoSetInput, 0, iorows::Input(0, 2), 1);
    const Forward input = m_requester->Next(IO_Rsp_SetInput);
    EXPECT_EQ(input.words[1], 1);
    EXPECT_EQ(input.words[2], 3);
    m_requester->Job(cam.Port(), 12, kIoRemoveInput, 0,
                     iorows::Removal(static_cast<uint32_t>(input.words[2])), 2);
    EXPECT_EQ(m_requester->Next(IO_Rsp_RemoveInput).words[1], 0);
    // The freed server takes the motion registration, on the inputs' CGI too.
    m_requester->Job(cam.Port(), 12, kIoSetMotion, 0, iorows::Motion("127.0.0.9", "motion"), 3);
    const Forward motion = m_requester->Next(IO_Rsp_SetMotion);
    EXPECT_EQ(motion.words[1], 1);
    EXPECT_EQ(motion.words[2], 3);
    EXPECT_EQ(cam.Log(), (Strings{kNticIn + "HttpUrl=http://127.0.0.9:8080/alarm", kNticIn + "Remove=3",
                                  kNticIn + "HttpUrl=http://127.0.0.9/motion"}));

    EventSetupPersona::Options pointing;
    pointing.servers = {"http://10.0.0.5/other", "http://127.0.0.9:8080/alarm", ""};
    EventSetupPersona refreshed(Family::Ntic, pointing);
    ASSERT_TRUE(refreshed.Start());
    m_requester->Job(refreshed.Port(), 12, kIoRefreshServer, 0, iorows::Motion(), 4);
    const Forward refresh = m_requester->Next(IO_Rsp_Refresh);
    EXPECT_EQ(refresh.tag, 4u);
    EXPECT_EQ(refresh.words[1], 0);
    EXPECT_EQ(refreshed.Log(),
              (Strings{kNticIn + "HttpServer=1", kNticIn + "HttpServer=2", kNticIn + "KeepAlive=2"}));
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(EventSetupTablesTest, CameraFaultsEndTheJobWithTheirStatus) {
    struct Case {
        const char* name;
        Family family;
        uint32_t brand;
        int type;
        IoSetupParams params;
        bool motionOn;
        std::size_t faultAt;
        Fault fault;
        uint16_t message;
        int status;
        std::size_t requests;  // the camera saw until the job ended
    } cases[] = {
        {"SYACIPH without its mark at the second request", Family::Syaciph, 17, kIoSetMotion,
         iorows::Motion(), true, 1, Fault::NoMark, IO_Rsp_SetMotion, kIoNoMark, 2},
        {"Sercomm answering Error at its trigger", Family::Sercomm, 26, kIoSetInput, iorows::Input(0, 1),
         true, 1, Fault::ErrorBody, IO_Rsp_SetInput, kIoNoMark, 2},
        {"HUNT with motion off", Family::Hunt, 8, kIoSetMotion, iorows::Motion(), false, 99, Fault::None,
         IO_Rsp_SetMotion, kIoMotionOff, 1},
        {"Pixord with motion off", Family::Pixord, 28, kIoSetMotion, iorows::Motion(), false, 99, Fault::None,
         IO_Rsp_SetMotion, kIoMotionOff, 1},
        {"AXIS with motion off removes its server", Family::Axis, 2, kIoSetMotion, iorows::Motion(), false,
         99, Fault::None, IO_Rsp_SetMotion, kIoMotionOff, 4},
        {"Raylios without its mark at the action", Family::Raylios, 43, kIoSetInput, iorows::Input(0, 1),
         true, 3, Fault::NoMark, IO_Rsp_SetInput, kIoNoMark, 4},
        {"a Sercomm clean-up answered without OK", Family::Sercomm, 26, kIoRemoveAll, iorows::None(), true, 0,
         Fault::ErrorBody, IO_Rsp_RemoveAll, kIoNoMark, 1},
    };
    uint32_t tag = 0;
    for (const Case& c : cases) {
        EventSetupPersona::Options o;
        o.motionOn = c.motionOn;
        EventSetupPersona cam(c.family, o);
        ASSERT_TRUE(cam.Start());
        if (c.fault != Fault::None) cam.FailRequest(c.faultAt, c.fault);
        m_requester->Job(cam.Port(), c.brand, c.type, 0, c.params, ++tag);
        const Forward f = m_requester->Next(c.message);
        EXPECT_EQ(f.tag, tag) << c.name;
        EXPECT_EQ(f.words[1], c.status) << c.name;
        EXPECT_EQ(cam.Log().size(), c.requests) << c.name;
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

}  // namespace tablese2etest

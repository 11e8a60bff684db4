// Camera event set-up end to end for the fixed-entry brands: camera control
// started, the test requester over the message framework, and the fake HTTP
// device as FlexWATCH, ACTi, Vivotek, TRENDnet, FitivsionV4, DynaColor,
// FOSCAM, QISDA and PSS cameras. The cameras' request logs are read back
// byte-exact: FlexWATCH ends every change by stopping and starting its
// service, ACTi's requests carry the user name and password of the job in
// place of their placeholders, Vivotek's clean-up sends its four requests,
// FitivsionV4's removals repeat until the camera has no event left or the
// engine's request bound ends them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session/camera/EventSetupRequester.h"
#include "tests/session/camera/IoRowsSupport.h"
#include "tools/fakehttp/EventSetupPersona.h"

namespace fixede2etest {

using namespace std::chrono_literals;
using fakehttp::EventSetupPersona;
using Family = EventSetupPersona::Family;
using Strings = std::vector<std::string>;
using setupe2e::Forward;

class FixedEntrySetupTest : public setupe2e::EngineTest {
protected:
    // The requests a camera received since the last call.
    Strings LogSince(const EventSetupPersona& cam) {
        const Strings all = cam.Log();
        Strings out(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, all.size())), all.end());
        m_seen = all.size();
        return out;
    }
    // Runs one job to its result message; → (status, SetupId or 0).
    std::pair<int, int> Run(const EventSetupPersona& cam, uint32_t brand, int type,
                            const IoSetupParams& params, uint16_t message, const std::string& user = "admin",
                            const std::string& password = "secret") {
        m_requester->Job(cam.Port(), brand, type, 0, params, ++m_tag, user, password);
        const Forward f = m_requester->Next(message);
        EXPECT_EQ(f.tag, m_tag);
        return {f.words[1], message == IO_Rsp_SetInput || message == IO_Rsp_SetMotion ? f.words[2] : 0};
    }
    std::size_t m_seen = 0;
    uint32_t m_tag = 0;
};

const std::string kFwStop =
    "GET /cgi-bin/admin/fwdosyscmd.cgi?Command=/etc/init.d/advsvc%20stop&Pause=3&FwCgiVer=0x0001";
const std::string kFwStart =
    "GET /cgi-bin/admin/fwdosyscmd.cgi?Command=/etc/init.d/advsvc%20start&Pause=1&FwCgiVer=0x0001";
const std::string kFwCond = "GET /cgi-bin/admin/fwcondcfg.cgi?";

TEST_F(FixedEntrySetupTest, QueriesAnswer) {
    struct Case {
        Family family;
        uint32_t brand;
        int kind;
        std::vector<int32_t> result;  // QueryKind, Supported | InputCount << 16, TriggerModes, Extra
        Strings log;
    } cases[] = {
        {Family::Flexwatch,
         44,
         kIoQueryInputs,
         {1, 1 | 1 << 16, 3, 0},
         {"GET /asp-get/fwdioget.asp?FwModId=0&FwCgiVer=0x0001"}},
        {Family::Acti,
         9,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 0},
         {"GET /cgi-bin/encoder?USER=admin&PWD=secret&HTTP_SERVER",
          "GET /cgi-bin/system?USER=admin&PWD=secret&SYSTEM_INFO"}},
        {Family::Vivotek,
         15,
         kIoQueryMotion,
         {2, 1, 0, 0},
         {"GET /cgi-bin/admin/getparam.cgi?motion_c0_enable"}},
        {Family::Trendnet,
         36,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 4, 0},
         {"GET /cgi/admin/param.cgi?action=alllist", "GET /cgi/admin/param.cgi?action=list&group=Hardware"}},
        {Family::Dynacolor,
         39,
         kIoQueryInputs,
         {1, 1 | 2 << 16, 3, 0},
         {"GET /cgi-bin/admin/param.cgi?action=list&group=EventServers.HTTP",
          "GET /cgi-bin/admin/param.cgi?action=list&group=Input.NbrOfInputs"}},
        {Family::Foscam, 37, kIoQueryInputs, {1, 1 | 1 << 16, 3, 1}, {"GET /get_params.cgi"}},
        {Family::Qisda,
         51,
         kIoQueryInputs,
         {1, 1 | 1 << 16, 2, 0},
         {"GET /paravalue.htm?seserverindex", "GET /paravalue.htm?exttriggerinput"}},
        {Family::Pss, 45, kIoQueryInputs, {1, 1 | 1 << 16, 7, 1}, {"GET /cgi-bin/getinfo?FILE=1"}},
    };
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        m_requester->Job(cam.Port(), c.brand, kIoQuery, c.kind, iorows::None(), ++m_tag);
        const Forward f = m_requester->Next(IO_Rsp_Query);
        EXPECT_EQ(f.tag, m_tag);
        EXPECT_EQ(std::vector<int32_t>(f.words + 1, f.words + 5), c.result) << c.brand;
        EXPECT_EQ(cam.Log(), c.log) << c.brand;
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(FixedEntrySetupTest, FlexwatchRestartsItsServiceAfterEveryChange) {
    EventSetupPersona cam(Family::Flexwatch);
    ASSERT_TRUE(cam.Start());
    const std::string service = "GET /cgi-bin/admin/fwdicgi.cgi?FwModId=0&";
    const std::string off = "&CondId=0&Weekday=0x00&LevelHig=0&ScheDate=off&FwCgiVer=0x0001";

    EXPECT_EQ(Run(cam, 44, kIoSetInput, iorows::Input(1, 1), IO_Rsp_SetInput), std::pair(0, 0));
    EXPECT_EQ(
        LogSince(cam),
        (Strings{
            "GET /cgi-bin/admin/fwdioset.cgi?FwModId=0&DiType0=0&FwCgiVer=0x0001",
            kFwCond + "Used=1&SvcId=1&FwModId=0&MinId=0&CondId=0&Weekday=0x00&LevelHig=2&ScheDate=off"
                      "&FwCgiVer=0x0001",
            service +
                "EnableSvc=1&SvcMode=0&IpAddrMain=127.0.0.9&CgiPath=/alarm&SvcPort=8080&FwCgiVer=0x0001",
            "GET /cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=0&CgiName=?Message=cam3&FwCgiVer=0x0001",
            kFwStop, kFwStart}));

    EXPECT_EQ(Run(cam, 44, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion), std::pair(0, 0));
    EXPECT_EQ(
        LogSince(cam),
        (Strings{
            "GET /asp-get/fwcamget.asp?FwModId=0&PortId=0&FwCgiVer=0x0001",
            kFwCond + "Used=1&SvcId=1&FwModId=0&MinId=1&CondId=0&Weekday=0x00&LevelHig=16777216"
                      "&ScheDate=off&FwCgiVer=0x0001",
            service +
                "EnableSvc=1&SvcMode=0&IpAddrMain=127.0.0.9&CgiPath=/alarm&SvcPort=8080&FwCgiVer=0x0001",
            "GET /cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=1&CgiName=?Message=cam3&FwCgiVer=0x0001",
            kFwStop, kFwStart}));

    EXPECT_EQ(Run(cam, 44, kIoRemoveInput, iorows::Removal(0), IO_Rsp_RemoveInput).first, 0);
    EXPECT_EQ(LogSince(cam),
              (Strings{kFwCond + "Used=0&SvcId=1&FwModId=0&MinId=0" + off,
                       service + "EnableSvc=0&SvcMode=0&IpAddrMain=&SvcPort=80&CgiPath=&FwCgiVer=0x0001",
                       "GET /cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=0&CgiName=&FwCgiVer=0x0001",
                       kFwStop, kFwStart}));

    EXPECT_EQ(Run(cam, 44, kIoRemoveMotion, iorows::Removal(0), IO_Rsp_RemoveMotion).first, 0);
    EXPECT_EQ(LogSince(cam),
              (Strings{kFwCond + "Used=0&SvcId=1&FwModId=0&MinId=1" + off,
                       service + "EnableSvc=0&SvcMode=0&IpAddrMain=&SvcPort=80&CgiPath=&FwCgiVer=0x0001",
                       "GET /cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=1&CgiName=&FwCgiVer=0x0001",
                       kFwStop, kFwStart}));
    for (const auto& r : cam.Requests()) EXPECT_TRUE(r.authorised) << r.target;
}

TEST_F(FixedEntrySetupTest, FlexwatchFaultsEndTheChangeWithoutARestart) {
    {
        // The camera does not take the third request: nothing after it, no restart.
        EventSetupPersona cam(Family::Flexwatch);
        ASSERT_TRUE(cam.Start());
        cam.FailRequest(2, EventSetupPersona::Fault::NoMark);
        EXPECT_EQ(Run(cam, 44, kIoSetInput, iorows::Input(0, 2), IO_Rsp_SetInput), std::pair(kIoNoMark, 0));
        const Strings log = cam.Log();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0], "GET /cgi-bin/admin/fwdioset.cgi?FwModId=0&DiType0=1&FwCgiVer=0x0001");
    }
    {
        EventSetupPersona::Options off;
        off.motionOn = false;
        EventSetupPersona cam(Family::Flexwatch, off);
        ASSERT_TRUE(cam.Start());
        EXPECT_EQ(Run(cam, 44, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion), std::pair(kIoMotionOff, 0));
        EXPECT_EQ(cam.Log(), Strings{"GET /asp-get/fwcamget.asp?FwModId=0&PortId=0&FwCgiVer=0x0001"});
    }
    {
        // A camera that stops answering: the job's time-out reports it.
        EventSetupPersona cam(Family::Flexwatch);
        ASSERT_TRUE(cam.Start());
        cam.FailRequest(4, EventSetupPersona::Fault::Silence);
        m_requester->Job(cam.Port(), 44, kIoSetInput, 0, iorows::Input(0, 1), ++m_tag);
        ASSERT_TRUE(cam.WaitForRequests(5, 5s));
        EXPECT_TRUE(m_requester->Quiet());
        m_clock.Advance(std::chrono::seconds(kIoTimeoutSec) + 1ms);
        EXPECT_EQ(m_requester->Next(IO_Rsp_SetInput).words[1], kIoTimedOut);
        EXPECT_EQ(cam.Log().back(), kFwStop);
    }
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(FixedEntrySetupTest, ActiRequestsCarryTheCamerasCredentialsEncoded) {
    EventSetupPersona::Options options;
    options.user = "ad min";
    options.password = "se&cret=1";
    EventSetupPersona cam(Family::Acti, options);
    ASSERT_TRUE(cam.Start());
    const std::string encoder = "GET /cgi-bin/encoder?USER=ad%20min&PWD=se%26cret%3D1&";

    EXPECT_EQ(Run(cam, 9, kIoSetInput, iorows::Input(0, 2), IO_Rsp_SetInput, options.user, options.password),
              std::pair(0, 1));
    EXPECT_EQ(Run(cam, 9, kIoSetMotion, iorows::Motion("127.0.0.9"), IO_Rsp_SetMotion, options.user,
                  options.password),
              std::pair(0, 1));
    EXPECT_EQ(
        Run(cam, 9, kIoRemoveAll, iorows::None(), IO_Rsp_RemoveAll, options.user, options.password).first, 0);
    EXPECT_EQ(
        cam.Log(),
        (Strings{encoder + "HTTP_SERVER=2,1,127.0.0.9,8080,,,10&EVENT_RSPCMD2=2,/alarm?Message=cam3,"
                           "/alarm?Message=cam3&EVENT_DI1=1,1&EVENT_CONFIG=2,1,1234567,00:00,24:00,DI1,CMD2",
                 encoder +
                     "HTTP_SERVER=1,1,127.0.0.9,80,,,10&EVENT_RSPCMD1=1,/alarm?Message=cam3,"
                     "/alarm?Message=cam3&MOTION_ENABLED=1&EVENT_CONFIG=1,1,1234567,00:00,24:00,MD1,CMD1",
                 encoder + "EVENT_CONFIG=2,0,1234567,00:00,24:00,SCH,CMD2&HTTP_SERVER=2,0,,80,,,10",
                 encoder + "EVENT_CONFIG=1,0,1234567,00:00,24:00,SCH,CMD1&HTTP_SERVER=1,0,,80,,,10"}));
    for (const auto& r : cam.Requests()) EXPECT_TRUE(r.authorised) << r.target;

    // A host longer than the camera's field is refused before any request.
    EXPECT_EQ(Run(cam, 9, kIoSetInput, iorows::Input(0, 1, "192.168.100.2000:80"), IO_Rsp_SetInput,
                  options.user, options.password),
              std::pair(kIoNoMark, 0));
    // The camera's error mark fails the job.
    cam.FailRequest(cam.Log().size(), EventSetupPersona::Fault::NoMark);
    EXPECT_EQ(
        Run(cam, 9, kIoRemoveInput, iorows::Removal(1), IO_Rsp_RemoveInput, options.user, options.password)
            .first,
        kIoNoMark);
    EXPECT_EQ(cam.Log().size(), 5u);
}

TEST_F(FixedEntrySetupTest, VivotekSetUpsAndItsFourRequestCleanUp) {
    EventSetupPersona cam(Family::Vivotek);
    ASSERT_TRUE(cam.Start());
    const std::string set = "GET /cgi-bin/admin/setparam.cgi?";
    const std::string off0 = set +
                             "event_i0_name=&event_i0_enable=0&event_i0_priority=1&event_i0_delay=10&"
                             "event_i0_trigger=boot";
    const std::string off1 = set +
                             "event_i1_name=&event_i1_enable=0&event_i1_priority=1&event_i1_delay=10&"
                             "event_i1_trigger=boot";
    auto reset = [&](const std::string& n) {
        const std::string p = "server_i" + n + "_";
        return set + p + "name=&" + p + "type=email&" + p + "http_url=http://&" + p + "http_username=&" + p +
               "http_passwd=&" + p + "ftp_address=&" + p + "ftp_username=&" + p + "ftp_passwd=&" + p +
               "ftp_port=21&" + p + "ftp_passive=1&" + p + "ftp_location=&" + p + "email_address=&" + p +
               "email_username=&" + p + "email_passwd=&" + p + "email_senderemail=&" + p +
               "email_recipientemail=&" + p + "ns_location=&" + p + "ns_username=&" + p + "ns_passwd=&" + p +
               "ns_workgroup=";
    };

    EXPECT_EQ(Run(cam, 15, kIoSetInput, iorows::Input(1, 2), IO_Rsp_SetInput), std::pair(0, 1));
    EXPECT_EQ(
        LogSince(cam),
        (Strings{set +
                     "server_i0_name=InputServer&server_i0_type=http&server_i0_http_url=127.0.0.9:8080/alarm"
                     "?Message=cam3",
                 set + "event_i0_name=InputEvent&event_i0_enable=1&event_i0_trigger=di&event_i0_di=2"
                       "&event_i0_action_server_i0_enable=1&di_i1_normalstate=high"}));

    EXPECT_EQ(Run(cam, 15, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion), std::pair(0, 1));
    EXPECT_EQ(
        LogSince(cam),
        (Strings{"GET /cgi-bin/admin/getparam.cgi?motion_c0_enable", set + "motion_c0_enable=1",
                 set + "server_i1_name=MotionServer&server_i1_type=http&server_i1_http_url=127.0.0.9:8080"
                       "/alarm?Message=cam3",
                 set + "event_i1_name=Motion&event_i1_enable=1&event_i1_trigger=motion&event_i1_mdwin=1"
                       "&event_i1_action_server_i1_enable=1"}));

    EXPECT_EQ(Run(cam, 15, kIoRemoveAll, iorows::None(), IO_Rsp_RemoveAll).first, 0);
    EXPECT_EQ(LogSince(cam), (Strings{off0, off1, reset("0"), reset("1")}));

    // A trigger mode its normal state cannot name is refused before any request.
    EXPECT_EQ(Run(cam, 15, kIoSetInput, iorows::Input(0, 4), IO_Rsp_SetInput), std::pair(kIoNoMark, 0));
    EXPECT_EQ(LogSince(cam), Strings{});
}

TEST_F(FixedEntrySetupTest, VivotekWithMotionOffWritesNothing) {
    EventSetupPersona::Options off;
    off.motionOn = false;
    EventSetupPersona cam(Family::Vivotek, off);
    ASSERT_TRUE(cam.Start());
    EXPECT_EQ(Run(cam, 15, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion), std::pair(kIoMotionOff, 0));
    EXPECT_EQ(cam.Log(), Strings{"GET /cgi-bin/admin/getparam.cgi?motion_c0_enable"});
}

TEST_F(FixedEntrySetupTest, TrendnetsFirstInputIsEntryZeroAndSetupIdOne) {
    EventSetupPersona cam(Family::Trendnet);
    ASSERT_TRUE(cam.Start());
    const std::string param = "GET /cgi/admin/param.cgi?action=update&group=";
    const auto [status, setupId] = Run(cam, 36, kIoSetInput, iorows::Input(0, 4), IO_Rsp_SetInput);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(setupId, 1);
    EXPECT_EQ(LogSince(cam),
              (Strings{param + "GPIO&TriggerIn0=on",
                       param + "HTTP.GPIOTrig.0&Host=127.0.0.9&Port=8080&Query=/alarm?Message=cam3"
                               "&Notify=enable"}));
    EXPECT_EQ(
        Run(cam, 36, kIoRemoveInput, iorows::Removal(static_cast<uint32_t>(setupId)), IO_Rsp_RemoveInput)
            .first,
        0);
    EXPECT_EQ(LogSince(cam), Strings{param + "HTTP.GPIOTrig.0&Host=&Query=&Notify=disable"});
}

TEST_F(FixedEntrySetupTest, FitivisionRemovalsRepeatUntilTheCameraHasNoEventLeft) {
    EventSetupPersona cam(Family::Fitivision);
    ASSERT_TRUE(cam.Start());
    const std::string add = "GET /axis-cgi/admin/param.cgi?action=add&group=";
    const auto [status, setupId] = Run(cam, 57, kIoSetInput, iorows::Input(2, 1), IO_Rsp_SetInput);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(setupId, 5 * 256 + 3);
    EXPECT_EQ(LogSince(cam),
              (Strings{add + "EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address="
                             "http://127.0.0.9:8080/alarm",
                       add + "Event&template=event&Event.E.Type=T&Event.E.HWInputs=xx0x",
                       add + "Event.E5.Actions&template=http.action&Event.E5.Actions.A.Type=T"
                             "&Event.E5.Actions.A.Server=H3&Event.E5.Actions.A.Message=cam3"}));
    EXPECT_EQ(Run(cam, 57, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion), std::pair(0, 6 * 256 + 4));
    LogSince(cam);
    // Two event entries on the camera: two deletions, then its "nothing left".
    EXPECT_EQ(
        Run(cam, 57, kIoRemoveInput, iorows::Removal(static_cast<uint32_t>(setupId)), IO_Rsp_RemoveInput)
            .first,
        0);
    EXPECT_EQ(LogSince(cam), Strings(3, "GET /vb.htm?scheduledel=event"));
}

TEST_F(FixedEntrySetupTest, AFitivisionCameraThatNeverEmptiesRunsIntoTheRequestBound) {
    EventSetupPersona::Options full;
    full.storedEvents = 1000;
    EventSetupPersona cam(Family::Fitivision, full);
    ASSERT_TRUE(cam.Start());
    EXPECT_EQ(Run(cam, 57, kIoRemoveAll, iorows::None(), IO_Rsp_RemoveAll).first, kIoTimedOut);
    EXPECT_EQ(cam.Log(), Strings(kIoMaxRequests, "GET /vb.htm?scheduledel=event"));
    EXPECT_EQ(CGIW_RequestersInUse(CgiwList::SetupJobs), 0);
}

TEST_F(FixedEntrySetupTest, DynacolorFoscamQisdaAndPssCamerasAreConfigured) {
    const std::string dyna = "GET /cgi-bin/admin/param.cgi?action=";
    const std::string foscamSchedule =
        "schedule_enable=0&schedule_sun_0=0&schedule_sun_1=0&schedule_sun_2=0&schedule_mon_0=0&schedule_mon_"
        "1=0"
        "&schedule_mon_2=0&schedule_tue_0=0&schedule_tue_1=0&schedule_tue_2=0&schedule_wed_0=0&schedule_wed_"
        "1=0"
        "&schedule_wed_2=0&schedule_thu_0=0&schedule_thu_1=0&schedule_thu_2=0&schedule_fri_0=0&schedule_fri_"
        "1=0"
        "&schedule_fri_2=0&schedule_sat_0=0&schedule_sat_1=0&schedule_sat_2=0";
    const std::string url = "http://127.0.0.9:8080/alarm";
    struct Case {
        Family family;
        uint32_t brand;
        Strings input, motion;  // input 1 with mode 1, then motion
    } cases[] = {
        {Family::Dynacolor,
         39,
         {dyna + "update&Input.I1.Trig=open", dyna + "update&EventServers.HTTP.H0.Address=" + url,
          dyna + "update&Event.E3.Enabled=yes",
          dyna + "update&Event.E3.Actions.A8.Enabled=yes&Event.E3.Actions.A8.Server=H0"
                 "&Event.E3.Actions.A8.CustomParams=Message=cam3"},
         {dyna + "list&group=Motion.M0.Enabled", dyna + "update&EventServers.HTTP.H1.Address=" + url,
          dyna + "update&Event.E1.Enabled=yes",
          dyna + "update&Event.E1.Actions.A8.Enabled=yes&Event.E1.Actions.A8.Server=H1"
                 "&Event.E1.Actions.A8.CustomParams=Message=cam3"}},
        {Family::Foscam,
         37,
         {"GET "
          "/set_alarm.cgi?motion_armed=0&input_armed=1&motion_sensitivity=5&ioin_level=0&iolinkage=0&mail=0"
          "&upload_interval=0&ioout_level=0&" +
          foscamSchedule + "&http=1&http_url=" + url + "?Message=cam3"},
         {"GET "
          "/set_alarm.cgi?motion_armed=1&input_armed=0&motion_sensitivity=0&iolinkage=0&mail=0&upload_"
          "interval=0"
          "&ioin_level=0&ioout_level=0&" +
          foscamSchedule + "&http=1&http_url=" + url + "?Message=cam3"}},
        {Family::Qisda,
         51,
         {"GET /vb.htm?seserverindex=1&sehttpservername=DI&seservertype=http&sehttpserver=" + url +
              "&sehttpenabled=1&sehttpmsg=cam3",
          "GET /vb.htm?alarmenable=1&extalarm=1&exttriggerinput=1"},
         {"GET /paravalue.htm?motionblock",
          "GET /vb.htm?seserverindex=0&sehttpservername=MD&seservertype=http&sehttpserver=" + url +
              "&sehttpenabled=1&sehttpmsg=cam3",
          "GET /vb.htm?alarmenable=1&motionenable=1"}},
        {Family::Pss,
         7,
         {"GET /cgi-bin/jpeg_alarm?trm_alarm=1&vmd_alarm=0&cmd_alarm=0",
          "GET /cgi-bin/set?Func=ImageTransfer&Mmode=64&MhttpUrl=" + url + "?Message=cam3"},
         {"GET /cgi-bin/jpeg_alarm?trm_alarm=0&vmd_alarm=1&cmd_alarm=0", "GET /cgi-bin/getinfo?FILE=1",
          "GET /cgi-bin/setdata",
          "GET /cgi-bin/set?Func=ImageTransfer&Mmode=128&MhttpUrl=" + url + "?Message=cam3"}},
    };
    for (const Case& c : cases) {
        EventSetupPersona cam(c.family);
        ASSERT_TRUE(cam.Start());
        m_seen = 0;
        EXPECT_EQ(Run(cam, c.brand, kIoSetInput, iorows::Input(1, 1), IO_Rsp_SetInput), std::pair(0, 0))
            << c.brand;
        EXPECT_EQ(LogSince(cam), c.input) << c.brand;
        EXPECT_EQ(Run(cam, c.brand, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion), std::pair(0, 0))
            << c.brand;
        EXPECT_EQ(LogSince(cam), c.motion) << c.brand;
    }
}

TEST_F(FixedEntrySetupTest, FaultsOfTheOtherFixedEntryCameras) {
    EventSetupPersona::Options off;
    off.motionOn = false;
    struct Case {
        Family family;
        uint32_t brand;
        std::size_t requests;  // what the motion set-up sent before it ended
    } motionOff[] = {{Family::Dynacolor, 39, 1}, {Family::Qisda, 51, 1}, {Family::Pss, 7, 3}};
    for (const Case& c : motionOff) {
        EventSetupPersona cam(c.family, off);
        ASSERT_TRUE(cam.Start());
        EXPECT_EQ(Run(cam, c.brand, kIoSetMotion, iorows::Motion(), IO_Rsp_SetMotion),
                  std::pair(kIoMotionOff, 0))
            << c.brand;
        EXPECT_EQ(cam.Log().size(), c.requests) << c.brand;
    }
    {
        // FOSCAM's "ok." missing, and a trigger mode its level cannot name.
        EventSetupPersona cam(Family::Foscam);
        ASSERT_TRUE(cam.Start());
        cam.FailRequest(0, EventSetupPersona::Fault::NoMark);
        EXPECT_EQ(Run(cam, 37, kIoRemoveInput, iorows::Removal(0), IO_Rsp_RemoveInput).first, kIoNoMark);
        EXPECT_EQ(Run(cam, 37, kIoSetInput, iorows::Input(0, 4), IO_Rsp_SetInput), std::pair(kIoNoMark, 0));
        EXPECT_EQ(cam.Log().size(), 1u);
    }
    {
        // QISDA without "200 OK" at the second step of its clean-up.
        EventSetupPersona cam(Family::Qisda);
        ASSERT_TRUE(cam.Start());
        cam.FailRequest(1, EventSetupPersona::Fault::NoMark);
        EXPECT_EQ(Run(cam, 51, kIoRemoveAll, iorows::None(), IO_Rsp_RemoveAll).first, kIoNoMark);
        EXPECT_EQ(cam.Log(), (Strings{"GET /vb.htm?seserverindex=0&sehttpenabled=0",
                                      "GET /vb.htm?seserverindex=1&sehttpenabled=0"}));
    }
}

}  // namespace fixede2etest

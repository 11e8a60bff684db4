// The rows of FlexWATCH, DynaColor, FitivsionV4, TRENDnet, QISDA, FOSCAM,
// ACTi, Vivotek, PSS and Panasonic_iPro: each request text for each kind,
// input and trigger mode, what each reply makes of the job, and the jobs a
// row refuses before it writes anything.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace iofixedtest {

using namespace iorows;

// A job refused before its first request: nothing goes out.
const Strings kRefused = {};

TEST(IoRowsOneEntryPerSource, InitAcceptsEachBrandsKinds) {
    std::vector<int> every;
    for (int kind = 0; kind <= 17; ++kind) every.push_back(kind);
    EXPECT_EQ(AcceptedKinds(44), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(AcceptedKinds(39), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(AcceptedKinds(36), every);
    EXPECT_EQ(AcceptedKinds(51), every);
    EXPECT_EQ(AcceptedKinds(57), every);
    EXPECT_EQ(AcceptedKinds(37), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(AcceptedKinds(9), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(AcceptedKinds(15), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(AcceptedKinds(7), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(AcceptedKinds(45), (std::vector<int>{1, 2, 3, 4}));
}

TEST(IoRowsOneEntryPerSource, AnOutputHasNoRequestOnTheseBrands) {
    for (uint32_t brand : {44u, 39u, 36u, 51u, 57u, 37u, 7u, 45u})
        EXPECT_EQ(Drive(brand, kIoSetOutput, 0, Output(0, 1), {Reply("OK")}).requests, Strings{"<none>"})
            << brand;
}

// ------------------------------------------------------------------ FlexWATCH

const std::string kFwStop =
    "/cgi-bin/admin/fwdosyscmd.cgi?Command=/etc/init.d/advsvc%20stop&Pause=3&FwCgiVer=0x0001";
const std::string kFwStart =
    "/cgi-bin/admin/fwdosyscmd.cgi?Command=/etc/init.d/advsvc%20start&Pause=1&FwCgiVer=0x0001";
const std::string kFwCond = "/cgi-bin/admin/fwcondcfg.cgi?";
const std::string kFwSvcOff =
    "/cgi-bin/admin/"
    "fwdicgi.cgi?FwModId=0&EnableSvc=0&SvcMode=0&IpAddrMain=&SvcPort=80&CgiPath=&FwCgiVer=0x0001";

TEST(IoRowsOneEntryPerSource, FlexwatchEndsEveryChangeByRestartingTheService) {
    const std::string ok = Reply("OK\r\n");
    const Strings input = {
        "/cgi-bin/admin/fwdioset.cgi?FwModId=0&DiType0=1&FwCgiVer=0x0001",
        kFwCond +
            "Used=1&SvcId=1&FwModId=0&MinId=0&CondId=0&Weekday=0x00&LevelHig=4&ScheDate=off&FwCgiVer=0x0001",
        "/cgi-bin/admin/fwdicgi.cgi?FwModId=0&EnableSvc=1&SvcMode=0&IpAddrMain=127.0.0.9&CgiPath=/"
        "alarm&SvcPort=8080"
        "&FwCgiVer=0x0001",
        "/cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=0&CgiName=?Message=cam3&FwCgiVer=0x0001",
        kFwStop,
        kFwStart};
    const Strings motion = {
        "/asp-get/fwcamget.asp?FwModId=0&PortId=0&FwCgiVer=0x0001",
        kFwCond +
            "Used=1&SvcId=1&FwModId=0&MinId=1&CondId=0&Weekday=0x00&LevelHig=16777216&ScheDate=off&FwCgiVer="
            "0x0001",
        "/cgi-bin/admin/"
        "fwdicgi.cgi?FwModId=0&EnableSvc=1&SvcMode=0&IpAddrMain=10.1.2.3&CgiPath=alarm&SvcPort=80"
        "&FwCgiVer=0x0001",
        "/cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=1&CgiName=?Message=cam3&FwCgiVer=0x0001",
        kFwStop,
        kFwStart};
    Strings cut = input;
    cut.resize(3);
    RunSetups({
        {"input 2, mode 2, a port", 44, kIoSetInput, Input(2, 2), {ok}, input, 0, 0},
        {"motion without a port: the path has no slash",
         44,
         kIoSetMotion,
         Motion("10.1.2.3"),
         {Reply("MDENABLE=1;\r\n"), ok},
         motion,
         0,
         0},
        {"motion off", 44, kIoSetMotion, Motion(), {Reply("MDENABLE=0;\r\n")}, {motion[0]}, kIoMotionOff, 0},
        {"an ERROR at the third step",
         44,
         kIoSetInput,
         Input(2, 2),
         {ok, ok, Reply("ERROR: busy\r\n")},
         cut,
         kIoNoMark,
         0},
        {"no 200 OK",
         44,
         kIoSetInput,
         Input(2, 2),
         {Reply("OK\r\n", "HTTP/1.1 500 Internal")},
         {input[0]},
         kIoNoMark,
         0},
        {"input removal",
         44,
         kIoRemoveInput,
         Removal(0),
         {ok},
         {kFwCond + "Used=0&SvcId=1&FwModId=0&MinId=0&CondId=0&Weekday=0x00&LevelHig=0&ScheDate=off&FwCgiVer="
                    "0x0001",
          kFwSvcOff, "/cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=0&CgiName=&FwCgiVer=0x0001", kFwStop,
          kFwStart},
         0,
         0},
        {"motion removal",
         44,
         kIoRemoveMotion,
         Removal(0),
         {ok},
         {kFwCond + "Used=0&SvcId=1&FwModId=0&MinId=1&CondId=0&Weekday=0x00&LevelHig=0&ScheDate=off&FwCgiVer="
                    "0x0001",
          kFwSvcOff, "/cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=1&CgiName=&FwCgiVer=0x0001", kFwStop,
          kFwStart},
         0,
         0},
    });
    // An input the level bits do not name has level 0.
    EXPECT_EQ(
        Drive(44, kIoSetInput, 0, Input(4, 1), {ok}).requests[1],
        kFwCond +
            "Used=1&SvcId=1&FwModId=0&MinId=0&CondId=0&Weekday=0x00&LevelHig=0&ScheDate=off&FwCgiVer=0x0001");
}

TEST(IoRowsOneEntryPerSource, FlexwatchQueries) {
    const std::string dio = "/asp-get/fwdioget.asp?FwModId=0&FwCgiVer=0x0001";
    RunQueries({
        {"inputs", 44, kIoQueryInputs, {Reply("DICOUNT=2;DOCOUNT=1;\r\n")}, {dio}, Found(1, 1, 3)},
        {"no input", 44, kIoQueryInputs, {Reply("DICOUNT=0;\r\n")}, {dio}, Found(0)},
        {"motion",
         44,
         kIoQueryMotion,
         {Reply("NUM_OF_CAM=1;\r\n")},
         {"/asp-get/fwvmdget.asp?FwModId=0"},
         Found(1)},
        {"no motion", 44, kIoQueryMotion, {Reply("\r\n")}, {"/asp-get/fwvmdget.asp?FwModId=0"}, Found(0)},
    });
    // Without "200 OK" the query fails with no result at all.
    const Outcome o =
        Drive(44, kIoQuery, kIoQueryInputs, None(), {Reply("DICOUNT=2;", "HTTP/1.1 401 Unauthorized")});
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.status, kIoNoMark);
    EXPECT_FALSE(o.hasResult);
}

// ------------------------------------------------------------------ DynaColor

const std::string kDyna = "/cgi-bin/admin/param.cgi?action=";

TEST(IoRowsOneEntryPerSource, DynacolorUpdatesFixedEntries) {
    const std::string ok = Reply("OK\r\n");
    RunSetups({
        {"second input, mode 2: event E3 through server H0",
         39,
         kIoSetInput,
         Input(1, 2),
         {Reply("")},  // input set-ups are not held to an "OK" body
         {kDyna + "update&Input.I1.Trig=closed",
          kDyna + "update&EventServers.HTTP.H0.Address=http://127.0.0.9:8080/alarm",
          kDyna + "update&Event.E3.Enabled=yes",
          kDyna + "update&Event.E3.Actions.A8.Enabled=yes&Event.E3.Actions.A8.Server=H0"
                  "&Event.E3.Actions.A8.CustomParams=Message=cam3"},
         0,
         0},
        {"first input, mode 4: no trigger word",
         39,
         kIoSetInput,
         Input(0, 4),
         {ok},
         {kDyna + "update&Input.I0.Trig=",
          kDyna + "update&EventServers.HTTP.H0.Address=http://127.0.0.9:8080/alarm",
          kDyna + "update&Event.E0.Enabled=yes",
          kDyna + "update&Event.E0.Actions.A8.Enabled=yes&Event.E0.Actions.A8.Server=H0"
                  "&Event.E0.Actions.A8.CustomParams=Message=cam3"},
         0,
         0},
        {"a reply without a head's end",
         39,
         kIoSetInput,
         Input(0, 1),
         {"HTTP/1.1 200 OK\r\n"},
         {kDyna + "update&Input.I0.Trig=open"},
         kIoNoMark,
         0},
        {"input removal: always E0 and H0",
         39,
         kIoRemoveInput,
         Removal(0),
         {ok},
         {kDyna +
          "update&Event.E0.Enabled=no&Event.E0.Actions.A8.Enabled=no&Event.E0.Actions.A8.CustomParams="
          "&EventServers.HTTP.H0.Address="},
         0,
         0},
        {"motion",
         39,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=yes\r\n"), ok},
         {kDyna + "list&group=Motion.M0.Enabled",
          kDyna + "update&EventServers.HTTP.H1.Address=http://127.0.0.9:8080/alarm",
          kDyna + "update&Event.E1.Enabled=yes",
          kDyna + "update&Event.E1.Actions.A8.Enabled=yes&Event.E1.Actions.A8.Server=H1"
                  "&Event.E1.Actions.A8.CustomParams=Message=cam3"},
         0,
         0},
        {"motion off",
         39,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=no\r\n")},
         {kDyna + "list&group=Motion.M0.Enabled"},
         kIoMotionOff,
         0},
        {"a motion reply that does not begin with OK",
         39,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=yes\r\n"), Reply("Error: no such group\r\n")},
         {kDyna + "list&group=Motion.M0.Enabled",
          kDyna + "update&EventServers.HTTP.H1.Address=http://127.0.0.9:8080/alarm"},
         kIoNoMark,
         0},
        {"motion removal",
         39,
         kIoRemoveMotion,
         Removal(0),
         {ok},
         {kDyna +
          "update&Event.E1.Enabled=no&Event.E1.Actions.A8.Enabled=no&Event.E1.Actions.A8.CustomParams="
          "&EventServers.HTTP.H1.Address="},
         0,
         0},
    });
}

TEST(IoRowsOneEntryPerSource, DynacolorQueries) {
    const std::string servers = kDyna + "list&group=EventServers.HTTP";
    RunQueries({
        {"inputs",
         39,
         kIoQueryInputs,
         {Reply("root.EventServers.HTTP.H0.Name=a\r\n"), Reply("Input.NbrOfInputs=2\r\n")},
         {servers, kDyna + "list&group=Input.NbrOfInputs"},
         Found(1, 2, 3)},
        {"no servers", 39, kIoQueryInputs, {Reply("# Error: no group\r\n")}, {servers}, Found(0)},
        {"no 200 OK", 39, kIoQueryInputs, {Reply("", "HTTP/1.1 404 Not Found")}, {servers}, Found(0)},
        {"motion",
         39,
         kIoQueryMotion,
         {Reply("x\r\n"), Reply("Motion.M0.Enabled=yes\r\n")},
         {servers, kDyna + "list&group=Motion"},
         Found(1)},
    });
}

// ------------------------------------------------------------------ FitivsionV4

const std::string kFitAdd = "/axis-cgi/admin/param.cgi?action=add&group=";
const std::string kFitDelete = "/vb.htm?scheduledel=event";

TEST(IoRowsOneEntryPerSource, FitivisionSetUpsUseTheNumbersTheCameraGives) {
    const std::string server =
        kFitAdd + "EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=";
    const std::string ok = Reply("OK\r\n");
    RunSetups({
        {"input 1, mode 4, a port",
         57,
         kIoSetInput,
         Input(1, 4),
         {Reply("H2 OK\r\n"), Reply("E7 OK\r\n"), ok},
         {server + "http://127.0.0.9:8080/alarm",
          kFitAdd + "Event&template=event&Event.E.Type=T&Event.E.HWInputs=x2xx",
          kFitAdd +
              "Event.E7.Actions&template=http.action&Event.E7.Actions.A.Type=T&Event.E7.Actions.A.Server=H2"
              "&Event.E7.Actions.A.Message=cam3"},
         0,
         7 * 256 + 2},
        // The action never goes to an entry of the camera's own (E0).
        {"input 0, mode 1, no port; an event add that names no number fails",
         57,
         kIoSetInput,
         Input(0, 1, "10.1.2.3"),
         {Reply("H4 OK\r\n"), Reply("Event added OK\r\n"), ok},
         {server + "http://10.1.2.3:80/alarm",
          kFitAdd + "Event&template=event&Event.E.Type=T&Event.E.HWInputs=0xxx"},
         kIoNoMark,
         0},
        {"a server add that names no number fails",
         57,
         kIoSetMotion,
         Motion(),
         {Reply("id=0\r\nenable=1\r\n"), ok, ok},
         {"/cgi/motion/md.cgi?action=list&id=0", "/vb.htm?motionenable=1",
          server + "http://127.0.0.9:8080/alarm"},
         kIoNoMark,
         0},
        {"a mode the pattern cannot carry", 57, kIoSetInput, Input(0, 3), {ok}, kRefused, kIoNoMark, 0},
        {"an input beyond the pattern", 57, kIoSetInput, Input(4, 1), {ok}, kRefused, kIoNoMark, 0},
        {"Request failed",
         57,
         kIoSetInput,
         Input(0, 2),
         {Reply("Request failed: bad group\r\n")},
         {server + "http://127.0.0.9:8080/alarm"},
         kIoNoMark,
         0},
        {"motion",
         57,
         kIoSetMotion,
         Motion(),
         {Reply("id=0\r\nenable=1\r\n"), ok, Reply("H1 OK\r\n"), Reply("E3 OK\r\n"), ok},
         {"/cgi/motion/md.cgi?action=list&id=0", "/vb.htm?motionenable=1",
          server + "http://127.0.0.9:8080/alarm",
          kFitAdd + "Event&template=event&Event.E.Type=T&Event.E.SWInput=M1",
          kFitAdd +
              "Event.E3.Actions&template=http.action&Event.E3.Actions.A.Type=N&Event.E3.Actions.A.Server=H1"
              "&Event.E3.Actions.A.Message=cam3"},
         0,
         3 * 256 + 1},
        {"motion switched off",
         57,
         kIoSetMotion,
         Motion(),
         {Reply("id=0\r\nenable=no\r\n")},
         {"/cgi/motion/md.cgi?action=list&id=0"},
         kIoMotionOff,
         0},
        {"removal repeats until nothing is left",
         57,
         kIoRemoveInput,
         Removal(7 * 256 + 2),
         {ok, ok, Reply("NG scheduledel\r\n")},
         {kFitDelete, kFitDelete, kFitDelete},
         0,
         0},
        {"clean-up", 57, kIoRemoveAll, None(), {Reply("NG scheduledel\r\n")}, {kFitDelete}, 0, 0},
    });
}

TEST(IoRowsOneEntryPerSource, FitivisionQueriesLeaveAServer) {
    const std::string add = kFitAdd + "EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=";
    const std::string hardware = "/cgi/admin/param.cgi?action=list&group=Hardware";
    RunQueries({
        {"inputs",
         57,
         kIoQueryInputs,
         {Reply("H0 OK\r\n"), Reply("TriggerIn=2\r\nMotionDetect=1\r\n")},
         {add, hardware},
         Found(1, 2, 3, 1)},
        {"server refused",
         57,
         kIoQueryInputs,
         {Reply("Request failed\r\n", "HTTP/1.1 400 Bad Request")},
         {add},
         Found(0)},
        {"motion",
         57,
         kIoQueryMotion,
         {Reply("H0 OK\r\n"), Reply("TriggerIn=2\r\nMotionDetect=1\r\n")},
         {add, hardware},
         Found(1)},
        {"no motion",
         57,
         kIoQueryMotion,
         {Reply("H0 OK\r\n"), Reply("MotionDetect=0\r\n")},
         {add, hardware},
         Found(0)},
    });
}

// ------------------------------------------------------------------ TRENDnet

const std::string kTrend = "/cgi/admin/param.cgi?action=";
const std::string kTrendMotionOff = kTrend + "update&group=HTTP.MotionTrig&Host=&Query=&Notify=disable";

TEST(IoRowsOneEntryPerSource, TrendnetNumbersInputsOneBelowTheRow) {
    const std::string ok = Reply("OK\r\n");
    RunSetups({
        {"input 0: GPIOTrig.0 and SetupId 1",
         36,
         kIoSetInput,
         Input(0, 4),
         {ok},
         {kTrend + "update&group=GPIO&TriggerIn0=on",
          kTrend + "update&group=HTTP.GPIOTrig.0&Host=127.0.0.9&Port=8080&Query=/"
                   "alarm?Message=cam3&Notify=enable"},
         0,
         1},
        {"input 1 without a port",
         36,
         kIoSetInput,
         Input(1, 4, "10.1.2.3"),
         {ok},
         {kTrend + "update&group=GPIO&TriggerIn1=on",
          kTrend +
              "update&group=HTTP.GPIOTrig.1&Host=10.1.2.3&Port=80&Query=/alarm?Message=cam3&Notify=enable"},
         0,
         2},
        {"Request failed",
         36,
         kIoSetInput,
         Input(0, 4),
         {Reply("Request failed\r\n")},
         {kTrend + "update&group=GPIO&TriggerIn0=on"},
         kIoNoMark,
         0},
        {"a SetupId that names no entry", 36, kIoRemoveInput, Removal(0x100), {ok}, kRefused, kIoNoMark, 0},
        {"removal of SetupId 1",
         36,
         kIoRemoveInput,
         Removal(1),
         {ok},
         {kTrend + "update&group=HTTP.GPIOTrig.0&Host=&Query=&Notify=disable"},
         0,
         0},
        {"motion",
         36,
         kIoSetMotion,
         Motion(),
         {Reply("enable=1\r\n"), ok},
         {"/cgi/motion/md.cgi?action=list&id=0", kTrend + "update&group=HTTP.MotionTrig&Host=127.0.0.9&Port="
                                                          "8080&Query=/alarm?Message=cam3&Notify=enable"},
         0,
         0},
        {"motion off",
         36,
         kIoSetMotion,
         Motion(),
         {Reply("enable=0\r\n")},
         {"/cgi/motion/md.cgi?action=list&id=0"},
         kIoMotionOff,
         0},
        {"motion removal", 36, kIoRemoveMotion, Removal(0), {ok}, {kTrendMotionOff}, 0, 0},
        {"clean-up in a new record: entry 0, then motion",
         36,
         kIoRemoveAll,
         None(),
         {ok},
         {kTrend + "update&group=HTTP.GPIOTrig.0&Host=&Query=&Notify=disable", kTrendMotionOff},
         0,
         0},
    });
}

TEST(IoRowsOneEntryPerSource, TrendnetQueries) {
    RunQueries({
        {"inputs",
         36,
         kIoQueryInputs,
         {Reply("HTTP.GPIOTrig.0.Host=\r\n"), Reply("TriggerIn=1\r\n")},
         {kTrend + "alllist", kTrend + "list&group=Hardware"},
         Found(1, 1, 4)},
        {"no trigger entries",
         36,
         kIoQueryInputs,
         {Reply("HTTP.MotionTrig.Host=\r\n")},
         {kTrend + "alllist"},
         Found(0)},
        {"no input",
         36,
         kIoQueryInputs,
         {Reply("HTTP.GPIOTrig.0.Host=\r\n"), Reply("TriggerIn=0\r\n")},
         {kTrend + "alllist", kTrend + "list&group=Hardware"},
         Found(0)},
        {"motion",
         36,
         kIoQueryMotion,
         {Reply("HTTP.MotionTrig.Host=\r\n")},
         {kTrend + "list&group=HTTP.MotionTrig"},
         Found(1)},
    });
}

// ------------------------------------------------------------------ QISDA

TEST(IoRowsOneEntryPerSource, QisdaUsesServerOneForTheInputAndZeroForMotion) {
    const std::string ok = Reply("OK\r\n");
    RunSetups({
        {"input",
         51,
         kIoSetInput,
         Input(0, 1),
         {ok},
         {"/vb.htm?seserverindex=1&sehttpservername=DI&seservertype=http&sehttpserver=http://127.0.0.9:8080/"
          "alarm"
          "&sehttpenabled=1&sehttpmsg=cam3",
          "/vb.htm?alarmenable=1&extalarm=1&exttriggerinput=1"},
         0,
         0},
        {"no 200 OK at the second step",
         51,
         kIoSetInput,
         Input(0, 1),
         {ok, Reply("NG\r\n", "HTTP/1.1 400 Bad Request")},
         {"/vb.htm?seserverindex=1&sehttpservername=DI&seservertype=http&sehttpserver=http://127.0.0.9:8080/"
          "alarm"
          "&sehttpenabled=1&sehttpmsg=cam3",
          "/vb.htm?alarmenable=1&extalarm=1&exttriggerinput=1"},
         kIoNoMark,
         0},
        {"motion",
         51,
         kIoSetMotion,
         Motion(),
         {Reply("motionblock=010\r\n"), ok},
         {"/paravalue.htm?motionblock",
          "/vb.htm?seserverindex=0&sehttpservername=MD&seservertype=http&sehttpserver=http://127.0.0.9:8080/"
          "alarm"
          "&sehttpenabled=1&sehttpmsg=cam3",
          "/vb.htm?alarmenable=1&motionenable=1"},
         0,
         0},
        {"motion without a block",
         51,
         kIoSetMotion,
         Motion(),
         {Reply("motionblock=000\r\n")},
         {"/paravalue.htm?motionblock"},
         kIoMotionOff,
         0},
        {"input removal",
         51,
         kIoRemoveInput,
         Removal(0),
         {ok},
         {"/vb.htm?seserverindex=1&sehttpenabled=0"},
         0,
         0},
        {"clean-up: motion, then input",
         51,
         kIoRemoveAll,
         None(),
         {ok},
         {"/vb.htm?seserverindex=0&sehttpenabled=0", "/vb.htm?seserverindex=1&sehttpenabled=0"},
         0,
         0},
    });
}

TEST(IoRowsOneEntryPerSource, QisdaQueries) {
    RunQueries({
        {"one input, one mode",
         51,
         kIoQueryInputs,
         {Reply("seserverindex=0\r\n"), Reply("exttriggerinput=0\r\n")},
         {"/paravalue.htm?seserverindex", "/paravalue.htm?exttriggerinput"},
         Found(1, 1, 2)},
        {"no servers", 51, kIoQueryInputs, {Reply("\r\n")}, {"/paravalue.htm?seserverindex"}, Found(0)},
        {"no 200 OK",
         51,
         kIoQueryMotion,
         {Reply("seserverindex=0\r\n", "HTTP/1.1 401 Unauthorized")},
         {"/paravalue.htm?seserverindex"},
         Found(0)},
        {"motion",
         51,
         kIoQueryMotion,
         {Reply("seserverindex=0\r\n"), Reply("motionenable=1\r\n")},
         {"/paravalue.htm?seserverindex", "/paravalue.htm?motionenable"},
         Found(1)},
    });
}

// ------------------------------------------------------------------ FOSCAM

const std::string kFoscamSchedule =
    "schedule_enable=0&schedule_sun_0=0&schedule_sun_1=0&schedule_sun_2=0&schedule_mon_0=0&schedule_mon_1=0"
    "&schedule_mon_2=0&schedule_tue_0=0&schedule_tue_1=0&schedule_tue_2=0&schedule_wed_0=0&schedule_wed_1=0"
    "&schedule_wed_2=0&schedule_thu_0=0&schedule_thu_1=0&schedule_thu_2=0&schedule_fri_0=0&schedule_fri_1=0"
    "&schedule_fri_2=0&schedule_sat_0=0&schedule_sat_1=0&schedule_sat_2=0";

TEST(IoRowsOneEntryPerSource, FoscamWritesTheWholeAlarmConfiguration) {
    const std::string ok = Reply("ok.\r\n");
    const std::string removal =
        "/set_alarm.cgi?motion_armed=0&input_armed=0&motion_sensitivity=5&iolinkage=0&mail=0&upload_interval="
        "0"
        "&ioin_level=0&ioout_level=0&" +
        kFoscamSchedule + "&http=0";
    RunSetups({
        {"input, mode 2",
         37,
         kIoSetInput,
         Input(0, 2),
         {ok},
         {"/set_alarm.cgi?motion_armed=0&input_armed=1&motion_sensitivity=5&ioin_level=1&iolinkage=0&mail=0"
          "&upload_interval=0&ioout_level=0&" +
          kFoscamSchedule + "&http=1&http_url=http://127.0.0.9:8080/alarm?Message=cam3"},
         0,
         0},
        {"input, mode 1, not taken",
         37,
         kIoSetInput,
         Input(0, 1),
         {Reply("error\r\n")},
         {"/set_alarm.cgi?motion_armed=0&input_armed=1&motion_sensitivity=5&ioin_level=0&iolinkage=0&mail=0"
          "&upload_interval=0&ioout_level=0&" +
          kFoscamSchedule + "&http=1&http_url=http://127.0.0.9:8080/alarm?Message=cam3"},
         kIoNoMark,
         0},
        {"input, mode 4: refused before any request",
         37,
         kIoSetInput,
         Input(0, 4),
         {ok},
         kRefused,
         kIoNoMark,
         0},
        {"motion",
         37,
         kIoSetMotion,
         Motion(),
         {ok},
         {"/set_alarm.cgi?motion_armed=1&input_armed=0&motion_sensitivity=0&iolinkage=0&mail=0&upload_"
          "interval=0"
          "&ioin_level=0&ioout_level=0&" +
          kFoscamSchedule + "&http=1&http_url=http://127.0.0.9:8080/alarm?Message=cam3"},
         0,
         0},
        {"input removal", 37, kIoRemoveInput, Removal(0), {ok}, {removal}, 0, 0},
        {"motion removal", 37, kIoRemoveMotion, Removal(0), {ok}, {removal}, 0, 0},
    });
}

TEST(IoRowsOneEntryPerSource, FoscamQueriesKnowTheFirmwareWithAnInput) {
    const Strings params = {"/get_params.cgi"};
    RunQueries({
        {"firmware 11.22 with 2.4.8",
         37,
         kIoQueryInputs,
         {Reply("var sys_ver='11.22.2.38';\nvar app_ver='2.4.8.14';\n")},
         params,
         Found(1, 1, 3, 1)},
        {"firmware 11.14",
         37,
         kIoQueryInputs,
         {Reply("var sys_ver='11.14.1.2';\nvar app_ver='2.4.8.1';\n")},
         params,
         Found(1, 1, 3, 1)},
        {"another web UI",
         37,
         kIoQueryInputs,
         {Reply("var sys_ver='11.22.2.38';\nvar app_ver='2.4.10.3';\n")},
         params,
         Found(0)},
        {"motion", 37, kIoQueryMotion, {Reply("var alarm_motion_armed=0;\n")}, params, Found(1, 0, 0, 1)},
        {"no motion", 37, kIoQueryMotion, {Reply("var id='x';\n")}, params, Found(0)},
    });
}

// ------------------------------------------------------------------ ACTi

const std::string kActi = "/cgi-bin/encoder?USER=<u>&PWD=<w>&";
const std::string kActiInputOff =
    kActi + "EVENT_CONFIG=2,0,1234567,00:00,24:00,SCH,CMD2&HTTP_SERVER=2,0,,80,,,10";
const std::string kActiMotionOff =
    kActi + "EVENT_CONFIG=1,0,1234567,00:00,24:00,SCH,CMD1&HTTP_SERVER=1,0,,80,,,10";

TEST(IoRowsOneEntryPerSource, ActiWritesOneEncoderCommandPerSource) {
    const std::string ok = Reply("OK\r\n");
    RunSetups({
        {"first input, mode 2: input 1 at level 1",
         9,
         kIoSetInput,
         Input(0, 2),
         {ok},
         {kActi +
          "HTTP_SERVER=2,1,127.0.0.9,8080,,,10&EVENT_RSPCMD2=2,/alarm?Message=cam3,/alarm?Message=cam3"
          "&EVENT_DI1=1,1&EVENT_CONFIG=2,1,1234567,00:00,24:00,DI1,CMD2"},
         0,
         1},
        {"second input, mode 1, no port",
         9,
         kIoSetInput,
         Input(1, 1, "10.1.2.3"),
         {ok},
         {kActi + "HTTP_SERVER=2,1,10.1.2.3,80,,,10&EVENT_RSPCMD2=2,/alarm?Message=cam3,/alarm?Message=cam3"
                  "&EVENT_DI2=0,1&EVENT_CONFIG=2,1,1234567,00:00,24:00,DI2,CMD2"},
         0,
         1},
        {"refused",
         9,
         kIoSetInput,
         Input(1, 1, "10.1.2.3"),
         {Reply("ERROR: bad parameter\r\n")},
         {kActi + "HTTP_SERVER=2,1,10.1.2.3,80,,,10&EVENT_RSPCMD2=2,/alarm?Message=cam3,/alarm?Message=cam3"
                  "&EVENT_DI2=0,1&EVENT_CONFIG=2,1,1234567,00:00,24:00,DI2,CMD2"},
         kIoNoMark,
         0},
        {"a host longer than 15 characters",
         9,
         kIoSetInput,
         Input(0, 1, "192.168.100.2000:80"),
         {ok},
         kRefused,
         kIoNoMark,
         0},
        {"a port text longer than 5",
         9,
         kIoSetMotion,
         Motion("10.1.2.3:123456"),
         {ok},
         kRefused,
         kIoNoMark,
         0},
        {"the longest host and port",
         9,
         kIoSetMotion,
         Motion("192.168.100.200:65535"),
         {ok},
         {kActi +
          "HTTP_SERVER=1,1,192.168.100.200,65535,,,10&EVENT_RSPCMD1=1,/alarm?Message=cam3,/alarm?Message=cam3"
          "&MOTION_ENABLED=1&EVENT_CONFIG=1,1,1234567,00:00,24:00,MD1,CMD1"},
         0,
         1},
        {"input removal", 9, kIoRemoveInput, Removal(1), {ok}, {kActiInputOff}, 0, 0},
        {"motion removal", 9, kIoRemoveMotion, Removal(1), {ok}, {kActiMotionOff}, 0, 0},
        {"clean-up", 9, kIoRemoveAll, None(), {ok}, {kActiInputOff, kActiMotionOff}, 0, 0},
        {"clean-up stopped by an Error:",
         9,
         kIoRemoveAll,
         None(),
         {Reply("Error: 3\r\n")},
         {kActiInputOff},
         kIoNoMark,
         0},
    });
}

TEST(IoRowsOneEntryPerSource, ActiQueries) {
    const std::string server = kActi + "HTTP_SERVER";
    const std::string info = "/cgi-bin/system?USER=<u>&PWD=<w>&SYSTEM_INFO";
    RunQueries({
        {"two inputs",
         9,
         kIoQueryInputs,
         {Reply("HTTP_SERVER=1,0,,80\r\n"), Reply("Model = ACM\r\nDI = 2\r\nDO = 1\r\n")},
         {server, info},
         Found(1, 2, 3)},
        {"no input",
         9,
         kIoQueryInputs,
         {Reply("HTTP_SERVER=1,0,,80\r\n"), Reply("DI = 0\r\n")},
         {server, info},
         Found(0, 0, 3)},
        {"motion",
         9,
         kIoQueryMotion,
         {Reply("HTTP_SERVER=1,0,,80\r\n"), Reply("MOTION_ENABLED=1\r\n")},
         {server, kActi + "MOTION_ENABLED"},
         Found(1)},
    });
    // A camera without the command: a result of zeros, its kind too.
    const Outcome o = Drive(9, kIoQuery, kIoQueryMotion, None(), {Reply("ERROR: unknown command\r\n")});
    EXPECT_EQ(o.requests, Strings{server});
    ASSERT_TRUE(o.hasResult);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.result.QueryKind, 0);
    EXPECT_EQ(o.result.Supported, 0);
    EXPECT_EQ(o.result.TriggerModes, 0);
}

// ------------------------------------------------------------------ Vivotek

const std::string kVivo = "/cgi-bin/admin/setparam.cgi?";

std::string VivotekReset(int n) {
    std::string s = kVivo;
    const std::string p = "server_i" + std::to_string(n) + "_";
    s += p + "name=&" + p + "type=email&" + p + "http_url=http://&" + p + "http_username=&" + p +
         "http_passwd=&" + p + "ftp_address=&" + p + "ftp_username=&" + p + "ftp_passwd=&" + p +
         "ftp_port=21&" + p + "ftp_passive=1&" + p + "ftp_location=&" + p + "email_address=&" + p +
         "email_username=&" + p + "email_passwd=&" + p + "email_senderemail=&" + p +
         "email_recipientemail=&" + p + "ns_location=&" + p + "ns_username=&" + p + "ns_passwd=&" + p +
         "ns_workgroup=";
    return s;
}

TEST(IoRowsOneEntryPerSource, VivotekUsesFixedServersAndEvents) {
    const std::string ok = Reply("OK\r\n");
    const std::string inputServer =
        kVivo +
        "server_i0_name=InputServer&server_i0_type=http&server_i0_http_url=127.0.0.9:8080/alarm?Message=cam3";
    const std::string eventOff0 =
        kVivo +
        "event_i0_name=&event_i0_enable=0&event_i0_priority=1&event_i0_delay=10&event_i0_trigger=boot";
    const std::string eventOff1 =
        kVivo +
        "event_i1_name=&event_i1_enable=0&event_i1_priority=1&event_i1_delay=10&event_i1_trigger=boot";
    const std::string motionRead = "/cgi-bin/admin/getparam.cgi?motion_c0_enable";
    RunSetups({
        {"input 2, mode 1: bit 4, normally low",
         15,
         kIoSetInput,
         Input(2, 1),
         {ok},
         {inputServer, kVivo + "event_i0_name=InputEvent&event_i0_enable=1&event_i0_trigger=di&event_i0_di=4"
                               "&event_i0_action_server_i0_enable=1&di_i2_normalstate=low"},
         0,
         1},
        {"input 0, mode 2",
         15,
         kIoSetInput,
         Input(0, 2),
         {ok},
         {inputServer, kVivo + "event_i0_name=InputEvent&event_i0_enable=1&event_i0_trigger=di&event_i0_di=1"
                               "&event_i0_action_server_i0_enable=1&di_i0_normalstate=high"},
         0,
         1},
        {"mode 4 is refused before the server is written",
         15,
         kIoSetInput,
         Input(0, 4),
         {ok},
         kRefused,
         kIoNoMark,
         0},
        {"no 200 OK",
         15,
         kIoSetInput,
         Input(0, 2),
         {Reply("", "HTTP/1.1 401 Unauthorized")},
         {inputServer},
         kIoNoMark,
         0},
        {"motion",
         15,
         kIoSetMotion,
         Motion(),
         {Reply("motion_c0_enable='1'\r\n"), ok},
         {motionRead, kVivo + "motion_c0_enable=1",
          kVivo + "server_i1_name=MotionServer&server_i1_type=http&server_i1_http_url=127.0.0.9:8080/"
                  "alarm?Message=cam3",
          kVivo + "event_i1_name=Motion&event_i1_enable=1&event_i1_trigger=motion&event_i1_mdwin=1"
                  "&event_i1_action_server_i1_enable=1"},
         0,
         1},
        {"motion off, quoted",
         15,
         kIoSetMotion,
         Motion(),
         {Reply("motion_c0_enable='0'\r\n")},
         {motionRead},
         kIoMotionOff,
         0},
        {"motion off, bare",
         15,
         kIoSetMotion,
         Motion(),
         {Reply("motion_c0_enable=0\r\n")},
         {motionRead},
         kIoMotionOff,
         0},
        {"input removal", 15, kIoRemoveInput, Removal(1), {ok}, {eventOff0}, 0, 0},
        {"motion removal", 15, kIoRemoveMotion, Removal(1), {ok}, {eventOff1}, 0, 0},
        {"clean-up: both events off, both servers reset",
         15,
         kIoRemoveAll,
         None(),
         {ok},
         {eventOff0, eventOff1, VivotekReset(0), VivotekReset(1)},
         0,
         0},
    });
}

TEST(IoRowsOneEntryPerSource, VivotekQueries) {
    RunQueries({
        {"inputs",
         15,
         kIoQueryInputs,
         {Reply("capability_ndi='2'\r\n")},
         {"/cgi-bin/admin/getparam.cgi?capability_ndi"},
         Found(1, 2, 3)},
        {"no such parameter",
         15,
         kIoQueryInputs,
         {Reply("\r\n")},
         {"/cgi-bin/admin/getparam.cgi?capability_ndi"},
         Found(0, 0, 3)},
        {"motion",
         15,
         kIoQueryMotion,
         {Reply("motion_c0_enable='0'\r\n")},
         {"/cgi-bin/admin/getparam.cgi?motion_c0_enable"},
         Found(1)},
    });
}

// ------------------------------------------------------------------ PSS and Panasonic_iPro

TEST(IoRowsOneEntryPerSource, PssSelectsTheNotificationByModeBits) {
    const std::string any = Reply("OK\r\n", "HTTP/1.1 500 Internal");  // no reply is checked
    const std::string url = "http://127.0.0.9:8080/alarm?Message=cam3";
    const std::string motionAlarm = "/cgi-bin/jpeg_alarm?trm_alarm=0&vmd_alarm=1&cmd_alarm=0";
    RunSetups({
        {"input, both conditions: 96",
         7,
         kIoSetInput,
         Input(0, 4),
         {any},
         {"/cgi-bin/jpeg_alarm?trm_alarm=1&vmd_alarm=0&cmd_alarm=0",
          "/cgi-bin/set?Func=ImageTransfer&Mmode=96&MhttpUrl=" + url},
         0,
         0},
        {"input, mode 2: 32",
         45,
         kIoSetInput,
         Input(0, 2),
         {any},
         {"/cgi-bin/jpeg_alarm?trm_alarm=1&vmd_alarm=0&cmd_alarm=0",
          "/cgi-bin/set?Func=ImageTransfer&Mmode=32&MhttpUrl=" + url},
         0,
         0},
        {"motion: 128",
         7,
         kIoSetMotion,
         Motion(),
         {any, any, Reply("VMDSTATUS1,\"enable\"\r\n")},
         {motionAlarm, "/cgi-bin/getinfo?FILE=1", "/cgi-bin/setdata",
          "/cgi-bin/set?Func=ImageTransfer&Mmode=128&MhttpUrl=" + url},
         0,
         0},
        {"motion detection disabled",
         45,
         kIoSetMotion,
         Motion(),
         {any, any, Reply("VMDSTATUS1,\"disable\"\r\n")},
         {motionAlarm, "/cgi-bin/getinfo?FILE=1", "/cgi-bin/setdata"},
         kIoMotionOff,
         0},
        {"an address of 256 characters",
         7,
         kIoSetInput,
         Input(0, 1, "127.0.0.9:8080", std::string(112, 'p'), std::string(113, 'm')),
         {any},
         kRefused,
         kIoNoMark,
         0},
        {"removal", 7, kIoRemoveInput, Removal(0), {any}, {"/cgi-bin/jpeg_alarm?trm_alarm=0"}, 0, 0},
    });
    // The longest address the camera takes: 255 characters.
    const Outcome longest =
        Drive(7, kIoSetInput, 0, Input(0, 1, "127.0.0.9:8080", std::string(112, 'p'), std::string(112, 'm')),
              {any});
    EXPECT_EQ(longest.requests.size(), 2u);
    EXPECT_EQ(longest.status, 0);
}

TEST(IoRowsOneEntryPerSource, PssQueriesKnowTheModelsWithoutAnInput) {
    const Strings info = {"/cgi-bin/getinfo?FILE=1"};
    RunQueries({
        {"a model with an input",
         7,
         kIoQueryInputs,
         {Reply("NAME=WV-NP502 \r\nVER=1.2\r\n")},
         info,
         Found(1, 1, 7, 1)},
        {"a model without one", 45, kIoQueryInputs, {Reply("NAME=WV-SP105E\r\n")}, info, Found(0)},
        {"no model name", 7, kIoQueryInputs, {Reply("VER=1.2\r\n")}, info, Found(0)},
        {"motion", 7, kIoQueryMotion, {Reply("NAME=WV-SP105\r\n")}, info, Found(1, 0, 0, 1)},
        {"motion, no model", 7, kIoQueryMotion, {Reply("VER=1.2\r\n")}, info, Found(0, 0, 0, 1)},
    });
}

}  // namespace iofixedtest

// The brand rows of the camera event receiver, driven with reply texts alone:
// each set-up's requests byte-exact per step, input and trigger mode, each
// step's outcome, and what each probe reads.
#include "session/camera/EventBrands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace brandtest {

// A reply as a camera sends it.
std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Replies by path; a path not listed gets "HTTP/1.1 200 OK" with an empty body.
using Fixture = std::map<std::string, std::string>;

struct SetupRun {
    std::vector<std::string> paths;
    EventSetupStep end;
};

SetupRun DriveSetup(int brand, EventSetupState s, const Fixture& replies) {
    SetupRun run;
    const EventBrandRow* row = EventBrand_Find(brand);
    if (!row) {
        ADD_FAILURE() << "no row for " << brand;
        return run;
    }
    for (int i = 0; i < 64; ++i) {
        std::string path;
        if (row->buildSetupPath(s, path) != 0) {
            ADD_FAILURE() << "no path at step " << s.step;
            return run;
        }
        run.paths.push_back(path);
        const auto it = replies.find(path);
        run.end = row->checkSetupReply(s, it != replies.end() ? it->second : Ok(""));
        if (!run.end.next) return run;
    }
    ADD_FAILURE() << "the set-up does not end";
    return run;
}

EventSetupState Camera(int mask = 3, int trigger = kTriggerNormallyClosed, int channel = 1) {
    EventSetupState s;
    s.httpPort = 8080;
    s.eventMask = mask;
    s.triggerMode = trigger;
    s.channel = channel;
    return s;
}

constexpr const char* kNvc = "/nvc-cgi/admin/param.cgi?action=";

TEST(EventBrandTable, EveryBrandHasOneRowWithProbeAndSetUp) {
    for (int brand : {6, 30, 10, 17, 23, 25, 32, 34, 46, 47, 48, 52}) {
        const EventBrandRow* row = EventBrand_Find(brand);
        ASSERT_NE(row, nullptr) << brand;
        EXPECT_TRUE(row->CanProbe() && row->CanSetUp()) << brand;
        EXPECT_EQ(row->strict, brand != 23) << brand;
    }
    for (int other : {0, 1, 2, 7, 11, 31, 99}) EXPECT_EQ(EventBrand_Find(other), nullptr) << other;
    EXPECT_EQ(EventBrand_Find(30), EventBrand_Find(6));
    EXPECT_EQ(EventBrand_Find(47), EventBrand_Find(46));
    EXPECT_EQ(EventBrand_Table().size(), 10u);
}

// Every path of every brand in order, with the port the stream opens on.
TEST(EventBrandSetup, RequestsPerBrandStepAndInput) {
    struct Case {
        const char* name;
        int brand;
        EventSetupState start;
        Fixture replies;
        std::vector<std::string> paths;
        uint16_t port;
    };
    const Case cases[] = {
        {"SONY with alarms on: two requests",
         6,
         Camera(),
         {{"/command/inquiry.cgi?inq=system", Ok("AlarmData=on\r\nSensor1Mode=0\r\n")},
          {"/command/inquiry.cgi?inq=objectdetection", Ok("Win1=on\r\n")}},
         {"/command/inquiry.cgi?inq=system", "/command/inquiry.cgi?inq=objectdetection"},
         8080},
        {"SONY with alarms off switches them on",
         30,
         Camera(),
         {{"/command/inquiry.cgi?inq=system", Ok("AlarmData=off\r\n")},
          {"/command/inquiry.cgi?inq=objectdetection", Ok("Win01=on\r\n")}},
         {"/command/inquiry.cgi?inq=system", "/command/system.cgi?AlarmData=on",
          "/command/inquiry.cgi?inq=objectdetection"},
         8080},
        {"SONY without alarm data: motion detection alone",
         6,
         Camera(),
         {{"/command/inquiry.cgi?inq=system", Ok("ModelName=X\r\n")}},
         {"/command/inquiry.cgi?inq=system", "/command/motiondetection.cgi?MdAlarmData=on&MdWin1=on"},
         8080},
        {"Etrovision, two inputs counted down, normally closed",
         10,
         Camera(),
         {{"/common/info.cgi", Ok("inputs=2\n")}},
         {"/config/motion.cgi?enable=yes", "/config/event.cgi?name=1&event=md1&action=none&schedule=always",
          "/common/info.cgi", "/config/event.cgi?name=3&event=input2&action=none&schedule=always",
          "/config/event.cgi?name=2&event=input1&action=none&schedule=always",
          "/config/event_input.cgi?input=2&type=NC", "/config/event_input.cgi?input=1&type=NC"},
         8080},
        {"Etrovision, one input normally open",
         10,
         Camera(3, kTriggerNormallyOpen),
         {{"/common/info.cgi", Ok("inputs=1\r\n")}},
         {"/config/motion.cgi?enable=yes", "/config/event.cgi?name=1&event=md1&action=none&schedule=always",
          "/common/info.cgi", "/config/event.cgi?name=2&event=input1&action=none&schedule=always",
          "/config/event_input.cgi?input=1&type=NO"},
         8080},
        {"Etrovision without inputs ends after the count",
         10,
         Camera(),
         {{"/common/info.cgi", Ok("inputs=0\n")}},
         {"/config/motion.cgi?enable=yes", "/config/event.cgi?name=1&event=md1&action=none&schedule=always",
          "/common/info.cgi"},
         8080},
        {"SYACIPH, channel 2, two inputs from the highest, port from the camera",
         17,
         Camera(3, kTriggerNormallyOpen, 2),
         {{std::string(kNvc) + "update&group=Event.Notify.tcp&enable=yes", Ok("#200\r\n")},
          {std::string(kNvc) + "update&group=Event.Rule.di&tcp=yes", Ok("#200\r\n")},
          {std::string(kNvc) + "update&group=Event.Rule.md&tcp=yes", Ok("#200\r\n")},
          {std::string(kNvc) + "update&group=MD&enable=yes", Ok("#200\r\n")},
          {std::string(kNvc) + "update&group=MD.Ch2&enable=yes", Ok("#200\r\n")},
          {std::string(kNvc) + "update&group=MD.Ch2.Z0&enable=yes", Ok("#200\r\n")},
          {std::string(kNvc) + "list&group=DIDO.DI.nbrofchannel", Ok("DIDO.DI.nbrofchannel=2\r\n")},
          {std::string(kNvc) + "update&group=DIDO.Map.DI.Ch1&type=no&elapse=0", Ok("#200\r\n")},
          {std::string(kNvc) + "update&group=DIDO.Map.DI.Ch0&type=no&elapse=0", Ok("#200\r\n")},
          {std::string(kNvc) + "list&group=Event", Ok("Event.Notify.tcp.listenport=20000\r\n")}},
         {std::string(kNvc) + "update&group=Event.Notify.tcp&enable=yes",
          std::string(kNvc) + "update&group=Event.Rule.di&tcp=yes",
          std::string(kNvc) + "update&group=Event.Rule.md&tcp=yes",
          std::string(kNvc) + "update&group=MD&enable=yes",
          std::string(kNvc) + "update&group=MD.Ch2&enable=yes",
          std::string(kNvc) + "update&group=MD.Ch2.Z0&enable=yes",
          std::string(kNvc) + "list&group=DIDO.DI.nbrofchannel",
          std::string(kNvc) + "update&group=DIDO.Map.DI.Ch1&type=no&elapse=0",
          std::string(kNvc) + "update&group=DIDO.Map.DI.Ch0&type=no&elapse=0",
          std::string(kNvc) + "list&group=Event"},
         20000},
        {"IQinVision reads its port between the xmp marks",
         23,
         Camera(),
         {{"/set.oid?OidTR1.11.1.5.1=ON&OidTR1.11.1.7.1=ENABLED", Ok("cmd_done")},
          {"/set.oid?OidSB1.3.19=enabled&OidSB1.3.4=onopen", Ok("cmd_done")},
          {"/get.oid?7.1", Ok("<xmp>9001</xmp>")}},
         {"/set.oid?OidTR1.11.1.5.1=ON&OidTR1.11.1.7.1=ENABLED",
          "/set.oid?OidSB1.3.19=enabled&OidSB1.3.4=onopen", "/get.oid?7.1"},
         9001},
        {"Ingrasys, channel 3, three inputs counted up",
         25,
         Camera(1, kTriggerNormallyClosed, 3),
         {{"/operator/get_param.cgi?system.feature.alarm_num", Ok("system.feature.alarm_num=3\r\n")},
          {"/operator/get_param.cgi?network.http.port", Ok("network.http.port=8081\r\n")}},
         {"/operator/get_param.cgi?surveillance.motion3_0.control",
          "/operator/get_param.cgi?system.feature.alarm_num",
          "/operator/set_param.cgi?surveillance.alarm0.control=1&surveillance.eventdido.di_initial=0",
          "/operator/set_param.cgi?surveillance.alarm1.control=1&surveillance.eventdido.di_initial_2=0",
          "/operator/set_param.cgi?surveillance.alarm2.control=1&surveillance.eventdido.di_initial_3=0",
          "/operator/get_param.cgi?network.http.port"},
         8081},
        {"Ingrasys without inputs still sends input 0",
         25,
         Camera(),
         {{"/operator/get_param.cgi?surveillance.motion0.control", Ok("surveillance.motion0.control=1\r\n")},
          {"/operator/get_param.cgi?system.feature.alarm_num", Ok("system.feature.alarm_num=0\n")},
          {"/operator/get_param.cgi?network.http.port", Ok("network.http.port=80\n")}},
         {"/operator/get_param.cgi?surveillance.motion0.control",
          "/operator/get_param.cgi?system.feature.alarm_num",
          "/operator/set_param.cgi?surveillance.alarm0.control=1&surveillance.eventdido.di_initial=0",
          "/operator/get_param.cgi?network.http.port"},
         80},
        {"Provideo, normally open",
         32,
         Camera(3, kTriggerNormallyOpen),
         {{"/cgi-bin/sysparam.cgi?group=port", Ok("HTTPPORT=80\nALARMPORT=10001\n")}},
         {"/cgi-bin/motionset.cgi?C1DETECTION1=1", "/cgi-bin/IoAlarm.cgi?DIN_MODE=0",
          "/cgi-bin/sysparam.cgi?group=port"},
         10001},
        {"HikVision programs input 1 and restarts; its stream is on 80",
         34,
         Camera(1, kTriggerNormallyClosed),
         {},
         {"/MotionDetection/1@group=MotionDetection&id=1&enabled=true",
          "/IO/inputs/1@group=IOInputPort&id=1&triggering=low",
          "/Event/triggers/1@group=EventTrigger&id=1&eventType=IO&eventDescription=IO Event is detected&"
          "inputIOPortID=1&EventTriggerNotificationList.EventTriggerNotification.id=1",
          "/Event/triggers/2@group=EventTrigger&id=2&eventType=VMD&eventDescription=VMD Event is detected&"
          "EventTriggerNotificationList.EventTriggerNotification.id=1",
          "/Event/schedule@group=EventSchedule&TimeBlockList.TimeBlock.TimeRange.beginTime=0:0&"
          "TimeBlockList.TimeBlock.TimeRange.endTime=24:0",
          "/System/reboot@"},
         80},
        {"CNB of a four-input platform",
         46,
         Camera(),
         {{"/cgi-bin/Param.cgi?action=list&group=sysinfo", Ok("sysinfo.platform = IPM-6200\n")},
          {"/cgi-bin/Param.cgi?action=list&group=network", Ok("network.httpport = 8082\n")}},
         {"/cgi-bin/Param.cgi?action=list&group=sysinfo",
          "/cgi-bin/Param.cgi?action=update&event.enableflag=1&event.insensorflag=15&event.inmotionflag=1",
          "/cgi-bin/Param.cgi?action=update&event.schflag=0", "/cgi-bin/Param.cgi?action=list&group=network"},
         8082},
        {"CNB of another platform, normally open",
         47,
         Camera(3, kTriggerNormallyOpen),
         {{"/cgi-bin/Param.cgi?action=list&group=sysinfo", Ok("sysinfo.platform = XD-100\n")},
          {"/cgi-bin/Param.cgi?action=list&group=network", Ok("network.httpport = 8083\n")}},
         {"/cgi-bin/Param.cgi?action=list&group=sysinfo",
          "/cgi-bin/Param.cgi?action=update&event.enableflag=1&event.insensorflag=1&event.inmotionflag=1&"
          "event.outportflag=1",
          "/cgi-bin/Param.cgi?action=update&alarm.signaltype=2",
          "/cgi-bin/Param.cgi?action=update&event.schflag=0", "/cgi-bin/Param.cgi?action=list&group=network"},
         8083},
        {"Etrovision_2M, two inputs",
         48,
         Camera(),
         {{"/config/event_input.cgi", Ok("{\"input\":\"2\",\"type\":\"NC\"}")}},
         {"/config/motion.cgi?enable__1=yes", "/config/event_input.cgi",
          "/config/event_input.cgi?input=2&type=NC", "/config/event_input.cgi?input=1&type=NC"},
         8080},
        {"Etrovision_2M without inputs",
         48,
         Camera(),
         {{"/config/event_input.cgi", Ok("{\"input\":\"0\",\"type\":\"NC\"}")}},
         {"/config/motion.cgi?enable__1=yes", "/config/event_input.cgi"},
         8080},
        {"Fuho, two inputs normally open",
         52,
         Camera(3, kTriggerNormallyOpen),
         {{"/ini.htm", Ok("inenable=1\r\ninenable=0\r\nmotionblock=111\r\n")}},
         {"/ini.htm",
          "/vb.htm?alarmenable=1&alarmduration=0&motionenable=1&extalarm=1&exttrigger2input=1&port2input=0",
          "/vb.htm?alarmenable=1&alarmduration=0&motionenable=1&extalarm=1&exttrigger1input=1&port1input=0"},
         8080},
        {"Fuho without inputs", 52, Camera(), {{"/ini.htm", Ok("motionblock=000\r\n")}}, {"/ini.htm"}, 8080},
    };
    for (const Case& c : cases) {
        const SetupRun run = DriveSetup(c.brand, c.start, c.replies);
        EXPECT_EQ(run.paths, c.paths) << c.name;
        EXPECT_EQ(run.end.status, 0) << c.name;
        EXPECT_EQ(run.end.port, c.port) << c.name;
    }
}

// The outcomes other than success: the step that fails and its status.
TEST(EventBrandSetup, FailuresEndTheSetUp) {
    struct Case {
        const char* name;
        int brand;
        EventSetupState start;
        Fixture replies;
        std::size_t requests;
        int status;
    };
    const std::string plain200 = "HTTP/1.1 200 OK\r\n\r\nfine";
    const Case cases[] = {
        {"SONY, motion asked for and off",
         6,
         Camera(2),
         {{"/command/inquiry.cgi?inq=system", Ok("AlarmData=on")},
          {"/command/inquiry.cgi?inq=objectdetection", Ok("Win1=off")}},
         2,
         kEventStepMotionOff},
        {"SONY, motion and inputs asked for and motion off",
         6,
         Camera(3),
         {{"/command/inquiry.cgi?inq=system", Ok("AlarmData=on")},
          {"/command/inquiry.cgi?inq=objectdetection", Ok("Win1=off")}},
         2,
         kEventStepMotionOff},
        {"Ingrasys, motion off",
         25,
         Camera(2),
         {{"/operator/get_param.cgi?surveillance.motion0.control", Ok("surveillance.motion0.control=0\r\n")}},
         1,
         kEventStepMotionOff},
        {"Fuho, motion off",
         52,
         Camera(3),
         {{"/ini.htm", Ok("inenable=1\r\nmotionblock=000\r\n")}},
         1,
         kEventStepMotionOff},
        {"IQinVision 200 without cmd_done",
         23,
         Camera(),
         {{"/set.oid?OidTR1.11.1.5.1=ON&OidTR1.11.1.7.1=ENABLED", Ok("done")}},
         1,
         kEventStepNoText},
        {"IQinVision without the port mark",
         23,
         Camera(),
         {{"/set.oid?OidTR1.11.1.5.1=ON&OidTR1.11.1.7.1=ENABLED", Ok("cmd_done")},
          {"/set.oid?OidSB1.3.19=enabled&OidSB1.3.4=onopen", Ok("cmd_done")},
          {"/get.oid?7.1", Ok("9001")}},
         3,
         kEventStepNoText},
        {"IQinVision with an unclosed port mark",
         23,
         Camera(),
         {{"/set.oid?OidTR1.11.1.5.1=ON&OidTR1.11.1.7.1=ENABLED", Ok("cmd_done")},
          {"/set.oid?OidSB1.3.19=enabled&OidSB1.3.4=onopen", Ok("cmd_done")},
          {"/get.oid?7.1", Ok("<xmp>9001")}},
         3,
         kEventStepNoText},
        {"Etrovision without a success status",
         10,
         Camera(),
         {{"/config/motion.cgi?enable=yes", "HTTP/1.1 200 Fine\r\n\r\n"}},
         1,
         kEventStepNoText},
        {"Etrovision without an input count",
         10,
         Camera(),
         {{"/common/info.cgi", Ok("model=EV\n")}},
         3,
         kEventStepNoText},
        {"Etrovision with a count longer than its field",
         10,
         Camera(),
         {{"/common/info.cgi", Ok("inputs=123456789\n")}},
         3,
         kEventStepNoText},
        {"SYACIPH without #200", 17, Camera(), {}, 1, kEventStepNoText},
        {"Provideo without an alarm port",
         32,
         Camera(),
         {{"/cgi-bin/sysparam.cgi?group=port", Ok("HTTPPORT=80\n")}},
         3,
         kEventStepNoText},
        {"Provideo with a port text cut before its line end",
         32,
         Camera(),
         {{"/cgi-bin/sysparam.cgi?group=port", Ok("ALARMPORT=10001")}},
         3,
         kEventStepNoText},
        {"Provideo with a port out of range",
         32,
         Camera(),
         {{"/cgi-bin/sysparam.cgi?group=port", Ok("ALARMPORT=70000\n")}},
         3,
         kEventStepNoText},
        {"Ingrasys without its port",
         25,
         Camera(1),
         {{"/operator/get_param.cgi?system.feature.alarm_num", Ok("system.feature.alarm_num=0\r\n")}},
         4,
         kEventStepNoText},
        {"CNB without its port line end",
         46,
         Camera(),
         {{"/cgi-bin/Param.cgi?action=list&group=sysinfo", Ok("sysinfo.platform = IS\n")},
          {"/cgi-bin/Param.cgi?action=list&group=network", Ok("network.httpport = 80")}},
         4,
         kEventStepNoText},
        {"HikVision refused at its third step",
         34,
         Camera(),
         {{"/Event/triggers/1@group=EventTrigger&id=1&eventType=IO&eventDescription=IO Event is detected&"
           "inputIOPortID=1&EventTriggerNotificationList.EventTriggerNotification.id=1",
           "HTTP/1.1 403 Forbidden\r\n\r\n"}},
         3,
         kEventStepNoText},
        {"Etrovision_2M without its input member",
         48,
         Camera(),
         {{"/config/event_input.cgi", Ok("{}")}},
         2,
         kEventStepNoText},
    };
    for (const Case& c : cases) {
        const SetupRun run = DriveSetup(c.brand, c.start, c.replies);
        EXPECT_EQ(run.paths.size(), c.requests) << c.name;
        EXPECT_EQ(run.end.status, c.status) << c.name;
    }
    // With inputs only asked for, a camera whose motion is off is still set up.
    for (int brand : {6, 25, 52}) {
        const Fixture off = {{"/command/inquiry.cgi?inq=system", Ok("AlarmData=on")},
                             {"/command/inquiry.cgi?inq=objectdetection", Ok("Win1=off")},
                             {"/operator/get_param.cgi?surveillance.motion0.control", Ok("control=0\r\n")},
                             {"/operator/get_param.cgi?network.http.port", Ok("network.http.port=80\r\n")},
                             {"/ini.htm", Ok("inenable=1\r\nmotionblock=000\r\n")}};
        EXPECT_EQ(DriveSetup(brand, Camera(1), off).end.status, 0) << brand;
    }
}

TEST(EventBrandSetup, StepsABrandDoesNotHaveHaveNoPath) {
    for (const EventBrandRow& row : EventBrand_Table()) {
        EventSetupState s = Camera();
        s.step = 9;
        std::string path;
        EXPECT_EQ(row.buildSetupPath(s, path), -1) << row.profile;
    }
}

struct ProbeRun {
    std::vector<std::string> paths;
    EventProbeStep end;
};

ProbeRun DriveProbe(int brand, int kind, const Fixture& replies) {
    ProbeRun run;
    const EventBrandRow* row = EventBrand_Find(brand);
    EventProbeState p{kind, 0};
    for (int i = 0; i < 4; ++i) {
        std::string path;
        if (row->buildProbePath(p, path) != 0) {
            ADD_FAILURE() << "no probe path";
            return run;
        }
        run.paths.push_back(path);
        const auto it = replies.find(path);
        run.end = row->parseProbeReply(p, it != replies.end() ? it->second : Ok(""));
        if (!run.end.next) return run;
    }
    ADD_FAILURE() << "the probe does not end";
    return run;
}

TEST(EventBrandProbe, WhatEachBrandReads) {
    struct Case {
        const char* name;
        int brand;
        int kind;
        Fixture replies;
        std::vector<std::string> paths;
        int status;
        bool supported;
        int triggerModes;
        int inputs;
    };
    constexpr int I = kEventQueryInputs, M = kEventQueryMotion;
    const Case cases[] = {
        {"SONY inputs by the highest sensor mode",
         6,
         I,
         {{"/command/inquiry.cgi?inq=system", Ok("AlarmData=on\r\nSensor1Mode=0\r\nSensor3Mode=1\r\n")}},
         {"/command/inquiry.cgi?inq=system"},
         0,
         true,
         7,
         3},
        {"SONY inputs from its second inquiry",
         6,
         I,
         {{"/command/inquiry.cgi?inq=sensor", Ok("Sensor1=0&Sensor2=1")}},
         {"/command/inquiry.cgi?inq=system", "/command/inquiry.cgi?inq=sensor"},
         0,
         true,
         7,
         2},
        {"SONY motion from its second inquiry",
         30,
         M,
         {{"/command/inquiry.cgi?inq=motiondetection", Ok("MdAlarmData=off")}},
         {"/command/inquiry.cgi?inq=system", "/command/inquiry.cgi?inq=motiondetection"},
         0,
         true,
         0,
         0},
        {"Etrovision inputs",
         10,
         I,
         {{"/common/info.cgi", Ok("inputs=4\n")}},
         {"/common/info.cgi"},
         0,
         true,
         3,
         4},
        {"Etrovision motion missing", 10, M, {}, {"/config/motion.cgi"}, 0, false, 0, 0},
        {"SYACIPH inputs",
         17,
         I,
         {{"/nvc-cgi/admin/param.cgi?action=list&group=DIDO.DI.nbrofchannel",
           Ok("DIDO.DI.nbrofchannel=2\r\n")}},
         {"/nvc-cgi/admin/param.cgi?action=list&group=DIDO.DI.nbrofchannel"},
         0,
         true,
         7,
         2},
        {"SYACIPH motion without reading",
         17,
         M,
         {},
         {"/nvc-cgi/admin/param.cgi?action=list&group=Event"},
         0,
         true,
         0,
         0},
        {"IQinVision", 23, I, {{"/get.oid?2.8", Ok("IQeye7")}}, {"/get.oid?2.8"}, 0, true, 4, 1},
        {"IQinVision IQ04", 23, M, {{"/get.oid?2.8", Ok("IQ04")}}, {"/get.oid?2.8"}, 0, false, 0, 0},
        {"Ingrasys inputs",
         25,
         I,
         {{"/operator/get_param.cgi?system.feature.alarm_num", Ok("system.feature.alarm_num=2\r\n")}},
         {"/operator/get_param.cgi?system.feature.alarm_num"},
         0,
         true,
         4,
         2},
        {"Ingrasys count without a line end fails",
         25,
         I,
         {{"/operator/get_param.cgi?system.feature.alarm_num", Ok("system.feature.alarm_num=2")}},
         {"/operator/get_param.cgi?system.feature.alarm_num"},
         kEventStepNoText,
         false,
         0,
         0},
        {"Provideo inputs",
         32,
         I,
         {{"/cgi-bin/sysparam.cgi?group=io", Ok("--io--\nDI_TOTAL=1\n")}},
         {"/cgi-bin/sysparam.cgi?group=io"},
         0,
         true,
         3,
         1},
        {"HikVision motion",
         34,
         M,
         {{"/MotionDetection", Ok("<MotionDetection>")}},
         {"/MotionDetection"},
         0,
         true,
         0,
         0},
        {"HikVision inputs", 34, I, {{"/IO/inputs", Ok("<IOInputPortList>")}}, {"/IO/inputs"}, 0, true, 3, 1},
        {"CNB four-input platform",
         47,
         I,
         {{"/cgi-bin/Param.cgi?action=list&group=sysinfo", Ok("sysinfo.platform = IS-100\n")}},
         {"/cgi-bin/Param.cgi?action=list&group=sysinfo"},
         0,
         true,
         4,
         4},
        {"CNB other platform",
         46,
         I,
         {{"/cgi-bin/Param.cgi?action=list&group=sysinfo", Ok("sysinfo.platform = XD\n")}},
         {"/cgi-bin/Param.cgi?action=list&group=sysinfo"},
         0,
         true,
         7,
         1},
        {"Etrovision_2M inputs",
         48,
         I,
         {{"/config/event_input.cgi", Ok("{\"input\":\"3\",\"x\":1}")}},
         {"/config/event_input.cgi"},
         0,
         true,
         3,
         3},
        {"Etrovision_2M motion",
         48,
         M,
         {{"/config/motion.cgi", Ok("{\"mdw__1\":\"on\"}")}},
         {"/config/motion.cgi"},
         0,
         true,
         0,
         0},
        {"Fuho inputs", 52, I, {{"/ini.htm", Ok("supportinputnum=2\r\n")}}, {"/ini.htm"}, 0, true, 3, 2},
        {"Fuho no inputs", 52, I, {{"/ini.htm", Ok("supportinputnum=0\r\n")}}, {"/ini.htm"}, 0, false, 3, 0},
        {"Fuho motion", 52, M, {{"/ini.htm", Ok("supportmotion=1\r\n")}}, {"/ini.htm"}, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        const ProbeRun run = DriveProbe(c.brand, c.kind, c.replies);
        EXPECT_EQ(run.paths, c.paths) << c.name;
        EXPECT_EQ(run.end.status, c.status) << c.name;
        EXPECT_EQ(run.end.found.supported, c.supported) << c.name;
        EXPECT_EQ(run.end.found.triggerModes, c.triggerModes) << c.name;
        EXPECT_EQ(run.end.found.inputCount, c.inputs) << c.name;
    }
    // A query kind no brand knows has no path.
    for (const EventBrandRow& row : EventBrand_Table()) {
        std::string path;
        EXPECT_EQ(row.buildProbePath({3, 0}, path), -1) << row.profile;
    }
}

TEST(EventBrandText, NumbersAndPortsAreBounded) {
    EXPECT_EQ(EventNumberAfter("a=12\r\n", "a=", true).value, 12);
    EXPECT_EQ(EventNumberAfter("a=12345678\n", "a=", true).how, EventTextRead::Ok);
    EXPECT_EQ(EventNumberAfter("a=123456789\n", "a=", true).how, EventTextRead::TooLong);
    EXPECT_EQ(EventNumberAfter("a=12", "a=", true).how, EventTextRead::NoEnd);
    EXPECT_EQ(EventNumberAfter("a=12", "a=", false).value, 12);
    EXPECT_EQ(EventNumberAfter("b=12\n", "a=", false).how, EventTextRead::NoKey);
    // A sign or another text reads no digits.
    EXPECT_EQ(EventNumberAfter("a=-3\n", "a=", true).value, 0);
    EXPECT_EQ(EventPortOf(EventNumberAfter("a=0\n", "a=", true)).how, EventTextRead::NotNumber);
    EXPECT_EQ(EventPortOf(EventNumberAfter("a=65535\n", "a=", true)).how, EventTextRead::Ok);
    EXPECT_EQ(EventPortOf(EventNumberAfter("a=65536\n", "a=", true)).how, EventTextRead::NotNumber);
    EXPECT_EQ(EventNumberBetween("<x>7</x>", "<x>", "</x>").value, 7);
    EXPECT_EQ(EventNumberBetween("<x>7", "<x>", "</x>").how, EventTextRead::NoEnd);
}

}  // namespace brandtest

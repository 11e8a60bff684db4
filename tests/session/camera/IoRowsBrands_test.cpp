// The rows of AVTECH, PCC, Canon, Alinking and 3S: each request text for
// each kind, input and trigger mode, and what each reply makes of the job.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace iobrandstest {

using namespace iorows;
using Strings = std::vector<std::string>;

// The engine walks its rows in this order; every brand has one row, and a
// brand of the CGI engine without event set-up (the system's own, 1) none.
TEST(IoRowsBrands, TheTableHoldsEachBrandOnceInItsOrder) {
    const std::vector<uint32_t> order = {2, 3,  7,  8,  13, 15, 18, 33, 12, 19, 16, 24, 17, 26, 29, 14, 31,
                                         9, 37, 40, 41, 42, 39, 28, 44, 45, 36, 43, 50, 4,  54, 57, 51};
    std::vector<uint32_t> table;
    for (const IoBrandOps& row : IoBrandTable()) table.push_back(row.BrandId);
    EXPECT_EQ(table, order);
    EXPECT_EQ(IoBrand_Find(1), nullptr);
}

TEST(IoRowsBrands, InitAcceptsEachBrandsKinds) {
    EXPECT_EQ(AcceptedKinds(4), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(AcceptedKinds(3), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(AcceptedKinds(29), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(AcceptedKinds(13), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(AcceptedKinds(24), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(AcceptedKinds(42), (std::vector<int>{1, 2, 3, 4, 5}));
}

// ------------------------------------------------------------------ AVTECH

const std::string kAvtechSet = "/cgi-bin/user/Config.cgi?action=set&";

TEST(IoRowsBrands, AvtechSetUps) {
    const std::string detection = "/cgi-bin/user/Config.cgi?action=get&category=Camera.Detection.*";
    const std::string motionSet =
        kAvtechSet +
        "Notification.Trigger.Motion=ENABLE&Notification.Trigger.HttpNotify.Enable=ENABLE"
        "&Notification.Trigger.HttpNotify.ServerURL=127.0.0.9:8080/alarm"
        "&Notification.Trigger.HttpNotify.MotionMsg=Message=cam3";
    const std::string inputSet =
        kAvtechSet +
        "Notification.Trigger.Alarm=ENABLE&Notification.Trigger.HttpNotify.Enable=ENABLE"
        "&Notification.Trigger.HttpNotify.ServerURL=127.0.0.9:8080/alarm"
        "&Notification.Trigger.HttpNotify.AlarmMsg=Message=cam3";
    RunSetups({
        {"input", 4, kIoSetInput, Input(0, 4), {Reply("OK")}, {inputSet}, 0, 0},
        {"input refused", 4, kIoSetInput, Input(0, 4), {Reply("ERROR: bad")}, {inputSet}, kIoNoMark, 0},
        {"input removed",
         4,
         kIoRemoveInput,
         Removal(0),
         {Reply("ERROR")},
         {kAvtechSet +
          "Notification.Trigger.HttpNotify.Enable=DISABLE&Notification.Trigger.HttpNotify.ServerURL="
          "&Notification.Trigger.HttpNotify.AlarmMsg="},
         0,
         0},
        {"motion with a marked area",
         4,
         kIoSetMotion,
         Motion(),
         {Reply("Camera.Detection.MaskArea=ffff,00f0,ffff\r\n"), Reply("OK")},
         {detection, motionSet},
         0,
         0},
        {"motion with no area marked",
         4,
         kIoSetMotion,
         Motion(),
         {Reply("Camera.Detection.MaskArea=ffff,ffff\r\nCamera.Detection.Sensitivity=3\r\n")},
         {detection},
         kIoMotionOff,
         0},
        {"motion without a mask",
         4,
         kIoSetMotion,
         Motion(),
         {Reply("Camera.Detection.Sensitivity=3\r\n")},
         {detection},
         kIoMotionOff,
         0},
        {"motion refused",
         4,
         kIoSetMotion,
         Motion(),
         {Reply("Camera.Detection.MaskArea=0\r\n"), Reply("ERROR")},
         {detection, motionSet},
         kIoNoMark,
         0},
        {"motion removed",
         4,
         kIoRemoveMotion,
         Removal(0),
         {Reply("OK")},
         {kAvtechSet +
          "Notification.Trigger.HttpNotify.Enable=DISABLE&Notification.Trigger.HttpNotify.ServerURL="
          "&Notification.Trigger.HttpNotify.MotionMsg="},
         0,
         0},
    });
}

TEST(IoRowsBrands, AvtechQueries) {
    const std::string capability = "/cgi-bin/nobody/Capability.cgi?action=get";
    const std::string httpNotify =
        "/cgi-bin/user/Config.cgi?action=get&category=Notification.Trigger.HttpNotify.*";
    const std::string notification = "/cgi-bin/user/Config.cgi?action=get&category=Notification.*";
    const std::string enable = "Notification.Trigger.HttpNotify.Enable=DISABLE\r\n";
    RunQueries({
        {"an alarm input",
         4,
         kIoQueryInputs,
         {Reply("Capability.Peripherals=AlarmIn,Audio\r\n"), Reply(enable)},
         {capability, httpNotify},
         Found(1, 1, 4)},
        {"no alarm input",
         4,
         kIoQueryInputs,
         {Reply("Capability.Peripherals=Audio AlarmIn\r\n"), Reply(enable)},
         {capability, httpNotify},
         Found(0)},
        {"no HTTP notification",
         4,
         kIoQueryInputs,
         {Reply("Capability.Peripherals=AlarmIn\r\n"), Reply("")},
         {capability, httpNotify},
         Found(0)},
        {"motion rule",
         4,
         kIoQueryMotion,
         {Reply(enable + "EMailRuleList=ALARM,MOTION\r\n")},
         {notification},
         Found(1)},
        {"no motion rule",
         4,
         kIoQueryMotion,
         {Reply(enable + "EMailRuleList=ALARM\r\n")},
         {notification},
         Found(0)},
    });
}

// ------------------------------------------------------------------ PCC

std::string PccTask(int kind, int enable, int condition, int trigger, const std::string& url) {
    return "/Set?Func=ImageTransfer&Kind=" + std::to_string(kind) + "&TaskEnable=" + std::to_string(enable) +
           "&TCondition=" + std::to_string(condition) + "&Trigger=" + std::to_string(trigger) +
           "&PostEnable=1&PostIntervalPer=1000&PostIntervalNum=1&PostNum=1&PreEnable=1&PreIntervalPer=1000"
           "&PreIntervalNum=1&PreNum=1&TMode=16&MMode=128&MHttpUrl=http://" +
           url;
}
const std::string kPccUrl = "127.0.0.9:8080/alarm?Message=cam3";
const std::string kPccCleared = "xxx/yyy?Message=zzz";

TEST(IoRowsBrands, PccSetUps) {
    const std::string ok = Reply("Return:0\r\n");
    RunSetups({
        {"first input, both conditions: two tasks",
         3,
         kIoSetInput,
         Input(0, 4),
         {ok},
         {PccTask(2, 1, 1, 2, kPccUrl), PccTask(3, 1, 1, 3, kPccUrl)},
         0,
         4},
        {"second input, mode 2", 29, kIoSetInput, Input(1, 2), {ok}, {PccTask(5, 1, 3, 3, kPccUrl)}, 0, 258},
        {"second input, mode 1", 3, kIoSetInput, Input(1, 1), {ok}, {PccTask(4, 1, 3, 2, kPccUrl)}, 0, 257},
        {"an input the camera lacks",
         3,
         kIoSetInput,
         Input(2, 1),
         {ok},
         {PccTask(0, 1, 0, 0, kPccUrl)},
         0,
         513},
        {"a mode it lacks", 3, kIoSetInput, Input(0, 3), {ok}, {PccTask(0, 1, 1, 0, kPccUrl)}, 0, 3},
        {"refused at the second task",
         3,
         kIoSetInput,
         Input(0, 4),
         {ok, Reply("Return:-1\r\n")},
         {PccTask(2, 1, 1, 2, kPccUrl), PccTask(3, 1, 1, 3, kPccUrl)},
         kIoNoMark,
         0},
        {"removal of both conditions",
         3,
         kIoRemoveInput,
         Removal(0x0104),
         {ok},
         {PccTask(4, 0, 3, 2, kPccCleared), PccTask(5, 0, 3, 3, kPccCleared)},
         0,
         0x0104},
        {"removal of one",
         3,
         kIoRemoveInput,
         Removal(0x0002),
         {ok},
         {PccTask(3, 0, 1, 3, kPccCleared)},
         0,
         2},
        {"output on", 3, kIoSetOutput, Output(0, 1), {ok}, {"Set?Func=Doutput&Kind=1&Data=1"}, 0, 0},
        {"output off", 3, kIoSetOutput, Output(0, 0), {ok}, {"Set?Func=Doutput&Kind=1&Data=0"}, 0, 0},
        {"motion",
         3,
         kIoSetMotion,
         Motion(),
         {ok},
         {"/Set?Func=ImageTransfer&Kind=1&TaskEnable=1&TCondition=4&PostEnable=1&PostIntervalPer=1000"
          "&PostIntervalNum=1&PostNum=1&PreEnable=1&PreIntervalPer=1000&PreIntervalNum=1&PreNum=1&TMode=16"
          "&MMode=128&MHttpUrl=http://" +
          kPccUrl},
         0,
         1},
    });
    // Outputs other than the first, or values other than 0 and 1, have no request.
    for (const IoSetupParams& p : {Output(1, 1), Output(0, 2)})
        EXPECT_EQ(Drive(3, kIoSetOutput, 0, p, {ok}).requests, Strings{"<none>"});
}

TEST(IoRowsBrands, PccQueries) {
    const std::string transfer = "/Get?Func=ImageTransfer&Kind=1";
    const Strings inputs = {"/Get?Func=Sensor&Kind=1", "/Get?Func=Sensor&Kind=2", transfer};
    const std::string data = Reply("Return:0\r\nData:0\r\n"), none = Reply("Return:-1\r\n");
    const std::string task = Reply("Return:0\r\nTaskEnable=1\r\n");
    RunQueries({
        {"two inputs", 3, kIoQueryInputs, {data, data, task}, inputs, Found(1, 2, 7)},
        {"one input", 3, kIoQueryInputs, {data, none, task}, inputs, Found(1, 1, 7)},
        {"no image transfer", 3, kIoQueryInputs, {data, data, none}, inputs, Found(0, 2, 7)},
        {"motion", 29, kIoQueryMotion, {none, task}, {"/Get?Func=MotionDetect&Kind=1", transfer}, Found(1)},
        {"motion without transfer",
         3,
         kIoQueryMotion,
         {data, none},
         {"/Get?Func=MotionDetect&Kind=1", transfer},
         Found(0)},
    });
}

// ------------------------------------------------------------------ Canon

const std::string kCanon = "/admin/-set-?lg=en&pa=h&pt=4&";
const std::string kCanonInputsOff = kCanon + "sp00=0&sp30-0=0&sp30-1=0&sp31-0=0&sp31-1=0&sp91-0=0&sp91-1=0";
const std::string kCanonMotionOff = kCanon + "oj30-0=0&oj31-0=0&oj32-0=0&oj91-0=0";

TEST(IoRowsBrands, CanonSetUps) {
    const std::string ok = Reply("Status=0\r\n");
    const std::string address = "ja03=2&jc01-0=1&jc02-0=http://127.0.0.9:8080/alarm?Message=cam3&";
    RunSetups({
        {"first input, mode 2",
         13,
         kIoSetInput,
         Input(0, 2),
         {ok},
         {kCanon + address + "sp00=1&sp31-0=1&sp91-0=1"},
         0,
         1},
        {"second input, mode 1",
         13,
         kIoSetInput,
         Input(1, 1),
         {ok},
         {kCanon + address + "sp00=1&sp30-1=1&sp91-1=1"},
         0,
         1},
        {"refused",
         13,
         kIoSetInput,
         Input(1, 1),
         {Reply("Status=1\r\n")},
         {kCanon + address + "sp00=1&sp30-1=1&sp91-1=1"},
         kIoNoMark,
         0},
        {"inputs removed", 13, kIoRemoveInput, Removal(1), {ok}, {kCanonInputsOff}, 0, 0},
        {"motion",
         13,
         kIoSetMotion,
         Motion(),
         {Reply("Status=0\r\nValoi10-0=1\r\n"), ok},
         {"/admin/-set-?el=oi10", kCanon + address + "oa00=1&oj30-0=1&oj91-0=1"},
         0,
         1},
        {"motion off",
         13,
         kIoSetMotion,
         Motion(),
         {Reply("Status=0\r\nValoi10-0=0\r\n")},
         {"/admin/-set-?el=oi10"},
         kIoMotionOff,
         0},
        {"motion removed", 13, kIoRemoveMotion, Removal(1), {ok}, {kCanonMotionOff}, 0, 0},
        {"clean-up", 13, kIoRemoveAll, None(), {ok}, {kCanonInputsOff, kCanonMotionOff}, 0, 0},
    });
}

TEST(IoRowsBrands, CanonQueries) {
    RunQueries({
        {"inputs", 13, kIoQueryInputs, {Reply("Status=0\r\n")}, {kCanon + "sp00=0"}, Found(1, 2, 3, 1)},
        {"inputs refused", 13, kIoQueryInputs, {Reply("Status=2\r\n")}, {kCanon + "sp00=0"}, Found(0, 0, 3)},
        {"motion",
         13,
         kIoQueryMotion,
         {Reply("Status=0\r\n")},
         {kCanon + "oj30-0=0&oj31-0=0"},
         Found(1, 0, 0, 1)},
        {"motion refused", 13, kIoQueryMotion, {Reply("")}, {kCanon + "oj30-0=0&oj31-0=0"}, Found(0)},
    });
}

// ------------------------------------------------------------------ Alinking and 3S

std::string AlinkingServer(const std::string& name, int n, const std::string& host, const std::string& port) {
    const std::string h = "EventServers.HTTP.H" + std::to_string(n);
    return "/param.cgi?action=update&" + h + ".Name=" + name + std::to_string(n) + "&" + h + ".Login=&" + h +
           ".Password=&" + h + ".Proxy=&" + h + ".ProxyPort=&" + h + ".ProxyLogin=&" + h +
           ".ProxyPassword=&" + h + ".Address=" + host + "&" + h + ".Port=" + port;
}

const std::string kInputEvent0 =
    "/param.cgi?action=update&Event.E0.Name=InputEvent0&Event.E0.Type=T&Event.E0.Enabled=yes&Event.E0.Active="
    "no"
    "&Event.E0.Priority=1&Event.E0.SWInput=&Event.E0.Weekdays=0000000&Event.E0.Starttime=00:00"
    "&Event.E0.Duration=00:00&Event.E0.IncludePreTrigger=no&Event.E0.PreTriggerSize=0"
    "&Event.E0.IncludePostTrigger=no&Event.E0.PostTriggerSize=0&Event.E0.IncludeBestEffort=no"
    "&Event.E0.BestEffortDuration=0&Event.E0.FileName=&Event.E0.Suffix=&Event.E0.MaxSequenceNumber=0"
    "&Event.E0.Actions.A0.Type=N&Event.E0.Actions.A0.Protocol=HTTP&Event.E0.Actions.A0.Server=H0"
    "&Event.E0.Actions.A0.Message=/alarm?Message&Event.E0.Actions.A0.CustomParams=cam3&Event.E0.HWInputs=";

const std::string kMotionEvent1 =
    "/param.cgi?action=update&Event.E1.Name=MotionEvent1&Event.E1.Type=T&Event.E1.Enabled=yes&Event.E1."
    "Active=no"
    "&Event.E1.Priority=1&Event.E1.HWInputs=xxxx&Event.E1.SWInput=M0:/&Event.E1.Weekdays=0000000"
    "&Event.E1.Starttime=00:00&Event.E1.Duration=00:00&Event.E1.FileName=&Event.E1.Suffix="
    "&Event.E1.MaxSequenceNumber=0&Event.E1.IncludePreTrigger=no&Event.E1.PreTriggerSize=0"
    "&Event.E1.IncludePostTrigger=no&Event.E1.PostTriggerSize=0&Event.E1.IncludeBestEffort=no"
    "&Event.E1.BestEffortDuration=0&Event.E1.Actions.A0.Type=N&Event.E1.Actions.A0.Protocol=HTTP"
    "&Event.E1.Actions.A0.Server=H1&Event.E1.Actions.A0.Message=/"
    "alarm?Message&Event.E1.Actions.A0.CustomParams=cam3";

const std::string kLowerOk = "HTTP/1.1 200 ok";

TEST(IoRowsBrands, AlinkingAndThreeSSetUps) {
    const std::string ok = Reply("OK"), lower = Reply("OK", kLowerOk);
    const std::string motionCheck = "/param.cgi?action=list&group=Motion.M0.Enable";
    RunSetups({
        {"first input, mode 1",
         24,
         kIoSetInput,
         Input(0, 1),
         {ok},
         {"/param.cgi?action=update&Input.I0.Trig=open",
          AlinkingServer("InputServer", 0, "127.0.0.9", "8080"), kInputEvent0 + "1xxx"},
         0,
         0},
        {"third input, mode 2, no port",
         42,
         kIoSetInput,
         Input(2, 2, "10.1.2.3"),
         {lower},
         {"/param.cgi?action=update&Input.I2.Trig=closed", AlinkingServer("InputServer", 0, "10.1.2.3", "80"),
          kInputEvent0 + "xx1x"},
         0,
         0},
        {"both conditions: no word for it",
         24,
         kIoSetInput,
         Input(3, 4),
         {ok},
         {"/param.cgi?action=update&Input.I3.Trig=", AlinkingServer("InputServer", 0, "127.0.0.9", "8080"),
          kInputEvent0 + "xxx1"},
         0,
         0},
        // Alinking's replies are not checked at all.
        {"Alinking ignores a refusal",
         24,
         kIoSetInput,
         Input(0, 1),
         {Reply("Error", "HTTP/1.1 500 Internal Server Error")},
         {"/param.cgi?action=update&Input.I0.Trig=open",
          AlinkingServer("InputServer", 0, "127.0.0.9", "8080"), kInputEvent0 + "1xxx"},
         0,
         0},
        {"3S wants the lower-case mark",
         42,
         kIoSetInput,
         Input(0, 1),
         {ok},
         {"/param.cgi?action=update&Input.I0.Trig=open"},
         kIoNoMark,
         0},
        {"motion",
         24,
         kIoSetMotion,
         Motion(),
         {ok},
         {motionCheck, AlinkingServer("MotionServer", 1, "127.0.0.9", "8080"), kMotionEvent1},
         0,
         257},
        {"motion off",
         42,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enable=\"disable\"\r\n", kLowerOk)},
         {motionCheck},
         kIoMotionOff,
         0},
        {"motion removed",
         42,
         kIoRemoveMotion,
         Removal(257),
         {lower},
         {"/param.cgi?action=remove&group=Event.E1&group=EventServers.HTTP.H1"},
         0,
         0},
        {"input removed",
         24,
         kIoRemoveInput,
         Removal(0),
         {ok},
         {"/param.cgi?action=remove&group=Event.E0&group=EventServers.HTTP.H0"},
         0,
         0},
    });
}

TEST(IoRowsBrands, AlinkingAndThreeSQueries) {
    const Strings inputs = {"/param.cgi?action=list&group=Input.NbrOfInputs"};
    const Strings model = {"/param.cgi?action=list&group=Properties.Firmware.DisplayModel"};
    RunQueries({
        {"two inputs", 24, kIoQueryInputs, {Reply("Input.NbrOfInputs=\"2\"\r\n")}, inputs, Found(1, 2, 3)},
        {"none", 24, kIoQueryInputs, {Reply("Input.NbrOfInputs=\"0\"\r\n")}, inputs, Found(0)},
        {"unreadable", 24, kIoQueryInputs, {Reply("Input.NbrOfInputs=two\r\n")}, inputs, Found(0)},
        {"3S with its mark",
         42,
         kIoQueryInputs,
         {Reply("Input.NbrOfInputs=\"1\"\r\n", kLowerOk)},
         inputs,
         Found(1, 1, 3)},
        {"3S in capitals", 42, kIoQueryInputs, {Reply("Input.NbrOfInputs=\"1\"\r\n")}, inputs, Found(0)},
        {"model", 24, kIoQueryMotion, {Reply("Properties.Firmware.DisplayModel=\"X\"\r\n")}, model, Found(1)},
        {"no model", 42, kIoQueryMotion, {Reply("Error", kLowerOk)}, model, Found(0)},
    });
}

TEST(IoRowsBrands, OutputsWithoutARequestEndAtOnce) {
    // Accepted by Init, but the builders have nothing to send.
    for (uint32_t brand : {4u, 24u, 42u}) {
        const Outcome o = Drive(brand, kIoSetOutput, 0, Output(0, 1), {Reply("OK")});
        EXPECT_EQ(o.initRc, 0) << brand;
        EXPECT_EQ(o.requests, Strings{"<none>"}) << brand;
    }
}

}  // namespace iobrandstest

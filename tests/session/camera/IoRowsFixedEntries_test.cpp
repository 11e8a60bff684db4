// The rows of HUNT, SYACIPH and Pixord, brands with fixed notification
// entries: each request text for each kind, input and trigger mode, and what
// each reply makes of the job.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace fixedentriestest {

using namespace iorows;
using Strings = std::vector<std::string>;

const std::string kOk = Reply("OK\r\n");

TEST(IoRowsFixedEntries, InitAcceptsEachBrandsKinds) {
    EXPECT_EQ(AcceptedKinds(8), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(AcceptedKinds(28), (std::vector<int>{1, 2, 4, 5}));
    std::vector<int> allBut3;
    for (int kind = 0; kind <= 17; ++kind)
        if (kind != 3) allBut3.push_back(kind);
    EXPECT_EQ(AcceptedKinds(17), allBut3);
}

// ------------------------------------------------------------------ HUNT

TEST(IoRowsFixedEntries, HuntSetUps) {
    const std::string input =
        "/InputTriggerHttpNotify.cgi?I_NotifyEn=1&HttpUrl=http://127.0.0.9:8080/alarm?Message=";
    RunSetups({
        {"input 0, mode 1", 8, kIoSetInput, Input(0, 1), {kOk}, {input + "input1_1"}, 0, 1},
        {"input 1, both conditions", 8, kIoSetInput, Input(1, 4), {kOk}, {input + "input2_2"}, 0, 1},
        {"input 0, mode 2, a camera writing Ok",
         8,
         kIoSetInput,
         Input(0, 2),
         {Reply("", "HTTP/1.0 200 Ok")},
         {input + "input1_0"},
         0,
         1},
        {"input refused",
         8,
         kIoSetInput,
         Input(0, 1),
         {Reply("", "HTTP/1.1 404 Not Found")},
         {input + "input1_1"},
         kIoNoMark,
         0},
        {"input removed",
         8,
         kIoRemoveInput,
         Removal(1),
         {kOk},
         {"/InputTriggerHttpNotify.cgi?I_NotifyEn=0"},
         0,
         0},
        {"motion",
         8,
         kIoSetMotion,
         Motion(),
         {Reply("md1_ulr=2<br>md1_ulc=0<br>md1_lrr=9<br>md1_lrc=9<br>"), kOk, kOk},
         {"/GetMotionDetect.cgi", "/SetMotionDetect.cgi?md_enable=1&md1_ena=1",
          "/MotionDetectionHttpNotify.cgi?M_NotifyEn=1&HttpUrl=http://127.0.0.9:8080/alarm"},
         0,
         1},
        {"motion with no window marked",
         8,
         kIoSetMotion,
         Motion(),
         {Reply("md1_ulr=0<br>md1_ulc=0<br>md1_lrr=0<br>md1_lrc=0<br>")},
         {"/GetMotionDetect.cgi"},
         kIoMotionOff,
         0},
    });
    EXPECT_EQ(Drive(8, kIoSetOutput, 0, Output(0, 1), {kOk}).requests, Strings{"<none>"});
}

TEST(IoRowsFixedEntries, HuntQueries) {
    RunQueries({
        {"two inputs",
         8,
         kIoQueryInputs,
         {kOk, Reply("IO_InputNum=2<br>IO_OutputNum=1<br>")},
         {"/InputTriggerHttpNotify.cgi", "/GetCameraType.cgi"},
         Found(1, 2, 4)},
        {"no inputs",
         8,
         kIoQueryInputs,
         {kOk, Reply("IO_InputNum=0<br>")},
         {"/InputTriggerHttpNotify.cgi", "/GetCameraType.cgi"},
         Found(0, 0, 4)},
        {"a count without 200 OK is not read",
         8,
         kIoQueryInputs,
         {kOk, Reply("IO_InputNum=2<br>", "HTTP/1.1 500 Error")},
         {"/InputTriggerHttpNotify.cgi", "/GetCameraType.cgi"},
         Found(0, 0, 4)},
        {"motion",
         8,
         kIoQueryMotion,
         {kOk, kOk},
         {"/MotionDetectionHttpNotify.cgi", "/GetMotionDetect.cgi"},
         Found(1)},
    });
}

// ------------------------------------------------------------------ SYACIPH

const std::string kNvc = "/nvc-cgi/admin/param.cgi?action=";
const std::string kMark = Reply("#200|OK|\r\n");

std::string Notify(const std::string& entry, const std::string& name, const std::string& host,
                   const std::string& port, const std::string& equals) {
    return kNvc + "update&group=Event.Notify.http." + entry + "&enable=yes&name=" + name +
           "&address=" + host + "&port=" + port + "&syntaxformat=1&syntax=%20%2falarm%3fmessage" + equals +
           "cam3%20&optionenable=no";
}

TEST(IoRowsFixedEntries, SyaciphSetUps) {
    const std::string diOn = kNvc + "update&group=Event.Rule.di&http=yes";
    const std::string diOff = kNvc + "update&group=Event.Rule.di&http=no";
    const std::string mdOff = kNvc + "update&group=Event.Rule.md&http=no";
    RunSetups({
        {"input, a server with a port",
         17,
         kIoSetInput,
         Input(0, 1),
         {kMark},
         {diOn, Notify("h0", "DigitalInput", "127.0.0.9", "8080", "%3D")},
         0,
         1},
        {"input, a server without a port",
         17,
         kIoSetInput,
         Input(1, 2, "10.1.2.3"),
         {kMark},
         {diOn, Notify("h0", "DigitalInput", "10.1.2.3", "80", "%3D")},
         0,
         1},
        {"a port of seven characters fits",
         17,
         kIoSetInput,
         Input(0, 1, "10.1.2.3:1234567"),
         {kMark},
         {diOn, Notify("h0", "DigitalInput", "10.1.2.3", "1234567", "%3D")},
         0,
         1},
        {"a port of eight is refused, not cut",
         17,
         kIoSetInput,
         Input(0, 1, "10.1.2.3:12345678"),
         {kMark},
         {},
         kIoNoMark,
         0},
        {"no #200",
         17,
         kIoSetInput,
         Input(0, 1),
         {kMark, Reply("#400|bad|\r\n")},
         {diOn, Notify("h0", "DigitalInput", "127.0.0.9", "8080", "%3D")},
         kIoNoMark,
         0},
        {"motion",
         17,
         kIoSetMotion,
         Motion(),
         {kMark},
         {kNvc + "update&group=MD&enable=yes", kNvc + "update&group=MD.Ch0&enable=yes",
          kNvc + "update&group=MD.Ch0.Z0&enable=yes", kNvc + "update&group=Event.Rule.md&http=yes",
          Notify("h3", "Motion", "127.0.0.9", "8080", "=")},
         0,
         1},
        {"motion refused at once",
         17,
         kIoSetMotion,
         Motion(),
         {Reply("#403|denied|\r\n")},
         {kNvc + "update&group=MD&enable=yes"},
         kIoNoMark,
         0},
        {"input removed", 17, kIoRemoveInput, Removal(1), {kMark}, {diOff}, 0, 0},
        {"motion removed", 17, kIoRemoveMotion, Removal(1), {kMark}, {mdOff}, 0, 0},
        {"clean-up", 17, kIoRemoveAll, None(), {kMark}, {diOff, mdOff}, 0, 0},
    });
}

TEST(IoRowsFixedEntries, SyaciphQueries) {
    const std::string channels = kNvc + "list&group=DIDO.DI.nbrofchannel";
    RunQueries({
        {"two inputs", 17, kIoQueryInputs, {Reply("DIDO.DI.nbrofchannel=2\r\n")}, {channels}, Found(1, 2, 4)},
        {"none", 17, kIoQueryInputs, {Reply("DIDO.DI.nbrofchannel=0\r\n")}, {channels}, Found(0, 0, 4)},
        {"no line end", 17, kIoQueryInputs, {Reply("DIDO.DI.nbrofchannel=2")}, {channels}, Found(0, 0, 4)},
        {"not a number",
         17,
         kIoQueryInputs,
         {Reply("DIDO.DI.nbrofchannel=two\r\n")},
         {channels},
         Found(0, 0, 4)},
        {"motion", 17, kIoQueryMotion, {kMark}, {kNvc + "update&group=MD&enable=yes"}, Found(1)},
        {"no motion",
         17,
         kIoQueryMotion,
         {Reply("#404|no|\r\n")},
         {kNvc + "update&group=MD&enable=yes"},
         Found(0)},
    });
}

// ------------------------------------------------------------------ Pixord

// The input event E01 of input 1 with mode 2, written out whole.
const std::string kInputEvent =
    "/cgi-bin/admin/sm.cgi$actions=update&Event_E01_Type=T&Event_E01_Name=NewEvent_DI&Event_E01_Prior"
    "ity=1&Event_E01_Active=no&Event_E01_MinimumTriggerInterval=00:00:03&Event_E01_TimeLapse=00:01:00"
    "&Event_E01_Enabled=yes&Event_E01_Weekdays=1000000&Event_E01_Starttime=00:00:00&Event_E01_Duratio"
    "n=000:00:00&Event_E01_Periodic=no&Event_E01_HWInputs=x1xx&Event_E01_SWInput=&Event_E01_PreTrigge"
    "rUnit=s&Event_E01_PreTriggerInterval=1&Event_E01_PreTriggerIntervalUnit=s&Event_E01_PostTriggerU"
    "nit=s&Event_E01_PostTriggerInterval=1&Event_E01_PostTriggerIntervalUnit=s&Event_E01_IncludeBestE"
    "ffort=no&Event_E01_Actions_A00_Type=&Event_E01_Actions_A00_Protocol=0&Event_E01_Actions_A00_Orde"
    "r=0&Event_E01_Actions_A00_Server=0&Event_E01_Actions_A00_Server2=0&Event_E01_Actions_A00_EmailTo"
    "=&Event_E01_Actions_A00_Subject=&Event_E01_Actions_A00_Message=&Event_E01_Actions_A00_ImagesPerM"
    "ail=10&Event_E01_FileName=image&Event_E01_ImageURLSettingsEnabled=no&Event_E01_Actions_A01_Type="
    "&Event_E01_Actions_A01_Protocol=&Event_E01_Actions_A01_Order=1&Event_E01_Actions_A01_Server=&Eve"
    "nt_E01_Actions_A01_Output1=0&Event_E01_Actions_A01_Duration1=1&Event_E01_Actions_A01_Unit1=s&Eve"
    "nt_E01_Actions_A02_Type=&Event_E01_Actions_A02_Protocol=&Event_E01_Actions_A02_Order=1&Event_E01"
    "_Actions_A02_EmailTo=&Event_E01_Actions_A02_Subject=&Event_E01_Actions_A02_Message=&Event_E01_Ac"
    "tions_A03_Type=&Event_E01_Actions_A03_Protocol=&Event_E01_Actions_A03_Order=1&Event_E01_Actions_"
    "A03_Server=0&Event_E01_Actions_A03_CustomParams=&Event_E01_Actions_A03_Message=&Event_E01_Action"
    "s_A04_Type=&Event_E01_Actions_A04_Protocol=&Event_E01_Actions_A04_Order=1&Event_E01_Actions_A04_"
    "Server=0.0.0.0&Event_E01_Actions_A04_Port=0&Event_E01_Actions_A04_Message=&Event_E01_Actions_A04"
    "_Count=0";

std::string PixordNotify(const std::string& fields) {
    return "/cgi-bin/admin/SetHttpEventNotify.cgi?" + fields;
}
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST(IoRowsFixedEntries, PixordSetUps) {
    // The motion event E00 is the same text with its own name and inputs.
    const std::string motionEvent = Replaced(
        Replaced(Replaced(Replaced(kInputEvent, "E01", "E00"), "NewEvent_DI", "NewEvent_MD"), "x1xx", "xxxx"),
        "SWInput=", "SWInput=M0:/");
    const std::string listMotion = "/cgi-bin/admin/param.cgi?action=listgroup&Motion";
    RunSetups({
        {"input 1, mode 2: server 3, named DI2",
         28,
         kIoSetInput,
         Input(1, 2),
         {kOk},
         {kInputEvent, PixordNotify("server_i3_name=DI2_Server&server_i3_type=http"
                                    "&server_i3_http_url=127.0.0.9:8080/alarm?Message=cam3")},
         0,
         1},
        {"input 0, both conditions",
         28,
         kIoSetInput,
         Input(0, 4),
         {kOk},
         {Replaced(kInputEvent, "x1xx", "2xxx"),
          PixordNotify("server_i2_name=DI1_Server&server_i2_type=http"
                       "&server_i2_http_url=127.0.0.9:8080/alarm?Message=cam3")},
         0,
         0},
        {"the event refused",
         28,
         kIoSetInput,
         Input(1, 2),
         {Reply("", "HTTP/1.1 500 Error")},
         {kInputEvent},
         kIoNoMark,
         0},
        // What the four-character pattern cannot say is refused before a request.
        {"input 4", 28, kIoSetInput, Input(4, 1), {kOk}, {}, kIoNoMark, 0},
        {"trigger mode 3", 28, kIoSetInput, Input(0, 3), {kOk}, {}, kIoNoMark, 0},
        {"input removed: the server points nowhere",
         28,
         kIoRemoveInput,
         Removal(1),
         {kOk},
         {PixordNotify(
             "server_i3_name=DI2_Server&server_i3_type=http&server_i3_http_url=0.0.0.0:80/ET.cgi?Message=")},
         0,
         0},
        {"motion on server 1",
         28,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M00.Name=Window\r\n"), kOk, kOk},
         {listMotion,
          PixordNotify(
              "server_i1_name=MotionServer&server_i1_type=http&server_i1_http_url=127.0.0.9:8080/alarm"
              "?Message=cam3"),
          motionEvent},
         0,
         1},
        {"motion with no window",
         28,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.Enabled=no\r\n")},
         {listMotion},
         kIoMotionOff,
         0},
        {"motion removed",
         28,
         kIoRemoveMotion,
         Removal(1),
         {kOk},
         {PixordNotify("server_i1_name=MotionServer&server_i1_type=http&server_i1_http_url=0.0.0.0:80/"
                       "ET.cgi?Message=")},
         0,
         0},
    });
}

TEST(IoRowsFixedEntries, PixordQueries) {
    const std::string status = "/cgi-bin/admin/gpiostatus.cgi";
    const std::string gpio = "/cgi-bin/admin/param.cgi?action=listgroup&GPIO";
    const std::string twoInputs = Reply("Input.I0.State=0\r\nInput.I1.State=1\r\n");
    const std::string motionAdd = Replaced(
        Replaced(Replaced(Replaced(kInputEvent, "E01", "E00"), "NewEvent_DI", "NewEvent_MD"), "x1xx", "xxxx"),
        "SWInput=", "SWInput=M:/");
    const std::string inputAdd =
        Replaced(Replaced(kInputEvent, "x1xx", "xxxx"), "actions=update", "actions=add");
    const std::string prepare =
        "/cgi-bin/admin/"
        "sm.cgi?actions=update&Event.NbrOfEvents=0,1&Event_IncludePreTrigger=no&Event_PreTriggerSize=1"
        "&Event_IncludePostTrigger=no&Event_PostTriggerSize=1";
    const std::string listE00 = "/cgi-bin/admin/param.cgi?action=listgroup&Event.E00";
    const std::string listE01 = "/cgi-bin/admin/param.cgi?action=listgroup&Event.E01";
    const std::string listMotion = "/cgi-bin/admin/param.cgi?action=listgroup&Motion";
    RunQueries({
        {"two inputs",
         28,
         kIoQueryInputs,
         {twoInputs, Reply("GPIO2Detection=1\r\n")},
         {status, gpio},
         Found(1, 2, 7)},
        {"inputs without their detection",
         28,
         kIoQueryInputs,
         {twoInputs, Reply("GPIO1Detection=1\r\n")},
         {status, gpio},
         Found(0, 2, 7)},
        {"the events are made where they are missing",
         28,
         kIoQueryMotion,
         {kOk, kOk, kOk, kOk, kOk, Reply("MotionDetection.Server=1\r\n")},
         {prepare, listE00, Replaced(motionAdd, "actions=update", "actions=add"), listE01, inputAdd,
          listMotion},
         Found(1)},
        {"the events there already",
         28,
         kIoQueryMotion,
         {kOk, Reply("Event.E00.Name=a\r\n"), Reply("Event.E01.Name=b\r\n"), Reply("Motion.M00=1\r\n")},
         {prepare, listE00, listE01, listMotion},
         Found(0)},
    });
}

}  // namespace fixedentriestest

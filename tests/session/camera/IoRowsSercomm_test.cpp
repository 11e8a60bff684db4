// Sercomm's row: the camera's EVENT group decides whether its action list is
// written by position or by name; an input set-up ends by switching motion
// detection off, a motion set-up switches on inputs' triggers off.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace sercommtest {

using namespace iorows;
using Strings = std::vector<std::string>;

constexpr uint32_t kSercomm = 26;
const std::string kOk = Reply("OK\r\n");
const std::string kSaved = Reply("<html>description saved</html>");
const std::string kByName =
    Reply("[EVENT]\r\nevent_trigger=0\r\nevent_mt=email:0;ftpu:0;op1:0;httpn:0;smbc:0\r\n");
const std::string kByPosition = Reply("[EVENT]\r\nevent_trigger=0\r\nevent_mt=0,0,0,0,0\r\n");
const std::string kSet = "/adm/set_group.cgi?group=";
const std::string kEventOn = kSet + "EVENT&event_trigger=1&event_schedule=0&event_interval=0";

std::string Address(const std::string& port, bool motion = false) {
    return "/adm/file.cgi?h_net_http=1&h_method=1&http_url=http://127.0.0.9/alarm?Message=cam3&proxy_no=" +
           port + (motion ? "&h_trig_md=1" : "") + "&todo=save";
}

TEST(IoRowsSercomm, InputSetUps) {
    const std::string trigger1 = kSet + "IO&in1_trigger=1&in1_type=2&in2_trigger=0";
    const std::string getEvent = "/adm/get_group.cgi?group=EVENT";
    const std::string motionOff = kSet + "MOTION&md_mode=0";
    RunSetups({
        {"a camera naming its actions: five requests",
         kSercomm,
         kIoSetInput,
         Input(0, 1, "127.0.0.9:8080"),
         {kSaved, kOk, kByName, kOk, kOk},
         {Address("8080"), trigger1, getEvent, kEventOn + "&event_in1=email:0;ftpu:0;op1:0;httpn:1;smbc:0",
          motionOff},
         0,
         0},
        {"a camera counting its actions, input 1, mode 2, no port",
         kSercomm,
         kIoSetInput,
         Input(1, 2, "127.0.0.9"),
         {kSaved, kOk, kByPosition, kOk, kOk},
         {Address("80"), kSet + "IO&in2_trigger=1&in2_type=3&in1_trigger=0", getEvent,
          kEventOn + "&event_in2=0,0,0,0,1", motionOff},
         0,
         0},
        {"the address not saved",
         kSercomm,
         kIoSetInput,
         Input(0, 1, "127.0.0.9:8080"),
         {kOk},
         {Address("8080")},
         kIoNoMark,
         0},
        {"no EVENT group",
         kSercomm,
         kIoSetInput,
         Input(0, 1, "127.0.0.9:8080"),
         {kSaved, kOk, kOk},
         {Address("8080"), trigger1, getEvent},
         kIoNoMark,
         0},
        // Only a "\r\n\r\n" starts this camera's body.
        {"an OK after a bare blank line is not read",
         kSercomm,
         kIoSetInput,
         Input(0, 1, "127.0.0.9:8080"),
         {kSaved, "HTTP/1.1 200 OK\n\nOK\n"},
         {Address("8080"), trigger1},
         kIoNoMark,
         0},
        {"a five-character port is refused, not cut",
         kSercomm,
         kIoSetInput,
         Input(0, 1, "127.0.0.9:65535"),
         {kOk},
         {},
         kIoNoMark,
         0},
        {"both conditions have no trigger text", kSercomm, kIoSetInput, Input(0, 4), {kOk}, {}, kIoNoMark, 0},
        {"removal", kSercomm, kIoRemoveInput, Removal(0), {kOk}, {kSet + "EVENT&event_trigger=0"}, 0, 0},
        {"removal without OK",
         kSercomm,
         kIoRemoveAll,
         None(),
         {Reply("NG\r\n")},
         {kSet + "EVENT&event_trigger=0"},
         kIoNoMark,
         0},
    });
    EXPECT_EQ(Drive(kSercomm, kIoSetOutput, 0, Output(0, 1), {kOk}).requests, Strings{"<none>"});
}

TEST(IoRowsSercomm, MotionSetUps) {
    const std::string getMotion = "/adm/get_group.cgi?group=MOTION";
    const std::string getIo = "/adm/get_group.cgi?group=IO";
    const Strings head = {getMotion, Address("8080", true), "/adm/get_group.cgi?group=EVENT"};
    auto with = [&](const Strings& tail) {
        Strings out = head;
        out.insert(out.end(), tail.begin(), tail.end());
        return out;
    };
    RunSetups({
        {"an input trigger on is switched off",
         kSercomm,
         kIoSetMotion,
         Motion("127.0.0.9:8080"),
         {Reply("md_switch1=1\r\n"), kSaved, kByPosition, kOk, Reply("in1_trigger=0\r\nin2_trigger=1\r\n"),
          kOk},
         with({kEventOn + "&event_mt=0,0,0,0,1", getIo, kSet + "IO&in1_trigger=0&in2_trigger=0"}),
         0,
         0},
        {"no input trigger on",
         kSercomm,
         kIoSetMotion,
         Motion("127.0.0.9:8080"),
         {Reply("md_switch1=1\r\n"), kSaved, kByName, kOk, Reply("in1_trigger=0\r\nin2_trigger=0\r\n")},
         with({kEventOn + "&event_mt=email:0;ftpu:0;op1:0;httpn:1;smbc:0", getIo}),
         0,
         0},
        {"motion detection off",
         kSercomm,
         kIoSetMotion,
         Motion("127.0.0.9:8080"),
         {Reply("md_switch1=0\r\n")},
         {getMotion},
         kIoMotionOff,
         0},
    });
}

TEST(IoRowsSercomm, Queries) {
    const Strings inputs = {"/adm/set_group.cgi?group=EVENT&event_mt=email:0;ftpu:0;op1:0;httpn:0;smbc:0",
                            "/util/query.cgi", "/io/query_io.cgi"};
    const std::string host = Reply("hostname=cam\r\n");
    RunQueries({
        {"input_1 with 0 and no input_2",
         kSercomm,
         kIoQueryInputs,
         {Reply("", "HTTP/1.1 500 Error"), host, Reply("input_1=0\r\n")},
         inputs,
         Found(1, 1, 3, 1)},
        {"two inputs",
         kSercomm,
         kIoQueryInputs,
         {kOk, host, Reply("input_1=1\r\ninput_2=0\r\n")},
         inputs,
         Found(1, 2, 3, 1)},
        {"an input with another value does not count",
         kSercomm,
         kIoQueryInputs,
         {kOk, host, Reply("input_1=7\r\n")},
         inputs,
         Found(0)},
        {"motion",
         kSercomm,
         kIoQueryMotion,
         {kOk, host},
         {"/adm/set_group.cgi?group=EVENT&event_mt=email:0;ftpu:0;op1:0;httpn:1;smbc:0", "/util/query.cgi"},
         Found(1, 0, 0, 1)},
    });
    // A camera that does not say its host name has no event list.
    Outcome o = Drive(kSercomm, kIoQuery, kIoQueryInputs, None(), {kOk, Reply("model=x\r\n")});
    EXPECT_EQ(o.status, kIoNoEvents);
    EXPECT_FALSE(o.hasResult);
    o = Drive(kSercomm, kIoQuery, kIoQueryMotion, None(),
              {kOk, Reply("hostname=cam\r\n", "HTTP/1.1 401 Denied")});
    EXPECT_EQ(o.status, kIoNoMark);
}

}  // namespace sercommtest

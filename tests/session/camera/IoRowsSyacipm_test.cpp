// SYACIPM's row: the numbers the camera assigns to the server and event it
// adds drive the actions request and come back as the SetupId, and the
// removal and clean-up count through them.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace syacipmtest {

using namespace iorows;
using Strings = std::vector<std::string>;

constexpr uint32_t kBrand = 16;
const std::string kAdmin = "/enc-cgi/admin/param.cgi?action=";

std::string ServerAdd(const std::string& name, const std::string& host, const std::string& port) {
    return kAdmin + "add&group=EventServers.TCP&EventServers.TCP.T.Name=" + name +
           "&EventServers.TCP.T.Address=" + host + "&EventServers.TCP.T.Port=" + port;
}
std::string InputEvent(const std::string& pattern) {
    return kAdmin + "add&Event.E.Name=DigitalInput&Event.E.HWInputs=" + pattern +
           "&Event.E.Image=1&&Event.E.MinimumTriggerInterval=00:00:01";
}
std::string Actions(int event, int server, const std::string& host) {
    const std::string e = std::to_string(event);
    return kAdmin + "add&group=Event.E" + e + ".Actions&Event.E" + e + ".Actions.A.Server=T" +
           std::to_string(server) + "&Event.E" + e +
           ".Actions.A.Message=GET%20/alarm?Message=cam3%20HTTP/1.1\\r\\nHost:%20" + host + "\\r\\n\\r\\n";
}

TEST(IoRowsSyacipm, InputAndMotionSetUpsUseTheNumbersTheCameraGives) {
    struct Case {
        const char* name;
        int type;
        IoSetupParams params;
        Strings replies;
        Strings requests;
        int status;
        int value;
    } cases[] = {
        {"input 0, mode 1, server with a port",
         kIoSetInput,
         Input(0, 1),
         {Reply("T3 OK\r\n"), Reply("E5 OK\r\n"), Reply("OK\r\n")},
         {ServerAdd("InputTcpServer", "127.0.0.9", "8080"), InputEvent("1xxx"), Actions(5, 3, "127.0.0.9")},
         0,
         (3 * 256 + 5) * 256},
        {"input 1, mode 2, server without a port",
         kIoSetInput,
         Input(1, 2, "10.1.2.3"),
         {Reply("T0 OK\r\n"), Reply("E12 OK\r\n"), Reply("OK\r\n")},
         {ServerAdd("InputTcpServer", "10.1.2.3", "80"), InputEvent("x1xx"), Actions(12, 0, "10.1.2.3")},
         0,
         12 * 256},
        // A number the camera does not name is never taken from before: it
        // would be one of the camera's own entries (T0, E0).
        {"a server add that names no number fails",
         kIoSetInput,
         Input(0, 2),
         {Reply("OK\r\n"), Reply("E7 OK\r\n"), Reply("OK\r\n")},
         {ServerAdd("InputTcpServer", "127.0.0.9", "8080")},
         kIoNoMark,
         0},
        {"an event add that names no number fails",
         kIoSetInput,
         Input(0, 2),
         {Reply("T3 OK\r\n"), Reply("OK\r\n"), Reply("OK\r\n")},
         {ServerAdd("InputTcpServer", "127.0.0.9", "8080"), InputEvent("0xxx")},
         kIoNoMark,
         0},
        {"the server refused",
         kIoSetInput,
         Input(0, 1),
         {Reply("Error: too many servers\r\n")},
         {ServerAdd("InputTcpServer", "127.0.0.9", "8080")},
         kIoNoMark,
         0},
        {"the actions reply without OK",
         kIoSetInput,
         Input(0, 1),
         {Reply("T3 OK\r\n"), Reply("E5 OK\r\n"), Reply("failed\r\n")},
         {ServerAdd("InputTcpServer", "127.0.0.9", "8080"), InputEvent("1xxx"), Actions(5, 3, "127.0.0.9")},
         kIoNoMark,
         0},
        {"no 200 OK in the event reply",
         kIoSetInput,
         Input(0, 1),
         {Reply("T3 OK\r\n"), Reply("E5 OK\r\n", "HTTP/1.1 500 Internal Server Error")},
         {ServerAdd("InputTcpServer", "127.0.0.9", "8080"), InputEvent("1xxx")},
         kIoNoMark,
         0},
        {"motion",
         kIoSetMotion,
         Motion("127.0.0.9:8080"),
         {Reply("Motion.M0.Name=Window0\r\n"), Reply("T4 OK\r\n"), Reply("E6 OK\r\n"), Reply("OK\r\n")},
         {"/enc-cgi/operator/param.cgi?action=list&group=Motion.M0",
          ServerAdd("MotionTcpServer", "127.0.0.9", "8080"),
          kAdmin + "add&group=Event&Event.E.Name=MotionDetection&Event.E.SWInput=M0",
          Actions(6, 4, "127.0.0.9")},
         0,
         (4 * 256 + 6) * 256},
        {"motion switched off",
         kIoSetMotion,
         Motion(),
         {Reply("# Error: no group\r\n")},
         {"/enc-cgi/operator/param.cgi?action=list&group=Motion.M0"},
         kIoMotionOff,
         0},
    };
    for (const Case& c : cases) {
        const Outcome o = Drive(kBrand, c.type, 0, c.params, c.replies);
        EXPECT_EQ(o.requests, c.requests) << c.name;
        EXPECT_TRUE(o.done) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_EQ(o.value, c.value) << c.name;
        EXPECT_FALSE(o.hasResult) << c.name;
    }
}

TEST(IoRowsSyacipm, InputsPatternByInputAndMode) {
    struct Case {
        int input, mode;
        const char* pattern;
    } cases[] = {{0, 1, "1xxx"}, {0, 2, "0xxx"}, {0, 4, "0xxx"}, {1, 2, "x1xx"},
                 {1, 1, "x0xx"}, {1, 4, "x0xx"}, {2, 1, ""},     {-1, 1, ""}};
    for (const Case& c : cases) {
        const Outcome o =
            Drive(kBrand, kIoSetInput, 0, Input(c.input, c.mode), {Reply("T1 OK\r\n"), Reply("Error")});
        ASSERT_EQ(o.requests.size(), 2u);
        EXPECT_EQ(o.requests[1], InputEvent(c.pattern)) << c.input << "/" << c.mode;
    }
}

TEST(IoRowsSyacipm, RemovalsTakeTheirNumbersFromTheSetupId) {
    const Outcome input = Drive(kBrand, kIoRemoveInput, 0, Removal((3 * 256 + 5) * 256), {Reply("OK")});
    EXPECT_EQ(input.requests,
              (Strings{kAdmin + "remove&group=Event.E5", kAdmin + "remove&group=EventServers.TCP.T3"}));
    EXPECT_EQ(input.status, 0);

    const Outcome motion = Drive(kBrand, kIoRemoveMotion, 0, Removal(0x07040602u), {Reply("OK")});
    EXPECT_EQ(motion.requests,
              (Strings{kAdmin + "remove&group=Event.E6", kAdmin + "remove&group=EventServers.TCP.T4"}));
    EXPECT_EQ(motion.status, 0);
    EXPECT_EQ(motion.handle.ju32ActionNumber, 2u);
    EXPECT_EQ(motion.handle.MotionWindow, 7);

    const Outcome refused =
        Drive(kBrand, kIoRemoveInput, 0, Removal(0x0300), {Reply("OK", "HTTP/1.1 404 Not Found")});
    EXPECT_EQ(refused.requests.size(), 1u);
    EXPECT_EQ(refused.status, kIoNoMark);
}

TEST(IoRowsSyacipm, CleanUpRemovesTenEventsThenTenServers) {
    Strings expected;
    for (int i = 0; i < 10; ++i) expected.push_back(kAdmin + "remove&group=Event.E" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        expected.push_back(kAdmin + "remove&group=EventServers.TCP.T" + std::to_string(i));
    // Whatever the bodies say, as long as each reply holds "200 OK".
    const Outcome all = Drive(kBrand, kIoRemoveAll, 0, None(), {Reply("Error: no such group")});
    EXPECT_EQ(all.requests, expected);
    EXPECT_EQ(all.status, 0);

    Strings replies(12, Reply("OK"));
    replies.push_back(Reply("OK", "HTTP/1.1 500 Internal Server Error"));
    const Outcome stopped = Drive(kBrand, kIoRemoveAll, 0, None(), replies);
    EXPECT_EQ(stopped.requests, Strings(expected.begin(), expected.begin() + 13));
    EXPECT_EQ(stopped.status, kIoNoMark);
}

TEST(IoRowsSyacipm, QueriesReadInputsAndMotion) {
    const std::string removeT0 = kAdmin + "remove&group=EventServers.TCP.T0";
    struct Case {
        int kind;
        std::string reply;
        uint16_t supported, inputs;
        int modes;
    } cases[] = {
        {kIoQueryInputs, "input1=inactive\r\ninput2=active\r\n", 1, 2, 3},
        {kIoQueryInputs, "input1=inactive\r\n", 1, 1, 3},
        {kIoQueryInputs, "", 0, 0, 3},
        {kIoQueryMotion, "Motion.M0.Name=W\r\n", 1, 0, 0},
        {kIoQueryMotion, "# Error: no group\r\n", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The first request's reply is not read: even a refusal goes on.
        const Outcome o =
            Drive(kBrand, kIoQuery, c.kind, None(), {Reply("", "HTTP/1.1 404 Not Found"), Reply(c.reply)});
        const std::string second = c.kind == kIoQueryInputs
                                       ? "/enc-cgi/io/input.cgi?checkactive=1,2"
                                       : "/enc-cgi/operator/param.cgi?action=list&group=Motion";
        EXPECT_EQ(o.requests, (Strings{removeT0, second})) << c.reply;
        ASSERT_TRUE(o.hasResult) << c.reply;
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.result.QueryKind, c.kind);
        EXPECT_EQ(o.result.Supported, c.supported) << c.reply;
        EXPECT_EQ(o.result.InputCount, c.inputs) << c.reply;
        EXPECT_EQ(o.result.TriggerModes, c.modes) << c.reply;
        EXPECT_EQ(o.result.Extra, 0);
    }
}

TEST(IoRowsSyacipm, InitAcceptsItsKindsOnly) {
    EXPECT_EQ(AcceptedKinds(kBrand), (std::vector<int>{1, 2, 4, 5, 6}));
}

}  // namespace syacipmtest

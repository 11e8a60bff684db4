// AXIS's and Raylios's rows: the numbers the camera gives the server, event
// and action it adds make the SetupId; a refused event removes the server
// again; the model 207 has no "both" condition and takes its inputs as
// software inputs; Raylios speaks the same sequence on its own paths.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsSupport.h"

namespace axistest {

using namespace iorows;
using Strings = std::vector<std::string>;

constexpr uint32_t kAxis = 2;
constexpr uint32_t kRaylios = 43;
const std::string kP = "/axis-cgi/admin/param.cgi?action=";
const std::string kR = "/cgi/admin/param.cgi?action=";

std::string Model(const std::string& p) {
    return p + "list&group=Brand.ProdNbr";
}
std::string Server(const std::string& p, const std::string& address = "127.0.0.9:8080/alarm") {
    return p + "add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=http://" +
           address;
}
std::string Event(const std::string& p, const std::string& what) {
    return p + "add&group=Event&template=event&Event.E.Type=T&Event.E." + what;
}
std::string Action(const std::string& p, int event, int server, const std::string& message = "cam3") {
    const std::string e = std::to_string(event);
    return p + "add&group=Event.E" + e + ".Actions&template=httpaction&Event.E" + e +
           ".Actions.A.Type=N&Event.E" + e + ".Actions.A.Server=H" + std::to_string(server) + "&Event.E" + e +
           ".Actions.A.Message=" + message;
}
std::string RemoveServer(const std::string& p, int server) {
    return p + "remove&group=EventServers.HTTP.H" + std::to_string(server);
}
Strings Join(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The two trigger updates that end an input set-up.
Strings TriggerPair(const std::string& p, int input, const std::string& word) {
    const std::string i = std::to_string(input);
    return {p + "update&Input.I" + i + ".Trig=" + word, p + "update&IOPort.I" + i + ".Input.Trig=" + word};
}

const std::string kModelOther = Reply("root.Brand.ProdNbr=221\r\n");
const std::string kModel207 = Reply("root.Brand.ProdNbr=207\r\n");
const std::string kOk = Reply("OK\r\n");
const std::string kTableFull = Reply("Error -1 adding group: err=-8\r\n");

TEST(IoRowsAxis, InitAcceptsEachBrandsKinds) {
    EXPECT_EQ(AcceptedKinds(kAxis), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(AcceptedKinds(kRaylios), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(IoRowsAxis, InputSetUpsBuildTheSetupIdOrRollBack) {
    const Strings head = {Model(kP), Server(kP), Event(kP, "HWInputs=1xxx")};
    RunSetups({
        {"every add answered: server 2, event 5, action 1",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), Reply("E5 OK\r\n"), Reply("A1 OK\r\n"), kOk, kOk},
         Join(Join(head, {Action(kP, 5, 2)}), TriggerPair(kP, 0, "open")),
         0,
         132353},
        {"input 2 with both conditions, a server without a port",
         kAxis,
         kIoSetInput,
         Input(2, 4, "10.1.2.3"),
         {kModelOther, Reply("H0 OK\r\n"), Reply("E12 OK\r\n"), Reply("A0 OK\r\n"), kOk, kOk},
         Join({Model(kP), Server(kP, "10.1.2.3/alarm"), Event(kP, "HWInputs=xx2x"), Action(kP, 12, 0)},
              TriggerPair(kP, 2, "closed")),
         0,
         12 * 256},
        {"the model 207 takes a software input",
         kAxis,
         kIoSetInput,
         Input(1, 2),
         {kModel207, Reply("H3 OK\r\n"), Reply("E4 OK\r\n"), Reply("A2 OK\r\n"), kOk, kOk},
         Join({Model(kP), Server(kP), Event(kP, "SWInput=IO1:/"), Action(kP, 4, 3)},
              TriggerPair(kP, 1, "closed")),
         0,
         (3 << 16) | (4 << 8) | 2},
        {"the model 207 refuses both conditions before anything is added",
         kAxis,
         kIoSetInput,
         Input(0, 4),
         {kModel207},
         {Model(kP)},
         kIoNoMark,
         0},
        {"a full event table: the server is removed again",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), kTableFull, kOk},
         Join(head, {RemoveServer(kP, 2)}),
         kIoTableFull,
         0},
        {"another event error: the server is removed, -1",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), Reply("Error: bad template\r\n"), kOk},
         Join(head, {RemoveServer(kP, 2)}),
         kIoNoMark,
         0},
        {"a full server table ends at once",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, kTableFull},
         {Model(kP), Server(kP)},
         kIoTableFull,
         0},
        {"a server reply without a body",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n"},
         {Model(kP), Server(kP)},
         kIoNoMark,
         0},
        {"no 200 OK at the action",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), Reply("E5 OK\r\n"),
          Reply("A1 OK\r\n", "HTTP/1.1 401 Unauthorized")},
         Join(head, {Action(kP, 5, 2)}),
         kIoNoMark,
         0},
        // What the four-character pattern cannot say is refused before a request.
        {"input 4", kAxis, kIoSetInput, Input(4, 1), {kOk}, {}, kIoNoMark, 0},
        {"a negative input", kAxis, kIoSetInput, Input(-1, 1), {kOk}, {}, kIoNoMark, 0},
        {"trigger mode 3", kAxis, kIoSetInput, Input(0, 3), {kOk}, {}, kIoNoMark, 0},
        {"the removal names event and server",
         kAxis,
         kIoRemoveInput,
         Removal(132353),
         {kOk},
         {kP + "remove&group=Event.E5,EventServers.HTTP.H2"},
         0,
         0},
    });
}

TEST(IoRowsAxis, MotionSetUpsAndOutputs) {
    const Strings head = {Model(kP), Server(kP), kP + "list&group=Motion.M0"};
    const std::string window = Reply("root.Motion.M0.Name=Window\r\n");
    RunSetups({
        {"motion: server 1, event 7, action 0",
         kAxis,
         kIoSetMotion,
         Motion(),
         {kModelOther, Reply("H1 OK\r\n"), window, Reply("E7 OK\r\n"), Reply("A0 OK\r\n")},
         Join(head, {Event(kP, "SWInput=M0:/"), Action(kP, 7, 1)}),
         0,
         (1 << 16) | (7 << 8)},
        {"no motion window: the server is removed, -10",
         kAxis,
         kIoSetMotion,
         Motion(),
         {kModelOther, Reply("H1 OK\r\n"), Reply("# Error: no group\r\n"), kOk},
         Join(head, {RemoveServer(kP, 1)}),
         kIoMotionOff,
         0},
        {"the motion event table full: the server is removed, -8",
         kAxis,
         kIoSetMotion,
         Motion(),
         {kModelOther, Reply("H1 OK\r\n"), window, kTableFull, kOk},
         Join(head, {Event(kP, "SWInput=M0:/"), RemoveServer(kP, 1)}),
         kIoTableFull,
         0},
        {"output 0 set",
         kAxis,
         kIoSetOutput,
         Output(0, 1),
         {kOk, kOk},
         {kP + "update&Output.O0.Active=open", "/axis-cgi/io/output.cgi?action=1:/"},
         0,
         0},
        {"output 1 cleared",
         kAxis,
         kIoSetOutput,
         Output(1, 0),
         {kOk, kOk},
         {kP + "update&Output.O1.Active=closed", "/axis-cgi/io/output.cgi?action=2:/"},
         0,
         0},
        {"an output refused",
         kAxis,
         kIoSetOutput,
         Output(0, 1),
         {Reply("Error: no such output\r\n")},
         {kP + "update&Output.O0.Active=open"},
         kIoNoMark,
         0},
    });
    // An output value other than 0 and 1 writes nothing.
    const Outcome o = Drive(kAxis, kIoSetOutput, 0, Output(0, 2), {kOk});
    EXPECT_EQ(o.initRc, 0);
    EXPECT_EQ(o.requests, Strings{"<none>"});
    EXPECT_FALSE(o.done);
}

TEST(IoRowsAxis, QueriesProbeWithATestEntry) {
    const std::string inputs = Reply("root.Input.NbrOfInputs=2\r\n");
    const Strings inputProbe = {kP + "list&group=Input.NbrOfInputs", kP + "add&group=Event&template=event",
                                kP + "remove&group=Event.E3", Model(kP)};
    RunQueries({
        {"inputs",
         kAxis,
         kIoQueryInputs,
         {inputs, Reply("E3 OK\r\n"), kOk, kModelOther},
         inputProbe,
         Found(1, 2, 7)},
        {"inputs of the model 207",
         kAxis,
         kIoQueryInputs,
         {inputs, Reply("E3 OK\r\n"), kOk, kModel207},
         inputProbe,
         Found(1, 2, 3, 1)},
        {"the add refused, an entry 0 there",
         kAxis,
         kIoQueryInputs,
         {inputs, Reply("Error\r\n"), Reply("root.Event.E0.Name=old\r\n"), kModelOther},
         {inputProbe[0], inputProbe[1], kP + "list&group=Event", Model(kP)},
         Found(1, 2, 7)},
        {"the add refused, no entry",
         kAxis,
         kIoQueryInputs,
         {inputs, Reply("Error\r\n"), kOk, kModelOther},
         {inputProbe[0], inputProbe[1], kP + "list&group=Event", Model(kP)},
         Found(0)},
        {"an add reply without a body counts as refused",
         kAxis,
         kIoQueryInputs,
         {inputs, "HTTP/1.1 200 OK", kOk, kModelOther},
         {inputProbe[0], inputProbe[1], kP + "list&group=Event", Model(kP)},
         Found(0)},
        {"no inputs",
         kAxis,
         kIoQueryInputs,
         {kOk, Reply("E3 OK\r\n"), kOk, kModelOther},
         inputProbe,
         Found(0)},
        {"motion",
         kAxis,
         kIoQueryMotion,
         {Reply("M1 OK\r\n"), kOk, Reply("E2 OK\r\n"), kOk, kModel207},
         {kP + "add&group=Motion&template=motion", kP + "remove&group=Motion.M1",
          kP + "add&group=Event&template=event", kP + "remove&group=Event.E2", Model(kP)},
         Found(1, 0, 0, 1)},
        {"no motion window",
         kAxis,
         kIoQueryMotion,
         {Reply("Error\r\n"), kOk, Reply("E2 OK\r\n"), kOk, kModelOther},
         {kP + "add&group=Motion&template=motion", kP + "list&group=Motion",
          kP + "add&group=Event&template=event", kP + "remove&group=Event.E2", Model(kP)},
         Found(0)},
        {"Raylios lists its motion windows",
         kRaylios,
         kIoQueryMotion,
         {Reply("M1 OK\r\n"), kOk, Reply("E2 OK\r\n"), kOk, kModelOther},
         {kR + "add&group=Motion&template=motion", kR + "list&group=Motion",
          kR + "add&group=Event&template=event", kR + "remove&group=Event.E2", Model(kR)},
         Found(1)},
    });
}

// An add answered "OK" without the number of the new entry: the system
// cannot tell its entry from the camera's own, so the job fails; what it
// added itself (the server) is removed again by its number, and nothing is
// attached to or removed from an entry of the camera's (such as E0).
TEST(IoRowsAxis, AnAddThatNamesNoEntryFailsAndLeavesTheCamerasEntriesAlone) {
    const std::string unnumbered = Reply("OK\r\n");
    const std::string window = Reply("root.Motion.M0.Name=Window\r\n");
    RunSetups({
        {"input: the event add names no event",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), unnumbered, kOk},
         {Model(kP), Server(kP), Event(kP, "HWInputs=1xxx"), RemoveServer(kP, 2)},
         kIoNoMark,
         0},
        {"input: the server add names no server",
         kAxis,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, unnumbered},
         {Model(kP), Server(kP)},
         kIoNoMark,
         0},
        {"motion: the event add names no event",
         kAxis,
         kIoSetMotion,
         Motion(),
         {kModelOther, Reply("H1 OK\r\n"), window, unnumbered, kOk},
         {Model(kP), Server(kP), kP + "list&group=Motion.M0", Event(kP, "SWInput=M0:/"), RemoveServer(kP, 1)},
         kIoNoMark,
         0},
        {"Raylios: the event add names no event",
         kRaylios,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), unnumbered, kOk},
         {Model(kR), Server(kR), Event(kR, "HWInputs=1xxx"), RemoveServer(kR, 2)},
         kIoNoMark,
         0},
    });
    // The probes remove no entry they cannot name; a listed E0 still says
    // the camera takes events.
    RunQueries({
        {"inputs: the test event names no number",
         kAxis,
         kIoQueryInputs,
         {Reply("root.Input.NbrOfInputs=2\r\n"), unnumbered, Reply("root.Event.E0.Name=old\r\n"),
          kModelOther},
         {kP + "list&group=Input.NbrOfInputs", kP + "add&group=Event&template=event", kP + "list&group=Event",
          Model(kP)},
         Found(1, 2, 7)},
        {"motion: the test window names no number",
         kAxis,
         kIoQueryMotion,
         {unnumbered, Reply("root.Motion.M0.Name=old\r\n"), Reply("E2 OK\r\n"), kOk, kModelOther},
         {kP + "add&group=Motion&template=motion", kP + "list&group=Motion",
          kP + "add&group=Event&template=event", kP + "remove&group=Event.E2", Model(kP)},
         Found(1)},
    });
}

TEST(IoRowsAxis, RayliosOnItsOwnPathsAndWords) {
    RunSetups({
        {"input 0, mode 1 is its closed",
         kRaylios,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), Reply("E5 OK\r\n"), Reply("A1 OK\r\n"), kOk, kOk},
         Join({Model(kR), Server(kR), Event(kR, "HWInputs=1xxx"), Action(kR, 5, 2)},
              TriggerPair(kR, 0, "closed")),
         0,
         132353},
        {"input 1, mode 2 is its open",
         kRaylios,
         kIoSetInput,
         Input(1, 2),
         {kModelOther, Reply("H2 OK\r\n"), Reply("E5 OK\r\n"), Reply("A1 OK\r\n"), kOk, kOk},
         Join({Model(kR), Server(kR), Event(kR, "HWInputs=x1xx"), Action(kR, 5, 2)},
              TriggerPair(kR, 1, "open")),
         0,
         132353},
        {"a full event table: the server is removed again",
         kRaylios,
         kIoSetInput,
         Input(0, 1),
         {kModelOther, Reply("H2 OK\r\n"), kTableFull, kOk},
         {Model(kR), Server(kR), Event(kR, "HWInputs=1xxx"), RemoveServer(kR, 2)},
         kIoTableFull,
         0},
        {"the input removal in two requests",
         kRaylios,
         kIoRemoveInput,
         Removal(132353),
         {kOk},
         {kR + "remove&group=Event.E5", RemoveServer(kR, 2)},
         0,
         0},
        {"the motion removal in two requests",
         kRaylios,
         kIoRemoveMotion,
         Removal((1 << 16) | (7 << 8)),
         {kOk},
         {kR + "remove&group=Event.E7", RemoveServer(kR, 1)},
         0,
         0},
        {"output 0 set",
         kRaylios,
         kIoSetOutput,
         Output(0, 1),
         {kOk, kOk},
         {kR + "update&Output.O0.Active=open", "/cgi/io/output.cgi?action=1:/"},
         0,
         0},
        {"a removal step without 200 OK",
         kRaylios,
         kIoRemoveInput,
         Removal(0),
         {Reply("", "HTTP/1.1 500 Error")},
         {kR + "remove&group=Event.E0"},
         kIoNoMark,
         0},
    });
}

}  // namespace axistest

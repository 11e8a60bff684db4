// The rows of AMTK, Zavio_2M, Gemtek, GEMTEK_SINGLE, Compro, ZAVIO,
// Zavio264 and Solvitek: each request text by kind, input, trigger mode and
// `Server` with and without a port, and what each reply makes of the job.
#include <gtest/gtest.h>

#include "tests/session/camera/IoRowsGroupATexts.h"
#include "tests/session/camera/IoRowsSupport.h"

namespace iorowsgroupatest {

using namespace iorows;
using namespace grouparows;

// Compro ends its head with a bare "\n\n".
std::string Bare(const std::string& body) {
    return "HTTP/1.0 200 OK\nContent-Type: text/plain\n\n" + body;
}

TEST(IoRowsGroupA, InitAcceptsEachBrandsKinds) {
    std::vector<int> every;
    for (int kind = 0; kind <= 17; ++kind) every.push_back(kind);
    for (uint32_t brand : {18u, 33u, 54u, 19u, 31u, 41u}) EXPECT_EQ(AcceptedKinds(brand), every) << brand;
    for (uint32_t brand : {14u, 50u, 40u})
        EXPECT_EQ(AcceptedKinds(brand), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Kind 3 is accepted but none of these brands has a request for it.
    for (uint32_t brand : {18u, 33u, 54u, 14u, 50u, 40u, 19u, 31u, 41u})
        EXPECT_EQ(Drive(brand, kIoSetOutput, 0, Output(0, 1), {Reply("OK")}).requests, Strings{"<none>"})
            << brand;
}

// ------------------------------------------------------------------ AMTK

TEST(IoRowsGroupA, AmtkSetUpsAndTheirRollbacks) {
    const std::string server = AmtkServer(kAmtk, "127.0.0.9:8080");
    const std::string motionList = kAmtk + "list&group=Motion.M0";
    const std::string motionEvent = AmtkEvent(kAmtk, "SWInput=M0", 2);
    RunSetups({
        {"input, mode 1",
         18,
         kIoSetInput,
         Input(1, 1),
         {Ok("H2 OK\r\n"), Ok("E5 OK\r\n")},
         {server, AmtkEvent(kAmtk, "HWInputs=0", 2)},
         0,
         2 << 16 | 5 << 8},
        {"input, mode 2, server without a port, the other prefix",
         33,
         kIoSetInput,
         Input(0, 2, "10.1.2.3"),
         {Ok("H0 OK\r\n"), Ok("E1 OK\r\n")},
         {AmtkServer("/config.cgi?action=", "10.1.2.3"), AmtkEvent("/config.cgi?action=", "HWInputs=1", 0)},
         0,
         1 << 8},
        {"input, both conditions: no pattern",
         18,
         kIoSetInput,
         Input(0, 4),
         {Ok("H2 OK\r\n"), Ok("E5 OK\r\n")},
         {server, AmtkEvent(kAmtk, "HWInputs=", 2)},
         0,
         2 << 16 | 5 << 8},
        {"the server refused with Error: nothing to undo",
         18,
         kIoSetInput,
         Input(0, 1),
         {Ok("Error: bad address\r\n")},
         {server},
         kIoNoMark,
         0},
        {"the server refused otherwise: the table is full",
         18,
         kIoSetInput,
         Input(0, 1),
         {Ok("# Request failed: err=-8\r\n")},
         {server},
         kIoTableFull,
         0},
        {"the event refused with Error: the server goes again",
         18,
         kIoSetInput,
         Input(0, 1),
         {Ok("H2 OK\r\n"), Ok("Error\r\n"), Ok("OK\r\n")},
         {server, AmtkEvent(kAmtk, "HWInputs=0", 2), AmtkRollback(2)},
         kIoNoMark,
         0},
        {"the event refused otherwise",
         18,
         kIoSetInput,
         Input(0, 1),
         {Ok("H7 OK\r\n"), Ok("err=-8\r\n"), Ok("OK\r\n")},
         {server, AmtkEvent(kAmtk, "HWInputs=0", 7), AmtkRollback(7)},
         kIoTableFull,
         0},
        {"the event reply without the mark: the server goes again",
         18,
         kIoSetInput,
         Input(0, 1),
         {Ok("H2 OK\r\n"), Reply("E5 OK\r\n", "HTTP/1.1 500 Error"), Ok("OK\r\n")},
         {server, AmtkEvent(kAmtk, "HWInputs=0", 2), AmtkRollback(2)},
         kIoNoMark,
         0},
        {"the rollback's own reply without the mark",
         18,
         kIoSetInput,
         Input(0, 1),
         {Ok("H2 OK\r\n"), Ok("err=-8\r\n"), Reply("OK\r\n", "HTTP/1.1 500 Error")},
         {server, AmtkEvent(kAmtk, "HWInputs=0", 2), AmtkRollback(2)},
         kIoNoMark,
         0},
        {"\"200 OK\" is not the camera's mark",
         18,
         kIoSetInput,
         Input(0, 1),
         {Reply("H2 OK\r\n")},
         {server},
         kIoNoMark,
         0},
        {"a reply without an empty line has no body to read",
         18,
         kIoSetInput,
         Input(0, 1),
         {"HTTP/1.1 200 Ok\r\nH2 OK\r\n"},
         {server},
         kIoNoMark,
         0},
        {"motion",
         18,
         kIoSetMotion,
         Motion(),
         {Ok("H2 OK\r\n"), Ok("Motion.M0.Name=W0\r\n"), Ok("E6 OK\r\n")},
         {server, motionList, motionEvent},
         0,
         2 << 16 | 6 << 8},
        {"motion without a window 0: the server goes again",
         18,
         kIoSetMotion,
         Motion(),
         {Ok("H2 OK\r\n"), Ok("Motion.M1.Name=W1\r\n"), Ok("OK\r\n")},
         {server, motionList, AmtkRollback(2)},
         kIoMotionOff,
         0},
        {"motion's list refused",
         18,
         kIoSetMotion,
         Motion(),
         {Ok("H2 OK\r\n"), Ok("Error\r\n"), Ok("OK\r\n")},
         {server, motionList, AmtkRollback(2)},
         kIoNoMark,
         0},
        {"motion's event refused",
         18,
         kIoSetMotion,
         Motion(),
         {Ok("H2 OK\r\n"), Ok("Motion.M0.Name=W0\r\n"), Ok("Error\r\n"), Ok("OK\r\n")},
         {server, motionList, motionEvent, AmtkRollback(2)},
         kIoNoMark,
         0},
        // As the input's: an event add that names no number is no entry of
        // the system's, and E0 is never taken for it.
        {"motion's event add names no number: the server goes again",
         18,
         kIoSetMotion,
         Motion(),
         {Ok("H2 OK\r\n"), Ok("Motion.M0.Name=W0\r\n"), Ok("OK\r\n"), Ok("OK\r\n")},
         {server, motionList, motionEvent, AmtkRollback(2)},
         kIoTableFull,
         0},
        {"input removed",
         18,
         kIoRemoveInput,
         Removal(2 << 16 | 5 << 8),
         {Ok("OK\r\n")},
         {kAmtk + "remove&group=Event.E5,EventServers.HTTP.H2"},
         0,
         0},
        {"motion removed",
         33,
         kIoRemoveMotion,
         Removal(0x03020600u),
         {Ok("OK\r\n")},
         {"/config.cgi?action=remove&group=Event.E6,EventServers.HTTP.H2"},
         0,
         0},
    });
}

TEST(IoRowsGroupA, AmtkCleanUpRemovesSixteenEventsThenSixteenServers) {
    Strings expected;
    for (int i = 0; i < 16; ++i) expected.push_back(kAmtk + "remove&group=Event.E" + std::to_string(i));
    for (int i = 0; i < 16; ++i)
        expected.push_back(kAmtk + "remove&group=EventServers.HTTP.H" + std::to_string(i));
    const Outcome all = Drive(18, kIoRemoveAll, 0, None(), {Ok("")});
    EXPECT_EQ(all.requests, expected);
    EXPECT_EQ(all.status, 0);

    Strings replies(20, Ok(""));
    replies.push_back(Reply(""));
    const Outcome stopped = Drive(18, kIoRemoveAll, 0, None(), replies);
    EXPECT_EQ(stopped.requests.size(), 21u);
    EXPECT_EQ(stopped.status, kIoNoMark);
}

TEST(IoRowsGroupA, AmtkQueries) {
    RunQueries({
        {"two inputs",
         18,
         kIoQueryInputs,
         {Reply("root.Input.NbrOfInputs=2\r\n")},
         {kAmtk + "list&group=Input.NbrOfInputs"},
         Found(1, 2, 3)},
        {"no inputs",
         33,
         kIoQueryInputs,
         {Reply("Error\r\n")},
         {"/config.cgi?action=list&group=Input.NbrOfInputs"},
         Found(0)},
        {"motion",
         18,
         kIoQueryMotion,
         {Reply("root.Motion.M0.Name=W\r\n")},
         {kAmtk + "list&group=Motion"},
         Found(1)},
        {"no motion", 18, kIoQueryMotion, {Reply("Error -1\r\n")}, {kAmtk + "list&group=Motion"}, Found(0)},
    });
}

// ------------------------------------------------------------------ Zavio_2M

TEST(IoRowsGroupA, Zavio2mSetUpsFallBackToFixedEntriesOnAFullCamera) {
    const std::string ok = Reply("OK\r\n");
    const std::string motionOn = Reply("root.Motion.M0.Name=W0\r\n");
    RunSetups({
        {"input, room for both: the numbers the camera gives",
         54,
         kIoSetInput,
         Input(1, 2),
         {Reply("OK\nS3\r\n"), Reply("OK\nE4\r\n"), ok},
         {Z2ServerAdd("s1", "127.0.0.9", 8080), Z2InputEvent(2, '\\'), Z2EventServer(4, 3), Z2Priorities(4)},
         0,
         3 << 16 | 4 << 8},
        {"input on a full camera: server S0 and event E1",
         54,
         kIoSetInput,
         Input(0, 1, "10.1.2.3"),
         {kZ2Full, ok, kZ2Full, ok},
         {Z2ServerAdd("s1", "10.1.2.3", 80), Z2ServerUpdate("10.1.2.3", 80), Z2InputEvent(1, '/'),
          kZ2E1Update, Z2Removal(1), Z2EventServer(1, 0)},
         0,
         256},
        {"input with a full server table only",
         54,
         kIoSetInput,
         Input(0, 4, "10.1.2.3:"),
         {kZ2Full, ok, Reply("OK\nE2\r\n"), ok},
         {Z2ServerAdd("s1", "10.1.2.3", 80), Z2ServerUpdate("10.1.2.3", 80), Z2InputEvent(1, 'x'),
          Z2EventServer(2, 0), Z2Priorities(2)},
         0,
         2 << 8},
        {"another camera error fails the job",
         54,
         kIoSetInput,
         Input(0, 1),
         {Reply("#Error: Parameter error\r\n")},
         {Z2ServerAdd("s1", "127.0.0.9", 8080)},
         kIoNoMark,
         0},
        {"a server reply with no number",
         54,
         kIoSetInput,
         Input(0, 1),
         {ok},
         {Z2ServerAdd("s1", "127.0.0.9", 8080)},
         kIoNoMark,
         0},
        {"an event reply with no number",
         54,
         kIoSetInput,
         Input(0, 1),
         {Reply("OK\nS3\r\n"), ok},
         {Z2ServerAdd("s1", "127.0.0.9", 8080), Z2InputEvent(1, '/')},
         kIoNoMark,
         0},
        {"motion, room for both",
         54,
         kIoSetMotion,
         Motion(),
         {motionOn, Reply("OK\nS1\r\n"), Reply("OK\nE3\r\n"), ok},
         {kZ2Admin + "list&group=Motion", Z2ServerAdd("s0", "127.0.0.9", 8080), kZ2MotionEvent,
          Z2EventServer(3, 1), Z2Priorities(3)},
         0,
         1 << 16 | 3 << 8},
        {"motion on a full camera: server S0 and event E0",
         54,
         kIoSetMotion,
         Motion(),
         {motionOn, kZ2Full, ok, kZ2Full, ok},
         {kZ2Admin + "list&group=Motion", Z2ServerAdd("s0", "127.0.0.9", 8080),
          Z2ServerUpdate("127.0.0.9", 8080), kZ2MotionEvent, kZ2E0Update, Z2Removal(0), Z2EventServer(0, 0)},
         0,
         0},
        {"motion switched off",
         54,
         kIoSetMotion,
         Motion(),
         {Reply("root.Motion.Enabled=no\r\n")},
         {kZ2Admin + "list&group=Motion"},
         kIoMotionOff,
         0},
        {"input removed", 54, kIoRemoveInput, Removal(3 << 16 | 4 << 8), {ok}, {Z2Removal(4)}, 0, 0},
        {"motion removed", 54, kIoRemoveMotion, Removal(0), {ok}, {Z2Removal(0)}, 0, 0},
        {"clean-up", 54, kIoRemoveAll, None(), {ok}, {kZ2Admin + "list&group=Event"}, 0, 0},
    });
    // A mode without a condition character is refused before anything goes out.
    const Outcome refused = Drive(54, kIoSetInput, 0, Input(0, 3), {Reply("OK\nS3\r\n")});
    EXPECT_TRUE(refused.requests.empty());
    EXPECT_TRUE(refused.done);
    EXPECT_EQ(refused.status, kIoNoMark);
}

TEST(IoRowsGroupA, Zavio2mQueries) {
    const std::string inputs = kZ2Admin + "list&group=Input.NbrOfInputs";
    RunQueries({
        {"one input", 54, kIoQueryInputs, {Reply("root.Input.NbrOfInputs=1\r\n")}, {inputs}, Found(1, 1, 7)},
        {"no 200 OK",
         54,
         kIoQueryInputs,
         {Reply("root.Input.NbrOfInputs=1\r\n", "HTTP/1.1 401 Unauthorized")},
         {inputs},
         Found(0)},
        {"motion",
         54,
         kIoQueryMotion,
         {Reply("root.Motion.M0.Name=W\r\n")},
         {kZ2Admin + "list&group=Motion"},
         Found(1)},
        {"no motion",
         54,
         kIoQueryMotion,
         {Reply("#Error: no group\r\n")},
         {kZ2Admin + "list&group=Motion"},
         Found(0)},
    });
}

// ------------------------------------------------------------------ Gemtek and GEMTEK_SINGLE

TEST(IoRowsGroupA, GemtekInputSetUpReadsThePolicyFirst) {
    const std::string diAdd =
        kEvent + "addEventSetting&index=1&name=DI&eventID=DI&sched.type=0&actions=HTTP:NONE&enabled=1";
    const std::string address = GemtekAddress("127.0.0.9:8080");
    const std::string trigger1 = "/cgi-bin/gpio.cgi$action=set&di1.triggerType=1";
    RunSetups({
        {"a DI setting is replaced",
         14,
         kIoSetInput,
         Input(0, 1),
         {kDone, kDone, Policy("name=DI\n"), kDone, kDone},
         {address, trigger1, kPolicy, kEvent + "removeEventSetting&name=DI", diAdd},
         0,
         0},
        {"a setting named by the camera is replaced",
         50,
         kIoSetInput,
         Input(1, 2, "10.1.2.3"),
         {kDone, kDone, Policy("R10name=Door_1\n"), kDone, kDone},
         {GemtekAddress("10.1.2.3"), "/cgi-bin/gpio.cgi$action=set&di2.triggerType=0", kPolicy,
          kEvent + "removeEventSetting&name=Door_1", diAdd},
         0,
         0},
        {"no setting yet",
         14,
         kIoSetInput,
         Input(0, 1),
         {kDone, kDone, Policy("name=MD\n"), kDone},
         {address, trigger1, kPolicy, diAdd},
         0,
         0},
        {"an indexed policy is not this camera's",
         14,
         kIoSetInput,
         Input(0, 1),
         {kDone, kDone, Policy("index=1\n")},
         {address, trigger1, kPolicy},
         kIoNoMark,
         0},
        {"the address not taken",
         14,
         kIoSetInput,
         Input(0, 1),
         {Ok("Set failed\r\n")},
         {address},
         kIoNoMark,
         0},
        {"\"200 OK\" is not the camera's mark",
         14,
         kIoSetInput,
         Input(0, 1),
         {Reply("Set successfully\r\n")},
         {address},
         kIoNoMark,
         0},
        {"input removed",
         14,
         kIoRemoveInput,
         Removal(0),
         {Policy("name=DI\n"), kDone},
         {kPolicy, kEvent + "removeEventSetting&name=DI"},
         0,
         0},
        {"an indexed policy cannot be removed by name",
         14,
         kIoRemoveInput,
         Removal(0),
         {Policy("index=1\n")},
         {kPolicy},
         kIoNoMark,
         0},
    });
    // Modes other than 1 and 2 have no trigger type: the job stops there.
    EXPECT_EQ(Drive(14, kIoSetInput, 0, Input(0, 4), {kDone}).requests, (Strings{address, "<none>"}));
}

TEST(IoRowsGroupA, GemtekMotionSetUpByWhatThePolicyHolds) {
    const std::string address = GemtekAddress("127.0.0.9:8080");
    const std::string detection = "/cgi-bin/motiondetection.cgi?action=get";
    const std::string md = "&index=1&name=MD&eventID=196609&sched.type=0&actions=http&enabled=1";
    const std::string regionOn = Ok("region1.enabled=1\r\n");
    RunSetups({
        {"indexed policy with entry 1: updated",
         14,
         kIoSetMotion,
         Motion(),
         {kDone, regionOn, Policy("index=1\n"), kDone},
         {address, detection, kPolicy, kEvent + "updateEventSetting" + md},
         0,
         0},
        {"indexed policy without entry 1: added",
         14,
         kIoSetMotion,
         Motion(),
         {kDone, regionOn, Policy("index=2\n"), kDone},
         {address, detection, kPolicy, kEvent + "addEventSetting" + md},
         0,
         0},
        {"an MD setting is replaced",
         14,
         kIoSetMotion,
         Motion(),
         {kDone, regionOn, Policy("name=MD\n"), kDone, kDone},
         {address, detection, kPolicy, kEvent + "removeEventSetting&name=MD", kMdAdd},
         0,
         0},
        {"GEMTEK_SINGLE names its channel",
         50,
         kIoSetMotion,
         Motion(),
         {kDone, regionOn, Policy(""), kDone},
         {address, detection, kPolicy, kMdAdd + "&eventCondStr=SRC_CH1:1"},
         0,
         0},
        {"motion switched off",
         14,
         kIoSetMotion,
         Motion(),
         {kDone, Ok("region1.enabled=0\r\n")},
         {address, detection},
         kIoMotionOff,
         0},
        {"no policy",
         14,
         kIoSetMotion,
         Motion(),
         {kDone, regionOn, Ok("")},
         {address, detection, kPolicy},
         kIoNoMark,
         0},
        {"the new setting not taken",
         50,
         kIoSetMotion,
         Motion(),
         {kDone, regionOn, Policy(""), Ok("failed\r\n")},
         {address, detection, kPolicy, kMdAdd + "&eventCondStr=SRC_CH1:1"},
         kIoNoMark,
         0},
        {"motion removed from an indexed policy",
         14,
         kIoRemoveMotion,
         Removal(0),
         {Policy("index=1\n"), kDone},
         {kPolicy, kEvent + "updateEventSetting&index=1&actions="},
         0,
         0},
        {"motion removed by name",
         50,
         kIoRemoveMotion,
         Removal(0),
         {Policy("name=MD\n"), kDone},
         {kPolicy, kEvent + "removeEventSetting&name=MD"},
         0,
         0},
    });
}

TEST(IoRowsGroupA, GemtekCleanUpRereadsThePolicyAfterEachRemoval) {
    RunSetups({
        {"MD and DI",
         14,
         kIoRemoveAll,
         None(),
         {Policy("name=MD\nname=DI\n"), kDone, Policy("name=DI\n"), kDone, Policy("")},
         {kPolicy, kEvent + "removeEventSetting&name=MD", kPolicy, kEvent + "removeEventSetting&name=DI",
          kPolicy},
         0,
         0},
        {"an indexed policy: one update",
         50,
         kIoRemoveAll,
         None(),
         {Policy("index=1\nname=MD\n"), kDone},
         {kPolicy, kEvent + "updateEventSetting&index=1&actions="},
         0,
         0},
        {"a removal not taken",
         14,
         kIoRemoveAll,
         None(),
         {Policy("name=DI\n"), Ok("failed\r\n")},
         {kPolicy, kEvent + "removeEventSetting&name=DI"},
         kIoNoMark,
         0},
    });
    // The policy is read again for as long as it lists a setting.
    Strings replies, expected;
    for (int i = 0; i < 10; ++i) {
        replies.insert(replies.end(), {Policy("name=MD\n"), kDone});
        expected.insert(expected.end(), {kPolicy, kEvent + "removeEventSetting&name=MD"});
    }
    replies.push_back(Policy(""));
    expected.push_back(kPolicy);
    const Outcome repeated = Drive(14, kIoRemoveAll, 0, None(), replies);
    EXPECT_EQ(repeated.requests, expected);
    EXPECT_EQ(repeated.status, 0);
}

TEST(IoRowsGroupA, GemtekQueries) {
    const std::string http = "/cgi-bin/event.cgi?action=getHttp";
    const std::string capability = "/cgi-bin/capability.cgi?action=get";
    const std::string url = Ok("HttpUrl=\r\n");
    RunQueries({
        {"two inputs",
         14,
         kIoQueryInputs,
         {url, Ok("MD=1\r\nEvents=DI1,DI2,MD\r\n")},
         {http, capability},
         Found(1, 2, 3, 1)},
        {"no inputs", 50, kIoQueryInputs, {url, Ok("Events=MD\r\n")}, {http, capability}, Found(0)},
        {"motion", 14, kIoQueryMotion, {url, Ok("Events=DI1,MD\r\n")}, {http, capability}, Found(1, 0, 0, 1)},
        {"no motion", 14, kIoQueryMotion, {url, Ok("Events=DI1\r\n")}, {http, capability}, Found(0)},
    });
    struct Case {
        const char* name;
        int kind;
        Strings replies;
        std::size_t requests;
        int status;
    } failures[] = {
        {"no HttpUrl", kIoQueryInputs, {Ok("enabled=1\r\n")}, 1, kIoNoEvents},
        {"no Events=", kIoQueryInputs, {url, Ok("DI1\r\n")}, 2, kIoNoEvents},
        {"no mark", kIoQueryMotion, {Reply("HttpUrl=\r\n")}, 1, kIoNoMark},
    };
    for (const Case& c : failures) {
        const Outcome o = Drive(14, kIoQuery, c.kind, None(), c.replies);
        EXPECT_EQ(o.requests.size(), c.requests) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_FALSE(o.hasResult) << c.name;
    }
}

// ------------------------------------------------------------------ Compro

const std::string kComproUpdate = "/cgi-bin/admin/param.cgi?Action=Update&Group=";
const std::string kComproList = "/cgi-bin/view/list_param.cgi?Action=List&Group=";

TEST(IoRowsGroupA, ComproSetUpsAndItsEventNumbers) {
    const std::string address = kComproUpdate + "HttpServer&Url=http://127.0.0.9:8080/alarm?Message=cam3";
    const std::string region = kComproList + "MotionDetect&Region=0";
    const std::string ok = Bare("OK\n");
    RunSetups({
        {"second input",
         40,
         kIoSetInput,
         Input(1, 4),
         {ok},
         {address, kComproUpdate + "Event&EventTrigger=ioin1&EventAction=httpNotify"},
         0,
         1},
        {"the body starts after a bare empty line only",
         40,
         kIoSetInput,
         Input(0, 4),
         {Reply("OK\r\n")},
         {address},
         kIoNoMark,
         0},
        {"no 200 OK",
         40,
         kIoSetInput,
         Input(0, 4),
         {"HTTP/1.0 401 Unauthorized\n\nOK\n"},
         {address},
         kIoNoMark,
         0},
        {"motion",
         40,
         kIoSetMotion,
         Motion(),
         {Bare("X1:10\nY1:20\n"), ok},
         {region, address, kComproUpdate + "Event&EventTrigger=motion_detection0&EventAction=httpNotify"},
         0,
         0},
        {"motion without a region",
         40,
         kIoSetMotion,
         Motion(),
         {Bare("X1:0\nY1:0\n")},
         {region},
         kIoMotionOff,
         0},
        {"first input removed",
         40,
         kIoRemoveInput,
         Removal(0),
         {ok},
         {kComproUpdate + "EventDel&EventID=5"},
         0,
         0},
        {"second input removed",
         40,
         kIoRemoveInput,
         Removal(1),
         {ok},
         {kComproUpdate + "EventDel&EventID=6"},
         0,
         0},
        {"removal refused",
         40,
         kIoRemoveInput,
         Removal(1),
         {Bare("NG\n")},
         {kComproUpdate + "EventDel&EventID=6"},
         kIoNoMark,
         0},
        {"motion removed",
         40,
         kIoRemoveMotion,
         Removal(0),
         {ok},
         {kComproUpdate + "EventDel&EventID=0"},
         0,
         0},
        {"clean-up",
         40,
         kIoRemoveAll,
         Removal(1),
         {ok},
         {kComproUpdate + "EventDel&EventID=0", kComproUpdate + "EventDel&EventID=6"},
         0,
         0},
    });
}

TEST(IoRowsGroupA, ComproQueries) {
    const std::string server = kComproList + "HttpServer";
    const std::string enabled = Bare("EnableHTTPServer=1\n");
    RunQueries({
        {"two inputs",
         40,
         kIoQueryInputs,
         {enabled, Bare("IO.InPort1=0\nIO.InPort2=0\nIO.OutPort1=0\n")},
         {server, "/cgi-bin/admin/param2.cgi?Action=List&Group=IO"},
         Found(1, 2, 4, 1)},
        {"no inputs",
         40,
         kIoQueryInputs,
         {enabled, Bare("IO.OutPort1=0\n")},
         {server, "/cgi-bin/admin/param2.cgi?Action=List&Group=IO"},
         Found(0)},
        {"motion",
         40,
         kIoQueryMotion,
         {enabled, Bare("Region:0 X1:0\n")},
         {server, kComproList + "MotionDetect"},
         Found(1, 0, 0, 1)},
    });
    struct Case {
        const char* name;
        int kind;
        Strings replies;
        std::size_t requests;
        int status;
    } failures[] = {
        {"no HTTP server", kIoQueryInputs, {Bare("Name=x\n")}, 1, kIoNoEvents},
        {"no IO group", kIoQueryInputs, {enabled, Bare("Name=x\n")}, 2, kIoNoEvents},
        {"no region", kIoQueryMotion, {enabled, Bare("Sensitivity=5\n")}, 2, kIoNoEvents},
        {"no 200 OK", kIoQueryMotion, {"HTTP/1.0 500 Error\n\nEnableHTTPServer\n"}, 1, kIoNoMark},
    };
    for (const Case& c : failures) {
        const Outcome o = Drive(40, kIoQuery, c.kind, None(), c.replies);
        EXPECT_EQ(o.requests.size(), c.requests) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_FALSE(o.hasResult) << c.name;
    }
}

// ------------------------------------------------------------------ ZAVIO and Zavio264

const std::string kZavio = "/cgi-bin/admin/param?action=";

TEST(IoRowsGroupA, ZavioPairSetUps) {
    const std::string ok = Reply("OK\r\n");
    const std::string address =
        kZavio +
        "update&HTTPEvent.Enabled=on&HTTPEvent.URL=127.0.0.9&HTTPEvent.CGIPath=/alarm&HTTPEvent.Port=8080";
    const std::string sensorOn =
        kZavio +
        "update&HTTPEvent.Alarm.Enabled=on&HTTPEvent.Alarm.SensorIn=on&HTTPEvent.Alarm.Period=always";
    const std::string motionOn =
        kZavio + "update&HTTPEvent.Alarm.Enabled=on&HTTPEvent.Alarm.Motion=on&HTTPEvent.Alarm.Period=always";
    RunSetups({
        {"ZAVIO input, mode 1: the doubled &&",
         19,
         kIoSetInput,
         Input(1, 1),
         {ok},
         {address, sensorOn, kZavio + "update&&HTTPEvent.Alarm.Mess.SensorIn=cam3",
          kZavio + "update&&Input.I1.Trig=open&Input.I1.DI=H"},
         0,
         1},
        {"Zavio264 input, mode 2, server without a port",
         31,
         kIoSetInput,
         Input(0, 2, "10.1.2.3"),
         {ok},
         {kZavio +
              "update&HTTPEvent.Enabled=on&HTTPEvent.URL=10.1.2.3&HTTPEvent.CGIPath=/alarm&HTTPEvent.Port=80",
          sensorOn, kZavio + "update&HTTPEvent.Alarm.Mess.SensorIn=cam3",
          kZavio + "update&Input.I0.Trig=open&Input.I0.DI=L"},
         0,
         1},
        {"a reply without 200 OK",
         19,
         kIoSetInput,
         Input(0, 1),
         {ok, Reply("OK", "HTTP/1.1 500 Error")},
         {address, sensorOn},
         kIoNoMark,
         0},
        {"ZAVIO motion",
         19,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=yes\r\n")},
         {address, kZavio + "list&group=Motion.M0.Enabled", motionOn,
          kZavio + "update&&HTTPEvent.Alarm.Mess.Motion=cam3"},
         0,
         1},
        {"ZAVIO motion switched off",
         19,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=no\r\n")},
         {address, kZavio + "list&group=Motion.M0.Enabled"},
         kIoMotionOff,
         0},
        {"Zavio264 motion on window 3",
         31,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=no\r\nMotion.M3.Enabled=yes\r\n")},
         {address, kZavio + "list&group=Motion", motionOn,
          kZavio + "update&HTTPEvent.Alarm.Mess.Motion=cam3"},
         0,
         1},
        {"Zavio264 motion switched off",
         31,
         kIoSetMotion,
         Motion(),
         {Reply("Motion.M0.Enabled=no\r\nMotion.M3.Enabled=no\r\n")},
         {address, kZavio + "list&group=Motion"},
         kIoMotionOff,
         0},
        {"input removed",
         31,
         kIoRemoveInput,
         Removal(1),
         {ok},
         {kZavio +
          "update&HTTPEvent.Alarm.Enabled=on&HTTPEvent.Alarm.SensorIn=off&HTTPEvent.Alarm.Period=always"},
         0,
         0},
        {"motion removed",
         19,
         kIoRemoveMotion,
         Removal(1),
         {ok},
         {kZavio +
          "update&HTTPEvent.Alarm.Enabled=on&HTTPEvent.Alarm.Motion=off&HTTPEvent.Alarm.Period=always"},
         0,
         0},
        {"clean-up", 19, kIoRemoveAll, None(), {ok}, {kZavio + "update&HTTPEvent.Enabled=off"}, 0, 0},
    });
    // Both conditions have no level to write: three requests, and no fourth.
    const Outcome both = Drive(19, kIoSetInput, 0, Input(0, 4), {ok});
    EXPECT_EQ(both.requests,
              (Strings{address, sensorOn, kZavio + "update&&HTTPEvent.Alarm.Mess.SensorIn=cam3", "<none>"}));
    EXPECT_FALSE(both.done);
}

TEST(IoRowsGroupA, ZavioPairQueries) {
    const std::string inputs = kZavio + "list&group=Input.NbrOfInputs";
    const std::string motion = kZavio + "list&group=HTTPEvent.Alarm.Motion";
    RunQueries({
        {"one input", 19, kIoQueryInputs, {Reply("Input.NbrOfInputs=1\r\n")}, {inputs}, Found(1, 1, 3)},
        {"no number", 31, kIoQueryInputs, {Reply("Input.NbrOfInputs=\r\n")}, {inputs}, Found(0)},
        {"no 200 OK",
         19,
         kIoQueryInputs,
         {Reply("Input.NbrOfInputs=1\r\n", "HTTP/1.1 401 Unauthorized")},
         {inputs},
         Found(0)},
        {"motion", 31, kIoQueryMotion, {Reply("")}, {motion}, Found(1)},
        {"no motion", 19, kIoQueryMotion, {Reply("", "HTTP/1.1 404 Not Found")}, {motion}, Found(0)},
    });
}

// ------------------------------------------------------------------ Solvitek

const std::string kSolvitek = "/goform/Parameters?Act=";

TEST(IoRowsGroupA, SolvitekInputsCarryTheStatesOfAllThree) {
    struct Case {
        int input, mode;
        const char* event;
        uint32_t state;
    } cases[] = {
        {0, 1, "2&NotiType=2048", 16843008},      {0, 2, "2&NotiType=2048", 16843264},
        {0, 4, "2&NotiType=2048", 16843776},      {1, 1, "4&NotiType=524288", 16843008},
        {1, 2, "4&NotiType=524288", 16908544},    {1, 4, "4&NotiType=524288", 17039616},
        {2, 1, "8&NotiType=134217728", 16843008}, {2, 2, "8&NotiType=134217728", 33620224},
        {2, 4, "8&NotiType=134217728", 67174656}, {1, 3, "4&NotiType=524288", 0},
    };
    for (const Case& c : cases) {
        const Outcome o = Drive(41, kIoSetInput, 0, Input(c.input, c.mode), {Reply("OK")});
        EXPECT_EQ(o.requests, (Strings{kSolvitek + "2&Page=15&Event=" + c.event +
                                           "&GPIOSTATE=" + std::to_string(c.state) +
                                           "&HTTPServer=http://127.0.0.9:8080/alarm?Message=cam3",
                                       kSolvitek + "2&Page=17"}))
            << c.input << "/" << c.mode;
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.value, 0);
    }
    // A fourth input has no event.
    EXPECT_EQ(Drive(41, kIoSetInput, 0, Input(3, 1), {Reply("OK")}).requests, Strings{"<none>"});
}

TEST(IoRowsGroupA, SolvitekMotionAndRemovals) {
    const std::string page5 = kSolvitek + "1&Page=5";
    const std::string off = kSolvitek + "2&Page=15&Event=0";
    RunSetups({
        {"motion",
         41,
         kIoSetMotion,
         Motion("10.1.2.3"),
         {Reply("MotEn0=1\r\n")},
         {page5, kSolvitek + "2&Page=15&Event=1&NotiType=8&HTTPServer=http://10.1.2.3/alarm?Message=cam3",
          kSolvitek + "2&Page=17"},
         0,
         0},
        {"motion switched off",
         41,
         kIoSetMotion,
         Motion(),
         {Reply("MotEn0=0\r\n")},
         {page5},
         kIoMotionOff,
         0},
        {"no 200 OK",
         41,
         kIoSetMotion,
         Motion(),
         {Reply("MotEn0=1", "HTTP/1.1 403 Forbidden")},
         {page5},
         kIoNoMark,
         0},
        {"input removed", 41, kIoRemoveInput, Removal(0), {Reply("")}, {off}, 0, 0},
        {"motion removed", 41, kIoRemoveMotion, Removal(0), {Reply("")}, {off}, 0, 0},
        {"clean-up", 41, kIoRemoveAll, None(), {Reply("")}, {off}, 0, 0},
    });
}

TEST(IoRowsGroupA, SolvitekQueries) {
    const std::string page15 = kSolvitek + "1&Page=15";
    const std::string server = Reply("HTTPServer=\r\n");
    RunQueries({
        {"two inputs",
         41,
         kIoQueryInputs,
         {server, Reply("gpio_in_count=2\r\n")},
         {page15, kSolvitek + "1&Page=20"},
         Found(1, 2, 7, 1)},
        {"no inputs",
         41,
         kIoQueryInputs,
         {server, Reply("gpio_out_count=1\r\n")},
         {page15, kSolvitek + "1&Page=20"},
         Found(0, 0, 0, 1)},
        {"no HTTP server", 41, kIoQueryInputs, {Reply("FTPServer=\r\n")}, {page15}, Found(0)},
        {"motion",
         41,
         kIoQueryMotion,
         {server, Reply("MotEn0=1\r\n")},
         {page15, kSolvitek + "1&Page=5"},
         Found(1, 0, 0, 1)},
        {"no 200 OK",
         41,
         kIoQueryMotion,
         {Reply("HTTPServer=\r\n", "HTTP/1.1 401 Unauthorized")},
         {page15},
         Found(0)},
    });
}

}  // namespace iorowsgroupatest

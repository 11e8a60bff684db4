// Routing of completed entries on given replies (a stand-in control hands
// them out and keeps a record of calls) against the real recording-index
// database: group-12 lines of both forms, the synchronisation bookkeeping,
// plain CGI tags, the "RecSync" step, and the plain-family PTZ stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/ReplyRouting.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "tests/common/config/RecIndexFixture.h"

using namespace Module_Parameter_Main;
using testsupport::kHour0;
using testsupport::kNow;

namespace {

struct GivenReplies {
    std::map<int32_t, std::string> group, transmit, general, userData;
    std::vector<std::string> calls;
    int32_t CGITimeout() const { return 30; }
    std::string GetGroupCGIReturn(int32_t h) const { return group.count(h) ? group.at(h) : ""; }
    std::map<std::pair<int32_t, int32_t>, std::string> items;  // (handle, item) of group replies
    std::string GetGroupItemValue(int32_t h, int32_t item) const {
        return items.count({h, item}) ? items.at({h, item}) : "";
    }
    std::string GetTransmitItemValue(int32_t h) const { return transmit.count(h) ? transmit.at(h) : ""; }
    std::string GetGeneralCGIReturn(int32_t h) const { return general.count(h) ? general.at(h) : ""; }
    std::string GetGeneralCGIUserData(int32_t h) {
        std::string ud = userData.count(h) ? userData.at(h) : "";
        userData.erase(h);
        return ud;
    }
    int32_t ReleaseHandleID(int32_t mode, int32_t h) {
        calls.push_back("release " + std::to_string(mode) + " " + std::to_string(h));
        return 1;
    }
    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string& body, int32_t blocking, int32_t handleReturn) {
        calls.push_back("transmit " + body);
        return -1;
    }
    int32_t GetNewHandleID(int32_t mode) {
        calls.push_back("new " + std::to_string(mode));
        return 9;
    }
    int32_t SetCgiItemValue(int32_t h, int32_t item, const std::string& v) {
        calls.push_back("item " + std::to_string(h) + " " + std::to_string(item) + "=" + v);
        return 1;
    }
    int32_t SetGroupCgi(int32_t h, const std::string& ip, int32_t port, const std::string&,
                        const std::string&, int32_t brand, int32_t video, int32_t group, int32_t mode) {
        calls.push_back("group " + std::to_string(h) + " " + ip + ":" + std::to_string(port) + " b" +
                        std::to_string(brand) + " v" + std::to_string(video) + " g" + std::to_string(group) +
                        " m" + std::to_string(mode));
        return 1;
    }
};

struct Targets : PlainReplyTargets {
    std::vector<std::string> seen;
    void Note(const char* what, int16_t r, int16_t c, const std::string& reply) {
        seen.push_back(std::string(what) + " " + std::to_string(r) + "-" + std::to_string(c) + " " + reply);
    }
    void GetRecStartTime(int16_t r, int16_t c, const std::string& x) override { Note("start", r, c, x); }
    void GetEvents(int16_t r, int16_t c, const std::string& x) override { Note("events", r, c, x); }
    void GetTriggerReturn(int16_t r, int16_t c, const std::string& x) override { Note("trigger", r, c, x); }
    void GetChannelStatusReturn(int16_t r, int16_t c, const std::string& x) override { Note("mv", r, c, x); }
    void GetNVRStatus(int16_t r, int16_t c, const std::string& x) override { Note("overview", r, c, x); }
    void CheckGetGIDReturn(int16_t r, int16_t c, const std::string& x) override { Note("gid", r, c, x); }
    void GetTimeZoneReturn(int16_t r, int32_t status, const std::string& zone,
                           const std::string& summer) override {
        seen.push_back("zone " + std::to_string(r) + " " + std::to_string(status) + " [" + zone + "][" +
                       summer + "]");
    }
    std::vector<std::string> completed;
    void RequestCompleted(const std::string& kind, int16_t r, int32_t status,
                          const std::string& reply) override {
        completed.push_back(kind + " " + std::to_string(r) + " " + std::to_string(status) + " [" + reply +
                            "]");
    }
};

class RoutingTest : public testsupport::RecIndexTest {
protected:
    void SetUp() override {
        RecIndexTest::SetUp();
        g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
        g_ZelmInfo[1] = g_ZelmInfo[0];
        g_ZelmInfo[1].sZelm_IP = "10.0.0.2";
        g_ZelmInfo[1].sZelm_DeviceType = "CaddowVorn";
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);
        g_ZelmRecSyncArray.assign(1, RecSyncItem{});
        g_VornRecSyncArray.assign(1, RecSyncItem{});
    }
    void TearDown() override {
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        RecIndexTest::TearDown();
    }
    // A done group-12 entry of recorder number 1 with handle h.
    int16_t GroupEntry(int32_t h, int32_t status, int32_t requestTime = kNow - 5,
                       const std::string& channels = "1") {
        int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(0);
        RecSyncItem& e = g_ZelmRecSyncArray[static_cast<std::size_t>(i)];
        e.lHandleID = h;
        e.lZelmNum = 1;
        e.sKind = "RecSync";
        e.sCHList = channels;
        e.lRequestTime = requestTime;
        ControlZelm::CGIGroupResponse(h, 12, status);
        return i;
    }
    void GroupTick() {
        ControlZelm::GetZelmGroupReturn(ctrl, [this](RecSyncItem& e, int16_t i) { GetCGIEvent(ctrl, e, i); });
    }
    // The system-log lines written under `source`.
    std::size_t SystemLogLines(const std::string& source) const {
        std::string logText;
        for (const auto& f : std::filesystem::recursive_directory_iterator(appPath_.path() / "log")) {
            std::ifstream in(f.path());
            logText.append(std::istreambuf_iterator<char>(in), {});
        }
        std::size_t lines = 0;
        for (auto at = logText.find(source); at != std::string::npos; at = logText.find(source, at + 1))
            ++lines;
        return lines;
    }
    DeviceArrayItem& Plain() { return *Module_PublicFunction::FindDeviceArrayEntry(0, 0); }
    DeviceArrayItem& Vorn() { return *Module_PublicFunction::FindDeviceArrayEntry(1, 1); }
    GivenReplies ctrl;
};

TEST_F(RoutingTest, GroupReplyLinesOfBothFormsAreStoredFromTheSecondLineOn) {
    const std::string map = testsupport::HourMap({0, 1});
    // 2010-03-05 07:00..08:00 UTC (the zone is UTC), lines ended as the
    // recorders end them.
    ctrl.group[4] =
        "1:2010:3:5:7:0:0:2010:3:5:8:0:0:" + map +  // line 0: skipped
        "\r\n1:2010:3:5:7:0:0:2010:3:5:8:0:0:" + map +
        "\r\n2:2010:3:5:7:0:0:3:2010:3:5:8:0:0:x:" + map +                     // 16 fields
        "\r\n4:2010:3:5:7:0:0:2010:3:5:8:0:0:" + map +                         // not asked for
        "\r\n3:2010:3:5:7:0\r\n3:2010:3:5:77:0:0:2010:3:5:8:0:0:1\r\nab\r\n";  // unreadable, short
    Plain().bSyncBusy = -1;
    GroupEntry(4, 1, kNow - 5, "1,2,3");
    GroupTick();
    EXPECT_EQ(SystemLogLines("Module_Parameter_Main - GetCGIEvent"), 2u);
    const auto rows = Rows(true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].CH, 1);
    EXPECT_EQ(rows[0].lBeginTime, kHour0);
    EXPECT_EQ(rows[0].lEndTime, kHour0 + 3600);
    EXPECT_EQ(rows[0].REC, map);
    EXPECT_EQ(rows[1].CH, 2);
    EXPECT_EQ(rows[1].lEndTime, kHour0 + 3600);
    EXPECT_EQ(ctrl.calls, std::vector<std::string>{"release 0 4"});
    EXPECT_EQ(Plain().lReplyDelay, 5);
    EXPECT_EQ(Plain().lReturnTime, kNow);
    EXPECT_FALSE(Plain().bSyncBusy);
}

TEST_F(RoutingTest, ErrorRepliesStoreNothingAndTheBackOffCountsBack) {
    ctrl.group[1] = "ERROR";  // one line, skipped as line 0: not an error text
    ctrl.group[2] = "head\n1:2010:3:5:7:0:0:2010:3:5:8:0:0:1 Error";
    GroupEntry(1, -161);
    GroupTick();
    EXPECT_EQ(Plain().lSyncBackoff, -3);
    for (int k = 0; k < 3; ++k) {
        GroupEntry(k == 2 ? 2 : 1, 1);
        GroupTick();
    }
    EXPECT_EQ(Plain().lSyncBackoff, 0);
    EXPECT_TRUE(Rows(true).empty());
    EXPECT_TRUE(Rows(false).empty());

    // Delay clamp: 75 s records 60, a return before the request 2.
    GroupEntry(1, 1, kNow - 75);
    GroupTick();
    EXPECT_EQ(Plain().lReplyDelay, 60);
    GroupEntry(1, 1, kNow + 10);
    GroupTick();
    EXPECT_EQ(Plain().lReplyDelay, 2);
}

TEST_F(RoutingTest, TransmitRepliesGoByUserDataOrRoutingKey) {
    Targets targets;
    auto tick = [&] {
        ControlVorn::GetVornXMLReturn(
            ctrl, [&](RecSyncItem& e, int16_t i) { GetTransmitEvent(ctrl, e, i, &targets); });
    };
    auto send = [&](int32_t h, int32_t status, const std::string& kind = "") {
        int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(1);
        g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID = h;
        g_VornRecSyncArray[static_cast<std::size_t>(i)].sKind = kind;
        g_VornRecSyncArray[static_cast<std::size_t>(i)].lZelmNum = 2;
        g_VornRecSyncArray[static_cast<std::size_t>(i)].lRequestTime = kNow - 1;
        ControlVorn::CGITransmitResponse(h, status);
        tick();
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"camstatus_overview,2-5", "overview 2-5 R"},
        {TransmitUserData("camstatus_mv", 3, 0), "mv 3-0 R"},  // as the senders write it
        {"searchpb,1-7", "start 1-7 R"},
        {"getevent,0-1", "events 0-1 R"},
        {"cmstrigger,4-2", "trigger 4-2 R"},
        {"getgid,3-0", "gid 3-0 R"},
        {"-", ""},
        {"other,1-1", ""},
        {"manualrecord,3-1,2,5", ""},
        {"searchpb,3-1,2", "start 3-1 R"},  // the channel ends at a further ","
        {"searchpb,3-1-2", "start 3-1 R"},  // and at a further "-"
        // Not routed, one log line each: no recorder is named.
        {"camstatus_mv,x-1", ""},
        {"camstatus_mv", ""},
        {"camstatus_mv,3", ""},
        {"camstatus_mv,3-", ""},
        {"camstatus_mv,16-0", ""},
        {"camstatus_mv,3-64", ""},
    };
    for (const auto& [ud, expected] : cases) {
        targets.seen.clear();
        ctrl.userData[5] = ud;
        ctrl.general[5] = "R";
        send(5, 1);
        EXPECT_EQ(targets.seen,
                  expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
            << ud;
    }

    EXPECT_EQ(SystemLogLines("Form_Service - GetTransmitReturn"), 6u);
    EXPECT_EQ(TransmitUserData("camstatus_mv", 3, 0), "camstatus_mv,3-0");
    // Requests sent with a kind hear of their completion after the routing.
    EXPECT_TRUE(targets.completed.empty());
    ctrl.userData[5] = "getevent,1-0";
    send(5, 1, "getevent");
    send(6, -163, "EVENTQUERY_SEARCH");
    ctrl.transmit[7] =
        R"(<RESPONSE TYPE="CMD" ID="16385" RET="0"><UserData>EVENTQUERY_OPEN,1</UserData></RESPONSE>)";
    send(7, 1, "EVENTQUERY_OPEN");
    EXPECT_EQ(targets.completed,
              (std::vector<std::string>{"getevent 1 1 [R]", "EVENTQUERY_SEARCH 1 -163 []",
                                        "EVENTQUERY_OPEN 1 1 [" + ctrl.transmit[7] + "]"}));
    targets.seen.clear();
    targets.completed.clear();

    // A failed synchronisation keeps the Vorn recorder's books; another
    // failed request reaches no handler.
    Vorn().bSyncBusy = -1;
    send(6, -163, "RecSync");
    EXPECT_EQ(Vorn().lSyncBackoff, -3);
    EXPECT_FALSE(Vorn().bSyncBusy);
    send(7, -161);
    EXPECT_TRUE(targets.seen.empty());
    // A failed identification request reaches its handler with no reply.
    send(9, -163, kKindGetGid);
    EXPECT_EQ(targets.seen, std::vector<std::string>{"gid 1-0 "});
    targets.seen.clear();

    // A "RecSync" reply: success counts the back-off up; "Error" stores nothing.
    ctrl.transmit[8] = R"(<RESPONSE TYPE="CMD" ID="28675" RET="0"><UserData>RecSync</UserData>)"
                       R"(<Error/></RESPONSE>)";
    send(8, 1, "RecSync");
    EXPECT_EQ(Vorn().lSyncBackoff, -2);
    EXPECT_TRUE(Rows(true, 2).empty());
    EXPECT_EQ(std::count(ctrl.calls.begin(), ctrl.calls.end(), "release 1 6"), 0);
}

// A time-zone group reply goes to the service window with its two items, a
// failed one with its status alone, one of a recorder number outside 1..16
// nowhere; every handle is released.
TEST_F(RoutingTest, TimeZoneGroupRepliesReachTheServiceWindow) {
    Targets targets;
    ctrl.items[{3, 4}] = "20";
    ctrl.items[{3, 3}] = "1";
    ctrl.items[{5, 4}] = "7";
    for (auto [h, zelmNum, status] : {std::tuple{3, 5, 1}, {4, 6, -163}, {5, 17, 1}}) {
        const int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(0);
        g_ZelmRecSyncArray[static_cast<std::size_t>(i)].lHandleID = h;
        g_ZelmRecSyncArray[static_cast<std::size_t>(i)].lZelmNum = zelmNum;
        ControlZelm::CGIGroupResponse(h, kGroupTimeZone, status);
        ControlZelm::GetZelmGroupReturn(
            ctrl, [&](RecSyncItem& e, int16_t k) { GetCGIEvent(ctrl, e, k, &targets); });
    }
    EXPECT_EQ(targets.seen, (std::vector<std::string>{"zone 4 1 [20][1]", "zone 5 -163 [][]"}));
    EXPECT_EQ(ctrl.calls, (std::vector<std::string>{"release 0 3", "release 0 4", "release 0 5"}));
}

// A user-id group reply reaches the service window with item 0, a failed
// one with its status alone; the handle is released either way.
TEST_F(RoutingTest, UserIdGroupRepliesReachTheServiceWindow) {
    struct UserIds : Targets {
        void GetUserIDReturn(int16_t r, int32_t status, const std::string& uid) override {
            seen.push_back("uid " + std::to_string(r) + " " + std::to_string(status) + " [" + uid + "]");
        }
    } targets;
    ctrl.items[{3, 0}] = "7";
    for (auto [h, status] : {std::pair{3, 1}, {4, -163}}) {
        const int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(0);
        g_ZelmRecSyncArray[static_cast<std::size_t>(i)].lHandleID = h;
        g_ZelmRecSyncArray[static_cast<std::size_t>(i)].lZelmNum = 3;
        ControlZelm::CGIGroupResponse(h, kGroupUserId, status);
        ControlZelm::GetZelmGroupReturn(
            ctrl, [&](RecSyncItem& e, int16_t k) { GetCGIEvent(ctrl, e, k, &targets); });
    }
    EXPECT_EQ(targets.seen, (std::vector<std::string>{"uid 2 1 [7]", "uid 2 -163 []"}));
    EXPECT_EQ(ctrl.calls, (std::vector<std::string>{"release 0 3", "release 0 4"}));
}

// A "RecSync" reply stores the channels the request asked for; a channel
// it did not ask for is not this request's to store.
TEST_F(RoutingTest, ARecSyncReplyStoresOnlyTheChannelsAskedFor) {
    const std::string map = testsupport::HourMap({5});
    const int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(1);
    RecSyncItem& e = g_VornRecSyncArray[static_cast<std::size_t>(i)];
    e.lHandleID = 6;
    e.lZelmNum = 2;
    e.sKind = "RecSync";
    e.sCHList = "1,2";
    e.lRequestTime = kNow - 1;
    ctrl.transmit[6] = R"(<RESPONSE TYPE="CMD" ID="28675" RET="0"><UserData>RecSync</UserData>)"
                       "<BeginTime>" +
                       std::to_string(kHour0) + "</BeginTime><EndTime>" + std::to_string(kHour0 + 3600) +
                       "</EndTime><SegCount>360</SegCount><CHList>" + R"(<CH No="2"><SegData>)" + map +
                       R"(</SegData></CH><CH No="3"><SegData>)" + map + "</SegData></CH></CHList></RESPONSE>";
    ControlVorn::CGITransmitResponse(6, 1);
    Targets targets;
    ControlVorn::GetVornXMLReturn(ctrl,
                                  [&](RecSyncItem& x, int16_t k) { GetTransmitEvent(ctrl, x, k, &targets); });
    const auto rows = Rows(true, 2);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].CH, 2);
    EXPECT_EQ(rows[0].REC, map);
}

TEST_F(RoutingTest, APlainRecorderStopsEverySetMovementInOneGroupCommand) {
    g_ZelmInfo[0].iZelm_HttpPort = 8080;
    g_ZelmInfo[0].iSub_ChannelID[6] = 17;
    g_PTZMoveFlag = {0, -1, 0, -1};
    StopPTZMove(ctrl, -1);
    EXPECT_TRUE(ctrl.calls.empty());
    EXPECT_EQ(g_PTZMoveFlag[1], -1);
    StopPTZMove(ctrl, 6);
    EXPECT_EQ(ctrl.calls, (std::vector<std::string>{"new 0", "item 9 28=0", "item 9 30=0",
                                                    "group 9 10.0.0.1:8080 b1 v17 g6 m0"}));
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
    // The handle goes back to the pool once the stop completed; nothing routes it.
    ctrl.calls.clear();
    ControlZelm::GetZelmGroupReturn(ctrl, [](RecSyncItem&, int16_t) { ADD_FAILURE(); });
    EXPECT_TRUE(ctrl.calls.empty());
    ControlZelm::CGIGroupResponse(9, 6, 0);
    ControlZelm::GetZelmGroupReturn(ctrl, [](RecSyncItem&, int16_t) { ADD_FAILURE(); });
    EXPECT_EQ(ctrl.calls, (std::vector<std::string>{"release 0 9"}));
    EXPECT_EQ(Module_PublicFunction::GetCanUsageZelmGroupReturn(9), -1);
}

}  // namespace

// A request sent under a registered kind completes to its own callback
// (reply text or group item 0, or the failure), once; the service window
// hears nothing of it and the handle is released as for any entry.
TEST_F(RoutingTest, RegisteredKindsCompleteToTheirCallbackOnly) {
    struct UserIds : Targets {
        void GetUserIDReturn(int16_t r, int32_t, const std::string&) override {
            seen.push_back("uid " + std::to_string(r));
        }
    } targets;
    std::vector<std::string> done;
    const auto callback = [&done](int32_t status, const std::string& reply) {
        done.push_back(std::to_string(status) + " [" + reply + "]");
    };
    ctrl.items[{3, 0}] = "7";
    for (auto [h, status] : {std::pair{3, 1}, {4, -163}}) {
        const int16_t i = PendingCommands::SendPending(
            0, 3, kGroupUserId, PendingCallbacks::Register(callback), [h] { return h; });
        ASSERT_GE(i, 0);
        ControlZelm::CGIGroupResponse(h, kGroupUserId, status);
        ControlZelm::GetZelmGroupReturn(
            ctrl, [&](RecSyncItem& e, int16_t k) { GetCGIEvent(ctrl, e, k, &targets); });
    }
    ctrl.transmit[5] = "<RESPONSE><GroupID>7</GroupID></RESPONSE>";
    const std::string kind = PendingCallbacks::Register(callback);
    ASSERT_GE(PendingCommands::SendPending(1, 2, 0, kind, [] { return 5; }), 0);
    ControlVorn::CGITransmitResponse(5, 1);
    ControlVorn::GetVornXMLReturn(ctrl,
                                  [&](RecSyncItem& e, int16_t k) { GetTransmitEvent(ctrl, e, k, &targets); });
    EXPECT_EQ(done, (std::vector<std::string>{"1 [7]", "-163 []",
                                              "1 [<RESPONSE><GroupID>7</GroupID></RESPONSE>]"}));
    EXPECT_FALSE(PendingCallbacks::Has(kind)) << "once";
    EXPECT_TRUE(targets.seen.empty());
    EXPECT_TRUE(targets.completed.empty());
    EXPECT_EQ(ctrl.calls, (std::vector<std::string>{"release 0 3", "release 0 4", "release 1 5"}));
}

// A group write that asks for its whole answer gets the reply text; a plain
// CGI request under a registered kind gets its CGI reply, not the XML
// reading of it.
TEST_F(RoutingTest, CallbacksTakeAGroupWritesAnswerAndAPlainRequestsReply) {
    Targets targets;
    std::vector<std::string> done;
    const auto callback = [&done](int32_t status, const std::string& reply) {
        done.push_back(std::to_string(status) + " [" + reply + "]");
    };
    ctrl.group[6] = "OK\n4\n";
    ASSERT_GE(
        PendingCommands::SendPending(
            0, 3, 14, PendingCallbacks::Register(callback, PendingCallbacks::kWholeReply), [] { return 6; }),
        0);
    ControlZelm::CGIGroupResponse(6, 14, 1);
    ControlZelm::GetZelmGroupReturn(ctrl,
                                    [&](RecSyncItem& e, int16_t k) { GetCGIEvent(ctrl, e, k, &targets); });
    ctrl.general[8] = "OK\nline\n";
    ctrl.userData[8] = "-";
    ASSERT_GE(PendingCommands::SendPending(1, 3, 0, PendingCallbacks::Register(callback), [] { return 8; }),
              0);
    ControlVorn::CGITransmitResponse(8, 1);
    ControlVorn::GetVornXMLReturn(ctrl,
                                  [&](RecSyncItem& e, int16_t k) { GetTransmitEvent(ctrl, e, k, &targets); });
    EXPECT_EQ(done, (std::vector<std::string>{"1 [OK\n4\n]", "1 [OK\nline\n]"}));
    EXPECT_TRUE(targets.completed.empty());
}

// The pending-command tables and their completion step: claims, lowest-index
// completion, frees, a busy release, overdue entries; then the real device
// command control against the fake HTTP device drives the transmit table
// through success, 401, silence and a closed connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "common/command/ModuleCGI.h"
#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "tests/common/command/CommandTest.h"
#include "tools/fakehttp/FakeHttpDevice.h"

using namespace Module_PublicFunction;

namespace {

// A control that only answers releases and keeps a record of them.
struct ReleaseRecorder {
    int32_t CGITimeout() const { return 30; }
    int32_t ReleaseHandleID(int32_t mode, int32_t h) {
        released.emplace_back(mode, h);
        return answer;
    }
    int32_t answer = 1;
    std::vector<std::pair<int32_t, int32_t>> released;
};

class PendingTableTest : public testsupport::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_ZelmRecSyncArray.assign(1, RecSyncItem{});
        g_VornRecSyncArray.assign(1, RecSyncItem{});
    }
    void TearDown() override {
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        CommandTest::TearDown();
    }
    // Claims an entry of the table and stores handle h in it.
    static int16_t Pending(int16_t mode, int32_t h) {
        int16_t i = GetEmptyRecSyncArray(mode);
        (mode == 0 ? g_ZelmRecSyncArray : g_VornRecSyncArray)[static_cast<std::size_t>(i)].lHandleID = h;
        return i;
    }
    PendingRoute Recorder() {
        return [this](RecSyncItem& e, int16_t i) { routed.emplace_back(i, e.lReturnStatus); };
    }
    std::vector<std::pair<int16_t, int32_t>> routed;
    ReleaseRecorder ctrl;
};

TEST_F(PendingTableTest, ClaimsNeverShareAnEntryAndOtherModesChangeNothing) {
    for (int16_t mode : {0, 1}) {
        int16_t a = GetEmptyRecSyncArray(mode);
        int16_t b = GetEmptyRecSyncArray(mode);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 1) << "mode " << mode;
    }
    EXPECT_EQ(GetEmptyRecSyncArray(2), -1);
    EXPECT_EQ(g_ZelmRecSyncArray.size(), 2u);
    EXPECT_EQ(g_VornRecSyncArray.size(), 2u);
    EXPECT_EQ(g_VornRecSyncArray[1].lZelmNum, -1);
    EXPECT_TRUE(g_VornRecSyncArray[1].bInUse);

    // A freed entry is reused: the group table's reset leaves recorder 0,
    // the transmit table's -1.
    ControlZelm::FreeZelmRecSyncEntry(0);
    ControlVorn::FreeVornRecSyncEntry(0);
    EXPECT_EQ(GetEmptyRecSyncArray(0), 0);
    EXPECT_EQ(g_ZelmRecSyncArray[0].lZelmNum, 0);
    EXPECT_EQ(GetEmptyRecSyncArray(1), 0);
    EXPECT_EQ(g_VornRecSyncArray[0].lZelmNum, -1);
}

// A request sent through a table keeps its handle, recorder, group and kind
// in its entry; a refused one (or one that throws) leaves the entry free,
// and a full table sends nothing.
TEST_F(PendingTableTest, ASentRequestKeepsItsEntryAndARefusedOneFreesIt) {
    int sends = 0;
    EXPECT_EQ(PendingCommands::SendPending(0, 4, 25, "TimeZone", [&] { return ++sends, 7; }), 0);
    const RecSyncItem& e = g_ZelmRecSyncArray[0];
    EXPECT_EQ(std::tie(e.lHandleID, e.lZelmNum, e.lGroupID, e.sKind),
              std::make_tuple(7, 4, 25, std::string("TimeZone")));
    EXPECT_EQ(PendingCommands::SendPending(1, 2, 0, "getgid", [&] { return ++sends, -101; }), -1);
    EXPECT_EQ(CheckVornRecSyncArray(), 0);
    EXPECT_EQ(PendingCommands::SendPending(1, 2, 0, "getgid",
                                           [&]() -> int32_t {
                                               ++sends;
                                               throw std::runtime_error("refused");
                                           }),
              -1);
    EXPECT_EQ(CheckVornRecSyncArray(), 0);
    RecSyncItem held;
    held.lHandleID = 1;
    g_VornRecSyncArray.assign(kMaxPendingEntries, held);
    EXPECT_EQ(PendingCommands::SendPending(1, 2, 0, "getgid", [&] { return ++sends, 8; }), -1);
    EXPECT_EQ(sends, 3);
}

TEST_F(PendingTableTest, ATableStopsGrowingAtItsBound) {
    for (std::size_t k = 0; k < kMaxPendingEntries; ++k) ASSERT_GE(GetEmptyRecSyncArray(1), 0);
    EXPECT_EQ(GetEmptyRecSyncArray(1), -1);
    EXPECT_EQ(g_VornRecSyncArray.size(), kMaxPendingEntries);
}

TEST_F(PendingTableTest, DoneEntriesAreTakenLowestIndexFirstOnePerTick) {
    for (int32_t h = 10; h < 14; ++h) Pending(1, h);  // entries 0..3
    g_VornRecSyncArray[2].lHandleID = 11;             // handle 11 in entries 1 and 2
    ControlVorn::CGITransmitResponse(13, 1);          // entry 3
    ControlVorn::CGITransmitResponse(11, 1);          // entry 1 only
    ControlVorn::CGITransmitResponse(99, 1);          // nobody's: ignored
    clock_.Advance(std::chrono::seconds(5));
    EXPECT_FALSE(g_VornRecSyncArray[2].bDone);
    EXPECT_EQ(g_VornRecSyncArray[1].lReturnTime, 1'700'000'000);

    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    ASSERT_EQ(routed.size(), 2u);
    EXPECT_EQ(routed[0].first, 1);
    EXPECT_EQ(routed[1].first, 3);
    EXPECT_EQ(ctrl.released, (std::vector<std::pair<int32_t, int32_t>>{{1, 11}, {1, 13}}));
    EXPECT_EQ(g_VornRecSyncArray[1].lHandleID, -1);
    EXPECT_EQ(g_VornRecSyncArray[1].lZelmNum, -1);
    EXPECT_FALSE(g_VornRecSyncArray[1].bInUse);
}

TEST_F(PendingTableTest, FailedRequestsAreRoutedButOnlyGroupHandlesReleased) {
    Pending(1, 4);
    Pending(0, 4);  // the same number in the other pool
    g_ZelmRecSyncArray[0].lZelmNum = 3;
    ControlVorn::CGITransmitResponse(4, -161);
    ControlZelm::CGIGroupResponse(4, 12, -161);
    EXPECT_TRUE(CheckZelmRecSyncing(3));
    EXPECT_EQ(GetCanUsageZelmGroupReturn(4), 0);

    ControlZelm::GetZelmGroupReturn(ctrl, [&](RecSyncItem& e, int16_t i) {
        EXPECT_EQ(e.lGroupID, 12);
        routed.emplace_back(i, e.lReturnStatus);
    });
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    EXPECT_EQ(routed, (std::vector<std::pair<int16_t, int32_t>>{{0, -161}, {0, -161}}));
    EXPECT_EQ(ctrl.released, (std::vector<std::pair<int32_t, int32_t>>{{0, 4}}));
    EXPECT_FALSE(CheckZelmRecSyncing(3));
    EXPECT_EQ(g_ZelmRecSyncArray[0].lZelmNum, 0);
    EXPECT_EQ(g_VornRecSyncArray[0].lZelmNum, -1);
}

TEST_F(PendingTableTest, ABusyReleaseIsHeldAndTriedAgainOnLaterTicks) {
    Pending(1, 7);
    ControlVorn::CGITransmitResponse(7, 1);
    ctrl.answer = kReleaseBusy;
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    EXPECT_EQ(g_VornRecSyncArray[0].lHandleID, 7);
    EXPECT_FALSE(g_VornRecSyncArray[0].bDone);
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    EXPECT_EQ(g_VornRecSyncArray[0].lHandleID, 7);
    ctrl.answer = 1;
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    EXPECT_EQ(g_VornRecSyncArray[0].lHandleID, -1);
    EXPECT_EQ(routed.size(), 1u);  // routed once only
    EXPECT_EQ(ctrl.released.size(), 3u);
}

TEST_F(PendingTableTest, AnEntryPendingPastTheTimeOutCompletesAsFailed) {
    Pending(1, 2);
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());  // first seen pending
    clock_.Advance(std::chrono::seconds(30 + kOverdueMarginSec));
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    EXPECT_TRUE(routed.empty());
    clock_.Advance(std::chrono::seconds(1));
    ControlVorn::GetVornXMLReturn(ctrl, Recorder());
    EXPECT_EQ(routed, (std::vector<std::pair<int16_t, int32_t>>{{0, kOverdueStatus}}));
    EXPECT_EQ(g_VornRecSyncArray[0].lHandleID, -1);
    EXPECT_TRUE(ctrl.released.empty());
}

// ---- the real control against the fake device

constexpr const char* kUser = "admin";
constexpr const char* kPassword = "pw-Secr3t";

class Forward : public tamblet::ITamblet2Events {
public:
    void GroupCommandReceive(int32_t h, int32_t g, int32_t s) override {
        ControlZelm::CGIGroupResponse(h, g, s);
    }
    void TransmitCommandReceive(int32_t h, int32_t s) override {
        ++events;
        ControlVorn::CGITransmitResponse(h, s);
    }
    int events = 0;
};

class PendingDeviceTest : public PendingTableTest {
protected:
    void SetUp() override {
        PendingTableTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        ASSERT_TRUE(device_.Start());
        device_.SetCredentials(kUser, kPassword);
        fakehttp::Route ok;
        ok.pathPrefix = "/ok.cgi";
        ok.body = "OK\n";
        device_.AddRoute(ok);
        fakehttp::Route silent = ok;
        silent.pathPrefix = "/silent.cgi";
        silent.mode = fakehttp::Route::Mode::Silent;
        device_.AddRoute(silent);
        fakehttp::Route closed = ok;
        closed.pathPrefix = "/close.cgi";
        closed.mode = fakehttp::Route::Mode::CloseAtOnce;
        device_.AddRoute(closed);
        real_.SetEventSink(&sink_);
        real_.CGITimeout(5);
        ASSERT_EQ(real_.InitCGI(), tamblet::kTbSuccess);
        to_ = {"127.0.0.1", device_.Port(), kUser, kPassword};
    }
    void TearDown() override {
        real_.DestroyCGI();
        device_.Stop();
        tamblet::CGI_SetDiagnostics(false);
        PendingTableTest::TearDown();
    }
    // Sends path asynchronously into a claimed transmit entry.
    int16_t Send(const std::string& path, const std::string& userData, const ModuleCGI::Target& to) {
        int16_t i = GetEmptyRecSyncArray(1);
        int32_t timeout = 5;
        std::string h = ModuleCGI::SendGeneralCGI(real_, to, path, "", timeout, userData, 0, 0, false);
        if (!h.empty()) g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID = std::stoi(h);
        return i;
    }
    bool TickUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            real_.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    PendingRoute ReadReply() {
        return [this](RecSyncItem& e, int16_t) {
            routed.emplace_back(0, e.lReturnStatus);
            if (e.lReturnStatus == 1) {
                replies.push_back(real_.GetGeneralCGIUserData(e.lHandleID) + "|" +
                                  real_.GetGeneralCGIReturn(e.lHandleID));
            }
        };
    }

    fakehttp::FakeHttpDevice device_;
    tamblet::CTamblet2Ctrl real_;
    Forward sink_;
    ModuleCGI::Target to_;
    std::vector<std::string> replies;
};

TEST_F(PendingDeviceTest, RepliesAndFailuresOfTheDeviceEndInFreedEntriesAndFreeHandles) {
    ModuleCGI::Target wrong = to_;
    wrong.password = "wrong";
    const int16_t ok = Send("/ok.cgi?a=1", "camstatus_mv,3-0", to_);
    const int16_t denied = Send("/ok.cgi?a=2", "camstatus_mv,3-1", wrong);
    const int16_t closed = Send("/close.cgi", "getevent,1-0", to_);
    ASSERT_EQ(g_VornRecSyncArray.size(), 3u);
    const int32_t hOk = g_VornRecSyncArray[static_cast<std::size_t>(ok)].lHandleID;
    ASSERT_GE(hOk, 0);
    ASSERT_TRUE(TickUntil([&] { return sink_.events == 3; }));
    for (int k = 0; k < 4; ++k) ControlVorn::GetVornXMLReturn(real_, ReadReply());

    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(routed[0].second, 1);
    // The closed connection completes too (the landed control reports it as a reply).
    EXPECT_TRUE(routed[2].second == 1 || routed[2].second < 0) << routed[2].second;
    ASSERT_GE(replies.size(), 1u);
    EXPECT_EQ(replies[0], "camstatus_mv,3-0|OK\n");
    // The landed control hands a 401 back as a reply carrying the error line.
    if (routed[1].second == 1) {
        EXPECT_NE(replies[1].find("[ERROR]"), std::string::npos);
    }
    for (int16_t i : {ok, denied, closed}) {
        EXPECT_EQ(g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID, -1);
        EXPECT_FALSE(g_VornRecSyncArray[static_cast<std::size_t>(i)].bInUse);
    }
    EXPECT_EQ(real_.HandleStateOf(1, hOk), tamblet::kFree);
    EXPECT_EQ(real_.GetHandleIDCount(1), tamblet::kHandleCount);
}

TEST_F(PendingDeviceTest, AHandleStillRunningIsHeldUntilTheSilentDeviceTimesOut) {
    const int16_t i = Send("/silent.cgi", "searchpb,0-0", to_);
    const int32_t h = g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID;
    ASSERT_TRUE(device_.WaitForRequests(1, std::chrono::seconds(10)));
    // A stray completion while the request still runs: the release answers busy.
    ControlVorn::CGITransmitResponse(h, 1);
    ControlVorn::GetVornXMLReturn(real_, ReadReply());
    EXPECT_EQ(g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID, h);
    EXPECT_TRUE(g_VornRecSyncArray[static_cast<std::size_t>(i)].bReleaseHeld);

    clock_.Advance(std::chrono::seconds(6));
    ASSERT_TRUE(TickUntil([&] { return sink_.events == 1; }));
    ControlVorn::GetVornXMLReturn(real_, ReadReply());
    EXPECT_EQ(g_VornRecSyncArray[static_cast<std::size_t>(i)].lHandleID, -1);
    EXPECT_EQ(real_.GetHandleIDCount(1), tamblet::kHandleCount);
}

TEST_F(PendingDeviceTest, ABlockingRequestToASilentDeviceReturnsWithinItsOwnTimeOut) {
    fakehttp::Route gid;
    gid.pathPrefix = "/getgid.cgi";
    gid.mode = fakehttp::Route::Mode::Silent;
    device_.AddRoute(gid);
    real_.CGITimeout(30);
    // Once the device holds the request, the clock passes the request's own
    // 2 s, far short of the control's 30 s.
    std::thread stepper([this] {
        if (device_.WaitForRequests(1, std::chrono::seconds(10))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            clock_.Advance(std::chrono::seconds(3));
        }
    });
    const auto started = std::chrono::steady_clock::now();
    const bool answered = ModuleCGI::CheckGetGID(real_, to_);
    const auto waited = std::chrono::steady_clock::now() - started;
    stepper.join();
    EXPECT_FALSE(answered);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(real_.CGITimeout(), 30);
}

TEST_F(PendingDeviceTest, BlockingRepliesLoseTheirErrorMarksAndTheHelpersReadThem) {
    const std::vector<std::pair<std::string, std::string>> routes = {
        {"/err.cgi", "ERROR"},
        {"/mark.cgi", "[ERROR]status=1\n"},
        {"/getgid.cgi", "gid OK\n"},
        {"/system/searchpb.cgi", "seg=1"},
        {"/param.cgi?action=set&camera_c2.ptz.presetseq=1", "ok\n"},
        {"/param.cgi?action=get&group=camera_c2.ptz.presetseqlist", "camera_c2.ptz.presetseqlist= 1,3,5 \n"},
        {"/param.cgi?action=get&group=camera_c2.ptz.presetseq", " camera_c2.ptz.presetseq=1\n"},
        {"/param.cgi?action=get&group=camera_c3.ptz.presetseqlist", "camera_c3.ptz.presetseqlist=1,3"},
    };
    for (const auto& [path, body] : routes) {
        fakehttp::Route r;
        r.pathPrefix = path;
        r.body = body;
        device_.AddRoute(r);
    }
    int32_t timeout = -1;
    EXPECT_EQ(ModuleCGI::SendGeneralCGI(real_, to_, "/err.cgi", "", timeout, "-", 1, 1, false), "");
    EXPECT_EQ(timeout, 60);
    EXPECT_EQ(real_.CGITimeout(), 5);  // the request's own time-out went with it
    EXPECT_EQ(ModuleCGI::SendGeneralCGI(real_, to_, "/mark.cgi", "", timeout, "-", 1, 1, true), "status=1\n");
    EXPECT_EQ(ModuleCGI::SendGeneralCGI(real_, to_, "/mark.cgi", "", timeout, "-", 1, 1, false),
              "[ERROR]status=1\n");

    EXPECT_TRUE(ModuleCGI::CheckGetGID(real_, to_));
    EXPECT_EQ(ModuleCGI::GetSearchPB(real_, to_, "1&x=2", "2010/03/05 07:00:00", "2010/03/05 08:00:00", 4),
              "seg=1");
    EXPECT_TRUE(ModuleCGI::SetPresetSeq(real_, to_, 2, true));
    EXPECT_TRUE(ModuleCGI::GetPresetSeq(real_, to_, 2));
    EXPECT_EQ(ModuleCGI::GetPresetSeqList(real_, to_, 2), "1,3,5");
    EXPECT_EQ(ModuleCGI::GetPresetSeqList(real_, to_, 3), "");  // no line end after the value
    EXPECT_FALSE(ModuleCGI::GetPresetSeq(real_, to_, 9));       // 404: no value
    EXPECT_EQ(real_.GetHandleIDCount(1), tamblet::kHandleCount);

    // Values put into the query cannot add parameters of their own.
    std::string search;
    for (const auto& r : device_.Requests())
        if (r.target.rfind("/system/searchpb.cgi", 0) == 0) search = r.target;
    EXPECT_EQ(search,
              "/system/searchpb.cgi?camera=1%26x%3D2&starttime=2010%2F03%2F05%2007:00:00"
              "&endtime=2010%2F03%2F05%2008:00:00&numbofseg=4");
}

TEST_F(PendingDeviceTest, AVornRecorderGetsTheStopOfEverySetMovementPosted) {
    fakehttp::Route xml;
    xml.method = "POST";
    xml.pathPrefix = "/xmlcmd.cgi";
    xml.body = R"(<RESPONSE TYPE="CMD" ID="0" RET="0"/>)";
    device_.AddRoute(xml);
    ZelmInfo& z = g_ZelmInfo[3];
    z.sZelm_DeviceType = "CaddowVorn";
    z.sZelm_IP = "127.0.0.1";
    z.iZelm_HttpPort = device_.Port();
    z.sZelm_UserName = kUser;
    z.sZelm_Password = kPassword;
    g_PTZMoveFlag = {-1, -1, 0, 0};
    Module_Parameter_Main::StopPTZMove(real_, 3 * 64 + 2);
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
    std::vector<int32_t> ids;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ids.size() < 2 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ids.clear();
        for (const auto& r : device_.Requests()) {
            if (!r.authorised) continue;
            ids.push_back(fakehttp::PostedCommandId(r));
            EXPECT_NE(r.body.find("<CH>3</CH>"), std::string::npos) << r.body;
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{12289, 12290}));
    g_ZelmInfo = {};
}

}  // namespace

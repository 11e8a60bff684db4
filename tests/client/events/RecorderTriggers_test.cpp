// Trigger forwarding and the manual-recording refresh with recorded
// requests on the real event log: the request texts by device type and
// flags, the reply that moves a row (and those that do not), the refresh's
// user-id rule; and both against the simulated recorder over HTTP.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

#include "client/events/RecorderTriggers.h"
#include "client/service/Form_Service.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/Module_XML.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/RecSyncArray.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tests/client/events/SimRecorders.h"

using namespace std::chrono_literals;

namespace {

class TriggersTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        for (auto& list : g_ManualRecList) list.clear();
    }
    void TearDown() override {
        for (auto& list : g_ManualRecList) list.clear();
        EventsTest::TearDown();
    }
    std::deque<std::string> queue;
    TriggerForwarding triggers{requests, queue, log.Fn()};
    std::vector<int16_t> askedIds;
    ManualRecRefresh manual{requests, [this](int16_t rec) { askedIds.push_back(rec); }, log.Fn()};
};

TEST_F(TriggersTest, EachTriggerGoesOutOneATickAsItsRecordersTypeWants) {
    Recorder(0, "Zelm").bZelm_CEventSupport = -1;
    Recorder(1, "Zelm");
    Recorder(2, "Zelm740");
    Recorder(3, "CaddowVorn");
    Recorder(4, "Other");
    for (ZelmInfo* z : {&g_ZelmInfo[0], &g_ZelmInfo[1], &g_ZelmInfo[2]}) z->iSub_ChannelID[2] = 33;
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0,
         {"cgi 0 /event/cmstrigger.cgi?action=custom&camera=33&subtype=2001&userdata=0,2,7,1700000000 "
          "cmstrigger,0-2 cmstrigger 10"}},
        {1,
         {"cgi 1 /event/cmstrigger.cgi?action=motion&camera=33&timestamp=1700000000 cmstrigger,1-2 "
          "cmstrigger 10"}},
        {2,
         {"xml 2 EVENT_CUSTOM_SET type=action&xml=<CMD ID=\"16395\" "
          "><UserData>EVENT_CUSTOM_SET,2,2,7,1700000000"
          "</UserData><Param><CH>33</CH><Type>3002</Type><Index>2001</Index></Param></CMD>"}},
        {3, {}},
        {4, {}},
    };
    for (const auto& [rec, want] : cases)
        queue.push_back(std::to_string(rec * 64 + 2) + ",2001,7,1700000000");
    // Two of the same channel in one second go out on two ticks.
    queue.push_back("2,2001,7,1700000000");
    for (const auto& [rec, want] : cases) {
        SCOPED_TRACE(rec);
        ASSERT_TRUE(triggers.Timer_MDTriProc());
        EXPECT_EQ(requests.Take(), want);
    }
    ASSERT_TRUE(triggers.Timer_MDTriProc());
    EXPECT_EQ(requests.Take().size(), 1u);
    EXPECT_TRUE(queue.empty());
    // Unreadable items go, with a line; a refused send is not repeated.
    queue = {"x,1,2", "9999,1,1,1"};
    requests.refuse = true;
    queue.push_back("2,2001,7,1700000000");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(triggers.Timer_MDTriProc());
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(log.Count("does not read"), 2u);
    EXPECT_EQ(log.Count("was not sent"), 1u);
    g_bClosing = -1;
    EXPECT_FALSE(triggers.Timer_MDTriProc());
    g_bClosing = 0;
}

TEST_F(TriggersTest, AnOkReplyWithItsTimeMovesTheRowOthersChangeNothing) {
    Recorder(0, "Zelm");
    Add({.mode = "MD", .zelm = 1, .ch = 3, .time = 1000, .trigger = 7});
    Add({.mode = "MD", .zelm = 1, .ch = 4, .time = 1000, .trigger = 7});
    Add({.mode = "MD", .zelm = 1, .ch = 4, .time = 1005, .trigger = 7});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ERROR\ntime=1003\nuserdata=0,2,7,1000\n", "1000,1000,1005"},  // no OK
        {"OK\nstamp=1003\nuserdata=0,2,7,1000\n", "1000,1000,1005"},    // no time=
        {"OK\ntime=1003\n", "1000,1000,1005"},                          // nothing echoed
        {"OK\ntime=x\nuserdata=0,2,7,1000\n", "1000,1000,1005"},        // unreadable
        {"OK\ntime=1005\nuserdata=0,3,7,1000\n", "1000,1000,1005"},     // the recorder's time is taken
        {"OK\r\ntime=1003\r\nuserdata=0,2,7,1000\r\n", "1003,1000,1005"},
    };
    for (const auto& [reply, times] : cases) {
        SCOPED_TRACE(reply);
        triggers.GetMDTriggerReturn(5, 5, reply);
        const auto v = Column("TimeStamp", "Zelm = 1");
        EXPECT_EQ(v[0] + "," + v[1] + "," + v[2], times);
    }
}

TEST_F(TriggersTest, ManualRecordingIsRefreshedPerRecorderAndNeverWithUserIdZero) {
    Recorder(0, "Zelm");
    Recorder(1, "Zelm300");
    Recorder(2, "CaddowVorn");
    g_ManualRecList[0] = "1,3";
    g_ManualRecList[1] = "2";
    g_ManualRecList[2] = "4";
    EXPECT_EQ(manual.Timer_ManualRec(), ManualRecRefresh::kRefreshMs);
    EXPECT_EQ(askedIds, std::vector<int16_t>{0});
    const auto xml = [](int rec, const std::string& list) {
        return "xml " + std::to_string(rec) + " RECORD_MANUALSTART " +
               Module_XML::TransmitBody(
                   Module_XML::Compose_ManualRecord_XML(static_cast<int16_t>(rec), list, true));
    };
    EXPECT_EQ(requests.Take(), (std::vector<std::string>{xml(1, "2"), xml(2, "4")}));
    g_ZelmUserID[0] = 6;
    g_ManualRecList[2].clear();
    manual.Timer_ManualRec();
    EXPECT_EQ(
        requests.Take(),
        (std::vector<std::string>{
            "cgi 0 /system/manualrecord.cgi?uid=6&camera=1,3&action=1 manualrecord,0-1,3 manualrecord 10",
            xml(1, "2")}));
    g_bClosing = -1;
    EXPECT_EQ(manual.Timer_ManualRec(), 0);
    g_bClosing = 0;
}

// ---------------------------------------------------------------- against the simulated recorders

class TriggersEndToEnd : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        clock_.Set([this] { return now_; });
        tamblet::CGI_SetDiagnostics(false);
        plain = eventstest::StartSimRecorder("127.0.0.2");
        vorn = eventstest::StartSimRecorder("127.0.0.3");
        ASSERT_TRUE(plain && vorn);
        eventstest::PointAt(Recorder(0, "Zelm", 4), *plain).bZelm_CEventSupport = -1;
        // Taken as "Zelm740" by the trigger test once loaded: a Vorn-family
        // type at the start would open a session the test has no use for.
        eventstest::PointAt(Recorder(1, "Zelm300", 4), *vorn);
        for (ZelmInfo* z : {&g_ZelmInfo[0], &g_ZelmInfo[1]})
            for (int c = 0; c < 4; ++c)
                z->iSub_ChannelID[static_cast<std::size_t>(c)] = static_cast<int16_t>(c + 1);
        for (auto& list : g_ManualRecList) list.clear();
        Form_COM::Install(RealComponents::Factory(&service), &service);
        Form_COM& com = Form_COM::Instance();
        ASSERT_TRUE(service.Form_Load({&com.Host(), &com.Real()->Dravik(), {}, {}}));
        service.StopWork();  // the test ticks what it needs
    }
    void TearDown() override {
        for (auto& list : g_ManualRecList) list.clear();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        tamblet::CGI_SetDiagnostics(true);
        EventsTest::TearDown();
    }
    // Runs the host's tick and the Qt events until `done` (real time, bounded).
    template <class Pred>
    bool Until(Pred done) {
        const auto start = std::chrono::steady_clock::now();
        while (!done() && std::chrono::steady_clock::now() - start < 10s) {
            Form_COM::Instance().Host().Tick();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return done();
    }
    static std::size_t Logged(const simrec::SimRecorder& r, const std::string& part) {
        std::size_t n = 0;
        for (const auto& q : r.Requests())
            n += q.kind == simrec::LoggedRequest::Http && q.text.find(part) != std::string::npos;
        return n;
    }

    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain, vorn;
};

TEST_F(TriggersEndToEnd, EachFamilysTriggerMovesItsRowToTheRecordersTime) {
    const auto logged = static_cast<int32_t>(now_ - 30);
    g_ZelmInfo[1].sZelm_DeviceType = "Zelm740";
    Add({.mode = "MD", .zelm = 1, .ch = 2, .time = logged, .trigger = 4});
    Add({.mode = "MD", .zelm = 2, .ch = 3, .time = logged, .trigger = 5});
    auto& queue = service.Intake().List_MDtrigger();
    queue = {"1,2001,4," + std::to_string(logged), "66,2001,5," + std::to_string(logged)};
    ASSERT_TRUE(service.Triggers().Timer_MDTriProc());
    ASSERT_TRUE(service.Triggers().Timer_MDTriProc());
    const std::string recorderTime = std::to_string(now_);
    EXPECT_TRUE(Until([&] { return Rows("TimeStamp = " + recorderTime) == 2; }));
    // A refusing recorder leaves its row alone.
    plain->SetRefuseTriggers(true);
    Add({.mode = "MD", .zelm = 1, .ch = 1, .time = logged, .trigger = 6});
    queue = {"0,2001,6," + std::to_string(logged)};
    ASSERT_TRUE(service.Triggers().Timer_MDTriProc());
    EXPECT_TRUE(Until([&] { return Logged(*plain, "cmstrigger") == 2; }));
    for (int i = 0; i < 20; ++i) Form_COM::Instance().Host().Tick();
    EXPECT_EQ(Rows("lTriggerID = 6 AND TimeStamp = " + std::to_string(logged)), 1);
}

TEST_F(TriggersEndToEnd, AManualStartRenewedEveryTenSecondsKeepsTheChannelRecording) {
    g_ManualRecList[0] = "2";
    g_ManualRecList[1] = "3";
    int16_t rec = 0;
    service.GetUserIDFromZelm(rec);
    ASSERT_TRUE(Until([] { return g_ZelmUserID[0] != 0; }));
    // A recorder stamps a start's hold when it handles the request, after it
    // logged it: the clock may only move once both answers are back, or a
    // late-handled renewal is stamped at the moved clock.
    const auto answered = [] {
        return std::none_of(g_VornRecSyncArray.begin(), g_VornRecSyncArray.end(), [](const RecSyncItem& e) {
            return e.bInUse && (e.sKind == "manualrecord" || e.sKind == "RECORD_MANUALSTART");
        });
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(service.ManualRec().Timer_ManualRec(), ManualRecRefresh::kRefreshMs);
        EXPECT_TRUE(Until([&] {
            return Logged(*plain, "manualrecord") == static_cast<std::size_t>(round + 1) && answered();
        }));
        // One refresh on: past the hold of the round before, so only this
        // round's renewal keeps the channels recording now.
        now_ += ManualRecRefresh::kRefreshMs / 1000;
        EXPECT_TRUE(plain->RecordingNow(2));
        EXPECT_TRUE(vorn->RecordingNow(3));
    }
    now_ += simrec::kManualRecordHoldSec;  // past the hold of the last renewal
    EXPECT_FALSE(plain->RecordingNow(2));
    EXPECT_FALSE(vorn->RecordingNow(3));
}

}  // namespace

// End to end on the real components: two simulated recorders logged events
// while the client was not running (one of each also reached the client
// live before it stopped); the service window starts, and within a minute
// every missed event is in the event log once, imported (Source_ID 0), and
// the live ones are not doubled. A plain recorder (event search) on
// 127.0.0.2 and a Vorn-family recorder (query session) on 127.0.0.3.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "client/events/EventListSyncVorn.h"
#include "client/events/EventListSyncZelm.h"
#include "client/service/Form_Service.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tests/client/events/ServiceOnComponents.h"
#include "tests/client/events/SimRecorders.h"

using namespace std::chrono_literals;

namespace {

constexpr int kPlainEvents = 20;
constexpr int kVornEvents = 75;

class EventListSyncEndToEnd : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        clock_.Set({});  // the components run on the time of day
        tamblet::CGI_SetDiagnostics(false);
        const int64_t now = rt::GetClock().Now().sec;
        plain = Start("127.0.0.2", now - 7200, kPlainEvents);
        vorn = Start("127.0.0.3", now - 5400, kVornEvents);
        ASSERT_TRUE(plain && vorn);
        Configure(0, "Zelm", *plain).bZelm_CEventSupport = -1;
        Configure(1, "CaddowVorn", *vorn);
        // What reached the client live before it stopped: each recorder's
        // first event.
        Add({.mode = "MD", .zelm = 1, .ch = 1, .time = static_cast<int32_t>(now - 7200), .source = 1});
        Add({.mode = "MD", .zelm = 2, .ch = 1, .time = static_cast<int32_t>(now - 5400), .source = 1});
        Form_COM::Install(RealComponents::Factory(&service), &service);
    }
    void TearDown() override {
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        tamblet::CGI_SetDiagnostics(true);
        EventsTest::TearDown();
    }
    // A recorder with `n` motion events a minute apart from `from`.
    static std::unique_ptr<simrec::SimRecorder> Start(const std::string& address, int64_t from, int n) {
        std::vector<simrec::LoggedEvent> events;
        for (int k = 0; k < n; ++k)
            events.push_back({static_cast<uint16_t>(k % 4 + 1), 2001, 0, from + 60 * k});
        return eventstest::StartSimRecorder(address, std::move(events));
    }
    static ZelmInfo& Configure(int r, const std::string& type, const simrec::SimRecorder& at) {
        return eventstest::PointAt(Recorder(r, type, 4), at);
    }
    int64_t Imported(int zelm) { return Rows("Source_ID = 0 AND Zelm = " + std::to_string(zelm)); }

    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain, vorn;
};

TEST_F(EventListSyncEndToEnd, EventsLoggedWhileTheClientWasStoppedArriveOnceWithinAMinute) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventstest::LoadServiceOnComponents(service));
    const auto done = [&] { return Imported(1) == kPlainEvents - 1 && Imported(2) == kVornEvents - 1; };
    while (!done() && std::chrono::steady_clock::now() - start < 60s)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const auto took =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(done()) << "plain " << Imported(1) << ", vorn " << Imported(2) << " after " << took.count()
                        << " s";
    // A few more seconds: the plain recorder is asked again and answers the
    // same events; nothing is doubled.
    const auto settle = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < settle)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Imported(1), kPlainEvents - 1);
    EXPECT_EQ(Imported(2), kVornEvents - 1);
    EXPECT_EQ(Rows(), kPlainEvents + kVornEvents);
    EXPECT_EQ(Rows("Source_ID = 1"), 2);
    EXPECT_EQ(Column("COUNT(*)", "1 GROUP BY Zelm, CH, TimeStamp HAVING COUNT(*) > 1"),
              std::vector<std::string>{});
    EXPECT_EQ(g_ZelmAlive[0], -1);
    EXPECT_EQ(g_ZelmAlive[1], -1);
    EXPECT_EQ(vorn->OpenEventQueries(), 0u) << "closed after the list";
}

// Both recorders restart while the client runs, and their lists then hold
// events of the time they were away from the client (after the newest one
// already synchronised, before the client's last search): each family's
// new events are in the event log within one sync interval of the recorder
// answering, once. The plain recorder asks in the channel-list form, as
// the demo's does, without the operator's manual preparation.
TEST_F(EventListSyncEndToEnd, EventsOfRestartedRecordersArriveWithinOneSyncInterval) {
    constexpr int kOld = 6, kAway = 5;
    const int64_t now = rt::GetClock().Now().sec;
    const auto events = [&](int64_t from, int n) {
        std::vector<simrec::LoggedEvent> list;
        for (int k = 0; k < n; ++k)
            list.push_back({static_cast<uint16_t>(k % 4 + 1), 2001, 0, from + 60 * k});
        return list;
    };
    const std::vector<simrec::LoggedEvent> oldPlain = events(now - 7200, kOld),
                                           oldVorn = events(now - 5400, kOld);
    // A plain recorder of the channel-list form and a Vorn one, each with its
    // old events.
    const auto restart = [&](std::unique_ptr<simrec::SimRecorder>& r, std::vector<simrec::LoggedEvent> list) {
        simrec::RecorderSetup setup;
        setup.name = setup.address = r->Address();
        setup.vtcPort = r->VtcPort();
        setup.httpPort = r->HttpPort();
        setup.accounts = {{"admin", eventstest::kSimPassword}};
        for (uint16_t c = 1; c <= 4; ++c) setup.channels.push_back({c, "", true, {}, false});
        setup.events = std::move(list);
        r.reset();
        r = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        return r->Start(&why) == rt::kSuccess ? ::testing::AssertionSuccess()
                                              : ::testing::AssertionFailure() << why;
    };
    ASSERT_TRUE(restart(plain, oldPlain));
    ASSERT_TRUE(restart(vorn, oldVorn));
    g_ZelmInfo[0].bZelm_CEventSupport = 0;
    Exec("DELETE FROM EventLog");
    ASSERT_TRUE(eventstest::LoadServiceOnComponents(service));
    const auto until = [&](const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    };
    ASSERT_TRUE(until([&] { return Imported(1) == kOld && Imported(2) == kOld; }, 70s))
        << "plain " << Imported(1) << ", vorn " << Imported(2);
    // The Vorn recorder's groups searched again and finished: its last
    // search ran after the events of its time away.
    ASSERT_TRUE(until([&] { return Rows("Zelm = 2 AND bFinish = 0") == 0; }, 30s));
    const int64_t searched = rt::GetClock().Now().sec;

    // Both restart with what they logged while away.
    std::vector<simrec::LoggedEvent> plainList = oldPlain, vornList = oldVorn;
    for (const auto& e : events(now - 1800, kAway)) plainList.push_back(e);
    for (const auto& e : events(now - 1500, kAway)) vornList.push_back(e);
    ASSERT_LT(now - 1500 + 60 * kAway, searched);
    ASSERT_TRUE(restart(plain, plainList));
    ASSERT_TRUE(restart(vorn, vornList));
    const auto answering = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        until([&] { return Imported(1) == kOld + kAway; },
              std::chrono::seconds(EventListSyncZelm::kMinWaitSec + EventListSyncZelm::kAnsweredAfterSec)))
        << "plain " << Imported(1);
    EXPECT_TRUE(until([&] { return Imported(2) == kOld + kAway; },
                      std::chrono::seconds(EventListSyncVorn::kQueryEverySec + 15)))
        << "vorn " << Imported(2);
    const auto took =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - answering);
    RecordProperty("seconds_after_restart", int(took.count()));
    EXPECT_EQ(Column("COUNT(*)", "1 GROUP BY Zelm, CH, TimeStamp HAVING COUNT(*) > 1"),
              std::vector<std::string>{});
    EXPECT_EQ(Rows(), 2 * (kOld + kAway));
}

}  // namespace

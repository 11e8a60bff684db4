// End to end on the real components: two simulated recorders logged events
// while the client was not running (one of each also reached the client
// live before it stopped); the service window starts, and within a minute
// every missed event is in the event log once, imported (Source_ID 0), and
// the live ones are not doubled. A plain recorder (event search) on
// 127.0.0.2 and a Vorn-family recorder (query session) on 127.0.0.3.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>

#include "client/service/Form_Service.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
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
    Form_COM& com = Form_COM::Instance();
    com.Host().SetMyVornControl();
    const auto start = std::chrono::steady_clock::now();
    Form_Service::LoadInput in;
    in.host = &com.Host();
    in.dravik = &com.Real()->Dravik();
    ASSERT_TRUE(service.Form_Load(in));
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

}  // namespace

// End to end on the real components: a plain recorder's motion record over
// the remote-host link the service window's start opened (127.0.0.2) and a
// Vorn-family recorder's motion notification over its session (127.0.0.3)
// each become one event-log row, the profile's notification line and a
// trigger string that reaches every registered window; a link that was
// dropped and came back keeps its id.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>

#include "client/service/Form_Service.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/runtime/WarningSound.h"
#include "common/runtime/clsEventCtrl.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/events/EventsTestSupport.h"
#include "tests/client/events/ServiceOnComponents.h"
#include "tests/client/events/SimRecorders.h"

using namespace std::chrono_literals;

namespace {

struct Window : IEventReceiver {
    std::vector<std::string> received;
    void EventReceive(const std::string& triggerstr) override { received.push_back(triggerstr); }
};

struct Silent : SoundPlayer {
    void Play(const std::string&) override {}
};

class EventIntakeEndToEnd : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        clock_.Set({});  // the components run on the time of day
        tamblet::CGI_SetDiagnostics(false);
        SetEventSound(&silent);
        g_SendQueues.Clear();
        plain = eventstest::StartSimRecorder("127.0.0.2");
        vorn = eventstest::StartSimRecorder("127.0.0.3");
        ASSERT_TRUE(plain && vorn);
        Configure(0, "Zelm", *plain);
        Configure(1, "CaddowVorn", *vorn);
        // Profile 1 mails the channel events.
        g_EventTrigger = {};
        g_EventTrigger[6].Mail_1 = -1;
        for (int k = 1; k <= 3; ++k) {
            g_ListenServer[k] = {};
            g_ListenServer[k].sMailFrom = g_ListenServer[k].sFTPserverIP = g_ListenServer[k].sAlertIP =
                "Empty";
        }
        g_ListenServer[1].sMailFrom = "station@site.test";
        Form_COM::Install(RealComponents::Factory(&service), &service);
    }
    void TearDown() override {
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        SetEventSound(nullptr);
        g_SendQueues.Clear();
        tamblet::CGI_SetDiagnostics(true);
        EventsTest::TearDown();
    }
    static void Configure(int r, const std::string& type, const simrec::SimRecorder& at) {
        eventstest::PointAt(Recorder(r, type, 4), at).bSub_CH_Cam_MD_Enabled[0] = -1;
    }
    // Runs the event loop until `done` or `limit`; true when done.
    static bool Until(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    std::vector<std::string> Mails() const {
        std::vector<std::string> texts;
        for (const MailLine& m : g_SendQueues.mail) texts.push_back(m.text);
        return texts;
    }

    Silent silent;
    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain, vorn;
};

TEST_F(EventIntakeEndToEnd, AMotionEventOfEachFamilyReachesEveryWindowOnce) {
    ASSERT_TRUE(eventstest::LoadServiceOnComponents(service));
    Window viewer, monitor;
    ScopedEventReceiver viewerIn("Form_MainViewer", &viewer);
    ScopedEventReceiver monitorIn("Form_EventMonitor", &monitor);
    service.Reg_Form("Form_MainViewer");
    service.Reg_Form("Form_EventMonitor");
    const auto both = [&](std::size_t n) {
        return [&, n] { return viewer.received.size() >= n && monitor.received.size() >= n; };
    };

    // The plain recorder's motion on channel 1, over its link.
    EXPECT_EQ(g_ZelmInfo[0].lRemoteHostID, 1);
    ASSERT_TRUE(Until([&] { return plain->OpenSessions() >= 1; }, 20s)) << "the link did not log in";
    const auto now = static_cast<int32_t>(rt::GetClock().Now().sec);
    ASSERT_EQ(plain->PushEvent({static_cast<uint32_t>(now - 10), 8193, 0, 0, 0, 1, 0}), 1);
    ASSERT_TRUE(Until(both(1), 5s));
    EXPECT_EQ(viewer.received, (std::vector<std::string>{"0,MD," + std::to_string(now - 10) + ",0"}));
    EXPECT_EQ(monitor.received, viewer.received);

    // The Vorn-family recorder's motion on channel 1, over its session.
    ASSERT_TRUE(Until([&] { return vorn->Services() >= 1; }, 20s)) << "no session to the Vorn recorder";
    ASSERT_EQ(vorn->NotifyServices(4097, R"(<Notify><Event Channel="1" Time=")" + std::to_string(now - 5) +
                                             R"(" Type="2001" Index="0"/></Notify>)"),
              1);
    ASSERT_TRUE(Until(both(2), 5s));
    EXPECT_EQ(viewer.received.back(), "64,MD," + std::to_string(now - 5) + ",0");
    EXPECT_EQ(monitor.received, viewer.received);

    EXPECT_EQ(Column("Event_Mode || '/' || Zelm || '/' || CH || '/' || Source_ID", "1"),
              (std::vector<std::string>{"MD/1/1/1", "MD/2/1/1"}));
    EXPECT_EQ(Mails(), (std::vector<std::string>{"NVR -1 CH-1 Motion Detection from Camera",
                                                 "NVR -2 CH-1 Motion Detection from Camera"}));

    // The plain recorder drops the link; it logs in again under the same id.
    // The record is pushed again every half second until it arrives: a
    // push may meet the dropped session, and a repetition triggers nothing.
    plain->DropSessions();
    auto next = std::chrono::steady_clock::now();
    ASSERT_TRUE(Until(
        [&] {
            if (std::chrono::steady_clock::now() >= next) {
                plain->PushEvent({static_cast<uint32_t>(now - 2), 1, 0, 0, 0, 1, 0});
                next += 500ms;
            }
            return both(3)();
        },
        30s))
        << "the link did not come back";
    EXPECT_EQ(viewer.received.back(), "0,DI," + std::to_string(now - 2) + ",0");
    EXPECT_EQ(Rows("Zelm = 1"), 2);
    // Nothing more arrives: one string per event.
    Until([] { return false; }, 2s);
    EXPECT_EQ(viewer.received.size(), 3u);
    EXPECT_EQ(monitor.received, viewer.received);
}

}  // namespace

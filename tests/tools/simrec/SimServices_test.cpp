// The simulated recorder's service links against the system's own session
// control: its login against the recorder's accounts, commands answered from
// the recorder's table, notifications as the control's events, and a new
// login after the recorder drops every connection.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;

struct Events : DVornControlCOMEvents {
    std::vector<long> statuses;
    std::vector<std::string> responses, events;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnResponse(long, const std::string& text) override { responses.push_back(text); }
    void OnNotifyEvent(long, const std::string& text) override { events.push_back(text); }
};

TEST(SimServices, ASessionControlLogsInIsAnsweredNotifiedAndComesBackAfterADrop) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    simrec::RecorderSetup setup;
    setup.accounts = {{"admin", "test-secret"}};
    setup.channels = {{1, testclips::kClipH264, true, {}}};
    simrec::SimRecorder rec(setup);
    rec.SetHandler(4100, [](simrec::SimRecorder&, const simrec::Command& c) {
        return simrec::Reply{0, "<Name>sim-" + std::to_string(c.Param("CH", -1)) + "</Name>", false};
    });
    {
        // The control first, as in the main client: its start sizes the media pools.
        auto control = CreateVornControl();
        ASSERT_EQ(rec.Start(), rt::kSuccess);
        Events sink;
        control->Advise(&sink);
        // Ticks and steps the clock (the control connects once a second).
        auto tickUntil = [&](auto done) {
            for (int i = 0; i < 400; ++i) {
                control->Tick();
                if (done()) return true;
                std::this_thread::sleep_for(10ms);
                if (i % 10 == 9) clock.Advance(1s);
            }
            return done();
        };
        const long id = control->ConnectService(rec.Address(), rec.VtcPort(), "admin", "test-secret", "test");
        ASSERT_EQ(id, 0);
        ASSERT_TRUE(tickUntil([&] { return control->ServiceStatus(id) == 9; }));

        EXPECT_EQ(control->SendRequest(id, false, R"(<CMD ID="4100"><Param><CH>3</CH></Param></CMD>)"), "1");
        ASSERT_TRUE(tickUntil([&] { return !sink.responses.empty(); }));
        EXPECT_EQ(sink.responses[0],
                  R"(<RESPONSE TYPE="CMD" ID="4100" RET="0"><Name>sim-3</Name></RESPONSE>)");
        EXPECT_EQ(rec.NotifyServices(4097, "<EVENT CH=\"1\">begins</EVENT>"), 1);
        ASSERT_TRUE(tickUntil([&] { return !sink.events.empty(); }));
        EXPECT_EQ(sink.events[0], "<EVENT CH=\"1\">begins</EVENT>");

        sink.statuses.clear();
        rec.DropSessions();
        ASSERT_TRUE(tickUntil([&] { return sink.statuses.size() >= 2 && sink.statuses.back() == 9; }));
        EXPECT_EQ(sink.statuses.front(), 0);
        control->Advise(nullptr);
    }
    for (const auto& e : rec.Requests()) EXPECT_EQ(e.text.find("test-secret"), std::string::npos);
    rec.Stop();
    rt::SetClock(nullptr);
}

}  // namespace

// The session control against the simulated recorder: its service links are
// set up and logged in (status 9), a notification of the recorder reaches
// the host, and requests are answered by the recorder's handlers, blocking
// and not.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "session/VornControlCOM.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;

struct Sink : DVornControlCOMEvents {
    std::vector<long> statuses;
    std::map<long, long> channelStatus;  // channel → its last notified status word
    void OnNotifyChannelStatus(long, long channel, long status) override { channelStatus[channel] = status; }
    std::vector<std::string> events, responses;
    void OnNotifyServiceStatus(long, long status) override { statuses.push_back(status); }
    void OnNotifyEvent(long, const std::string& text) override { events.push_back(text); }
    void OnResponse(long, const std::string& text) override { responses.push_back(text); }
};

class SimRecorderServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        simrec::RecorderSetup setup;
        setup.http = false;
        setup.accounts = {{"admin", "test-pass"}};
        setup.channels = {{1, testclips::kClipH264, true, {}}, {2, testclips::kClipH264, true, {}}};
        // Channel 2 records from long before the start to long after it.
        setup.channels[1].recordings = {{1'000'000'000, 4'000'000'000}};
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string error;
        ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
        control = CreateVornControl();
        control->Advise(&sink);
    }
    void TearDown() override {
        control.reset();
        recorder.reset();
    }
    // Ticks the control as its host does until `done` holds (bounded).
    template <class Pred>
    bool TickUntil(Pred done, std::chrono::milliseconds limit = 20s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            control->Tick();
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<DVornControlCOM> control;
    Sink sink;
};

TEST_F(SimRecorderServicesTest, TheSessionControlLogsInGetsNotificationsAndReplies) {
    const long id = control->ConnectService(recorder->Address(), recorder->VtcPort(), "admin", "test-pass",
                                            "Caddow Feltmark");
    ASSERT_GE(id, 0);
    // The status changes before its notice reaches the sink at a later tick:
    // wait for the notice.
    ASSERT_TRUE(TickUntil([&] { return !sink.statuses.empty() && sink.statuses.back() == 9; }))
        << ::testing::PrintToString(sink.statuses);
    EXPECT_EQ(control->ServiceStatus(id), 9);
    EXPECT_EQ(sink.statuses, (std::vector<long>{16, 9}));
    EXPECT_EQ(recorder->Services(), 1u);
    bool loginSeen = false;
    for (const auto& r : recorder->Requests())
        loginSeen |= r.kind == simrec::LoggedRequest::Command && r.id == 4107 && r.user == "admin";
    EXPECT_TRUE(loginSeen);

    EXPECT_EQ(recorder->NotifyServices(4097, R"(<EVENT CH="1" Type="1">begins</EVENT>)"), 1);
    ASSERT_TRUE(TickUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.events[0], R"(<EVENT CH="1" Type="1">begins</EVENT>)");

    // A blocking request waits for its own reply; another one's reply comes
    // through the host's tick.
    const std::string open =
        control->SendRequest(id, true, R"(<CMD ID="20481"><UserData>7</UserData></CMD>)");
    EXPECT_NE(open.find(R"(RET="0")"), std::string::npos) << open;
    EXPECT_NE(open.find("<GroupID>1</GroupID>"), std::string::npos) << open;
    EXPECT_EQ(recorder->GroupTime(1), -1);
    EXPECT_EQ(control->SendRequest(id, false, R"(<CMD ID="20482"><Param><GroupID>1</GroupID></Param></CMD>)"),
              "1");
    ASSERT_TRUE(TickUntil([&] { return !sink.responses.empty(); }));
    EXPECT_NE(sink.responses[0].find(R"(ID="20482" RET="0")"), std::string::npos) << sink.responses[0];
}

// The session control's channel notifications come from its poll of the
// recorder's channel states: every connected channel is reported (1
// connected, 8 recording), and a channel that loses its camera is reported
// again at the next poll.
TEST_F(SimRecorderServicesTest, TheSessionControlHearsEveryChannelsStateAndItsChanges) {
    const long id = control->ConnectService(recorder->Address(), recorder->VtcPort(), "admin", "test-pass",
                                            "Caddow Feltmark");
    ASSERT_GE(id, 0);
    ASSERT_TRUE(TickUntil([&] { return sink.channelStatus.size() >= 2; }))
        << ::testing::PrintToString(sink.channelStatus);
    EXPECT_EQ(sink.channelStatus, (std::map<long, long>{{1, 1}, {2, 8}}));
    recorder->SetChannelConnected(1, false);
    ASSERT_TRUE(TickUntil([&] { return sink.channelStatus[1] == 0; }, 30s));
    EXPECT_EQ(sink.channelStatus[2], 8);
}

}  // namespace

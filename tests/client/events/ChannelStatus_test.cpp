// The main viewer's "/camstatus.cgi" answers: what is stored, what an event's
// mark holds back, and when nothing is stored.
#include <gtest/gtest.h>

#include "client/events/ChannelStatus.h"
#include "common/command/ChannelStateHold.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

class ChannelStatusTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        Recorder(3, "Zelm", 4);
        g_iSelectedZelmNo = 4;
        g_ZelmInfo[3].lChannelStatus = {5, 5, 5, 5};
    }
    // Channel `slot` marked by an event `ago` seconds before now.
    void Marked(std::size_t slot, int32_t ago) {
        g_ZelmInfo[3].lStatusTime[slot] = ChannelStateHold::Now() - ago;
    }
    std::vector<int32_t> States() const {
        const auto& s = g_ZelmInfo[3].lChannelStatus;
        return {s[0], s[1], s[2], s[3]};
    }
};

TEST_F(ChannelStatusTest, AnEventMarkHoldsTenSecondsUnlessTheStateIsAboveEight) {
    Marked(0, 10);  // held
    Marked(1, 10);  // held, but 9 comes
    Marked(2, 11);  // no longer held
    ChannelStatus::GetNVRStatus(3, 2, "OK\r\n1,9,2,0\r\n");
    EXPECT_EQ(States(), (std::vector<int32_t>{5, 9, 2, 0}));
}

TEST_F(ChannelStatusTest, AnswersThatStoreNothingOrPartOnly) {
    struct Case {
        int16_t selected;
        const char* reply;
        std::vector<int32_t> states;
    };
    const Case cases[] = {
        {0, "OK\n1,1,1,1", {5, 5, 5, 5}},      // no recorder chosen
        {4, "ERR\n1,1,1,1", {5, 5, 5, 5}},     // no "OK"
        {4, "OK", {5, 5, 5, 5}},               // no states line
        {4, "OK\n2,2", {2, 2, 5, 5}},          // fewer states than channels
        {4, "OK\n1,x,1,1,1,1", {1, 5, 1, 1}},  // unreadable item skipped; extra items ignored
        {2, "OK\n0,0,0,0", {0, 0, 0, 0}},      // another recorder chosen: still this one's answer
    };
    for (const Case& c : cases) {
        g_ZelmInfo[3].lChannelStatus = {5, 5, 5, 5};
        g_iSelectedZelmNo = c.selected;
        ChannelStatus::GetNVRStatus(3, 0, c.reply);
        EXPECT_EQ(States(), c.states) << c.reply;
    }
}

}  // namespace

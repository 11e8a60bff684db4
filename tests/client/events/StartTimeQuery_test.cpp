// The first-recording-time query on stand-in requests and a stepped clock:
// one channel a tick per plain recorder, one command for the others, the
// replies, what is asked again and when the query ends.
#include <gtest/gtest.h>

#include "client/events/StartTimeQuery.h"
#include "common/command/Module_XML.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

class StartTimeQueryTest : public eventstest::EventsTest {
protected:
    int16_t flag = -1;
    int completed = 0;
    StartTimeQuery query{requests, flag, log.Fn(), [this] { ++completed; }};
};

// Only channel 9 of 16 has a camera: eight ticks pass over the others, the
// ninth asks camera 9, and once answered the recorder runs to its end.
TEST_F(StartTimeQueryTest, AChannelOfSixteenIsAskedOnItsOwnTick) {
    Recorder(3, "Zelm", 16, {9});
    g_ZelmAlive[3] = -1;
    for (int tick = 1; tick <= 8; ++tick) ASSERT_TRUE(query.Timer_GetStartTime());
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(g_StartTimeQuery[3].iNextCH, 8);
    query.Timer_GetStartTime();
    EXPECT_EQ(requests.Take(),
              std::vector<std::string>{
                  "cgi 3 /system/searchpb.cgi?camera=9&numbofseg=1&ret=ok searchpb,3-8 searchpb 10"});
    EXPECT_EQ(g_StartTimeQuery[3].bWaiting, -1);
    query.Timer_GetStartTime();
    EXPECT_EQ(g_StartTimeQuery[3].iNextCH, 9) << "waiting: nothing moves";
    // 2025-03-31 23:59:58 to 2025-04-01 00:00:01, read as UTC.
    query.GetRecStartTime(3, 8, "OK\r\n9:2025:3:31:23:59:58:2025:4:1:0:0:1:1\r\n");
    EXPECT_EQ(g_ZelmInfo[3].lFirstRecTime[8], 1743465598);
    EXPECT_EQ(g_ZelmInfo[3].lLastRecTime[8], 1743465601);
    for (int tick = 0; tick < 6; ++tick) query.Timer_GetStartTime();
    EXPECT_EQ(flag, -1);
    query.Timer_GetStartTime();
    EXPECT_EQ(flag, 0) << "16 reached: done";
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(g_StartTimeQuery[3].iNextCH, 0);
    EXPECT_TRUE(requests.sent.empty());
}

TEST_F(StartTimeQueryTest, WithNoRecorderReachableItEndsOnTheFirstTick) {
    Recorder(0, "Zelm", 4);
    query.Timer_GetStartTime();
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(completed, 1);
    query.Timer_GetStartTime();
    EXPECT_EQ(completed, 1) << "nothing more until the flag is set again";
    g_bClosing = -1;
    EXPECT_FALSE(query.Timer_GetStartTime());
}

TEST_F(StartTimeQueryTest, OtherRecordersGetOneCommandForAllTheirChannels) {
    Recorder(1, "CaddowVorn", 3, {1, 3});
    Recorder(2, "Zelm300", 2);
    g_ZelmAlive[1] = g_ZelmAlive[2] = -1;
    requests.refuse = true;
    query.Timer_GetStartTime();
    const std::vector<std::string> sent = requests.Take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0],
              "xml 1 GetChannelInfo " +
                  Module_XML::TransmitBody("<CMD ID=\"28680\"><UserData>GetChannelInfo,1</UserData><Param>"
                                           "<CHList><CH>1</CH><CH>3</CH></CHList></Param></CMD>"));
    EXPECT_EQ(sent[1].rfind("xml 2 GetChannelInfo ", 0), 0u);
    // A refused command marks the recorder waiting; it counts as done.
    EXPECT_EQ(g_StartTimeQuery[1].bWaiting, 0) << "cleared when the query ended";
    EXPECT_EQ(flag, 0);
}

// Replies that leave the times alone; the mark clears except for an answer
// about another channel, which is not the answer to the request: that
// channel is asked again 30 s after the request, as is one never answered.
TEST_F(StartTimeQueryTest, RepliesAndWhatIsAskedAgain) {
    Recorder(0, "Zelm", 8);
    g_ZelmAlive[0] = -1;
    g_ZelmInfo[0].lFirstRecTime.fill(-1);
    struct Case {
        const char* reply;
        int16_t waiting;
    };
    const Case cases[] = {
        {"ERROR\r\n", 0},                                     // no "OK"
        {"OK\r\n3:2025:1:1:0:0:0:2025:1:2:0:0:0:0\r\n", 0},   // nothing recorded
        {"OK\r\n3:2025:13:1:0:0:0:2025:1:2:0:0:0:1\r\n", 0},  // no such date
        {"OK\r\n3:2025:1:1\r\n", 0},                          // short
        {"OK\r\n5:2025:1:1:0:0:0:2025:1:2:0:0:0:1\r\n", -1},  // channel 5 for channel 3
    };
    for (const Case& c : cases) {
        g_StartTimeQuery[0] = {0, 2};
        query.Timer_GetStartTime();
        ASSERT_EQ(requests.Take().size(), 1u) << c.reply;
        query.GetRecStartTime(0, 2, c.reply);
        EXPECT_EQ(g_StartTimeQuery[0].bWaiting, c.waiting) << c.reply;
        EXPECT_EQ(g_ZelmInfo[0].lFirstRecTime[2], -1) << c.reply;
        EXPECT_EQ(g_ZelmInfo[0].lFirstRecTime[4], -1) << c.reply;
    }
    EXPECT_EQ(log.Count("answered channel 5 to a request for channel 3"), 1u);
    EXPECT_EQ(log.Count("Form_Service - GetRecStartTime"), 3u);  // unreadable: short, bad date, channel 5
    // Still waiting for channel 3: asked again 30 s after the request.
    Step(30);
    query.Timer_GetStartTime();
    EXPECT_TRUE(requests.Take().empty());
    Step(1);
    query.Timer_GetStartTime();
    const std::vector<std::string> again = requests.Take();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].find("camera=3&"), std::string::npos);
    // Never answered: the same again.
    Step(31);
    query.Timer_GetStartTime();
    EXPECT_EQ(requests.Take(), again);
}

// The last channel's request is awaited like any other: its lost reply is
// asked again every 30 s until it comes, and only then does the query end.
TEST_F(StartTimeQueryTest, ALostReplyOfTheLastChannelIsAskedAgainUntilAnswered) {
    for (const int channels : {1, 4}) {
        SCOPED_TRACE(channels);
        Recorder(0, "Zelm", channels);
        g_ZelmAlive[0] = -1;
        flag = -1;
        completed = 0;
        for (int c = 0; c < channels; ++c) {
            query.Timer_GetStartTime();
            ASSERT_EQ(requests.Take().size(), 1u) << c;
            if (c + 1 < channels) query.GetRecStartTime(0, int16_t(c), "ERROR\r\n");
        }
        const std::string last = "camera=" + std::to_string(channels) + "&";
        for (int lost = 0; lost < 3; ++lost) {
            query.Timer_GetStartTime();
            EXPECT_EQ(flag, -1) << "a reply is awaited";
            EXPECT_TRUE(requests.Take().empty());
            Step(StartTimeQuery::kAskAgainSec + 1);
            query.Timer_GetStartTime();
            const std::vector<std::string> again = requests.Take();
            ASSERT_EQ(again.size(), 1u) << lost;
            EXPECT_NE(again[0].find(last), std::string::npos) << again[0];
        }
        query.GetRecStartTime(0, int16_t(channels - 1),
                              "OK\r\n" + std::to_string(channels) + ":2025:1:1:0:0:0:2025:1:2:0:0:0:1\r\n");
        query.Timer_GetStartTime();
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(g_ZelmInfo[0].lFirstRecTime[size_t(channels - 1)], 1735689600);
    }
}

}  // namespace

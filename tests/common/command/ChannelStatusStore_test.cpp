// The channel status store: each writer's rule against a channel an event
// wrote a moment ago, long ago, or "in the future" after the clock was set
// back; the camstatus answer's refusals; held versus fresh.
#include "common/command/ChannelStatusStore.h"

#include "tests/common/command/CommandTest.h"

#include <gtest/gtest.h>

namespace {

using ChannelStatusStore::AnswerResult;
using ChannelStatusStore::Writer;

class StoreTest : public testsupport::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        AddRecorder(2, 4, false);
    }
    ZelmInfo& Z() { return g_ZelmInfo[2]; }
    int32_t Now() { return int32_t(clock_.Now().sec); }
};

// Before: channel 1 of recorder index 2 holds `before` written `age` seconds
// ago by an event; the writer offers `code` with recorder 3 chosen.
struct Case {
    Writer writer;
    int age;
    int32_t before;
    int32_t code;
    bool stored;
};

TEST_F(StoreTest, EachWriterKeepsItsRule) {
    const Case cases[] = {
        // The overview's answers and the session's notifications always win.
        {Writer::OverviewAnswer, 3, 1, 2, true},
        {Writer::SessionNotify, 3, 99, 1, true},
        // The main viewer's answers yield to a fresh event unless above 8.
        {Writer::ViewerAnswer, 10, 1, 2, false},
        {Writer::ViewerAnswer, 10, 1, 9, true},
        {Writer::ViewerAnswer, 10, 99, 1, false},
        {Writer::ViewerAnswer, 11, 1, 2, true},
        // GetCHSt yields to any fresh event, whatever the codes.
        {Writer::StatusReply, 0, 99, 2, false},
        {Writer::StatusReply, 10, 1, 0, false},
        {Writer::StatusReply, 11, 1, 0, true},
        // A time ahead of now (the clock was set back) holds nothing.
        {Writer::StatusReply, -3600, 1, 0, true},
        {Writer::ViewerAnswer, -3600, 1, 0, true},
        // Event intake for the chosen recorder always writes.
        {Writer::EventIntake, 2, 1, 8193, true},
    };
    for (const Case& c : cases) {
        Z().lChannelStatus[1] = c.before;
        Z().lStatusTime[1] = Now() - c.age;
        const int32_t timeBefore = Z().lStatusTime[1];
        EXPECT_EQ(ChannelStatusStore::Store(c.writer, 2, 1, c.code, 3), c.stored)
            << int(c.writer) << " age " << c.age << " code " << c.code;
        EXPECT_EQ(Z().lChannelStatus[1], c.stored ? c.code : c.before);
        EXPECT_EQ(Z().lStatusTime[1], c.writer == Writer::EventIntake ? Now() : timeBefore)
            << "only event intake stamps the time";
    }
}

TEST_F(StoreTest, OnlyTheChosenRecorderTakesEventsAndViewerAnswers) {
    EXPECT_FALSE(ChannelStatusStore::Store(Writer::EventIntake, 2, 0, 99, 0));
    EXPECT_FALSE(ChannelStatusStore::Store(Writer::EventIntake, 2, 0, 99, 2)) << "recorder 2 is index 1";
    EXPECT_FALSE(ChannelStatusStore::Store(Writer::ViewerAnswer, 2, 0, 9, 0));
    EXPECT_EQ(Z().lChannelStatus[0], 0);
    // A viewer answer for another recorder than the chosen one still counts.
    EXPECT_TRUE(ChannelStatusStore::Store(Writer::ViewerAnswer, 2, 0, 9, 7));
    for (auto [rec, ch] : {std::pair{-1, 0}, {16, 0}, {2, -1}, {2, 64}})
        EXPECT_FALSE(ChannelStatusStore::Store(Writer::SessionNotify, int16_t(rec), int16_t(ch), 1));
}

TEST_F(StoreTest, HeldIsFreshWithACodeOfEightOrLess) {
    Z().lStatusTime[0] = Now() - 10;
    for (auto [code, held] : {std::pair{8, true}, {9, false}, {99, false}, {0, true}}) {
        Z().lChannelStatus[0] = code;
        EXPECT_EQ(ChannelStatusStore::Held(2, 0, Now()), held) << code;
    }
    Z().lChannelStatus[0] = 1;
    EXPECT_FALSE(ChannelStatusStore::Held(2, 0, Now() + 1)) << "11 seconds";
    EXPECT_FALSE(ChannelStatusStore::Held(2, 0, Now() - 20)) << "ahead of now";
}

TEST_F(StoreTest, CamStatusAnswersStoreTheSecondLineOrNothing) {
    Z().lStatusTime[1] = Now() - 5;
    Z().lChannelStatus[1] = 3;
    std::string why;
    EXPECT_EQ(ChannelStatusStore::StoreCamStatusAnswer(Writer::ViewerAnswer, 2, "OK\r\n1,2,99,0,16,5,\r\n", 1,
                                                       &why),
              AnswerResult::Stored);
    EXPECT_EQ(Z().lChannelStatus[0], 1);
    EXPECT_EQ(Z().lChannelStatus[1], 3) << "held by the event";
    EXPECT_EQ(Z().lChannelStatus[2], 99);
    EXPECT_EQ(Z().lChannelStatus[3], 0);
    EXPECT_EQ(Z().lChannelStatus[4], 0) << "beyond the recorder's four channels";

    const PerChannel<int32_t> before = Z().lChannelStatus;
    const std::pair<std::string, AnswerResult> refused[] = {
        {"ok\n1,1,1,1", AnswerResult::NoOk},
        {"OK\n1,x,1,1", AnswerResult::Malformed},
        {"OK\n1,,1,1", AnswerResult::Malformed},
        {"OK\n1,99999999999,1,1", AnswerResult::Malformed},
    };
    for (const auto& [answer, result] : refused) {
        why.clear();
        EXPECT_EQ(ChannelStatusStore::StoreCamStatusAnswer(Writer::ViewerAnswer, 2, answer, 1, &why), result)
            << answer;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(ChannelStatusStore::StoreCamStatusAnswer(Writer::ViewerAnswer, 2, "OK\n9,9,9,9", 0),
              AnswerResult::NotChosen);
    EXPECT_EQ(Z().lChannelStatus, before) << "a refused answer changes nothing";
    EXPECT_EQ(ChannelStatusStore::StoreCamStatusAnswer(Writer::OverviewAnswer, 2, "OK\n7,7", 0),
              AnswerResult::Stored);
    EXPECT_EQ(Z().lChannelStatus[1], 7) << "the overview ignores the hold";
    EXPECT_EQ(ChannelStatusStore::StoreCamStatusAnswer(Writer::OverviewAnswer, 2, "OK", 0),
              AnswerResult::Stored)
        << "no second line: nothing to store";
}

}  // namespace

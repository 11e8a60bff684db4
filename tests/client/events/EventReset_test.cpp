// Events awaiting reset: the list's empty form, the reset of an entry (the
// control told, the event-log row marked, the list compacted, the grids
// rebuilt), and an index outside the list.
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/events/EventReset.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

struct FakeResetCalls : ResetCalls {
    std::vector<std::string> calls;
    void DravikResetEvent(int32_t gc, int32_t kind, int32_t trigger) override {
        calls.push_back("reset " + std::to_string(gc) + " " + std::to_string(kind) + " " +
                        std::to_string(trigger));
    }
    void RefreshResetLists() override { calls.push_back("refresh"); }
};

class ResetTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        NonResetEvents::Clear();
        Recorder(0, "Zelm");
        Recorder(1, "Zelm");
    }
    void TearDown() override {
        NonResetEvents::Clear();
        EventsTest::TearDown();
    }
    std::vector<std::string> Waiting() const {
        std::vector<std::string> out;
        for (const NonResetEventItem& e : g_NonResetEvents)
            out.push_back(std::to_string(e.bReset) + " " + e.sType + " " + std::to_string(e.iChannel) + " " +
                          std::to_string(e.lTimestamp) + " " + std::to_string(e.iTriggerID));
        return out;
    }
    FakeResetCalls calls;
};

TEST_F(ResetTest, ResettingTheMiddleOfThreeKeepsTheOthersInOrder) {
    ASSERT_TRUE(NonResetEvents::Empty());
    ASSERT_EQ(g_NonResetEvents.size(), 1u) << "the empty list is one entry marked reset";
    // A trigger id beyond 16 bits stays whole.
    NonResetEvents::Append(1, 100, "THREAT", 70000);
    NonResetEvents::Append(66, 200, "OBJECT_LOSS", 5);
    NonResetEvents::Append(2, 300, "THREAT", 6);
    Add({.mode = "OBJECT_LOSS", .zelm = 2, .ch = 3, .time = 200, .trigger = 5});
    Add({.mode = "OBJECT_LOSS", .zelm = 2, .ch = 3, .time = 200, .trigger = 9});  // another trigger id
    Add({.mode = "THREAT", .zelm = 1, .ch = 2, .time = 100, .trigger = 70000});

    EventReset::ResetEvent(calls, 1, "OBJECT_LOSS", 66, 200, 5);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"reset 66 8 5", "refresh"}));
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"0 THREAT 1 100 70000", "0 THREAT 2 300 6"}));
    EXPECT_EQ(Column("lTriggerID || '/' || bReset", "bReset <> 0"), (std::vector<std::string>{"5/-1"}));

    calls.calls.clear();
    EventReset::ResetEvent(calls, 0, "THREAT", 1, 100, 70000);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"reset 1 4 70000", "refresh"}));
    EXPECT_EQ(Column("lTriggerID", "bReset <> 0").size(), 2u);
    // The last one: the list is empty again. Its row is not in the log: nothing changes there.
    EventReset::ResetEvent(calls, 0, "THREAT", 2, 300, 6);
    EXPECT_TRUE(NonResetEvents::Empty());
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"-1  0 0 0"}));
    EXPECT_EQ(Column("lTriggerID", "bReset <> 0").size(), 2u);
}

TEST_F(ResetTest, KindsAndBadIndexes) {
    EXPECT_EQ(EventReset::ResetKind("THREAT"), 4);
    EXPECT_EQ(EventReset::ResetKind("OBJECT_LOSS"), 8);
    EXPECT_EQ(EventReset::ResetKind("MD"), 0);
    NonResetEvents::Append(0, 10, "THREAT", 1);
    EXPECT_THROW(EventReset::ResetEvent(calls, 1, "THREAT", 0, 10, 1), std::out_of_range);
    EXPECT_THROW(EventReset::ResetEvent(calls, -1, "THREAT", 0, 10, 1), std::out_of_range);
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_EQ(Waiting(), (std::vector<std::string>{"0 THREAT 0 10 1"})) << "nothing changed";
}

}  // namespace

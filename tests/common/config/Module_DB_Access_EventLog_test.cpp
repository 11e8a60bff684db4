/*
 * Checks the operations that write the event log: adding events, changing them, marking them
 * finished and storing those of one tick together. The tests add events through the fixture, run
 * an operation and read the table back with Column or Rows, so they see the stored values and not
 * just the return codes. An event is known by its kind, recorder, channel, time, source and
 * trigger id. A second event with the same six values is refused, and moving an event in time must
 * keep to that rule too.
 */
#include "common/config/Module_DB_Access_EventLog.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/common/config/EventLogTest.h"

using namespace Module_DB_Access;
using testsupport::EventLogTest;
using testsupport::TestEvent;
using Strings = std::vector<std::string>;

TEST_F(EventLogTest, AnEventIsAddedOnceForEachIdentity) {
    // Both sorts of quote stand in the kind, so a statement that pasted the text in without
    // escaping would fail or store something else.
    const TestEvent e{.mode = "It's \"odd\"",
                      .zelm = 2,
                      .ch = 7,
                      .time = 5000,
                      .trigger = 9,
                      .picture = "/p/a.jpg",
                      .segStart = 4000,
                      .segEnd = 6000,
                      .finish = 0};
    EXPECT_EQ(Add(e), kEventAdded);
    EXPECT_EQ(Add(e), kEventExists);
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Column("Event_Mode"), Strings{"It's \"odd\""}) << "stored exactly as passed";
    EXPECT_EQ(
        Column(
            "sPicPath || '/' || lSegStime || '/' || lSegEtime || '/' || bFinish || '/' || bReset || '/' || "
            "lSendTime"),
        Strings{"/p/a.jpg/4000/6000/0/0/0"})
        << "not reset and at once eligible for a picture";
    // Each of the six identity values makes another event.
    auto other = e;
    other.trigger = 10;
    EXPECT_EQ(Add(other), kEventAdded);
    // Starting from e again each time keeps the difference to a single identity value.
    other = e;
    other.source = 0;
    EXPECT_EQ(Add(other), kEventAdded);
    other = e;
    other.mode = "it's \"odd\"";
    EXPECT_EQ(Add(other), kEventAdded) << "kinds compare as exact text";
    other = e;
    other.ch = 8;
    EXPECT_EQ(Add(other), kEventAdded);
    // The first event and its four variants; the refused repeat left no row.
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(EventLogTest, AFailedWriteIsReportedAndLogged) {
    Exec("DROP TABLE EventLog");
    EXPECT_EQ(Add({}), kEventTableMissing);
    EXPECT_EQ(LogCount("Module_DB_Access - SetEventLog"), 1u);
    // A closed connection is opened again for the write.
    Exec(
        "CREATE TABLE EventLog (Event_Mode TEXT, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, "
        "lAlarmPeakTimeInSec, lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, lSegEtime, bFinish CHECK "
        "(0))");
    // CHECK (0) refuses every row. SQLite reports this and a duplicate key under the same primary
    // code for constraints, so that code alone cannot tell the caller which of the two happened.
    SharedConnection().Close();
    EXPECT_EQ(Add({}), kEventNotStored) << "a row the table refuses for another reason is not a duplicate";
    SharedConnection().Close();
    ReleaseDBObject();
    // The table still exists in the database, yet after ReleaseDBObject the write ends with the
    // same code as for a dropped table. A caller cannot tell the two cases apart by it.
    EXPECT_EQ(Add({}), kEventTableMissing);
}

TEST_F(EventLogTest, UpdateEventLogFindsItsRowByKind) {
    // Same recorder, channel and second: only kind and trigger id separate the two rows. The
    // update returns 1 when it changed its row, -2 when no row matched and 0 when the statement
    // failed.
    Add({.mode = "MD", .time = 100, .trigger = 5});
    Add({.mode = "THREAT", .time = 100, .trigger = 7});
    // Kind 0 ignores the trigger id and sets the peak values and picture.
    EXPECT_EQ(UpdateEventLog(0, "MD", 1, 1, 100, 1, 11, 12, 13, "/pic.jpg", 999, -1), 1);
    // The call passed trigger 999 against the stored 5, and -1 as its last argument; the row was
    // found anyway and bReset stayed 0.
    EXPECT_EQ(
        Column(
            "lAlarmPeakValue || ',' || lAlarmPeakTimeInSec || ',' || lAlarmCntInInterval || ',' || sPicPath "
            "|| ',' || bReset",
            "Event_Mode = 'MD'"),
        Strings{"11,12,13,/pic.jpg,0"});
    // Kind 1 needs the trigger id and sets only bReset.
    EXPECT_EQ(UpdateEventLog(1, "THREAT", 1, 1, 100, 1, 1, 1, 1, "/x", 8, -1), -2);
    EXPECT_EQ(UpdateEventLog(1, "THREAT", 1, 1, 100, 1, 1, 1, 1, "/x", 7, -1), 1);
    // The peak values of 1 and the path "/x" were passed as well, but the row keeps 0 and no
    // picture.
    EXPECT_EQ(
        Column("bReset || ',' || lAlarmPeakValue || ',' || ifnull(sPicPath, '')", "Event_Mode = 'THREAT'"),
        Strings{"-1,0,"});
    EXPECT_EQ(UpdateEventLog(0, "MD", 1, 1, 100, 0, 1, 1, 1, "", 0, 0), -2) << "another source";
    Exec("DROP TABLE EventLog");
    EXPECT_EQ(UpdateEventLog(0, "MD", 1, 1, 100, 1, 1, 1, 1, "", 0, 0), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - UpdateEventLog"), 1u);
}

TEST_F(EventLogTest, ClearResetMarksOnlyUnresetEvents) {
    ClearReset();  // nothing to do
    Add({.time = 1});
    Add({.time = 2});
    Exec("UPDATE EventLog SET bReset = -1 WHERE TimeStamp = 2");
    // The mark of 77 on both rows shows that ClearReset leaves lSendTime alone.
    Exec("UPDATE EventLog SET lSendTime = 77");
    ClearReset();
    EXPECT_EQ(Column("bReset || ',' || lSendTime"), (Strings{"-1,77", "-1,77"}));
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(EventLogTest, UpdateEventPathKeepsAnExistingPicture) {
    // Three events of one channel at one second, of which only the last has a picture.
    Add({.zelm = 2, .ch = 3, .time = 50});
    Add({.mode = "DI", .zelm = 2, .ch = 3, .time = 50});
    Add({.mode = "THREAT", .zelm = 2, .ch = 3, .time = 50, .picture = "/had.jpg"});
    // A GlobalChannel: recorder index 1, channel index 2.
    UpdateEventPath(64 + 2, 50, "/new.jpg", 0, 0);
    EXPECT_EQ(Column("sPicPath"), (Strings{"/new.jpg", "/new.jpg", "/had.jpg"}))
        << "one picture serves every event of the channel at that second";
    // With a fourth argument other than 0, the first is a plain channel number and the fifth the
    // recorder number: channel 3 of recorder 2. All its events have a picture by now, so nothing
    // changes.
    UpdateEventPath(3, 50, "/other.jpg", -1, 2);
    UpdateEventPath(3, 51, "/other.jpg", -1, 2);  // no such event
    EXPECT_EQ(Column("sPicPath"), (Strings{"/new.jpg", "/new.jpg", "/had.jpg"}));
    Add({.zelm = 2, .ch = 4, .time = 50});
    // Here 1 selects the addressing by number just as -1 did above.
    UpdateEventPath(4, 50, "/by-number.jpg", 1, 2);
    EXPECT_EQ(Column("sPicPath", "CH = 4"), Strings{"/by-number.jpg"});
}

TEST_F(EventLogTest, UpdateEventTimeMovesTheEventOnlyWhenTheNewTimeIsFree) {
    // UpdateEventTime takes indexes and finds the stored numbers through g_ZelmInfo: index 2 and 4
    // stand for recorder 3, channel 5.
    g_ZelmInfo[2].iZelm_Num = 3;
    g_ZelmInfo[2].iSub_Channel[4] = 5;
    Add({.mode = "CUSTOM", .zelm = 3, .ch = 5, .time = 100, .trigger = 42});
    UpdateEventTime(2, 4, 41, 100, 200);  // another trigger
    UpdateEventTime(2, 4, 42, 100, 200);
    EXPECT_EQ(Column("TimeStamp"), Strings{"200"});
    // Time 100 is free again after the move, so the same event can be added; moving it to 200
    // would now meet the first one.
    Add({.mode = "CUSTOM", .zelm = 3, .ch = 5, .time = 100, .trigger = 42});
    UpdateEventTime(2, 4, 42, 100, 200);
    EXPECT_EQ(Column("TimeStamp"), (Strings{"200", "100"})) << "no duplicate arises";
    // Recorder indexes end at 15, so 16 is logged and no event moves.
    UpdateEventTime(16, 0, 42, 100, 300);
    EXPECT_EQ(LogCount("Module_DB_Access - UpdateEventTime"), 1u);
    // The array is global and outlives the test, so the entry is put back.
    g_ZelmInfo[2] = ZelmInfo{};
}

TEST_F(EventLogTest, UpdateSendTimeDefersTheEventsWithoutPicture) {
    Add({.zelm = 1, .ch = 2, .time = 10, .picture = "/a.jpg"});
    Add({.mode = "DI", .zelm = 1, .ch = 2, .time = 10});
    Add({.mode = "THREAT", .zelm = 1, .ch = 2, .time = 10});
    // Only the two events without a picture are put off to 500; the first keeps 0.
    UpdateSendTime(10, 1, 2, 500);
    EXPECT_EQ(Column("lSendTime"), (Strings{"0", "500", "500"}));
    Add({.zelm = 1, .ch = 3, .time = 10, .picture = "/b.jpg"});
    UpdateSendTime(10, 1, 3, 600);
    EXPECT_EQ(Column("lSendTime", "CH = 3"), Strings{"600"}) << "all have a picture: the first";
}

TEST_F(EventLogTest, SetEventFinishMarksTheSegmentsEvents) {
    // For recorder 4 and the segment 100 to 200, the first two events lie exactly on the two ends
    // and count. The third belongs to a segment that ends at 250, the fourth lies one second past
    // the end, and the fifth is another recorder's.
    Add({.zelm = 4, .time = 100, .source = 0, .segStart = 100, .segEnd = 200, .finish = 0});
    Add({.zelm = 4, .ch = 2, .time = 200, .source = 0, .segStart = 100, .segEnd = 200, .finish = 0});
    Add({.zelm = 4, .ch = 3, .time = 150, .source = 0, .segStart = 100, .segEnd = 250, .finish = 0});
    Add({.zelm = 4, .ch = 4, .time = 201, .source = 0, .segStart = 100, .segEnd = 200, .finish = 0});
    Add({.zelm = 5, .time = 150, .source = 0, .segStart = 100, .segEnd = 200, .finish = 0});
    // A segment whose end lies before its start marks nothing.
    SetEventFinish(4, 200, 100);
    EXPECT_EQ(Rows("bFinish = -1"), 0);
    SetEventFinish(4, 100, 200);
    EXPECT_EQ(Column("bFinish"), (Strings{"-1", "-1", "0", "0", "0"}));
}

TEST_F(EventLogTest, TheEventsOfATickAreStoredTogetherByItsCommit) {
    {
        EventLogTick tick;
        EXPECT_EQ(Add({.time = 1}), kEventAdded);
        EXPECT_EQ(Add({.time = 2}), kEventAdded);
        EXPECT_EQ(Add({.time = 1}), kEventExists) << "a duplicate leaves the others of the tick alone";
        EXPECT_EQ(tick.Commit(), 1);
    }
    {
        // kEventAdded inside a tick is not final: without Commit the event is gone when the tick
        // leaves its scope, so time 3 is missing below.
        EventLogTick dropped;  // e.g. the program ends before the tick's commit
        EXPECT_EQ(Add({.time = 3}), kEventAdded);
    }
    EXPECT_EQ(Column("TimeStamp"), (Strings{"1", "2"}));
    EXPECT_EQ(LogCount(), 0u);
}

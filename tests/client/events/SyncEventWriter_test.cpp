// The writer of synchronised plain-family events into the real event log:
// names by form, one entry a tick, nothing twice, unreadable entries
// dropped without stopping the rest.
#include <gtest/gtest.h>

#include "client/events/SyncEventWriter.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

using SyncEventWriter::GetTriggerEventType;

TEST(SyncEventWriter, EventTypeNames) {
    const std::vector<std::pair<int32_t, std::string>> names = {
        {1, "DI"},
        {3, "DI"},
        {2001, "MD"},
        {2002, "THREAT"},
        {2006, "OBJECT_LOSS_RESET"},
        {2011, "FACE_COUNT"},
        {4001, "MANUAL"},
        {2010, "2010"},
        {3002, "3002"},
        {-5, "-5"},
    };
    for (const auto& [code, name] : names) EXPECT_EQ(GetTriggerEventType(code), name) << code;
}

class WriterTest : public eventstest::EventsTest {};

TEST_F(WriterTest, EachEntryIsStoredOnceAsAnImportedEvent) {
    Recorder(0, "Zelm").bZelm_CEventSupport = -1;                       // event-search entries
    Recorder(1, "Zelm");                                                // per-type and channel-list entries
    Add({.mode = "MD", .zelm = 1, .ch = 2, .time = 500, .source = 1});  // received live before
    for (const char* entry :
         {"1:2:8193:0:500:0",  // the live event again: not written
          "1:2:12290:2002:510:0", "1:3:2:0:520:0", "1:3:77:0:530:0", "2:1:MANUAL_RECORD:540",
          "2:x:MD:550",  // unreadable: dropped
          "2:4:MD:560", "2:4:MD:560"})
        SyncEventArray::Append(entry);
    int ticks = 0;
    while (!SyncEventArray::Empty() && ticks < 20) {
        ASSERT_TRUE(SyncEventWriter::Timer_Process());
        ++ticks;
    }
    EXPECT_EQ(ticks, 8) << "one entry a tick";
    EXPECT_EQ(Column("Event_Mode || '/' || Zelm || '/' || CH || '/' || TimeStamp", "Source_ID = 0"),
              (std::vector<std::string>{"THREAT/1/2/510", "DI/1/3/520", "77/1/3/530", "MANUAL/2/1/540",
                                        "MD/2/4/560"}));
    EXPECT_EQ(Rows("Source_ID = 0 AND bFinish <> 0 AND lTriggerID = 0 AND COALESCE(sPicPath, '') = ''"), 5);
    EXPECT_EQ(Rows(), 6);
    g_bClosing = -1;
    EXPECT_FALSE(SyncEventWriter::Timer_Process());
}

}  // namespace

#include "common/config/Module_DB_Access_RecIndex.h"

#include "common/config/Module_DB_Access_RecIndexRows.h"
#include "common/runtime/modTimeZone.h"

#include "common/runtime/Module_PublicFunction_Time.h"
#include "tests/common/config/RecIndexFixture.h"

using namespace Module_DB_Access;
using Module_PublicFunction::UnixToTimeString;
using testsupport::kHour0;
using testsupport::kNow;
using testsupport::StoredRow;

namespace {

class RecIndexSyncTest : public testsupport::RecIndexTest {
protected:
    // The event-log table belongs to the event log's own schema; a minimal
    // stand-in when it is not there yet.
    void EnsureEventLog() {
        Exec(
            "CREATE TABLE IF NOT EXISTS EventLog (Event_Mode TEXT, Zelm SMALLINT, CH SMALLINT, "
            "Source_ID SMALLINT, TimeStamp INTEGER)");
    }
    std::vector<std::pair<int, int32_t>> Events() {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(),
                     "SELECT Zelm, CH, TimeStamp FROM EventLog ORDER BY Zelm, CH, TimeStamp");
        std::vector<std::pair<int, int32_t>> events;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            events.emplace_back(rs.Field("Zelm").ToInt32() * 100 + rs.Field("CH").ToInt32(),
                                rs.Field("TimeStamp").ToInt32());
        }
        return events;
    }
};

const std::string kEmptyHourMap(360, '0');

StoredRow Finished(int ch, int32_t begin, int32_t returnTime = kNow) {
    return {ch, begin, begin + 3600, kEmptyHourMap, returnTime, UnixToTimeString(begin)};
}

}  // namespace

TEST_F(RecIndexSyncTest, RowCountsFallBackToTheUnfinishedTable) {
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelm(0), 0);
    Put(false, 1, kHour0, kHour0 + 3600, "1");
    Put(false, 2, kHour0, kHour0 + 3600, "1");
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelm(0), 2);
    Put(true, 1, kHour0, kHour0 + 3600, kEmptyHourMap);
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelm(0), 1);
    EXPECT_EQ(LogCount(), 0u);
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelm(16), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - CheckAnyRecSyncDataCountForZelm"), 1u);
}

TEST_F(RecIndexSyncTest, ChannelsStillWithoutFinishedRows) {
    auto& recorder = g_ZelmInfo[0];
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelmAllCH(0), "");
    // Channels 2..9 have a first recording time; 3 has finished rows, 5 no
    // address; 1 has -1 and 10 has 0, which never qualify.
    recorder.lFirstRecTime.fill(0);
    recorder.lFirstRecTime[0] = -1;
    for (int ch = 2; ch <= 9; ++ch) recorder.lFirstRecTime[static_cast<size_t>(ch - 1)] = kHour0;
    recorder.sSub_CH_IP[4].clear();
    Put(true, 3, kHour0, kHour0 + 3600, kEmptyHourMap);
    Put(false, 2, kHour0, kHour0 + 3600, "1");
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelmAllCH(0), "2,4,6,7");
    recorder.iZelm_Maxchannel = 4;
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelmAllCH(0), "2,4");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(RecIndexSyncTest, SixtyFourHoursWithoutVideoBecomeFinishedAtOnce) {
    for (int i = 0; i < 70; ++i) Put(false, 1 + i % 2, kHour0 + 3600 * i, kHour0 + 3600 * (i + 1), "0", 5);
    Put(false, 1, kHour0 - 7200, kHour0 - 3600, "1");

    EXPECT_EQ(proTransferZeroSegment(1), 64);
    EXPECT_EQ(g_ZelmInfo[0].lLastZeroTransfer, kNow);
    const auto finished = Rows(true);
    ASSERT_EQ(finished.size(), 64u);
    // The newest 64 went first; each is a full hour without video confirmed now.
    for (const auto& row : finished) {
        EXPECT_GE(row.lBeginTime, kHour0 + 3600 * 6);
        EXPECT_EQ(row, Finished(row.CH, row.lBeginTime));
    }
    EXPECT_EQ(Rows(false).size(), 7u);

    // Within a day the transfer does not run again ...
    SetNow(kNow + 86399);
    EXPECT_EQ(proTransferZeroSegment(1), 0);
    EXPECT_EQ(Rows(false).size(), 7u);
    // ... unless a part without video was stored in between.
    SaveRECSegmentSplitToDB(Entry(kHour0 - 14400, kHour0 - 7200), 3, "10");
    EXPECT_EQ(g_ZelmInfo[0].lLastZeroTransfer, 0);
    EXPECT_EQ(proTransferZeroSegment(1), 6);
    EXPECT_EQ(Rows(false).size(), 2u);  // the two hours with video
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(RecIndexSyncTest, LongerStretchesWithoutVideoAreCut) {
    // Only whole hours (or whole days) are settled; what is left of the
    // stretch stays an unfinished row without video, and a stretch shorter
    // than an hour stays as it is while the walk goes on.
    struct Case {
        const char* name;
        int32_t span;
        int16_t result;
        std::vector<StoredRow> finished, unfinished;
    };
    const int32_t b = kHour0;
    const StoredRow older{2, b - 7200, b - 3600, "0", 0, ""};
    const auto zeroRest = [](int32_t begin, int32_t end) {
        return StoredRow{1, begin, end, "0", kNow, UnixToTimeString(begin)};
    };
    const std::vector<Case> cases = {
        {"two hours", 7200, -1, {Finished(1, b), Finished(1, b + 3600)}, {older}},
        {"an hour and a half", 5400, -1, {Finished(1, b)}, {zeroRest(b + 3600, b + 5400), older}},
        {"half an hour", 1800, 2, {Finished(2, b - 7200)}, {{1, b, b + 1800, "0", 0, ""}}},
        {"twenty minutes", 1200, 2, {Finished(2, b - 7200)}, {{1, b, b + 1200, "0", 0, ""}}},
        {"a whole day",
         86400,
         -1,
         [&] {
             std::vector<StoredRow> rows;
             for (int j = 0; j < 24; ++j) rows.push_back(Finished(1, b + 3600 * j));
             return rows;
         }(),
         {older}},
        {"three days",
         3 * 86400,
         -1,
         {},
         {zeroRest(b, b + 86400), zeroRest(b + 86400, b + 2 * 86400), zeroRest(b + 2 * 86400, b + 3 * 86400),
          older}},
        {"a day and a half",
         86400 + 43200,
         -1,
         {},
         {zeroRest(b, b + 86400), zeroRest(b + 86400, b + 86400 + 43200), older}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM RecData0001");
        Exec("DELETE FROM RecDataNoFinished0001");
        g_ZelmInfo[0].lLastZeroTransfer = 0;
        Put(false, 1, b, b + c.span, "0");
        // An older one-hour row waits for the next run after a cut.
        Put(false, 2, b - 7200, b - 3600, "0");
        EXPECT_EQ(proTransferZeroSegment(1), c.result);
        EXPECT_EQ(Rows(true), c.finished);
        EXPECT_EQ(Rows(false), c.unfinished);
    }
    Exec("DELETE FROM RecDataNoFinished0001 WHERE CH = 1 AND lBeginTime > " + std::to_string(b));
    // A day row is itself cut into hours by a later run.
    g_ZelmInfo[0].lLastZeroTransfer = 0;
    EXPECT_EQ(proTransferZeroSegment(1), -1);
    EXPECT_EQ(Rows(true).size(), 24u);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(RecIndexSyncTest, AFailedSettlingKeepsTheRowAndWhatWasMovedBefore) {
    Put(false, 1, kHour0 + 3600, kHour0 + 7200, "0");
    Put(false, 2, kHour0, kHour0 + 3600, "0");
    // The second row's finished hour cannot be written.
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON RecData0001 WHEN NEW.CH = 2 "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_EQ(proTransferZeroSegment(1), 2);
    EXPECT_EQ(LogCount("Module_DB_Access - proTransferZeroSegment"), 1u);
    EXPECT_EQ(Rows(true), (std::vector<StoredRow>{Finished(1, kHour0 + 3600)}));
    EXPECT_EQ(Rows(false), (std::vector<StoredRow>{{2, kHour0, kHour0 + 3600, "0", 0, ""}}));
}

TEST_F(RecIndexSyncTest, TheNewestEndedStretchAndItsChannels) {
    RecSyncItem entry = Entry(0, 0, 777);
    entry.sCHList = "9";
    EXPECT_FALSE(GetFrontTimeNoFinishItem(entry, 0));
    EXPECT_EQ(entry.sCHList, "");
    EXPECT_EQ(entry.lReturnTime, 777);

    // The newest ended row is a known hour without video: it is settled, and
    // nothing is left to ask.
    Put(false, 4, kNow - 3600, kNow - 2, "1");
    Put(false, 1, kNow - 3601, kNow - 1, "0", 3);
    Put(false, 2, kNow - 3600, kNow, "1");  // not ended yet
    EXPECT_FALSE(GetFrontTimeNoFinishItem(entry, 0));
    EXPECT_EQ(Rows(true), (std::vector<StoredRow>{Finished(1, kNow - 3601)}));
    // The next call finds the one that ended a second earlier.
    EXPECT_TRUE(GetFrontTimeNoFinishItem(entry, 0));
    EXPECT_EQ(entry.sCHList, "4");
    EXPECT_EQ(entry.lBeginTime, kNow - 3600);
    EXPECT_EQ(entry.lEndTime, kNow - 2);
    EXPECT_EQ(entry.lRequestTime, kNow);
    EXPECT_EQ(entry.lReturnTime, 0);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(RecIndexSyncTest, StretchesReachingPastNowGroupTheLeastRecentlyConfirmedChannels) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int32_t>> channels;  // channel, lReturnTime in row order
        std::string list;
        int32_t returnTime;
    };
    const std::vector<Case> cases = {
        {"smaller return time wins", {{1, 50}, {2, 40}}, "2", 40},
        {"equal return times are listed together", {{1, 50}, {2, 50}, {3, 60}}, "1,2", 50},
        {"a group not yet confirmed gives way", {{1, 0}, {2, 70}, {3, 70}}, "2,3", 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM RecDataNoFinished0001");
        // The walk goes by lEndTime and lBeginTime descending, rows of one
        // stretch by channel.
        for (const auto& [ch, ret] : c.channels) Put(false, ch, kNow - 7200, kNow + 3600, "1", ret);
        Put(false, 9, kNow - 9000, kNow + 3600, "1", 1);  // another stretch: passed over
        Put(false, 8, kNow - 1800, kNow + 1800, "1", 1);  // not longer than an hour
        RecSyncItem entry = Entry(0, 0);
        ASSERT_TRUE(GetFrontTimeNoFinishItem(entry, 1));
        EXPECT_EQ(entry.sCHList, c.list);
        EXPECT_EQ(entry.lReturnTime, c.returnTime);
        EXPECT_EQ(entry.lBeginTime, kNow - 7200);
        EXPECT_EQ(entry.lEndTime, kNow + 3600);
    }
}

TEST_F(RecIndexSyncTest, TheMostLaggingChannelsAndTheirNextStretch) {
    EXPECT_EQ(GetMaxTimeOfCHListForMinumValue(0), (std::vector<std::string>{"0"}));
    const int32_t end = kNow - 3 * 3600 - 1200;  // 3 h 20 min ago
    Put(true, 1, end - 3600, end, kEmptyHourMap, 50);
    Put(true, 2, end - 3600, end, kEmptyHourMap, 40);
    Put(true, 3, end - 3600, end, kEmptyHourMap, 40);
    Put(true, 4, end, end + 3600, kEmptyHourMap, 10);
    EXPECT_EQ(GetMaxTimeOfCHListForMinumValue(0),
              (std::vector<std::string>{std::to_string(end), "1", "2", "3"}));

    RecSyncItem item = GetDBNewestSegmentInCurrentTime(0, kNow, 0, -1);
    EXPECT_EQ(item.lHandleID, -1);
    EXPECT_EQ(item.lZelmNum, 1);
    EXPECT_EQ(item.sCHList, "2,3");
    EXPECT_EQ(item.lReturnTime, 40);
    EXPECT_EQ(item.lBeginTime, end);
    EXPECT_EQ(item.lEndTime, end + 3 * 3600);
    EXPECT_EQ(item.lRequestTime, 0);
    EXPECT_EQ(item.bInUse, 0);

    // After a failed command only the first channel is asked for.
    g_DeviceArray[0].lSyncBackoff = -3;
    EXPECT_EQ(GetDBNewestSegmentInCurrentTime(0, kNow, 0, -1).sCHList, "2");
    g_DeviceArray[0].lSyncBackoff = 0;

    // Two days behind: one day at most.
    item = GetDBNewestSegmentInCurrentTime(0, end + 2 * 86400, 0, -1);
    EXPECT_EQ(item.lEndTime, end + 86400);
    // Forty minutes behind: nothing to ask.
    item = GetDBNewestSegmentInCurrentTime(0, end + 2400, 0, -1);
    EXPECT_EQ(item.lHandleID, 0);
    EXPECT_EQ(item.lZelmNum, 0);
    EXPECT_EQ(item.sCHList, "");
    EXPECT_EQ(item.lEndTime, 0);

    // The unfinished table at the finished table's lagging end.
    Put(false, 3, end, end + 1800, "1", 5);
    Put(false, 2, end - 1800, end, "1", 9);
    item = GetDBNewestSegmentInCurrentTime(0, kNow, 0, 0);
    EXPECT_EQ(item.sCHList, "2");
    EXPECT_EQ(item.lReturnTime, 9);

    // Channels only.
    EXPECT_EQ(GetDBNewestSegmentInCurrentTime(0, kNow, 1, -1).sCHList, "1,2,3,4");
    EXPECT_EQ(GetDBNewestSegmentInCurrentTime(1, kNow, 1, -1).lZelmNum, 0);
    EXPECT_EQ(LogCount(), 0u);

    EXPECT_FALSE(GetMaxTimeOfCHListForMinumValue(16).has_value());
    EXPECT_EQ(GetDBNewestSegmentInCurrentTime(16, kNow, 0, -1).lZelmNum, 0);
}

TEST_F(RecIndexSyncTest, RetentionRemovesWhatTheRecorderNoLongerHolds) {
    EnsureEventLog();
    auto& recorder = g_ZelmInfo[0];
    recorder.lFirstRecTime.fill(0);
    const int32_t first = kHour0 + 42 * 60 + 10;  // 07:42:10 UTC
    recorder.lFirstRecTime[0] = first;            // channel 1
    recorder.lFirstRecTime[1] = -1;               // channel 2: not known yet
    recorder.lFirstRecTime[2] = 0;                // channel 3: the recorder reports nothing
    recorder.lFirstRecTime[3] = first;            // channel 4: no address
    recorder.sSub_CH_IP[3].clear();
    recorder.lFirstRecTime[4] = first + 3600;  // channel 5
    for (int ch = 1; ch <= 5; ++ch) {
        Put(true, ch, kHour0 - 3600, kHour0, kEmptyHourMap);
        Put(true, ch, kHour0, kHour0 + 3600, kEmptyHourMap);
        Put(false, ch, kHour0 - 3600, kHour0, "1");
        for (const int32_t t : {kHour0 - 1, kHour0, kHour0 + 3599})
            Insert("EventLog",
                   {{"Event_Mode", "MD"}, {"Zelm", int16_t{1}}, {"CH", int16_t(ch)}, {"TimeStamp", t}});
    }
    Insert("EventLog",
           {{"Event_Mode", "MD"}, {"Zelm", int16_t{2}}, {"CH", int16_t{1}}, {"TimeStamp", kHour0 - 1}});
    Exec("UPDATE RecData0001 SET bFinished = 0 WHERE CH = 5 AND lBeginTime = ?", {kHour0 - 3600});

    DelZelm_AllDateByTime("1");
    std::vector<std::pair<int, int32_t>> finished;
    for (const auto& row : Rows(true)) finished.emplace_back(row.CH, row.lBeginTime);
    EXPECT_EQ(finished, (std::vector<std::pair<int, int32_t>>{{1, kHour0},
                                                              {2, kHour0 - 3600},
                                                              {2, kHour0},
                                                              {3, kHour0 - 3600},
                                                              {3, kHour0},
                                                              {4, kHour0 - 3600},
                                                              {4, kHour0},
                                                              {5, kHour0 - 3600}}));  // not marked finished
    EXPECT_EQ(Rows(false).size(), 5u);
    const auto events = Events();
    EXPECT_EQ(events, (std::vector<std::pair<int, int32_t>>{{101, kHour0},
                                                            {101, kHour0 + 3599},
                                                            {102, kHour0 - 1},
                                                            {102, kHour0},
                                                            {102, kHour0 + 3599},
                                                            {103, kHour0 - 1},
                                                            {103, kHour0},
                                                            {103, kHour0 + 3599},
                                                            {104, kHour0 - 1},
                                                            {104, kHour0},
                                                            {104, kHour0 + 3599},
                                                            {201, kHour0 - 1}}));
    EXPECT_EQ(LogCount(), 0u);

    DelZelm_AllDateByTime("1;DROP TABLE EventLog");
    EXPECT_EQ(LogCount("Module_DB_Access - DelZelm_AllDateByTime"), 1u);
}

// A recorder whose channels have ids of their own (101..104 for the first
// four): the rows and events under those ids are the channels', those
// under the positions are not.
TEST_F(RecIndexSyncTest, ChannelIdsKeyTheRowsOfTheirChannels) {
    EnsureEventLog();
    auto& recorder = g_ZelmInfo[0];
    recorder.iZelm_Maxchannel = 4;
    recorder.lFirstRecTime.fill(0);
    for (int slot = 0; slot < 4; ++slot) {
        recorder.iSub_ChannelID[static_cast<size_t>(slot)] = static_cast<int16_t>(101 + slot);
        recorder.lFirstRecTime[static_cast<size_t>(slot)] = kHour0 + 60;
    }
    Put(true, 102, kHour0, kHour0 + 3600, kEmptyHourMap);
    Put(true, 1, kHour0, kHour0 + 3600, kEmptyHourMap);
    EXPECT_EQ(CheckAnyRecSyncDataCountForZelmAllCH(0), "101,103,104");

    for (const int ch : {1, 102}) {
        Put(true, ch, kHour0 - 3600, kHour0, kEmptyHourMap);
        Insert("EventLog",
               {{"Event_Mode", "MD"}, {"Zelm", int16_t{1}}, {"CH", int16_t(ch)}, {"TimeStamp", kHour0 - 1}});
    }
    DelZelm_AllDateByTime("1");
    std::vector<std::pair<int, int32_t>> finished;
    for (const auto& row : Rows(true)) finished.emplace_back(row.CH, row.lBeginTime);
    EXPECT_EQ(finished,
              (std::vector<std::pair<int, int32_t>>{{1, kHour0 - 3600}, {1, kHour0}, {102, kHour0}}));
    EXPECT_EQ(Events(), (std::vector<std::pair<int, int32_t>>{{101, kHour0 - 1}}));  // recorder 1, channel 1
}

// In the repeated autumn hour the local time names two moments; "now" is
// the clock's own UTC second, never the earlier reading an hour behind.
TEST_F(RecIndexSyncTest, NowIsTheTrueUtcTimeInTheRepeatedAutumnHour) {
    modTimeZone::SetRuleSource([] { return std::string("CET-1CEST,M3.5.0,M10.5.0/3"); });
    for (const int64_t utc : {int64_t{1729989000}, int64_t{1729992600}}) {  // 02:30 local, both times
        SetNow(utc);
        EXPECT_EQ(recindex::NowUTC(), utc);
    }
}

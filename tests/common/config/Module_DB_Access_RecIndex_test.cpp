#include "common/config/Module_DB_Access_RecIndex.h"

#include "tests/common/config/RecIndexFixture.h"

#include <array>

#include "common/runtime/Module_PublicFunction_Checks.h"

using namespace Module_DB_Access;
using testsupport::HourMap;
using testsupport::kHour0;
using testsupport::kNow;
using testsupport::StoredRow;

namespace {

class RecIndexWriteTest : public testsupport::RecIndexTest {};

const std::string kHourWithoutVideo(360, '0');

}  // namespace

TEST_F(RecIndexWriteTest, ReplyLinesAreStoredByTheShapeOfTheirSegment) {
    struct Case {
        const char* name;
        int32_t span;
        std::string map;
        std::vector<StoredRow> finished, unfinished;
    };
    const std::string withVideo = HourMap({0, 5, 359});
    const int32_t b = kHour0;
    const std::vector<Case> cases = {
        {"hour without video", 3600, "0", {{3, b, b + 3600, kHourWithoutVideo, kNow, "2010:3:5:7:0:0"}}, {}},
        {"hour with full map", 3600, withVideo, {{3, b, b + 3600, withVideo, kNow, "2010:3:5:7:0:0"}}, {}},
        {"hour with short map",
         3600,
         std::string(359, '1'),
         {},
         {{3, b, b + 3600, std::string(359, '1'), kNow, "2010:3:5:7:0:0"}}},
        {"hour not fetched yet", 3600, "1", {}, {{3, b, b + 3600, "1", kNow, "2010:3:5:7:0:0"}}},
        {"part hour", 1800, "1", {}, {{3, b, b + 1800, "1", kNow, "2010:3:5:7:0:0"}}},
        {"two hours",
         7200,
         "01",
         {{3, b, b + 3600, kHourWithoutVideo, kNow, "2010:3:5:7:0:0"}},
         {{3, b + 3600, b + 7200, "1", kNow, "2010:3:5:8:0:0"}}},
        {"one part longer than an hour", 5400, "1", {}, {{3, b, b + 5400, "1", kNow, "2010:3:5:7:0:0"}}},
        // 10799 / 3 rounds to 3600: the last part ends a second after the segment.
        {"parts rounded",
         10799,
         "101",
         {{3, b + 3600, b + 7200, kHourWithoutVideo, kNow, "2010:3:5:8:0:0"}},
         {{3, b, b + 3600, "1", kNow, "2010:3:5:7:0:0"},
          {3, b + 7200, b + 10800, "1", kNow, "2010:3:5:9:0:0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM RecData0001");
        Exec("DELETE FROM RecDataNoFinished0001");
        g_ZelmRecSyncArray.assign(2, RecSyncItem{});
        g_ZelmRecSyncArray[1] = Entry(b, b + c.span);
        g_ZelmInfo[0].lLastZeroTransfer = 777;
        g_ZelmInfo[0].bRecIndexFound = 0;

        EXPECT_EQ(SaveRECSynctoDB(1, 3, c.map), 1);
        EXPECT_EQ(g_ZelmRecSyncArray[1].sRecData, c.map);
        EXPECT_EQ(Rows(true), c.finished);
        EXPECT_EQ(Rows(false), c.unfinished);
        EXPECT_EQ(g_ZelmInfo[0].bRecIndexFound, -1);
        // Only a split part without video clears the once-a-day limit.
        EXPECT_EQ(g_ZelmInfo[0].lLastZeroTransfer,
                  c.span > 3600 && c.map.find('0') != std::string::npos ? 0 : 777);
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(RecIndexWriteTest, EmptyMapsFutureSegmentsAndBadIndexesStoreNothing) {
    g_VornRecSyncArray.assign(1, Entry(kHour0, kHour0 + 3600));
    EXPECT_EQ(SaveVornRECSynctoDB(0, 1, ""), 1);
    EXPECT_EQ(SaveVornRECSynctoDB(1, 1, "0"), 0);
    EXPECT_EQ(SaveRECSynctoDB(0, 1, "0"), 0);  // the plain table is empty
    EXPECT_EQ(LogCount("Module_DB_Access - SaveVornRECSynctoDB"), 1u);
    EXPECT_EQ(LogCount("Module_DB_Access - SaveRECSynctoDB"), 1u);

    // Split directly: an empty map still marks the recorder as indexed.
    SaveRECSegmentSplitToDB(Entry(kHour0, kHour0 + 3600), 1, "");
    EXPECT_EQ(g_ZelmInfo[0].bRecIndexFound, -1);

    // A segment beginning after now.
    SaveRECSegmentSplitToDB(Entry(kNow + 1, kNow + 3601), 1, "0");
    // A split whose later parts lie in the future keeps only the past ones.
    SaveRECSegmentSplitToDB(Entry(kNow - 3000, kNow + 4200), 2, "00");
    EXPECT_EQ(
        Rows(true),
        (std::vector<StoredRow>{{2, kNow - 3000, kNow + 600, kHourWithoutVideo, kNow, "2010:3:15:6:10:0"}}));
    EXPECT_TRUE(Rows(false).empty());

    // A recorder number outside 1..16 is a logged error.
    SaveRECSegmentSplitToDB(Entry(kHour0, kHour0 + 3600, kNow, 17), 1, "0");
    EXPECT_EQ(LogCount("Module_DB_Access - SaveRECSegmentSplitToDB"), 1u);
}

TEST_F(RecIndexWriteTest, NewRepliesReplaceTheRowsOfTheirHour) {
    const std::string first = HourMap({1}), second = HourMap({2});
    Put(false, 1, kHour0, kHour0 + 3600, "1", 5);
    SaveRecIndexToDB(Entry(kHour0, kHour0 + 3600, 10), 1, first);
    EXPECT_EQ(Rows(true), (std::vector<StoredRow>{{1, kHour0, kHour0 + 3600, first, 10, "2010:3:5:7:0:0"}}));
    EXPECT_TRUE(Rows(false).empty());

    SaveRecIndexToDB(Entry(kHour0, kHour0 + 3600, 20), 1, second);
    EXPECT_EQ(Rows(true), (std::vector<StoredRow>{{1, kHour0, kHour0 + 3600, second, 20, "2010:3:5:7:0:0"}}));

    // An incomplete reply for a finished hour waits beside it.
    SaveRecIndexToDB(Entry(kHour0, kHour0 + 3600, 30), 1, "1");
    EXPECT_EQ(Rows(true).size(), 1u);
    EXPECT_EQ(Rows(false), (std::vector<StoredRow>{{1, kHour0, kHour0 + 3600, "1", 30, "2010:3:5:7:0:0"}}));

    // A row of another end but the same channel and begin is replaced too.
    SaveRecIndexToDB(Entry(kHour0, kHour0 + 1800, 40), 1, "1");
    EXPECT_EQ(Rows(false), (std::vector<StoredRow>{{1, kHour0, kHour0 + 1800, "1", 40, "2010:3:5:7:0:0"}}));

    // Writing directly: a finished one-hour "0" is expanded, also for the caller.
    std::string map = "0";
    UpdateRECIndexToRECMDB(true, 1, 2, kHour0, kHour0 + 3600, map, 50, "x");
    EXPECT_EQ(map, kHourWithoutVideo);
    // A future begin only removes the old row.
    Put(false, 2, kNow + 60, kNow + 3660, "1");
    map = "1";
    UpdateRECIndexToRECMDB(false, 1, 2, kNow + 60, kNow + 3660, map, 50, "x");
    EXPECT_TRUE(Rows(false).size() == 1 && Rows(false)[0].CH == 1);

    DeleteRecSyncData(1, 1, kHour0, true);
    EXPECT_EQ(Rows(true).size(), 1u);  // channel 2's hour stays
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(RecIndexWriteTest, AFailedWriteKeepsTheRowsItWasToReplace) {
    Put(false, 1, kHour0, kHour0 + 3600, "1", 5);
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON RecData0001 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SaveRecIndexToDB(Entry(kHour0, kHour0 + 3600), 1, HourMap({1}));
    EXPECT_EQ(LogCount("Module_DB_Access - SaveRecIndexToDB"), 1u);
    EXPECT_EQ(Rows(false), (std::vector<StoredRow>{{1, kHour0, kHour0 + 3600, "1", 5, ""}}));

    Exec(
        "CREATE TRIGGER refuse2 BEFORE INSERT ON RecDataNoFinished0001 BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END");
    std::string map = "1";
    UpdateRECIndexToRECMDB(false, 1, 1, kHour0, kHour0 + 1800, map, 9, "x");
    EXPECT_EQ(LogCount("Module_DB_Access - UpdateRECIndexToRECMDB"), 1u);
    EXPECT_EQ(Rows(false), (std::vector<StoredRow>{{1, kHour0, kHour0 + 3600, "1", 5, ""}}));

    // A table that does not exist: logged, nothing else changes.
    Exec("DROP TABLE RecData0002");
    DeleteRecSyncData(2, 1, kHour0, true);
    EXPECT_EQ(LogCount("Module_DB_Access - DeleteRecSyncData"), 1u);
}

TEST_F(RecIndexWriteTest, AFailedCommandStampsTheFirstMatchingFinishedRowOnly) {
    Put(true, 1, kHour0, kHour0 + 3600, kHourWithoutVideo, 1);
    Put(true, 2, kHour0, kHour0 + 3600, kHourWithoutVideo, 2);
    Put(true, 3, kHour0, kHour0 + 3600, kHourWithoutVideo, 3);
    Put(false, 1, kHour0, kHour0 + 3600, "1", 4);
    UpdateReturnTimeToDB(1, "2,3", kHour0, kHour0 + 3600, 99);
    const auto rows = Rows(true);
    EXPECT_EQ(rows[0].lReturnTime, 1);
    // Exactly one of the two matching rows takes the time; the other keeps its own.
    EXPECT_TRUE((rows[1].lReturnTime == 99 && rows[2].lReturnTime == 3) ||
                (rows[1].lReturnTime == 2 && rows[2].lReturnTime == 99));
    EXPECT_EQ(Rows(false)[0].lReturnTime, 4);

    // A channel list that is not numbers never reaches the statement.
    UpdateReturnTimeToDB(1, "1) OR (1=1", kHour0, kHour0 + 3600, 55);
    EXPECT_EQ(LogCount("Module_DB_Access - UpdateReturnTimeToDB"), 1u);
    for (const auto& row : Rows(true)) EXPECT_NE(row.lReturnTime, 55);
}

TEST_F(RecIndexWriteTest, TheNewestFinishedBeginOfChannels) {
    EXPECT_EQ(FindRECfromDB(1, "1", "1,2"), -1);
    Put(true, 1, kHour0, kHour0 + 3600, kHourWithoutVideo);
    Put(true, 2, kHour0 + 7200, kHour0 + 10800, kHourWithoutVideo);
    Put(false, 1, kHour0 + 90000, kHour0 + 93600, "1");
    EXPECT_EQ(FindRECfromDB(1, "1", "1,2"), kHour0 + 7200);
    EXPECT_EQ(FindRECfromDB(0, "1", "1"), kHour0);
    EXPECT_EQ(FindRECfromDB(0, "1", "3"), -1);
    EXPECT_EQ(FindRECfromDB(2, "1", "1"), -1);
    EXPECT_EQ(LogCount(), 0u);
    EXPECT_EQ(FindRECfromDB(0, "1", "1 OR 1=1"), -1);
    EXPECT_EQ(FindRECfromDB(1, "x", "1"), -1);
    EXPECT_EQ(LogCount("Module_DB_Access - FindRECfromDB"), 2u);
}

TEST_F(RecIndexWriteTest, HourMapsOfALocalDay) {
    modTimeZone::SetRuleSource([] { return std::string("<+01>-1"); });  // local = UTC + 1 h
    // The local day 2010-03-06: UTC 2010-03-05 23:00 .. 2010-03-06 22:59:59.
    const int32_t dayBegin = kHour0 + 16 * 3600, dayEnd = dayBegin + 86399;
    Put(true, 1, dayBegin - 3600, dayBegin, HourMap({7}));  // ends exactly at the day's begin
    Put(true, 1, dayBegin, dayBegin + 3600, HourMap({1}));
    Put(true, 2, dayBegin, dayBegin + 3600, HourMap({2}));
    Put(true, 2, dayBegin + 5 * 3600, dayBegin + 6 * 3600, kHourWithoutVideo);
    Put(true, 3, dayBegin + 7 * 3600, dayBegin + 8 * 3600, HourMap({3}));  // channel not asked for
    Put(true, 1, dayEnd + 1, dayEnd + 3601, HourMap({4}));                 // the next day
    Put(false, 1, dayBegin + 3600, dayBegin + 7200, "1");                  // unfinished: not read

    g_RecHourMap[12] = "stale";
    EXPECT_EQ(GetRECfromDB(1, 1, "1,2", dayBegin, dayEnd), 1);
    for (size_t h = 0; h < 24; ++h) {
        SCOPED_TRACE(h);
        if (h == 0)
            EXPECT_EQ(g_RecHourMap[h], HourMap({1, 2}));
        else if (h == 5)
            EXPECT_EQ(g_RecHourMap[h], kHourWithoutVideo);
        else
            EXPECT_EQ(g_RecHourMap[h], "");  // 23:00 keeps nothing of the previous day's last hour
    }
    EXPECT_EQ(GetRECfromDB(0, 1, "1,2", dayBegin, dayEnd), 1);
    EXPECT_EQ(GetRECfromDB(0, 1, "2", dayBegin + 3600, dayEnd), 0);  // only an hour without video
    EXPECT_EQ(GetRECfromDB(0, 1, "1", dayBegin + 3600, dayBegin + 7200), 0);
    // A window that ends inside an hour still sees it; one that begins inside too.
    EXPECT_EQ(GetRECfromDB(0, 1, "1", dayBegin - 1800, dayBegin - 1), 1);
    EXPECT_EQ(GetRECfromDB(0, 1, "1", dayBegin + 1800, dayBegin + 2000), 1);

    // A day without finished rows.
    g_RecHourMap[3] = "stale";
    EXPECT_EQ(GetRECfromDB(1, 1, "1,2", dayBegin + 86400 * 3, dayEnd + 86400 * 3), 0);
    for (const auto& map : g_RecHourMap) EXPECT_EQ(map, "");
    g_RecHourMap[3] = "kept";
    EXPECT_EQ(GetRECfromDB(2, 1, "1", dayBegin, dayEnd), 0);
    EXPECT_EQ(g_RecHourMap[3], "kept");
    EXPECT_EQ(LogCount(), 0u);

    EXPECT_EQ(GetRECfromDB(1, 17, "1", dayBegin, dayEnd), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - GetRECfromDB"), 1u);
}

// On the days the clocks change, each finished hour lands in the local hour
// the zone rules give its begin, whatever offset the workstation has today:
// the spring day has no 02:00, the autumn day merges both 02:00 hours.
TEST_F(RecIndexWriteTest, HourMapsOfTheDaysTheClocksChange) {
    modTimeZone::SetRuleSource([] { return std::string("CET-1CEST,M3.5.0,M10.5.0/3"); });
    g_TimeDifference = 7200;  // the offset at start, summer time: never the rule here
    struct Day {
        int32_t begin;  // local midnight in UTC seconds
        int hours;
    };
    // 2010-03-28 (23 hours) and 2010-10-31 (25 hours).
    for (const Day day : {Day{1269730800, 23}, Day{1288476000, 25}}) {
        SCOPED_TRACE(day.begin);
        Module_DB_Access::SharedConnection().Execute("DELETE FROM " + Table(true));
        std::array<std::string, 24> expected;
        for (int k = 0; k < day.hours; ++k) {
            const int32_t begin = day.begin + k * 3600;
            const std::string map = HourMap({k});
            Put(true, 1, begin, begin + 3600, map);
            const int hour = modTimeZone::SplitDateTime(modTimeZone::UTCtoLocal({begin})).Hour;
            expected[static_cast<size_t>(hour)] =
                Module_PublicFunction::OROperation(expected[static_cast<size_t>(hour)], map);
        }
        EXPECT_EQ(GetRECfromDB(1, 1, "1", day.begin, day.begin + day.hours * 3600 - 1), 1);
        EXPECT_EQ(g_RecHourMap, expected);
    }
    EXPECT_EQ(g_RecHourMap[2], Module_PublicFunction::OROperation(HourMap({2}), HourMap({3})));
}

/*
 * Checks the operations that read the event log: searches, playback pages, counts, the points from
 * which synchronisation goes on, and the choice of the next event that needs a picture. Searches
 * and playback return a count and leave their elements in global lists, which the tests compare as
 * short texts. Picture fetching is different: it fills a job in g_EventSnapshotItem and puts the
 * chosen event off, so repeated calls and the fixture's clock now_ decide what comes next. Some
 * operations take recorder numbers from 1, others indexes from 0.
 */
#include "common/config/Module_DB_Access_EventQuery.h"

#include "common/config/EventSnapshotItem.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/SnapshotStorage.h"
#include "tests/common/config/EventLogTest.h"
#include "tests/common/runtime/FakeVolumes.h"

#include <algorithm>
#include <filesystem>
#include <limits>

using namespace Module_DB_Access;
using testsupport::EventLogTest;
using testsupport::TestEvent;
using Strings = std::vector<std::string>;

namespace {

// "mode/zelm/ch/time/source" of each element.
Strings Items(const std::vector<EventLogItem>& list) {
    // The texts keep the order of the list, so a comparison checks selection and sorting at once.
    // A blank element reads "/0/0/0/0".
    Strings out;
    for (const auto& e : list) {
        out.push_back(e.Event_Mode + "/" + std::to_string(e.Zelm) + "/" + std::to_string(e.CH) + "/" +
                      std::to_string(e.TimeStamp) + "/" + std::to_string(e.Source_ID));
    }
    return out;
}

}  // namespace

TEST_F(EventLogTest, GetEventDataSelectsByRecorderKindAndTime) {
    // The times are out of order on purpose, and at second 20 recorder 3 is added before recorder
    // 2: equal times must keep the order of adding.
    Add({.mode = "MD", .zelm = 1, .time = 30});
    Add({.mode = "DI", .zelm = 2, .time = 10, .source = 0});
    Add({.mode = "MD", .zelm = 3, .time = 20});
    Add({.mode = "MD", .zelm = 2, .ch = 5, .time = 20});
    Add({.mode = "DI", .zelm = 1, .time = 40});
    Add({.mode = "MD", .zelm = 1, .time = 50});  // outside the time range below
    // Selector -1 means all recorders, 0 those of the list, and a positive number that one
    // recorder whatever the list says: selector 1 with list "9" still finds recorder 1. A number
    // repeated in the list, as in "2,1,2", does not repeat its events.
    struct Case {
        int16_t selector;
        const char* mode;
        const char* list;
        Strings expected;
    };
    const Case cases[] = {
        {-1, "ALL", "", {"DI/2/1/10/0", "MD/3/1/20/1", "MD/2/5/20/1", "MD/1/1/30/1", "DI/1/1/40/1"}},
        {-1, "MD", "", {"MD/3/1/20/1", "MD/2/5/20/1", "MD/1/1/30/1"}},
        {0, "ALL", "1,2", {"DI/2/1/10/0", "MD/2/5/20/1", "MD/1/1/30/1", "DI/1/1/40/1"}},
        {0, "DI", "2,1,2", {"DI/2/1/10/0", "DI/1/1/40/1"}},
        {1, "ALL", "9", {"MD/1/1/30/1", "DI/1/1/40/1"}},
        {2, "MD", "", {"MD/2/5/20/1"}},
    };
    for (const auto& c : cases) {
        // A search without a hit leaves the old list in place, so a result left from the case
        // before could hide a failure.
        g_EventSearchList.clear();
        EXPECT_EQ(GetEventData(c.selector, c.mode, 0, 45, 100, c.list),
                  static_cast<int32_t>(c.expected.size()))
            << c.selector << " " << c.mode;
        EXPECT_EQ(Items(g_EventSearchList), c.expected) << c.selector << " " << c.mode;
    }
    // Nothing found: the previous result stays.
    const Strings before = Items(g_EventSearchList);
    // Selector 0 with an empty list means no recorder, not all of them.
    EXPECT_EQ(GetEventData(0, "ALL", 0, 45, 100, ""), 0);
    EXPECT_EQ(GetEventData(-1, "all", 0, 45, 100, ""), 0) << "\"ALL\" is recognised exactly";
    EXPECT_EQ(GetEventData(4, "ALL", 0, 45, 100, ""), 0);
    EXPECT_EQ(Items(g_EventSearchList), before);
    EXPECT_EQ(LogCount(), 0u);
    // A wrong separator spoils the whole list: even recorder 1 is not searched, and the old result
    // stays.
    EXPECT_EQ(GetEventData(0, "ALL", 0, 45, 100, "1;2"), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - GetEventData"), 1u);
    EXPECT_EQ(Items(g_EventSearchList), before);
}

// Recorder and channel lists take decimal digits only; any other part
// selects nothing and is logged.
TEST_F(EventLogTest, ListsThatAreNotDecimalDigitsSelectNothing) {
    // Recorders and channels 1, 2 and 16 are what a lenient conversion would make of the texts
    // below, such as 16 from "0x10" or 1 from "1.5". It would find events and fail the test.
    Add({.mode = "MD", .zelm = 1, .ch = 1, .time = 10});
    Add({.mode = "MD", .zelm = 2, .ch = 2, .time = 10});
    Add({.mode = "MD", .zelm = 16, .ch = 16, .time = 10});
    size_t logged = 0;
    for (const char* list : {"1.5", "0x10", " 2", "2 ", "+1", "1e0", "1,,2"}) {
        EXPECT_EQ(GetEventData(0, "ALL", 0, 45, 100, list), 0) << list;
        EXPECT_EQ(GetEventPlaybackData(1, list, 0, 45, 100), 0) << list;
        EXPECT_EQ(GetEventinTime(2, list, 0, 45), 0) << list;
        // GetEventData adds exactly one line per bad list, hence the running count.
        EXPECT_EQ(LogCount("Module_DB_Access - GetEventData"), ++logged) << list;
    }
    EXPECT_EQ(GetEventData(0, "ALL", 0, 45, 100, "16,2"), 2);
}

TEST_F(EventLogTest, GetEventDataTakesTheEarliestUpToTheLimit) {
    Exec("BEGIN");
    // The latest event is added first: times fall from 1000 to 751. The earliest hundred are
    // therefore 751 to 850, the last ones added.
    for (int32_t i = 0; i < 250; ++i) Add({.zelm = static_cast<int16_t>(1 + i % 3), .time = 1000 - i});
    Exec("COMMIT");
    EXPECT_EQ(GetEventData(-1, "ALL", 0, 2000, 100, ""), 100);
    ASSERT_EQ(g_EventSearchList.size(), 100u);
    EXPECT_EQ(g_EventSearchList.front().TimeStamp, 751);
    EXPECT_EQ(g_EventSearchList.back().TimeStamp, 850);
    // The limit holds for the merged result, not for each recorder. Each of the three has over 80
    // events, so taking them one after another would give other times.
    EXPECT_EQ(GetEventData(0, "ALL", 0, 2000, 100, "3,1,2"), 100) << "merged over the recorders";
    EXPECT_EQ(g_EventSearchList.front().TimeStamp, 751);
    EXPECT_EQ(g_EventSearchList.back().TimeStamp, 850);
    // A limit of -1 asks for all events.
    EXPECT_EQ(GetEventData(-1, "ALL", 0, 2000, -1, ""), 250);
    EXPECT_EQ(g_EventSearchList.size(), 250u);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(EventLogTest, GetEventDataFromAPositionPagesThroughOneCrowdedSecond) {
    // 130 events of second 500 among earlier and later ones: pages that
    // begin at the last event of the page before reach every event.
    Exec("BEGIN");
    for (int32_t i = 0; i < 20; ++i) Add({.ch = static_cast<int16_t>(1 + i), .time = 400});
    for (int32_t i = 0; i < 130; ++i)
        Add({.zelm = static_cast<int16_t>(1 + i / 64), .ch = static_cast<int16_t>(1 + i % 64), .time = 500});
    Add({.time = 600});
    Exec("COMMIT");
    std::vector<int64_t> seen;
    int32_t start = 0;
    // A position is a time plus a row id. The smallest possible id makes sure that the first page
    // leaves out nothing at its start time.
    int64_t row = std::numeric_limits<int64_t>::min();
    for (int page = 0; page < 3; ++page) {
        const int32_t n = GetEventData(-1, "ALL", start, row, 2000, 100, "");
        ASSERT_GT(n, 0);
        // The position includes the event it names, so each later page repeats one event, which is
        // skipped here. With 151 events the first page brings 100 and the second 52, of which 51
        // are new.
        for (int32_t i = page == 0 ? 0 : 1; i < n; ++i) seen.push_back(g_EventSearchList[size_t(i)].RowID);
        if (page > 0) {
            EXPECT_EQ(g_EventSearchList.front().RowID, row) << "the last event is row 1 again";
        }
        // Time and id must be taken from the same last element before the next call replaces the
        // list. The time alone would start again at the first event of second 500 and never get
        // past the crowd.
        start = g_EventSearchList.back().TimeStamp;
        row = g_EventSearchList.back().RowID;
        // A page that is not full is the last one.
        if (n < 100) break;
    }
    EXPECT_EQ(seen.size(), 151u) << "every event once";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Positions narrow one recorder's and one kind's search alike.
    ASSERT_EQ(GetEventData(2, "MD", 500, 0, 2000, 100, ""), 64);
    // Events 64 to 127 of the crowd belong to recorder 2, which makes 64. Starting at the third of
    // them leaves 62, the third included.
    const int64_t third = g_EventSearchList[2].RowID;
    EXPECT_EQ(GetEventData(2, "MD", 500, third, 2000, 100, ""), 62);
    EXPECT_EQ(g_EventSearchList.front().RowID, third);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(EventLogTest, GetEventDataWithoutLimitStopsAtWhatTheListHolds) {
    Exec("BEGIN");
    // Each run of 64 events shares a second and differs by channel. Without that the identities
    // would repeat and the log would refuse the rows.
    for (int32_t i = 0; i < kMaxEventListItems + 5; ++i)
        Add({.ch = static_cast<int16_t>(1 + i % 64), .time = i / 64});
    Exec("COMMIT");
    EXPECT_EQ(GetEventData(-1, "ALL", 0, 1 << 30, -1, ""), kMaxEventListItems);
    // The latest five events are cut. The last one kept has index kMaxEventListItems - 1, and 64
    // events share each second.
    EXPECT_EQ(g_EventSearchList.back().TimeStamp, (kMaxEventListItems - 1) / 64);
    EXPECT_EQ(LogCount("Module_DB_Access - GetEventData"), 1u) << "the cut is logged";
}

// A value that does not fit its field leaves that field empty (logged) and
// the rest of the element is still filled; the events of several recorders
// at one second come in the order they were added.
TEST_F(EventLogTest, ListElementsAreFilledPastAFieldThatCannotBeRead) {
    // Recorder 2 comes first at second 10 because it was added first, although the list below
    // names recorder 1 first.
    Add({.mode = "DI", .zelm = 2, .time = 10});
    Add({.mode = "MD", .zelm = 1, .time = 10});
    Add({.mode = "MD", .zelm = 1, .ch = 2, .time = 20, .picture = "/p/12345.jpg"});
    // The number 2001 is still readable as text and becomes the kind "2001"; the NULL source
    // cannot be read and stays 0.
    Exec("UPDATE EventLog SET Source_ID = NULL, Event_Mode = 2001 WHERE TimeStamp = 20");
    Add({.mode = "THREAT", .zelm = 1, .ch = 3, .time = 30});
    // 70000 is beyond a 16-bit channel, so the element shows channel 0 but keeps its kind,
    // recorder, time and source.
    Exec("UPDATE EventLog SET CH = 70000 WHERE TimeStamp = 30");
    EXPECT_EQ(GetEventData(0, "ALL", 0, 45, 100, "1,2"), 4);
    EXPECT_EQ(Items(g_EventSearchList),
              (Strings{"DI/2/1/10/1", "MD/1/1/10/1", "2001/1/2/20/0", "THREAT/1/0/30/1"}));
    EXPECT_EQ(LogCount("Module_DB_Access - GetEventData"), 2u) << "the NULL source and the channel too large";
    EXPECT_EQ(GetEventPlaybackData(1, "2,3", 0, 45, 300), 1) << "channel 70000 is not listed";
    EXPECT_EQ(Items(g_EventPlaybackList), (Strings{"2001/1/2/20/0", "/0/0/0/0"}));
    EXPECT_EQ(g_EventPlaybackList[0].sPicPath, "/p/12345.jpg");
    // Only the NULL source is logged here, since the row of channel 70000 was not selected.
    EXPECT_EQ(LogCount("Module_DB_Access - GetEventPlaybackData"), 1u);
}

TEST_F(EventLogTest, GetEventPlaybackDataPagesTheChannelsWithPictures) {
    // The shipped picture used further down is looked for beside the programs, so their folder
    // must be known before the first call.
    AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
    // Five old elements: unlike GetEventData, a playback search without a hit replaces the list,
    // with a single blank element.
    g_EventPlaybackList.assign(5, EventLogItem{.Event_Mode = "old"});
    EXPECT_EQ(GetEventPlaybackData(1, "1,2", 0, 100, 300), 0);
    ASSERT_EQ(g_EventPlaybackList.size(), 1u);
    EXPECT_EQ(Items(g_EventPlaybackList), Strings{"/0/0/0/0"});
    Add({.mode = "MD", .ch = 2, .time = 20, .picture = "1234567890"});
    Add({.mode = "DI", .ch = 1, .time = 20, .picture = "/p/12345.jpg"});
    Add({.mode = "MD", .ch = 1, .time = 10});
    Add({.mode = "MD", .ch = 3, .time = 15});  // channel not listed
    Add({.mode = "MD", .zelm = 2, .ch = 1, .time = 15});
    // At second 20 the event of channel 1 comes before that of channel 2, though it was added
    // later and the list names channel 2 first.
    EXPECT_EQ(GetEventPlaybackData(1, "2,1", 0, 100, 300), 3);
    // A blank element closes the list and is not part of the returned count, so readers must go by
    // the count.
    ASSERT_EQ(g_EventPlaybackList.size(), 4u);
    EXPECT_EQ(Items(g_EventPlaybackList), (Strings{"MD/1/1/10/1", "DI/1/1/20/1", "MD/1/2/20/1", "/0/0/0/0"}));
    // A new installation holds no pictures: the one beside the programs.
    const std::string shipped =
        (std::filesystem::path(CADDOW_BIN_DIR) / "Images" / "EventImage.jpg").string();
    EXPECT_TRUE(std::filesystem::is_regular_file(shipped));
    EXPECT_EQ(g_EventPlaybackList[0].sPicPath, shipped);
    EXPECT_EQ(g_EventPlaybackList[1].sPicPath, "/p/12345.jpg") << "11 characters are a picture";
    EXPECT_EQ(g_EventPlaybackList[2].sPicPath, shipped) << "10 characters are none";
    // The installation's own picture goes first.
    const auto own = std::filesystem::path(g_AppPath) / "Images" / "EventImage.jpg";
    // From here on the installation has its own picture, and the next call must use it without a
    // restart.
    std::filesystem::create_directories(own.parent_path());
    std::filesystem::copy_file(shipped, own);
    EXPECT_EQ(GetEventPlaybackData(1, "2,1", 0, 100, 300), 3);
    EXPECT_EQ(g_EventPlaybackList[0].sPicPath, own.string());
    // The limit of 2 holds for events; the closing blank element comes on top.
    EXPECT_EQ(GetEventPlaybackData(1, "1,2", 0, 100, 2), 2);
    EXPECT_EQ(Items(g_EventPlaybackList), (Strings{"MD/1/1/10/1", "DI/1/1/20/1", "/0/0/0/0"}));
    EXPECT_EQ(GetEventinTime(1, "1,2", 0, 100), 3);
    // The only event of channel 2 is at 20, one second past the range.
    EXPECT_EQ(GetEventinTime(1, "2", 0, 19), 0);
    // Both ends of the range count: channel 3 at 15 and channel 1 at 20.
    EXPECT_EQ(GetEventinTime(1, "1,3", 15, 20), 2);
    // One bad part makes the whole count 0, although channel 1 has events.
    EXPECT_EQ(GetEventinTime(1, "1,x", 0, 100), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - GetEventinTime"), 1u);
}

TEST_F(EventLogTest, DiffEventWithDBNeedsTheSameKind) {
    // A result of 1 means that the event may be logged, 0 that it is there already.
    Add({.mode = "MD", .zelm = 3, .ch = 4, .time = 77, .source = 1});
    EXPECT_EQ(DiffEventWithDB(0, "MD", 3, 4, 77), 0) << "logged already, from any source";
    EXPECT_EQ(DiffEventWithDB(0, "DI", 3, 4, 77), 1) << "another kind at the same second may be logged";
    EXPECT_EQ(DiffEventWithDB(0, "MD", 3, 4, 78), 1);
    EXPECT_EQ(DiffEventWithDB(1, "MD", 3, 4, 77), 1) << "a live probe asks nothing";
    Exec("DROP TABLE EventLog");
    EXPECT_EQ(DiffEventWithDB(0, "MD", 3, 4, 77), 1) << "a failed probe does not drop the event";
    EXPECT_EQ(LogCount("Module_DB_Access - DiffEventWithDB"), 1u);
}

TEST_F(EventLogTest, FindEventfromDBStartsAfterTheNewestImportedEvent) {
    // Kinds 0 and 1 answer with formatted times, kind 2 with plain seconds. Without an imported
    // event they give the epoch or "0".
    EXPECT_EQ(FindEventfromDB("1", 0, ""), "1970:01:01:00:00:00");
    EXPECT_EQ(FindEventfromDB("1", 2, ""), "0");
    // Kind 1 gives one time per channel in the order of the list, and does so twice: times for
    // "MD" before the "@", times for "DI" after it.
    EXPECT_EQ(FindEventfromDB("1", 1, "1,2"),
              "1970:01:01:00:00:00,1970:01:01:00:00:00@"
              "1970:01:01:00:00:00,1970:01:01:00:00:00");
    Add({.mode = "DI", .zelm = 1, .ch = 2, .time = 86399, .source = 0});
    Add({.mode = "MD", .zelm = 1, .ch = 1, .time = 90000, .source = 1});  // live
    // An imported event with a peak value is passed over: the answers below still rest on the
    // event at 86399.
    Add({.mode = "MD", .zelm = 1, .ch = 1, .time = 90001, .source = 0, .peak = 5});
    Add({.mode = "MD", .zelm = 2, .ch = 1, .time = 90002, .source = 0});  // another recorder
    // One second is added so that the newest event is not asked for again: 86399 + 1 = 86400,
    // midnight of the second day.
    EXPECT_EQ(FindEventfromDB("1", 0, ""), "1970:01:02:00:00:00");
    // Kind 2 gives the newest time itself, without the added second.
    EXPECT_EQ(FindEventfromDB("1", 2, ""), "86399");
    EXPECT_EQ(FindEventfromDB("1", 1, "1,2"),
              "1970:01:01:00:00:00,1970:01:01:00:00:00@1970:01:01:00:00:00,1970:01:02:00:00:00");
    // No channels leave just the separator.
    EXPECT_EQ(FindEventfromDB("1", 1, ""), "@");
    EXPECT_EQ(FindEventfromDB("1", 3, "1"), "");
    Add({.mode = "MD", .zelm = 1, .ch = 2, .time = 1'700'000'000, .source = 0});
    // 1700000000 is 22:13:20, and the added second makes it 22:13:21. The "DI" event of channel 2
    // still decides the second half.
    EXPECT_EQ(FindEventfromDB("1", 1, "2"), "2023:11:14:22:13:21@1970:01:02:00:00:00");
    EXPECT_EQ(LogCount(), 0u);
    // The recorder text must be a plain number. Anything else finds no event and gives the epoch,
    // plus a log line.
    EXPECT_EQ(FindEventfromDB("1 OR 1=1", 0, ""), "1970:01:01:00:00:00");
    // The bad part gets the epoch in its own place, so the times still line up with the channels
    // of the list.
    EXPECT_EQ(FindEventfromDB("1", 1, "2,x"),
              "2023:11:14:22:13:21,1970:01:01:00:00:00@"
              "1970:01:02:00:00:00,1970:01:01:00:00:00");
    EXPECT_EQ(LogCount("Module_DB_Access - FindEventfromDB"), 2u);
}

TEST_F(EventLogTest, TheSynchronisationStartPoints) {
    EXPECT_EQ(GetEarliestEvent(4), "");
    EXPECT_EQ(GetLatestEventTime(3), 0);
    EventSyncState fresh = InitEventSyncState(3);
    // An empty log is a valid state with time 0; bValid turns 0 only when the log cannot be read,
    // as at the end of this test.
    EXPECT_EQ(fresh.bValid, -1);
    EXPECT_EQ(fresh.lLastEventTime, 0);
    // Recorder number 4 and recorder index 3 are the same recorder: GetEarliestEvent takes the
    // number, GetLatestEventTime and InitEventSyncState the index.
    Add({.zelm = 4, .ch = 1, .time = 500, .source = 0, .segStart = 400, .segEnd = 600, .finish = 0});
    Add({.zelm = 4, .ch = 2, .time = 450, .source = 0, .segStart = 300, .segEnd = 460, .finish = 0});
    // Trigger 1 makes this a separate event, as all other identity values equal those of the event
    // before it.
    Add({.zelm = 4,
         .ch = 2,
         .time = 450,
         .source = 0,
         .trigger = 1,
         .segStart = 300,
         .segEnd = 470,
         .finish = 0});
    Add({.zelm = 4, .ch = 9, .time = 900, .source = 0, .segStart = 800, .segEnd = 950});  // finished
    Add({.zelm = 5, .ch = 3, .time = 990, .source = 0, .segStart = 10, .segEnd = 20, .finish = 0});
    // Segment 300 to 470 comes from the third event, time 500 from the first. The finished event
    // at 900 and recorder 5 do not count.
    EXPECT_EQ(GetEarliestEvent(4), "300,470,500") << "the last group's segment and the newest time";
    // Finished events count here, unlike in GetEarliestEvent.
    EXPECT_EQ(GetLatestEventTime(3), 900);
    const EventSyncState state = InitEventSyncState(3);
    EXPECT_EQ(state.bValid, -1);
    EXPECT_EQ(state.lLastEventTime, 900);
    EXPECT_EQ(state.lSendTime, 0);
    Exec("DROP TABLE EventLog");
    EXPECT_EQ(InitEventSyncState(3).bValid, 0);
    EXPECT_EQ(GetEarliestEvent(4), "");
    EXPECT_EQ(LogCount("Module_DB_Access - InitEventSyncState"), 1u);
}

// Prepares one recorder of each family, since the choice of an event works differently for them:
// index 0 is of the plain one, index 1 of the Voorn-like type that runs requests. Pictures go to a
// folder below the test's own application path.
class SnapshotChoiceTest : public EventLogTest {
protected:
    void SetUp() override {
        EventLogTest::SetUp();
        // A simulated volume keeps the tests independent of the disks of the machine they run on.
        testsupport::InstallFakeVolumes()->Add("/dev/sda1", "/", "ext4", 100 * testsupport::FakeVolumes::kGiB,
                                               50 * testsupport::FakeVolumes::kGiB);
        g_SnapshotStorage.assign(1, SnapshotStorageItem{"/", (appPath_.path() / "pics").string(), 50, 0});
        g_EventSnapshotItem[0] = EventSnapshotItem{};
        g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
        g_ZelmInfo[1].sZelm_DeviceType = "CaddowVorn";
    }
    void TearDown() override {
        // These objects are global and would otherwise reach the tests that run later.
        g_OSInfo.reset();
        g_SnapshotStorage.clear();
        g_ZelmInfo[0] = ZelmInfo{};
        g_ZelmInfo[1] = ZelmInfo{};
        EventLogTest::TearDown();
    }
};

TEST_F(SnapshotChoiceTest, ThePlainFamilyFetchesTheNewestEventWithoutPictureOnce) {
    int32_t flag = -1;
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), 0) << "no event";
    // Two kinds share second 500 of channel 3, and channel 4 is newer but has its picture. The
    // newest event in need is therefore at 500.
    Add({.zelm = 1, .ch = 3, .time = 500});
    Add({.mode = "DI", .zelm = 1, .ch = 3, .time = 500});
    Add({.zelm = 1, .ch = 2, .time = 400});
    Add({.zelm = 1, .ch = 4, .time = 600, .picture = "/has/a/picture.jpg"});
    const auto now = static_cast<int32_t>(now_);
    // The plain family returns the current time when it has chosen an event, and 0 when there is
    // none.
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), now);
    EXPECT_EQ(flag, -2);
    const EventSnapshotItem& job = g_EventSnapshotItem[0];
    // The job holds indexes, so channel 3 appears as 2 in iCH, while the file name is built from
    // the numbers: recorder 1, channel 3, time 500.
    EXPECT_EQ(job.iZelm, 0);
    EXPECT_EQ(job.iCH, 2);
    EXPECT_EQ(job.lTimeStamp, 500);
    EXPECT_EQ(job.sFileName, "1_3_500");
    EXPECT_EQ(job.sFolder, (appPath_.path() / "pics" / "GetImage" / "Zelm001").string());
    EXPECT_TRUE(std::filesystem::is_directory(job.sFolder));
    // Both kinds are put off by 60 s, because one picture serves the whole channel-second.
    EXPECT_EQ(Column("lSendTime", "TimeStamp = 500"),
              (Strings{std::to_string(now + 60), std::to_string(now + 60)}));
    // Within the 60 s the same channel-second is not chosen again.
    flag = -1;
    // At 30 s the events at 500 still wait, so the one at 400 is chosen and put off to 90 s after
    // the start.
    now_ += 30;
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), static_cast<int32_t>(now_));
    EXPECT_EQ(g_EventSnapshotItem[0].lTimeStamp, 400);
    flag = -1;
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), 0) << "every event without picture is deferred";
    // Now 61 s after the start: the events at 500 are due again, the one at 400 is not.
    now_ += 31;
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), now_) << "chosen again after 60 s";
    EXPECT_EQ(g_EventSnapshotItem[0].lTimeStamp, 500);
    EXPECT_EQ(LogCount(), 0u);
}

// Rows never asked come first, newest first; a deferred row only after
// them, deferred rows in the order their deferrals ran out: a newer row that
// keeps failing holds back no older one.
TEST_F(SnapshotChoiceTest, RowsNeverAskedComeFirstThenTheDeferredByWhenTheyCameDue) {
    // Channels 1 to 4 get the times 100 to 400, so the time alone names the row in the result.
    for (int16_t ch = 1; ch <= 4; ++ch) Add({.zelm = 1, .ch = ch, .time = 100 * ch});
    const auto now = static_cast<int32_t>(now_);
    UpdateSendTime(400, 1, 4, now - 10);  // asked before, due again
    // Both deferrals have run out, but that of the event at 300 ten seconds earlier, which puts it
    // ahead of the newer one at 400.
    UpdateSendTime(300, 1, 3, now - 20);  // due again for longer
    std::vector<int32_t> order;
    // Five calls for four rows: the fifth finds all of them put off and adds nothing to the order.
    for (int k = 0; k < 5; ++k) {
        int32_t flag = -1;
        // A blank job before each call makes sure that the time read afterwards was set by that
        // call.
        g_EventSnapshotItem[0] = EventSnapshotItem{};
        g_EventSnapshotItem[0].iZelm = -1;
        if (GetLatestEventWithoutSnapshot(flag, 0) != 0) order.push_back(g_EventSnapshotItem[0].lTimeStamp);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{200, 100, 300, 400}));
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(SnapshotChoiceTest, TheVornFamilyStartsARequestAndWaitsForIt) {
    Add({.zelm = 2, .ch = 1, .time = 700});
    Add({.zelm = 2, .ch = 2, .time = 650});
    int32_t flag = 0;
    // This family returns 0 although an event was chosen; the started request shows only in the
    // job, by its status and request time.
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), 0);
    EXPECT_EQ(g_EventSnapshotItem[0].iStatus, 6);
    EXPECT_EQ(g_EventSnapshotItem[0].lRequestTime, now_);
    EXPECT_EQ(g_EventSnapshotItem[0].sFolder, (appPath_.path() / "pics" / "GetImage" / "Zelm002").string());
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 0), 0) << "a request is running";
    // With the flag at -1 the call hands back its second argument while the last request is less
    // than 2 s old.
    flag = -1;
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 1234), 1234) << "within 2 s of the request";
    // The next request needs both changes: the status no longer shows a running one, and the 2 s
    // are over.
    g_EventSnapshotItem[0].iStatus = 0;
    now_ += 2;
    EXPECT_EQ(GetLatestEventWithoutSnapshot(flag, 1234), 0);
    // The older event follows, not 700 once more: the first request put its own event off.
    EXPECT_EQ(g_EventSnapshotItem[0].lTimeStamp, 650);
    // The flag stays as passed, whereas the plain family sets it to -2 when it chooses an event.
    EXPECT_EQ(flag, -1);
}

// The event box's lists on a fake view: live events in the recorder's time
// with their pictures, bad trigger strings, the reset list and its resets,
// the header's blink, and the system log list's numbering and bound.
#include "client/viewer/EventLists.h"

#include "client/service/RecorderTimeZones.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using namespace mainviewer;
using ::testing::ElementsAre;

// Counts and records calls without keeping rows; the contents are read from EventLists itself.
// logRows goes up on an append and down on a removal, so it gives the number of rows the view
// would be showing.
struct FakeListsView : EventListsView {
    std::array<int, 2> shown{};
    std::vector<livegrid::Rgb> headers;
    int logRows = 0;
    void ShowEventRows(int list, const std::vector<EventRow>&) override { ++shown[size_t(list)]; }
    void SetResetHeader(livegrid::Rgb c) override { headers.push_back(c); }
    void AppendLogRow(const std::string&, const std::string&, const std::string&) override { ++logRows; }
    void RemoveOldestLogRows(int count) override { logRows -= count; }
};

class EventListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.SetFixed(86400 * 365);
        lists.Attach(&view);
        lists.SetSaveLog([this](int32_t ts, const std::string& user, const std::string& text) {
            saved.push_back(std::to_string(ts) + " " + user + " " + text);
        });
        // 1275 twips: a header and four rows.
        lists.Grid_EventInfo_Set(1275, 1275);
    }
    // Rows are counted as in the grid, where the header is row 0, so row 1 is element 0 of the
    // vector.
    const EventRow& Live(int row) const { return lists.LiveRows()[size_t(row - 1)]; }
    const EventRow& Reset(int row) const { return lists.ResetRows()[size_t(row - 1)]; }

    testsupport::TestClock clock;
    LogLines logs;
    EventLists lists{logs.Fn()};
    FakeListsView view;
    std::vector<std::string> saved;
};

TEST(EventPictures, TheTableMatchesNamesExactly) {
    // 14 is the picture for names without an entry. Matching respects case, so "md" gets 14 while
    // "MD" gets 1, and the empty name gets 14 too.
    const std::pair<const char*, int16_t> table[] = {
        {"MD", 1},
        {"DI", 2},
        {"THREAT", 3},
        {"THREAT_RESET", 4},
        {"OBJECT_LOSS", 5},
        {"OBJECT_LOSS_RESET", 6},
        {"TRIPLE_WIRE", 7},
        {"OBJECT_COUNT", 8},
        {"UNATTENDED_OBJECT", 9},
        {"UNATTENDED_OBJECT_RESET", 10},
        {"MANUAL", 11},
        {"FACE_COUNT", 12},
        {"CUSTOM", 13},
        {"md", 14},
        {"", 14},
        {"VIDEO_LOSS", 14},
    };
    for (const auto& [name, picture] : table) EXPECT_EQ(EventPicture(name), picture) << name;
}

TEST_F(EventListsTest, AnEventShowsInTheRecordersTimeWithItsPicture) {
    AddRecorder(1, 4, {{1}});
    g_ZelmTimeOffset[1] = 3600;
    // The fields are channel, event name, time and trigger number. Channel 65 is 1 * 64 + 1,
    // recorder slot 1 and channel index 1, and both are shown as 2. Time 0 plus the recorder's
    // offset of 3600 s gives 01:00:00.
    lists.EventReceive("65,MD,0,0");
    const EventRow& r = Live(1);
    EXPECT_EQ(r.cells[1], "2");
    EXPECT_EQ(r.cells[2], "2");
    EXPECT_EQ(r.cells[3], "1970/01/01 01:00:00");
    EXPECT_EQ(r.picture, 1);
    // Cells 4 to 7 keep the event's name and its raw channel, time and trigger number; the offset
    // is applied only to the time shown in cell 3.
    EXPECT_EQ(std::vector<std::string>(r.cells.begin() + 4, r.cells.begin() + 8),
              (std::vector<std::string>{"MD", "65", "0", "0"}));
    EXPECT_EQ(Live(2), EventRow{}) << "the rows below stay blank, without pictures";

    // The end of a threat is listed under the threat's own name.
    lists.EventReceive("65,_THREAT,86400,12");
    EXPECT_EQ(Live(1).cells[4], "THREAT");
    EXPECT_EQ(Live(1).picture, 3);
    EXPECT_EQ(Live(1).cells[3], "1970/01/02 01:00:00");
    EXPECT_EQ(Live(1).cells[7], "12");
    EXPECT_EQ(Live(2).cells[4], "MD");
    EXPECT_EQ(Live(2).picture, 1) << "moved down with its picture";
    EXPECT_EQ(Live(3), EventRow{});
}

TEST_F(EventListsTest, AFullListLosesItsOldestEvent) {
    AddRecorder(0, 2, {{0}});
    // Five events for four rows: the first one, MD, drops off the end and the last one, DI, stands
    // on top.
    for (const char* name : {"MD", "DI", "CUSTOM", "MANUAL", "DI"})
        lists.EventReceive(std::string("0,") + name + ",0,0");
    std::vector<std::string> names;
    for (const EventRow& r : lists.LiveRows()) names.push_back(r.cells[4] + "/" + std::to_string(r.picture));
    EXPECT_THAT(names, ElementsAre("DI/2", "MANUAL/11", "CUSTOM/13", "DI/2"));
}

TEST_F(EventListsTest, BadTriggerStringsChangeNothing) {
    AddRecorder(0, 2, {{0}});
    // The number is the count of log lines expected. Text without a comma and a channel without an
    // address are dropped silently; too few fields, a field that is not a number and a channel out
    // of range give one line.
    const std::pair<std::string, size_t> cases[] = {
        {"no comma", 0},    {"", 0},          {"0,MD", 1},     {"x,MD,0,0", 1}, {"0,MD,t,0", 1},
        {"2000,MD,0,0", 1}, {"-1,MD,0,0", 1}, {"1,MD,0,0", 0},  // channel 2 has no address
    };
    for (const auto& [text, lines] : cases) {
        logs.lines.clear();
        lists.EventReceive(text);
        EXPECT_EQ(logs.Of("Form_MainViewer - EventReceive").size(), lines) << text;
        EXPECT_EQ(Live(1), EventRow{}) << text;
    }
}

TEST_F(EventListsTest, TheResetListShowsTheNewestAndResetsOnce) {
    AddRecorder(0, 64, {{0}});
    AddRecorder(1, 64, {{63}});
    g_ZelmTimeOffset[0] = 28800;
    g_ZelmTimeOffset[1] = -18000;
    // The entries stand oldest first and are shown in reverse, with the index in this vector in
    // cell 8. Five entries in four rows put index 4 in row 1 and index 1 in row 4, and leave out
    // index 0.
    std::vector<ResetEventItem> entries{
        {0, 0, 0, "THREAT", 7},  {0, 127, 86400, "OBJECT_LOSS", 3}, {0, 0, 10, "THREAT", 1},
        {0, 0, 20, "THREAT", 2}, {0, 0, 30, "OBJECT_LOSS", 4},
    };
    lists.RefreshResetList(entries, 1275);
    ASSERT_EQ(lists.ResetRows().size(), 4u);
    EXPECT_EQ(Reset(1).cells[8], "4") << "newest first";
    EXPECT_EQ(Reset(4).cells[8], "1") << "the oldest does not fit";
    EXPECT_EQ(Reset(4).cells[1], "2");
    // Channel 127 is 1 * 64 + 63, so recorder 2 and channel 64. Its time of 86400 s minus 18000 s
    // is 68400 s, which is 19:00 on the first day.
    EXPECT_EQ(Reset(4).cells[2], "64");
    EXPECT_EQ(Reset(4).cells[3], "1970/01/01 19:00:00");
    EXPECT_EQ(Reset(4).picture, 5);

    std::vector<std::string> resets;
    lists.SetResetEvent([&](int32_t i, const std::string& type, int32_t ch, int32_t ts, int32_t trig) {
        resets.push_back(std::to_string(i) + " " + type + " " + std::to_string(ch) + " " +
                         std::to_string(ts) + " " + std::to_string(trig));
        // The call is recorded before it throws, so the failed second reset still counts in
        // resets. The error must end as one log line and not leave the double-click handler.
        if (resets.size() == 2) throw std::runtime_error("the recorder refused the reset");
    });
    // A press on the header row does not count, even with a row selected.
    lists.Grid_EventInfo_MouseDown(1, 1, 15 * 10, 4);
    // The height of the last press decides: 150 twips lies in the header and 600 below it. The
    // double-click itself carries no height, so the press has to be remembered.
    lists.Grid_EventInfo_DblClick(1, 4);
    EXPECT_TRUE(resets.empty());
    // Any button below the header on an entry counts.
    lists.Grid_EventInfo_MouseDown(1, 2, 15 * 40, 4);
    lists.Grid_EventInfo_DblClick(1, 4);
    lists.Grid_EventInfo_DblClick(1, 4);
    EXPECT_THAT(resets, ElementsAre("1 OBJECT_LOSS 127 86400 3"));
    // The entry failed part way: rebuilt with it still there, it is not reset again.
    lists.RefreshResetList(entries, 1275);
    lists.Grid_EventInfo_DblClick(1, 4);
    EXPECT_EQ(resets.size(), 1u);

    // Row 1 is a different entry, index 4, so the block on the entry already reset does not apply
    // and the callback is called a second time.
    lists.Grid_EventInfo_MouseDown(1, 1, 15 * 40, 1);
    lists.Grid_EventInfo_DblClick(1, 1);
    EXPECT_EQ(resets.size(), 2u);
    EXPECT_THAT(logs.Of("Form_MainViewer - Grid_EventInfo_DblClick"),
                ElementsAre("the recorder refused the reset"));
    EXPECT_EQ(Reset(1).cells[8], "4") << "a failed reset leaves the entry";
    // Once reset the entry is gone; the one that did not fit comes in.
    entries.erase(entries.begin() + 1);
    lists.RefreshResetList(entries, 1275);
    EXPECT_EQ(Reset(4).cells[8], "0");
    EXPECT_EQ(Reset(4).cells[3], "1970/01/01 08:00:00");
    // An empty row below the entries does nothing.
    lists.RefreshResetList({{0, 0, 0, "THREAT", 7}}, 1275);
    lists.Grid_EventInfo_MouseDown(1, 1, 15 * 60, 3);
    lists.Grid_EventInfo_DblClick(1, 3);
    EXPECT_EQ(resets.size(), 2u);
}

TEST_F(EventListsTest, TheEmptyListStaysGreyAndAWaitingOneBlinks) {
    // An empty list is one default ResetEventItem, not an empty vector, so neither the rows nor
    // the blink can go by the size alone.
    const std::vector<ResetEventItem> empty{ResetEventItem{}};
    lists.RefreshResetList(empty, 1275);
    EXPECT_EQ(Reset(1), EventRow{});
    lists.RefreshResetList(empty, 500);
    EXPECT_TRUE(lists.ResetRows().empty()) << "less than two rows high: no entry row";
    view.headers.clear();
    lists.BlinkResetHeader(empty);
    EXPECT_TRUE(view.headers.empty());
    const std::vector<ResetEventItem> one{{0, 0, 0, "THREAT", 1}};
    // Three blinks of a waiting list give lit, plain, lit. The empty list then has to put the
    // plain colour back once, or the header would stay lit with nothing left to reset.
    for (int i = 0; i < 3; ++i) lists.BlinkResetHeader(one);
    lists.BlinkResetHeader(empty);
    EXPECT_EQ(view.headers,
              (std::vector<livegrid::Rgb>{kResetHeaderLit, kResetHeader, kResetHeaderLit, kResetHeader}));
}

TEST_F(EventListsTest, SystemLogLinesAreStoredNumberedAcrossReopeningsAndBounded) {
    g_LoginUser = "op";
    lists.SystemLogRec("Open Live Monitor");
    EXPECT_THAT(saved, ElementsAre(std::to_string(86400 * 365) + " op Open Live Monitor"));
    ASSERT_EQ(lists.LogRows().size(), 1u);
    EXPECT_EQ(lists.LogRows()[0].number, "1");
    EXPECT_EQ(lists.LogRows()[0].text, "Open Live Monitor");
    lists.SystemLogRec("Open Playback");
    // The window reopens: the list starts empty, the numbers go on.
    lists.Grid_EventInfo_Set(1275, 1275);
    view.logRows = 0;
    lists.SystemLogRec("Open Live Monitor");
    // Two lines were logged before the list was set up again, so the first row of the new list
    // carries number 3. iSystemLogCount must survive Grid_EventInfo_Set.
    EXPECT_EQ(lists.LogRows().front().number, "3");

    lists.iSystemLogCount = 32766;
    // One row is already there, so 1005 more make 1006 and the oldest 6 must go to keep 1000, in
    // the list and in the view alike. The last number is 32766 + 1005 = 33771, more than a 16-bit
    // counter can hold.
    for (int i = 0; i < 1005; ++i) lists.SystemLogRec("flood");
    EXPECT_EQ(lists.LogRows().size(), 1000u);
    EXPECT_EQ(view.logRows, 1000);
    EXPECT_EQ(lists.LogRows().back().number, "33771") << "past 32,767";
    EXPECT_TRUE(logs.lines.empty());
}

}  // namespace
}  // namespace viewertest

// The search panel on a recorded window, a cell recorder and a real
// database file: the channel pick and its cells, the month calendar's
// layout, marks and arrows, the day choice with its hour bars, and the day
// windows in zones with daylight-saving changes.
#include "client/playback/Form_PlayBack_SearchLogic.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/runtime/modTimeZone.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/common/config/EventLogTest.h"

namespace playbacktest {

namespace {

using testsupport::TestEvent;

// Fixture for the search panel: the panel works on `state`, reads choices from `view`, paints
// through `cells`, and reaches the rest of the window through seams that note their calls. The
// events and recording rows come from the database the base class sets up. `panel` is declared
// last, so it is destroyed before the objects it was built on.
class SearchPanelTest : public testsupport::EventLogTest {
protected:
    PlaybackState state;
    FakeView view;
    FakeCells cells;
    // Seam calls in the order they came. Log texts go to `logged` instead, so a log line cannot
    // disturb the exact comparisons made on this list.
    std::vector<std::string> calls;
    std::vector<std::string> logged;
    std::unique_ptr<Form_PlayBack_SearchLogic> panel;

    void SetUp() override {
        EventLogTest::SetUp();
        // With UTC as the zone, a time made by Utc() is also the local time on the panel. A test
        // about zones replaces the rule afterwards.
        UseZone("UTC0");
        ResetStation();
        view.Reset();
        AddRecorder(0, "Yard", 16);
        // Channels 1 to 4 get a camera address, the other twelve none. ChoosingARecorder relies on
        // this when it expects cell 4 to be unavailable.
        for (int c = 0; c < 4; ++c) {
            g_ZelmInfo[0].sSub_CH_IP[size_t(c)] = "10.0.0." + std::to_string(c + 1);
            g_ZelmInfo[0].iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        }
        g_ZelmInfo[0].iZelm_Maxchannel = 16;
        // Any recorder counts as reachable with -1; a test writes 0 to make one unreachable.
        g_ZelmAlive.fill(-1);
        view.recorders = {"1:Yard"};
        view.selected = 0;
        Form_PlayBack_SearchLogic::Seams seams;
        seams.log = [this](const std::string& p, const std::string& d) { logged.push_back(p + ": " + d); };
        seams.leave = [this] { calls.push_back("leave"); };
        // Besides noting the call, a reset with keep == false ends the search in `state`. A test
        // that wants a second reset must therefore set bSearched again first.
        seams.v = [this](bool keep) {
            calls.push_back(keep ? "v 1" : "v 0");
            if (!keep) state.bSearched = false;
        };
        seams.stopVideo = [this] { calls.push_back("StopVideo"); };
        seams.search = [this] { calls.push_back("Search"); };
        // Texts come back as their number, so an expected "T204" names the table entry and depends
        // on no language file.
        seams.langText = [](int32_t n) { return "T" + std::to_string(n); };
        panel = std::make_unique<Form_PlayBack_SearchLogic>(state, view, cells, std::move(seams));
    }
    void TearDown() override {
        // The rule source is shared by the whole process, so it is taken away here or the next
        // test would run in this test's zone.
        modTimeZone::SetRuleSource({});
        EventLogTest::TearDown();
    }
    static void UseZone(const std::string& rule) {
        // The rule is captured by value because the source is asked long after this function has
        // returned.
        modTimeZone::SetRuleSource([rule] { return rule; });
    }
    // A search of year/month over channel ids `list` with recorded days
    // `flags` (day d at position d - 1).
    void Searched(int year, int month, const std::string& flags, int32_t recBegin = 1,
                  int32_t recEnd = 2'000'000'000, const std::string& list = "1,2") {
        // The shown month and the searched month are set alike, since a month other than the
        // searched one is laid out grey. The default recorded span runs from second 1 to the year
        // 2033 and so cuts off no day used here.
        state.iCalYear = int16_t(year);
        state.iCalMonth = int16_t(month);
        state.iSearchYear = int16_t(year);
        state.iSearchMonth = int16_t(month);
        state.sSearchCHList = list;
        state.sRecDays = flags;
        state.lRecBegin = recBegin;
        state.lRecEnd = recEnd;
        state.bSearched = true;
        // The events are counted before the month is laid out, because the day pictures are chosen
        // from these counts.
        panel->GetEventCountinDay();
        panel->PutDay(0, state.iCalYear, state.iCalMonth);
    }
    static int32_t Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        // Seconds since 1970 in 32 bits, enough for dates up to January 2038.
        return int32_t(modTimeZone::MakeDateTime(y, mo, d, h, mi, s).Seconds);
    }
    // Day d's cell in the month laid out last.
    const DayCell& Day(int d) const {
        // iFirstDayCol() counts grid columns including the separators, so half of it is the week
        // day of the 1st. For March 2025 it is 12: day 31 has slot 6 + 30 = 36, which is row 5,
        // column 1.
        const int slot = panel->iFirstDayCol() / 2 + d - 1;
        return panel->DayAt(slot / 7, slot % 7);
    }
    // Clicks day d's cell.
    void ClickDay(int d) {
        const int slot = panel->iFirstDayCol() / 2 + d - 1;
        // A click comes in grid coordinates, where day cells lie on even rows and columns and
        // separators on odd ones, hence the doubling. Row 5, column 1 is clicked at 10, 2.
        panel->Grid_DateShow_Click(2 * (slot / 7), 2 * (slot % 7));
    }
    // Stores one hour of recorder 1 from `begin`. The map has 360 marks for 3600 seconds, '1'
    // where there is video, so the default means a full hour.
    void Record(int16_t channelId, int32_t begin, const std::string& map = std::string(360, '1')) {
        std::string m = map;
        Module_DB_Access::UpdateRECIndexToRECMDB(true, 1, channelId, begin, begin + 3600, m, 0, "x");
    }
};

// ---------------------------------------------------------------- recorder and channels

TEST_F(SearchPanelTest, TheChannelGridFollowsTheChannelCount) {
    struct Case {
        int channels;
        int rows;
        int scroll;
    };
    // The grid has 8 columns and between 2 and 8 rows: 20 channels need 3 rows, 4 channels still
    // get 2, and 90 are held to 8 rows. The scroll margin appears as soon as there are more than 2
    // rows.
    for (const Case c : {Case{4, 2, 0}, Case{16, 2, 0}, Case{20, 3, 1}, Case{24, 3, 1}, Case{64, 8, 1},
                         Case{90, 8, 1}, Case{-3, 2, 0}}) {
        SCOPED_TRACE(c.channels);
        g_ZelmInfo[0].iZelm_Maxchannel = int16_t(c.channels);
        logged.clear();
        panel->Combo_Zelm_Click();
        EXPECT_EQ(panel->ChannelGridPlan().rows, c.rows);
        EXPECT_EQ(panel->ChannelGridPlan().cols, 8);
        EXPECT_EQ(panel->ChannelGridPlan().scrollMargin, c.scroll);
        EXPECT_EQ(panel->ChannelCells().size(), size_t(c.rows * 8)) << "no cell past the channel table";
        // The counts outside the channel table, -3 and 90, are logged once and then limited; 64 is
        // still accepted silently.
        EXPECT_EQ(logged.size(), c.channels < 0 || c.channels > 64 ? 1u : 0u);
    }
}

TEST_F(SearchPanelTest, ChoosingARecorderGivesTheCellsTheirStates) {
    // The entry has a second colon in it. The recorder index must still come out as 0 and the
    // label as plain Yard.
    view.recorders = {"1:Yard:North"};
    // Left over from an earlier choice; picking a recorder has to clear both the chosen channels
    // and the recording marks.
    state.colSelCH = {1, 2};
    state.bAVIRecording = {true, false, true, false};
    g_UserGroup[0].iPower = 3;
    g_ZelmInfo[0].iPower = {};
    // Each channel starts level with the group's 3, so the two changes below show one channel
    // under it and one above it.
    g_ZelmInfo[0].iPower.fill(3);
    g_ZelmInfo[0].iPower[1] = 2;  // below the group: hidden
    g_ZelmInfo[0].iPower[2] = 5;
    panel->Combo_Zelm_Click();
    // No search has been done yet, so the pick disconnects but does not reset the window.
    EXPECT_EQ(calls, std::vector<std::string>{"leave"});
    EXPECT_TRUE(state.colSelCH.empty());
    EXPECT_EQ(state.bAVIRecording, (std::array<bool, kPanes>{}));
    EXPECT_EQ(state.iZelmIndex, 0);
    const std::vector<ChannelCell>& c = panel->ChannelCells();
    EXPECT_EQ(c[0], ChannelCell::Available);
    EXPECT_EQ(c[1], ChannelCell::Unavailable);
    EXPECT_EQ(c[2], ChannelCell::Available) << "a higher channel level is visible";
    EXPECT_EQ(c[3], ChannelCell::Available) << "an equal level is visible";
    EXPECT_EQ(c[4], ChannelCell::Unavailable) << "no camera address";
    // The whole two rows are painted, including the twelve cells without a camera.
    EXPECT_EQ(cells.channels.size(), 16u);
    EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 0), "1 [ Yard ] ");

    // A search then a reachable recorder again resets the window.
    state.bSearched = true;
    calls.clear();
    panel->Combo_Zelm_Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "v 0"}));

    // An unreachable one does not, and offers nothing.
    state.bSearched = true;
    g_ZelmAlive[0] = 0;
    calls.clear();
    panel->Combo_Zelm_Click();
    EXPECT_EQ(calls, std::vector<std::string>{"leave"});
    EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 0), "1 : Disconnected !");
    for (const ChannelCell s : panel->ChannelCells()) EXPECT_EQ(s, ChannelCell::Unavailable);

    // No recorder at all.
    view.recorders.clear();
    panel->Combo_Zelm_Click();
    panel->Grid_Zelm_SubCH_Fillpic(true);
    for (const ChannelCell s : panel->ChannelCells()) EXPECT_EQ(s, ChannelCell::Unavailable);
}

TEST_F(SearchPanelTest, ChannelsArePickedInClickOrderUpToFour) {
    // All 16 channels get an address, otherwise clicks on 5 and 9 would meet unavailable cells.
    for (int c = 0; c < 16; ++c) g_ZelmInfo[0].sSub_CH_IP[size_t(c)] = "cam";
    panel->Combo_Zelm_Click();
    // Turns a channel number into grid coordinates, skipping separators: channel 9 is cell row 1,
    // column 0, so grid row 2, column 0.
    const auto click = [&](int ch) { panel->Grid_Zelm_SubCH_Click(2 * ((ch - 1) / 8), 2 * ((ch - 1) % 8)); };
    click(5);
    click(2);
    click(9);
    // The second click on 2 takes it out again; 5 and 9 keep their click order, which later
    // decides their panes.
    click(2);
    EXPECT_EQ(state.colSelCH, (std::vector<int16_t>{5, 9}));
    // A released cell has a state of its own, different from one that was not chosen before.
    EXPECT_EQ(panel->ChannelCells()[1], ChannelCell::Released);
    EXPECT_EQ(panel->ChannelCells()[8], ChannelCell::Chosen);
    EXPECT_TRUE(state.bSearchReady);
    // kNotSearched is the picture of a search button that is ready, kSearched the one shown when
    // nothing can be searched.
    EXPECT_EQ(view.Picture(Ctl::img_Select, 0), pic1::kNotSearched);

    click(1);
    click(3);
    state.bSearched = true;
    calls.clear();
    // The choice is full with 5, 9, 1 and 3, so channel 4 is refused and its cell stays as it was.
    click(4);  // a fifth
    EXPECT_EQ(state.colSelCH, (std::vector<int16_t>{5, 9, 1, 3}));
    EXPECT_EQ(panel->ChannelCells()[3], ChannelCell::Available);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "v 0"})) << "still resets after a search";

    // A separator only disconnects.
    calls.clear();
    // An odd row, then an odd column: neither belongs to a channel cell.
    panel->Grid_Zelm_SubCH_Click(1, 2);
    panel->Grid_Zelm_SubCH_Click(0, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "leave"}));
    EXPECT_EQ(state.colSelCH.size(), 4u);

    // An unavailable cell with nothing chosen disarms the search.
    state.colSelCH.clear();
    g_ZelmInfo[0].sSub_CH_IP[15] = "";
    // Channel 16 just lost its address, and the refill carries that into its cell. Grid position
    // 2, 14 is row 1, column 7, which is that channel.
    panel->Grid_Zelm_SubCH_Fillpic(true);
    panel->Grid_Zelm_SubCH_Click(2, 14);
    EXPECT_FALSE(state.bSearchReady);
    EXPECT_EQ(view.Picture(Ctl::img_Select, 0), pic1::kSearched);
}

// ---------------------------------------------------------------- the calendar

TEST_F(SearchPanelTest, AMonthIsLaidOutFromItsFirstWeekDay) {
    panel->PutDay(-1, 2025, 3);  // 1 March 2025 is a Saturday
    // Weeks begin on Sunday in column 0, so Saturday is week day 6 and grid column 12.
    EXPECT_EQ(panel->iFirstDayCol(), 12);
    EXPECT_EQ(state.iDaysInMonth, 31);
    EXPECT_EQ(panel->DayAt(0, 6).text, "1");
    EXPECT_TRUE(panel->DayAt(0, 6).weekend);
    // Slot 6 + 30 = 36 gives row 5, column 1, a Monday. The cell after it would be day 32 and
    // stays blank, as does the one before the 1st.
    EXPECT_EQ(panel->DayAt(5, 1).text, "31") << "grid row 10, column 2";
    EXPECT_FALSE(panel->DayAt(5, 1).weekend);
    EXPECT_EQ(panel->DayAt(5, 2).text, "");
    EXPECT_EQ(panel->DayAt(0, 5).text, "");
    EXPECT_EQ(cells.titles[0], "T204");
    EXPECT_EQ(cells.titles[6], "T210");

    // A leap year, then a common one. The blank cell after the last day also shows that old text
    // is wiped: in February 2023 it is slot 31, which held "28" in the 2024 layout just before.
    for (const auto& [year, days] : {std::pair{2024, 29}, std::pair{2023, 28}}) {
        panel->PutDay(-1, int16_t(year), 2);
        EXPECT_EQ(state.iDaysInMonth, days);
        EXPECT_EQ(Day(days).text, std::to_string(days));
        EXPECT_EQ(Day(days + 1).text, "");
    }
}

TEST_F(SearchPanelTest, TheArrowsStepTheMonthAndRepeatOnlyADoneSearch) {
    struct Case {
        int year, month, index;
        const char* shown;
    };
    // Index 0 steps back and 1 forward, with the year changing at January and December. Months are
    // shown without a leading zero.
    for (const Case c :
         {Case{2009, 1, 0, "2008-12"}, Case{2008, 12, 1, "2009-1"}, Case{2008, 10, 0, "2008-9"}}) {
        state.iCalYear = int16_t(c.year);
        state.iCalMonth = int16_t(c.month);
        state.bSearched = false;
        calls.clear();
        panel->ImageMonthCtl_Click(int16_t(c.index));
        EXPECT_EQ(view.Text(Ctl::Label_YearBar, 0), c.shown);
        EXPECT_TRUE(calls.empty());
    }
    // The last case left the calendar on September 2008, so one step forward gives October. After
    // a finished search the window is reset with keep and the search runs again for the new month.
    state.bSearched = true;
    panel->ImageMonthCtl_Click(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"v 1", "Search"}));
    EXPECT_EQ(state.iSearchYear, 2008);
    EXPECT_EQ(state.iSearchMonth, 10);
}

TEST_F(SearchPanelTest, RecordedDaysGetABarByTheirEventLevel) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> events;  // day, count
        std::vector<std::pair<int, int>> pictures;
        int32_t step;
    };
    const std::vector<Case> cases{
        {"busiest 3", {{3, 3}, {4, 1}}, {{3, 4}, {4, 2}, {5, 1}}, 1},
        {"busiest 7", {{3, 7}, {4, 1}}, {{3, 4}, {4, 2}}, 2},
        {"busiest 12", {{3, 12}, {4, 4}}, {{3, 5}, {4, 3}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table; rows left from the case before would raise the counts and
        // change the step.
        Exec("DELETE FROM EventLog");
        for (const auto& [day, count] : c.events)
            for (int k = 0; k < count; ++k)
                Add(TestEvent{.zelm = 1, .ch = 2, .time = Utc(2008, 10, day, 10, k)});
        Add(TestEvent{.zelm = 1, .ch = 3, .time = Utc(2008, 10, 3, 11)});  // another channel
        Add(TestEvent{.zelm = 1, .ch = 2, .time = Utc(2008, 10, 6, 11)});  // a day flagged "0"
        // Days 3, 4 and 5 are flagged as recorded and the 26 others are not, so the event on day 6
        // must not colour it.
        Searched(2008, 10, "00111" + std::string(26, '0'));
        EXPECT_EQ(panel->lEventStep(), c.step);
        for (const auto& [day, picture] : c.pictures) {
            EXPECT_TRUE(Day(day).recorded) << day;
            EXPECT_EQ(Day(day).picture, picture) << day;
            EXPECT_EQ(panel->iDayMark()[size_t(day - 1)], picture);
        }
        EXPECT_FALSE(Day(6).recorded) << "flag 0 stays grey, events or not";
        EXPECT_EQ(Day(6).picture, 1);
    }
}

TEST_F(SearchPanelTest, DaysBeforeTheFirstRecordingAndUnsearchedMonthsStayGrey) {
    // The first recording starts at noon on the 10th: day 9 is over by then, day 10 is not. Day 25
    // lies after the last recording and still follows its flag.
    Searched(2008, 10, std::string(31, '1'), Utc(2008, 10, 10, 12), Utc(2008, 10, 20));
    EXPECT_FALSE(Day(9).recorded);
    EXPECT_TRUE(Day(10).recorded) << "ends after the first recording";
    EXPECT_TRUE(Day(25).recorded);
    panel->PutDay(0, 2008, 11);  // not the searched month
    EXPECT_FALSE(Day(10).recorded);
    panel->PutDay(0, 2008, 10);
    EXPECT_TRUE(Day(10).recorded);
    // With -1 the month is laid out without the search results, even when it is the searched
    // month.
    panel->PutDay(-1, 2008, 10);
    EXPECT_FALSE(Day(10).recorded);
    // A span whose begin equals its end means no recording, whatever the day flags say.
    Searched(2008, 10, std::string(31, '1'), 5, 5);  // nothing recorded
    EXPECT_FALSE(Day(10).recorded);
}

// ---------------------------------------------------------------- the day and its hours

TEST_F(SearchPanelTest, AClickChoosesAndReleasesADay) {
    Searched(2008, 10, std::string(31, '1'));
    ClickDay(5);
    EXPECT_EQ(cells.dayBar, "10/5");
    EXPECT_TRUE(state.bDaySelected);
    // A chosen day uses the picture six places after its plain one, so the event level stays
    // readable.
    EXPECT_EQ(Day(5).picture, 1 + 6);
    EXPECT_EQ(state.iSelDay, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"StopVideo", "v 1"}));
    ClickDay(5);
    EXPECT_EQ(cells.dayBar, "");
    EXPECT_FALSE(state.bDaySelected);
    EXPECT_EQ(Day(5).picture, 1);

    // A grey day answers with the message and keeps the choice.
    ClickDay(7);
    // Position 8 is day 9. The redraw that follows also forgets the chosen day, which is why the
    // next click on 7 chooses it and does not release it.
    state.sRecDays[8] = '0';
    panel->PutDay(0, 2008, 10);
    ClickDay(7);  // a month redraw: the first click chooses again
    EXPECT_TRUE(state.bDaySelected);
    calls.clear();
    view.calls.clear();
    ClickDay(9);
    EXPECT_EQ(view.calls, std::vector<std::string>{"ShowInformation T224 | T570"});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(cells.dayBar, "10/7");
    EXPECT_EQ(Day(7).picture, 7);

    // A separator or an empty cell does nothing.
    panel->Grid_DateShow_Click(1, 0);
    // Row 5, column 6 is slot 41. October 2008 begins on a Wednesday, slot 3, so its last day is
    // in slot 33 and this cell is blank.
    panel->Grid_DateShow_Click(10, 12);
    EXPECT_TRUE(calls.empty());

    // After a month step the same cell position holds another day: it is
    // chosen, not released.
    state.bSearched = false;
    panel->ImageMonthCtl_Click(1);
    panel->ImageMonthCtl_Click(0);
    Searched(2008, 10, std::string(31, '1'));
    ClickDay(7);
    EXPECT_TRUE(state.bDaySelected);
    EXPECT_EQ(cells.dayBar, "10/7");
}

TEST_F(SearchPanelTest, TheHourBarsShowRecordedHoursAndEventColumns) {
    // Channel id 2 records 2:00 to 9:00 on 5 October 2008; events at 3, 4, 6.
    for (int h = 2; h < 9; ++h) Record(2, Utc(2008, 10, 5, h));
    Record(2, Utc(2008, 10, 5, 12), std::string(360, '0'));  // a row without video
    for (int k = 0; k < 30; ++k) Add(TestEvent{.zelm = 1, .ch = 2, .time = Utc(2008, 10, 5, 3, k)});
    Add(TestEvent{.zelm = 1, .ch = 2, .time = Utc(2008, 10, 5, 4, 1)});
    for (int k = 0; k < 7; ++k) Add(TestEvent{.zelm = 1, .ch = 2, .time = Utc(2008, 10, 5, 6, k)});
    // The first recording begins in hour 3, the last ends in hour 7.
    Searched(2008, 10, std::string(31, '1'), Utc(2008, 10, 5, 3, 30), Utc(2008, 10, 5, 7, 10));
    ClickDay(5);
    const auto& bars = panel->HourBars();
    for (int h = 0; h < 24; ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(bars[size_t(h)].recorded, h >= 3 && h <= 7);
        EXPECT_EQ((view.enabled[{Ctl::Img_Hour, h}]), h >= 3 && h <= 7);
        // Columns are cut down to whole pixels of 15 twips.
        EXPECT_EQ(bars[size_t(h)].columnTwips % 15, 0);
        EXPECT_EQ(cells.hours[h], bars[size_t(h)]);
    }
    EXPECT_EQ(bars[3].columnTwips, 855) << "the busiest hour fills the bar";
    EXPECT_EQ(bars[4].columnTwips, 60) << "a small count shows at least 60";
    EXPECT_EQ(bars[6].columnTwips, 195);  // 855 x 7 \ 30 = 199
    EXPECT_EQ(bars[5].columnTwips, 0);
    // The list holds 30 + 1 + 7 events and one empty element at its end.
    EXPECT_EQ(g_EventPlaybackList.size(), 38u + 1u);
    EXPECT_EQ(state.sSpanStart, "2008/10/5 0:0:0");
    EXPECT_EQ(state.sSpanEnd, "2008/10/5 23:59:59");

    // An hour number frames that bar alone; the frame must not stick to its neighbour.
    EXPECT_TRUE(panel->GetRecordDate(4));
    EXPECT_TRUE(panel->HourBars()[4].framed);
    EXPECT_FALSE(panel->HourBars()[3].framed);

    // Without events the recorded bars are plain.
    Exec("DELETE FROM EventLog");
    // Recorded hours come from the recording rows and not from events, so hour 5 stays lit after
    // the event table is emptied.
    panel->GetRecordDate(-1);
    for (const HourBar& b : panel->HourBars()) EXPECT_EQ(b.columnTwips, 0);
    EXPECT_TRUE(panel->HourBars()[5].recorded);
}

TEST_F(SearchPanelTest, DayWindowsFollowTheWorkstationsZone) {
    struct Case {
        const char* zone;
        int y, mo, d;
        const char* begin;
        const char* end;
        int32_t seconds;  // the day's length less one
    };
    // In these rules a minus sign means ahead of UTC, so midnight in CST-8 is 16:00 UTC the day
    // before. The spring day in Central Europe has 23 hours (82799 + 1 seconds) and the autumn day
    // 25, so adding 24 hours to the begin would give a wrong end.
    const std::vector<Case> cases{
        {"CST-8", 2008, 10, 5, "2008:10:04:16:00:00", "2008:10:05:15:59:59", 86399},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 3, 31, "2024:03:30:23:00:00", "2024:03:31:21:59:59", 82799},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, 10, 27, "2024:10:26:22:00:00", "2024:10:27:22:59:59", 90000 - 1},
        // Midnight is skipped: the day begins at 1:00 local, 04:00 UTC.
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", 2024, 9, 8, "2024:09:08:04:00:00", "2024:09:09:02:59:59", 82799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone + std::string(" ") + std::to_string(c.mo) + "/" + std::to_string(c.d));
        // The zone has to be in place before the month is laid out and the day chosen, since both
        // turn local days into UTC.
        UseZone(c.zone);
        Searched(c.y, c.mo, std::string(31, '1'));
        panel->Date_DaySelect(int16_t(c.d));
        EXPECT_EQ(state.sPlayBegin, c.begin);
        EXPECT_EQ(state.sPlayEnd, c.end);
        EXPECT_EQ(state.lSpanEnd - state.lSpanStart, c.seconds);
        EXPECT_NE(state.lSpanStart, 0);
    }
    // The skipped hour is grey even when the index says otherwise.
    g_HourRecMap[0] = std::string(360, '1');
    UseZone("<-04>4<-03>,M9.1.6/24,M4.1.6/24");
    panel->GetRecordDate(-1);
    EXPECT_FALSE(panel->HourBars()[0].recorded);
}

}  // namespace

}  // namespace playbacktest

// The sequence set-up of a full-screen window as logic, on the real
// configuration database: what an opening shows, what the handlers change
// and mark, and what Save stores (read back through the loaders).
#include "client/fullscreen/SeqConfigLogic.h"

#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/PatternInfo.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fullscreen;

namespace {

// The fixture logs this user in, the patterns belong to it, and the sequence rows are written and
// read under it, so the three have to stay the same name.
constexpr const char* kSeqUser = "alice";

// Recorder slot r named `name` with channels 1 .. count configured.
void SeqRecorder(int r, const std::string& name, int count) {
    ZelmInfo& z = g_ZelmInfo[size_t(r)];
    z.sZelm_IP = "10.1.0." + std::to_string(r + 1);
    z.sZelm_Name = name;
    z.iZelm_Maxchannel = 32;
    // Only these channels get an address. The later ones, up to the maximum of 32, keep an empty
    // one and do not count as configured: with a count of 12 the channel list ends at channel 12.
    for (int c = 0; c < count; ++c)
        z.sSub_CH_IP[size_t(c)] = "10.2." + std::to_string(r) + "." + std::to_string(c);
}

// Only the number and the name differ between the patterns. The number is what a stored pattern
// list refers to, the name what the page shows beside it.
PatternInfo SeqPattern(int16_t id, const std::string& name) {
    PatternInfo p;
    p.sOwner = kSeqUser;
    p.iID = id;
    p.iSplit = 4;
    p.sCHSequence = "0,1,2,3";
    p.sName = name;
    return p;
}

// Flattens entries so that a whole list compares in one line. An entry with a channel becomes
// "3\5" (recorder 3, channel 5); one with channel 0 becomes "3 Gamma", or just "3" when it has no
// name.
std::vector<std::string> Texts(const std::vector<SeqEntry>& entries) {
    std::vector<std::string> out;
    for (const SeqEntry& e : entries)
        out.push_back(e.channel ? std::to_string(e.number) + "\\" + std::to_string(e.channel)
                                : std::to_string(e.number) + (e.name.empty() ? "" : " " + e.name));
    return out;
}

// Drives the logic object without widgets. The three callbacks it is given record into the
// fixture's own members, and the database behind it is the one the base fixture sets up.
class SeqConfigTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_LoginUser = kSeqUser;
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        // 12 channels on recorder 1, 28 on recorder 3: 40 configured.
        SeqRecorder(0, "Alpha", 12);
        // Slot 1 is left without an address on purpose of the numbering: the configured recorders
        // are 1 and 3, so a list position can never be mistaken for a recorder number.
        SeqRecorder(2, "Gamma", 28);
        g_PatternInfo = {SeqPattern(1, "Day"), SeqPattern(2, "Night"), SeqPattern(3, "Lobby")};
    }
    // The recorder and pattern tables are globals that outlive the test, so they are emptied here
    // before the base fixture finishes.
    void TearDown() override {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        g_PatternInfo.clear();
        ConfigDbTest::TearDown();
    }

    // The order follows the members of the Seams aggregate: column widths, failed save, close. The
    // callbacks hold `this`, so they write into the fixture of the running test.
    SeqConfigLogic::Seams Seams() {
        return {[this](int nvr, int ch) { columns.emplace_back(nvr, ch); }, [this] { ++failures; },
                [this] { ++closes; }};
    }
    // Forgets the column reports of the opening itself, so a test counts only those its own moves
    // cause. The failure and close counters run on across openings.
    void Open(int16_t window = 0, int16_t page = 0) {
        logic.InitSEQConfig(kSeqUser, window, page);
        columns.clear();
    }
    // Selects the entries of `list` at `rows`, then clicks move button `button`.
    void Move(int list, const std::vector<int>& rows, int16_t button) {
        // Rows are positions in the list as it stands now, starting at 0, not recorder or channel
        // numbers.
        for (int row : rows) logic.SetSelected(list, row, true);
        logic.ListItemClick(list);
        // Even buttons move into a selected list and odd ones take out of it: 0 and 1 serve the
        // channels, 2 and 3 the recorders, 4 adds patterns.
        logic.cmdCHSelect_Click(button);
    }
    // The moved rows leave the channel list, so calling this twice with {0} adds two different
    // channels.
    void AddChannels(const std::vector<int>& rows) { Move(kCHList, rows, 0); }
    // Gives consecutive positions: Rows(0, 9) is 0 to 8, and a count of 0 gives an empty list.
    static std::vector<int> Rows(int first, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(first + i);
        return out;
    }
    // Writes one row per page, all with the same dwell, split and All value. A failing ASSERT here
    // leaves only this helper; the calling test is marked as failed but runs on.
    void Store(const std::string& channels, const std::string& nvrs, const std::string& patterns,
               int16_t duration = 15, int16_t mode = 16, int16_t all = 0, int16_t window = 0) {
        // Starting from the defaults of the window fills the fields that are not set below. The
        // one record is then reused, gaining the recorder list and the pattern list before their
        // own saves.
        FullscreenSEQInfo info = Module_DB_Access::DefaultFullscreenSEQ(kSeqUser, window);
        info.DurationTime = duration;
        info.DisplayMode = mode;
        info.DisplayAll = all;
        info.ChannelList = channels;
        ASSERT_EQ(Module_DB_Access::SaveFullscreenSEQByCH(kSeqUser, info), 1);
        info.NVRList = nvrs;
        ASSERT_EQ(Module_DB_Access::SaveFullscreenSEQByNVR(kSeqUser, info), 1);
        info.PatternList = patterns;
        ASSERT_EQ(Module_DB_Access::SaveFullscreenSEQByPattern(kSeqUser, info), 1);
    }
    struct Stored {
        FullscreenSEQInfo ch, nvr, pattern;
    };
    // Reads through the loaders and not from the logic's members, so a test sees what reached the
    // database even where the page shows something else.
    Stored Load(int16_t window = 0) {
        Stored s;
        Module_DB_Access::GetMyFullscreenSEQByCH(kSeqUser, window, s.ch);
        Module_DB_Access::GetMyFullscreenSEQByNVR(kSeqUser, window, s.nvr);
        Module_DB_Access::GetMyFullscreenSEQByPattern(kSeqUser, window, s.pattern);
        return s;
    }
    // Tells a row with an empty list (1) from no row at all (0), which a loaded record alone may
    // not show. The table name is joined into the text because SQL cannot bind a table name as a
    // parameter.
    int RowCount(const std::string& table) {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(), "SELECT * FROM " + table);
        return rs.RecordCount();
    }
    // Counts how often the text occurs in the whole log so far. The log grows during a test, so a
    // caller has to compare the counts before and after a step.
    size_t LogLines(const std::string& source) const {
        const std::string text = appPath_.LogText();
        size_t n = 0;
        for (size_t at = text.find(source); at != std::string::npos; at = text.find(source, at + 1)) ++n;
        return n;
    }

    std::vector<std::pair<int, int>> columns;
    int failures = 0;
    int closes = 0;
    // Declared after the recording members, so these are constructed before the object whose
    // callbacks write to them, and destroyed after it.
    SeqConfigLogic logic{Seams()};
};

}  // namespace

TEST_F(SeqConfigTest, AnOpeningWithoutRowsShowsTheDefaultsAndTheFirstRecordersChannels) {
    Open();
    // The dwell is held as a position in the list of choices, not in seconds. Position 0 is 15
    // seconds, and the tests below meet 3 for 120, 4 for 180, 5 for 300 and 6 for 600.
    EXPECT_EQ(logic.duration, (std::array<int, 3>{0, 0, 0})) << "15 on every page";
    EXPECT_EQ(logic.optChosen, 0);
    EXPECT_EQ(logic.optEnabled, (std::array<bool, 8>{})) << "nothing selected: no split is offered";
    EXPECT_EQ(logic.all, (std::array<bool, 3>{}));
    EXPECT_TRUE(logic.lists[kSelectList].empty());
    EXPECT_TRUE(logic.lists[kNVRSelected].empty());
    EXPECT_TRUE(logic.lists[kPatternSelected].empty());
    EXPECT_EQ(logic.nvrItems, (std::vector<std::string>{"1:Alpha", "3:Gamma"}));
    EXPECT_EQ(logic.nvrChosen, 0);
    // Only the channels of the recorder chosen in the box are listed: the 12 of recorder 1, not
    // the 40 of both.
    ASSERT_EQ(logic.lists[kCHList].size(), 12u);
    EXPECT_EQ(logic.lists[kCHList].front().number, 1);
    EXPECT_EQ(logic.lists[kCHList].back().number, 12);
    EXPECT_EQ(Texts(logic.lists[kNVRAvailable]), (std::vector<std::string>{"1 Alpha", "3 Gamma"}));
    EXPECT_EQ(Texts(logic.lists[kPatternAvailable]),
              (std::vector<std::string>{"1 Day", "2 Night", "3 Lobby"}));
    EXPECT_TRUE(logic.allEnabled[1]);
    EXPECT_TRUE(logic.allEnabled[2]);
    EXPECT_EQ(logic.buttonEnabled, (std::array<bool, 6>{})) << "the move buttons start disabled";
    EXPECT_EQ(logic.marked, (std::array<bool, 3>{})) << "filling the pages marks nothing";
}

TEST_F(SeqConfigTest, StoredListsFillThePagesInTheirOrderAndSaveWritesAllThreeBack) {
    // The lists are deliberately out of numeric order, so a sort anywhere between loading and
    // saving would show.
    Store("3\\5,1\\2,3\\1", "3,1", "3,1", 120, 1, 0);
    Open(0, 2);
    EXPECT_EQ(logic.page, 2);
    EXPECT_EQ(Texts(logic.lists[kSelectList]), (std::vector<std::string>{"3\\5", "1\\2", "3\\1"}));
    EXPECT_EQ(logic.duration[0], 3) << "120";
    EXPECT_EQ(logic.optChosen, 1) << "a stored split stays chosen";
    // The two selected channels of recorder 3 do not shorten this list, as it shows recorder 1
    // only: 12 - 1 = 11.
    EXPECT_EQ(Texts(logic.lists[kCHList]).size(), 11u) << "channel 2 of recorder 1 is selected";
    EXPECT_EQ(Texts(logic.lists[kNVRSelected]), (std::vector<std::string>{"3 Gamma", "1 Alpha"}));
    EXPECT_TRUE(logic.lists[kNVRAvailable].empty());
    EXPECT_EQ(Texts(logic.lists[kPatternSelected]), (std::vector<std::string>{"3 Lobby", "1 Day"}));
    EXPECT_EQ(Texts(logic.lists[kPatternAvailable]), (std::vector<std::string>{"2 Night"}));

    // One change marks its page only; Save writes every page and clears it.
    logic.UpDownSEQDuration_UpClick(1);
    EXPECT_EQ(logic.marked, (std::array<bool, 3>{false, true, false}));
    // Menu entry 3 is Save. It goes through the same steps as SaveSetting, which other tests call
    // directly.
    logic.lbMenu_Click(3);
    EXPECT_EQ(logic.marked, (std::array<bool, 3>{}));
    EXPECT_EQ(failures, 0);
    const Stored s = Load();
    EXPECT_EQ(s.ch.ChannelList, "3\\5,1\\2,3\\1");
    EXPECT_EQ(s.ch.DisplayMode, 1);
    EXPECT_EQ(s.ch.DurationTime, 120);
    EXPECT_EQ(s.nvr.NVRList, "3,1");
    EXPECT_EQ(s.nvr.DurationTime, 180) << "120 stepped up once";
    EXPECT_EQ(s.pattern.DurationTime, 120);
    EXPECT_EQ(s.pattern.PatternList, "3,1");
    EXPECT_EQ(s.pattern.DisplayAll, 0);
    EXPECT_EQ(s.ch.UserName, kSeqUser);
}

// 45 is not one of the choices, so the page falls back to position 0. Opening marks nothing, yet
// the save still writes all three pages, and that is how 15 replaces the stored 45 everywhere.
TEST_F(SeqConfigTest, ADwellOutsideTheEntriesShowsFifteenAndIsStoredAsFifteen) {
    Store("", "", "", 45);
    Open();
    EXPECT_EQ(logic.duration, (std::array<int, 3>{0, 0, 0}));
    logic.SaveSetting();
    const Stored s = Load();
    EXPECT_EQ(s.ch.DurationTime, 15);
    EXPECT_EQ(s.nvr.DurationTime, 15);
    EXPECT_EQ(s.pattern.DurationTime, 15);
}

TEST_F(SeqConfigTest, TheDwellStepsStopAtBothEndsWithoutAMark) {
    Store("", "", "", 600);
    Open();
    logic.UpDownSEQDuration_UpClick(0);
    logic.UpDownSEQDuration_DownClick(1);
    EXPECT_EQ(logic.duration[0], 6) << "600 stays";
    EXPECT_EQ(logic.duration[1], 5) << "600 went down to 300";
    logic.UpDownSEQDuration_DownClick(2);  // from 600
    // The step above took 600 to position 5, so five of these six reach position 0 and the sixth
    // already runs into the lower end.
    for (int i = 0; i < 6; ++i) logic.UpDownSEQDuration_DownClick(2);
    EXPECT_EQ(logic.duration[2], 0);
    // The steps so far have marked pages, so the marks are wiped by hand; otherwise the check
    // below could not tell an old mark from a new one.
    logic.marked = {};
    logic.UpDownSEQDuration_DownClick(2);
    logic.UpDownSEQDuration_UpClick(0);
    EXPECT_EQ(logic.duration[2], 0);
    EXPECT_EQ(logic.duration[0], 6);
    EXPECT_EQ(logic.marked, (std::array<bool, 3>{})) << "a step at either end is no change";
    // Picking an entry from the box is the other way to change the dwell, and it marks the page as
    // a step does.
    logic.cmbSEQDuration_Click(0, 2);
    EXPECT_EQ(logic.marked[0], true);
}

TEST_F(SeqConfigTest, AListOfOneEntryIsStoredEmptyAndItsEntryGoesBack) {
    Open();
    AddChannels({1});  // recorder 1, channel 2
    // Row 1 of the available recorders is recorder 3, because recorder 2 has no address and takes
    // no row.
    Move(kNVRAvailable, {1}, 2);
    Move(kPatternAvailable, {0}, 4);
    ASSERT_EQ(Texts(logic.lists[kSelectList]), (std::vector<std::string>{"1\\2"}));
    ASSERT_EQ(logic.lists[kCHList].size(), 11u);
    ASSERT_EQ(Texts(logic.lists[kNVRSelected]), (std::vector<std::string>{"3 Gamma"}));
    ASSERT_EQ(Texts(logic.lists[kPatternSelected]), (std::vector<std::string>{"1 Day"}));
    // The save changes the pages too: a list with a single entry is stored as empty, and that
    // entry moves back to the list it came from.
    logic.SaveSetting();
    const Stored s = Load();
    EXPECT_EQ(s.ch.ChannelList, "");
    EXPECT_EQ(s.nvr.NVRList, "");
    EXPECT_EQ(s.pattern.PatternList, "");
    EXPECT_EQ(RowCount("FullscreenSEQByChannel"), 1) << "the row is written, with no list";
    EXPECT_TRUE(logic.lists[kSelectList].empty());
    EXPECT_EQ(logic.lists[kCHList].size(), 12u);
    EXPECT_EQ(logic.lists[kCHList][1].number, 2) << "back in its place";
    EXPECT_EQ(Texts(logic.lists[kNVRAvailable]), (std::vector<std::string>{"1 Alpha", "3 Gamma"}));
    EXPECT_EQ(Texts(logic.lists[kPatternAvailable]),
              (std::vector<std::string>{"1 Day", "2 Night", "3 Lobby"}));
}

TEST_F(SeqConfigTest, TheSelectionListsColumnsNarrowFromTheTenthEntryOnceAMove) {
    Open();
    // Taken before any move, as the reference for both the narrowed widths and the return to the
    // wide ones.
    const auto wide = logic.SelectColumnTwips();
    AddChannels(Rows(0, 9));
    EXPECT_TRUE(columns.empty()) << "nine entries need no scroll bar";
    AddChannels({0});  // the tenth
    ASSERT_EQ(columns.size(), 1u);
    // Both columns give up 125 twips each. The report carries the finished widths, not the
    // difference.
    EXPECT_EQ(columns[0], std::make_pair(wide.first - 125, wide.second - 125));
    EXPECT_TRUE(logic.narrowed);
    // The eleventh entry changes nothing: a report comes only when the count crosses between nine
    // and ten.
    AddChannels({0});
    EXPECT_EQ(columns.size(), 1u) << "already narrowed";
    // Down to nine in one move, then across the threshold in one move.
    Move(kSelectList, {0, 1}, 1);
    ASSERT_EQ(logic.lists[kSelectList].size(), 9u);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[1], wide);
    logic.cmbNVRList_Click(1);  // recorder 3
    // From nine to fourteen in one move passes the threshold once, so one report follows and not
    // one for each entry added.
    AddChannels(Rows(0, 5));
    EXPECT_EQ(logic.lists[kSelectList].size(), 14u);
    EXPECT_EQ(columns.size(), 3u);
    // A reopening starts wide.
    columns.clear();
    // Nothing was saved, so the list reopens empty and the narrowed state left by the fourteen
    // entries has to be reset. This calls the logic directly because Open would do no more than
    // add a clearing of the reports.
    logic.InitSEQConfig(kSeqUser, 0, 0);
    EXPECT_FALSE(logic.narrowed);
}

TEST_F(SeqConfigTest, TheSplitsOfferedFollowTheSelectionOrTheConfiguredChannels) {
    Open();
    AddChannels(Rows(0, 7));
    // A split is offered only when there are more channels than panes. Seven channels allow 1, 4
    // and 6 Videos.
    EXPECT_EQ(logic.optEnabled, (std::array<bool, 8>{true, true, true, false, false, false, false, false}));
    logic.optDisplayMode_Click(2);  // 6 Videos
    // Takes out the seventh entry. Six channels for six panes are not enough, so 6 Videos is
    // withdrawn and the choice falls back to position 0.
    Move(kSelectList, {6}, 1);
    EXPECT_FALSE(logic.optEnabled[2]);
    EXPECT_EQ(logic.optChosen, 0) << "6 Videos is no longer offered: 1 Video";

    // All: rated by the 40 configured channels, the choice kept.
    logic.optDisplayMode_Click(1);
    logic.chkCHAll_Click(0, true);
    EXPECT_FALSE(logic.frameChannelsEnabled);
    // 40 configured channels are more than the 36 panes of position 6, so everything up to there
    // is offered and only the last stays closed.
    EXPECT_EQ(logic.optEnabled, (std::array<bool, 8>{true, true, true, true, true, true, true, false}));
    logic.optDisplayMode_Click(6);  // 36 Videos
    EXPECT_EQ(logic.optChosen, 6);
    // Clear again: back to the six selected channels.
    logic.chkCHAll_Click(0, false);
    EXPECT_TRUE(logic.frameChannelsEnabled);
    // 36 Videos was valid only under All. Rated again by six selected channels it is not offered,
    // so the choice drops to 1 Video.
    EXPECT_EQ(logic.optChosen, 0);
    logic.SaveSetting();
    EXPECT_EQ(Load().ch.DisplayAll, 0);
}

TEST_F(SeqConfigTest, AStoredSplitThatIsNotOfferedStaysChosenUntilTheSelectionChanges) {
    // The last value is the stored All flag: -1 means ticked, 0 clear. Position 5 is 16 Videos.
    Store("1\\1,1\\2", "", "", 15, 5, -1);
    Open();
    EXPECT_TRUE(logic.all[0]);
    EXPECT_EQ(logic.optChosen, 5) << "16 Videos, offered for the 40 configured channels";
    EXPECT_TRUE(logic.optEnabled[5]);
    EXPECT_EQ(logic.marked, (std::array<bool, 3>{})) << "ticked by the filling, not by the operator";

    Store("1\\1,1\\2", "", "", 15, 5, 0);
    Open();
    EXPECT_EQ(logic.optChosen, 5);
    // Two selected channels cannot carry 16 panes, but filling the page leaves the stored choice
    // alone; only a later change of the selection corrects it.
    EXPECT_FALSE(logic.optEnabled[5]) << "chosen while not offered";
    AddChannels({0});
    EXPECT_EQ(logic.optChosen, 0);
}

TEST_F(SeqConfigTest, AFailingSaveKeepsTheMarksAndTellsTheOperatorOnce) {
    Store("1\\1,1\\2", "1,3", "1,2");
    Open();
    logic.UpDownSEQDuration_UpClick(0);
    // Leaves one entry, which a successful save would store as an empty list. Finding both
    // channels afterwards proves that nothing was written.
    Move(kSelectList, {0}, 1);
    Exec("PRAGMA query_only = ON");
    logic.SaveSetting();
    Exec("PRAGMA query_only = OFF");
    // Three pages are written by one save, but the operator gets a single message.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(logic.marked, (std::array<bool, 3>{true, false, false}));
    const Stored s = Load();
    EXPECT_EQ(s.ch.ChannelList, "1\\1,1\\2") << "the stored rows stay";
    EXPECT_EQ(s.ch.DurationTime, 15);
    EXPECT_EQ(s.nvr.NVRList, "1,3");
}

TEST_F(SeqConfigTest, ExitClosesAtOnceAndStoresNothing) {
    Open();
    AddChannels({0, 1, 2});
    // Ticking All counts as a change of page 1, so this test has unsaved changes on two pages when
    // it leaves.
    logic.chkCHAll_Click(1, true);
    ASSERT_EQ(logic.marked, (std::array<bool, 3>{true, true, false}));
    logic.lbMenu_Click(4);
    EXPECT_EQ(closes, 1);
    // No rows were stored beforehand, so 0 also shows that opening the pages writes none.
    EXPECT_EQ(RowCount("FullscreenSEQByChannel"), 0);
    EXPECT_EQ(RowCount("FullscreenSEQByNVR"), 0);
}

TEST_F(SeqConfigTest, PatternPageNeedsTwoPatterns) {
    // The expected values belong together: the frame is usable only when the All box is enabled
    // and not ticked.
    struct Case {
        std::vector<PatternInfo> patterns;
        int16_t storedAll;
        bool allEnabled, ticked, frame;
    };
    // In the first case All is stored as ticked but there is one pattern, so the box opens
    // disabled and clear. The second holds a single entry with number -1 and no name, and gives
    // the same picture.
    const Case cases[] = {
        {{SeqPattern(1, "Day")}, -1, false, false, false},
        {{SeqPattern(-1, "")}, 0, false, false, false},
        {{SeqPattern(1, "Day"), SeqPattern(2, "Night")}, 0, true, false, true},
        {{SeqPattern(1, "Day"), SeqPattern(2, "Night")}, -1, true, true, false},
    };
    for (const Case& c : cases) {
        g_PatternInfo = c.patterns;
        Store("", "", "", 15, 16, c.storedAll);
        // The same logic object is opened for each case, so a value left over from the case before
        // would show up here.
        Open();
        EXPECT_EQ(logic.allEnabled[2], c.allEnabled) << c.patterns.size() << " " << c.storedAll;
        EXPECT_EQ(logic.all[2], c.ticked) << c.patterns.size() << " " << c.storedAll;
        EXPECT_EQ(logic.frameListEnabled[1], c.frame) << c.patterns.size() << " " << c.storedAll;
    }
}

TEST_F(SeqConfigTest, RecorderPageDropsRecordersWithoutAnAddressAndItsAllBoxNeedsTwoLeft) {
    Store("", "2,3", "");
    Open();
    EXPECT_EQ(Texts(logic.lists[kNVRSelected]), (std::vector<std::string>{"3 Gamma"}));
    EXPECT_EQ(Texts(logic.lists[kNVRAvailable]), (std::vector<std::string>{"1 Alpha"}));
    // One recorder is still available here and the box is enabled. The move below empties the
    // available list, and that disables it.
    EXPECT_TRUE(logic.allEnabled[1]);
    Move(kNVRAvailable, {0}, 2);
    EXPECT_EQ(Texts(logic.lists[kNVRSelected]), (std::vector<std::string>{"3 Gamma", "1 Alpha"}));
    EXPECT_FALSE(logic.allEnabled[1]) << "fewer than two left to choose from";
    EXPECT_FALSE(logic.buttonEnabled[kNVRAvailable]);
    logic.SaveSetting();
    EXPECT_EQ(Load().nvr.NVRList, "3,1") << "recorder 2 has no address: it is gone";
    // A move back enables the box again.
    Move(kNVRSelected, {0, 1}, 3);
    EXPECT_TRUE(logic.allEnabled[1]);
    EXPECT_EQ(Texts(logic.lists[kNVRAvailable]), (std::vector<std::string>{"1 Alpha", "3 Gamma"}));
}

// Each case spoils one entry in the middle of one list, so that losing the entries after it would
// be noticed as well as losing those before.
TEST_F(SeqConfigTest, AnUnreadableStoredEntryIsPassedOverAndTheRestKept) {
    struct Case {
        std::string ch, nvr, pattern;
        const char* source;
    };
    // The bad entries are a channel without its recorder part, a recorder that is not set up, a
    // channel that is no number, an empty item between two commas and a pattern number that does
    // not exist.
    const Case cases[] = {
        {"1\\1,12,1\\3", "", "", "form_SEQConfig - SetByCHSettingValue"},
        {"1\\1,17\\2,1\\3", "", "", "form_SEQConfig - SetByCHSettingValue"},
        {"1\\1,1\\x,1\\3", "", "", "form_SEQConfig - SetByCHSettingValue"},
        {"", "1,17,3", "", "form_SEQConfig - SetByNVRSettingValue"},
        {"", "1,,3", "", "form_SEQConfig - SetByNVRSettingValue"},
        {"", "", "1,9,3", "form_SEQConfig - SetByPatternSettingValue"},
    };
    for (const Case& c : cases) {
        Store(c.ch, c.nvr, c.pattern);
        const size_t before = LogLines(c.source);
        Open();
        // Exactly one more entry: the bad item is logged once, and the good items beside it are
        // not.
        EXPECT_EQ(LogLines(c.source), before + 1) << c.ch << c.nvr << c.pattern;
        // The page shows both good entries, and the next Save keeps them.
        const int list = !c.ch.empty() ? kSelectList : !c.nvr.empty() ? kNVRSelected : kPatternSelected;
        const std::vector<std::vector<std::string>> shown{
            {"1\\1", "1\\3"}, {"1 Alpha", "3 Gamma"}, {"1 Day", "3 Lobby"}};
        EXPECT_EQ(Texts(logic.lists[size_t(list)]), shown[size_t(list == kSelectList    ? 0
                                                                 : list == kNVRSelected ? 1
                                                                                        : 2)]);
        // Two entries are left, so the rule that stores a single entry as an empty list does not
        // come into play.
        logic.SaveSetting();
        const Stored s = Load();
        const std::string stored = !c.ch.empty()    ? s.ch.ChannelList
                                   : !c.nvr.empty() ? s.nvr.NVRList
                                                    : s.pattern.PatternList;
        EXPECT_EQ(stored, !c.ch.empty() ? "1\\1,1\\3" : "1,3") << c.ch << c.nvr << c.pattern;
    }
}

TEST_F(SeqConfigTest, TheDialogIsCentredOnItsWindowsMonitor) {
    // Each monitor is given as left, top, right and bottom, so the second is 3200 - 1920 = 1280
    // wide and 1024 high.
    Module_GetMonitorInfo::BuildMonitorTable(2, {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}});
    struct Case {
        std::vector<int16_t> layout;
        int16_t window;
        std::pair<int, int> place;
    };
    // The layout is indexed by window and holds monitor numbers from 1. Layout {1, 2} puts window
    // 1 on monitor 2, where the 640 x 480 dialog lands at 2240, 272; on monitor 1 it would be 640,
    // 300.
    const Case cases[] = {
        {{1, 2}, 1, {1920 + (1280 - 640) / 2, (1024 - 480) / 2}},
        {{2, 1}, 1, {(1920 - 640) / 2, (1080 - 480) / 2}},
        {{1, 5}, 1, {(1920 - 640) / 2, (1080 - 480) / 2}},  // beyond the monitors: the first
    };
    for (const Case& c : cases) {
        g_ScreenFullScreen = c.layout;
        Open(c.window);
        EXPECT_EQ(logic.DialogPlace(), c.place) << c.layout[1];
    }
    // The fixture's TearDown does not reset the layout, so the test that sets it clears it.
    g_ScreenFullScreen.clear();
}

// The start-up layout page's rules on plain records: the list's shape for
// one, three and six monitors, the clicks on its cells (one starting window
// per monitor, monitor 1 never left empty, walls switched on and off), and
// the three option frames: what each fill shows and what each act writes
// and marks.
#include "setup/layout/StartupSettingsLogic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Logic = StartupSettingsLogic;

// The fixture owns the layout, the edits and the recorder table, and the logic works on them
// through pointers. Tests change a record, call Open again, send clicks through ClickCell, then
// read both the records and the frames back. The callbacks only collect what they are given, so a
// test can check the notices, dialog requests and log sources afterwards.
class StartupSettingsFixture : public ::testing::Test {
protected:
    // Every window and full-screen window k on monitor 1 and k, walls unused.
    void Station(int16_t monitors) {
        n = monitors;
        // The whole record is reset, because one test calls Station several times and nothing of
        // the previous station may stay behind.
        layout = {};
        layout.Form_MainViewer = layout.Form_EMapView = layout.Form_EventMonitor = layout.Form_PlayBack =
            layout.Form_Console = 1;
        layout.Form_FullScreen.clear();
        for (int16_t k = 1; k <= n; ++k) layout.Form_FullScreen.push_back(k);
        // There is one wall slot for each monitor beyond the first, at most four: 3 monitors give
        // 2 slots, 6 give 4 rather than 5. A slot holding -1 is a wall not in use; with a single
        // monitor there is one slot holding 0, and the list shows no wall row for it.
        layout.Form_VideoWall.assign(n >= 2 ? std::min<size_t>(4, static_cast<size_t>(n - 1)) : 1,
                                     n >= 2 ? int16_t{-1} : int16_t{0});
        edits = {};
        // Both full-screen lists are indexed by window number minus 1, so each must be as long as
        // the number of monitors.
        edits.defaultStart.FullScreenOpen.assign(static_cast<size_t>(n), 0);
        edits.defaultStart.FullScreenSEQ.assign(static_cast<size_t>(n), 0);
        // The live monitor starts on monitor 1, since the page's rule is that monitor 1 is never
        // left without a starting window.
        edits.defaultStart.iForm_MainViewer = 1;
        // The wall records run parallel to the wall slots: walls[i] belongs to Form_VideoWall[i].
        // With one monitor the list stays empty.
        if (n >= 2) edits.walls.assign(layout.Form_VideoWall.size(), VideoWallInfo{});
        // A new logic object is built per station, so no pressed or selected row carries over. The
        // records above must be complete before Open is called on it.
        logic.emplace(Sources());
        logic->Open();
    }
    Logic::Sources Sources() {
        Logic::Sources s;
        s.layout = &layout;
        s.edits = &edits;
        s.recorders = &recorders;
        // The number of monitors is asked for through a callback, not copied, so the logic sees
        // the value Station has just set.
        s.monitors = [this] { return n; };
        s.loginUser = [] { return std::string("ann"); };
        // The flag is read at each call, which lets a test raise it after the page has been
        // opened.
        s.loading = [this] { return loading; };
        // A text number comes back in angle brackets, so 38 reads "<38>" and the checks do not
        // depend on any language table.
        s.text = [](int32_t t) { return "<" + std::to_string(t) + ">"; };
        s.notice = [this](const std::string& text) { notices.push_back(text); };
        s.inform = [this](const std::string& text) { informs.push_back(text); };
        // The dialog is answered before listSelect returns, so the result of a button click can be
        // checked on the next line. The preset answer "cancel" stands for a dialog that was closed
        // without confirming.
        s.listSelect = [this](const Logic::ListRequest& request, Logic::ListAnswer answer) {
            requests.push_back(request);
            answer(listAnswer);
        };
        // Only the source is kept; the message text is not part of what these tests hold the page
        // to.
        s.log = [this](const std::string& source, const std::string&) { logs.push_back(source); };
        return s;
    }
    // The row of a key, from 1.
    int RowOf(const std::string& key) const {
        const auto& rows = logic->Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key == key) return static_cast<int>(i) + 1;
        // The failure is recorded with the key and the search ends with 0, which is the row number
        // of the heading.
        ADD_FAILURE() << key;
        return 0;
    }
    const Logic::Row& RowAt(const std::string& key) const {
        return logic->Rows()[static_cast<size_t>(RowOf(key) - 1)];
    }
    // Click acts only if a valid row was pressed before it, so the press is sent first, as the
    // mouse would do.
    void ClickCell(const std::string& key, int column) {
        const int row = RowOf(key);
        logic->MouseDown(row);
        logic->Click(row, column);
    }
    // Ids count up from 1 in the order of adding. The default owner is the login user "ann", whose
    // patterns the page offers; another owner makes a pattern that must stay out of the lists.
    void AddPattern(const std::string& name, int16_t split, const std::string& owner = "ann") {
        PatternInfo p;
        p.sOwner = owner;
        p.sName = name;
        p.iSplit = split;
        p.iID = static_cast<int16_t>(edits.patterns.size() + 1);
        edits.patterns.push_back(p);
    }

    int16_t n = 1;
    ScreenLayoutInfo layout;
    LayoutCleanup::LayoutEdits edits;
    ZelmInfoArray recorders{};
    bool loading = false;
    std::string listAnswer = "cancel";
    std::vector<std::string> notices, informs, logs;
    std::vector<Logic::ListRequest> requests;
    // It is optional because it can only be built once Station has filled the records. Being
    // declared last, it is destroyed before the records its pointers lead to.
    std::optional<Logic> logic;
};

// The rows come in three blocks: five windows, one full-screen window per monitor, then the walls.
// For 3 monitors that is 5 + 3 + 2 = 10 rows, for 6 monitors 5 + 6 + 4 = 15.
TEST_F(StartupSettingsFixture, TheListHasARowPerWindowFullScreenWindowAndWallAgainstTheMonitors) {
    struct Case {
        int16_t monitors;
        std::vector<std::string> wallKeys;
        // Column 1 holds the title and monitor m stands in column m + 1. Wall slot 1 belongs to
        // monitor 2 while unused, hence column 3, slot 2 to monitor 3, hence column 4.
        std::vector<int> wallColumns;
    };
    const Case cases[] = {
        {1, {}, {}},
        {3, {"VW=1", "VW=2"}, {3, 4}},
        {6, {"VW=1", "VW=2", "VW=3", "VW=4"}, {3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Station(c.monitors);
        SCOPED_TRACE(c.monitors);
        // Two columns come on top of the monitors: an empty one at index 0 and the titles at index
        // 1.
        EXPECT_EQ(logic->Columns(), c.monitors + 2);
        const auto headings = logic->Headings();
        EXPECT_EQ(headings.front(), "");
        EXPECT_EQ(headings[1], "<38>");
        EXPECT_EQ(headings.back(), "<436>#" + std::to_string(c.monitors));
        const auto& rows = logic->Rows();
        ASSERT_EQ(rows.size(), 5u + static_cast<size_t>(c.monitors) + c.wallKeys.size());
        EXPECT_EQ(rows[0].key, "FM=0");
        EXPECT_EQ(rows[0].title, "<100>");
        EXPECT_TRUE(rows[0].on);
        EXPECT_EQ(rows[0].markColumn, 2);
        EXPECT_EQ(rows[4].key, "FM=4");
        EXPECT_EQ(rows[5].key, "FS=1");
        EXPECT_EQ(rows[5].title, "<438> #1");
        EXPECT_FALSE(rows[5].on);
        for (size_t w = 0; w < c.wallKeys.size(); ++w) {
            // The wall rows start after the 5 windows and the full-screen rows, so wall w is at
            // index 5 + monitors + w.
            const auto& row = rows[5 + static_cast<size_t>(c.monitors) + w];
            EXPECT_EQ(row.key, c.wallKeys[w]);
            EXPECT_EQ(row.markColumn, c.wallColumns[w]);
            // A wall not in use carries a bracketed text in place of a monitor number; once
            // switched on, the title ends in "#2" or the like.
            EXPECT_EQ(row.title, "<752>(<513>)");
            EXPECT_FALSE(row.on);
        }
        EXPECT_EQ(logic->Wall().walls.entries.size(), c.wallKeys.size());
        // Opening the page selects no row, so no option frame is up until the first click.
        EXPECT_EQ(logic->Shown(), Logic::Frame::None);
    }
}

TEST_F(StartupSettingsFixture, APressOnTheHeadingOrBelowTheRowsMakesTheClickDoNothing) {
    Station(2);
    // Row 0 is the heading and 99 lies beyond the last row. The click that follows names a valid
    // cell, which shows that the press decides and not the click alone.
    for (const int pressed : {0, 99}) {
        logic->MouseDown(pressed);
        logic->Click(RowOf("FM=1"), 2);
        EXPECT_EQ(logic->SelectedRow(), -1);
        EXPECT_EQ(edits.defaultStart.iForm_EMapView, 0);
        EXPECT_EQ(edits.defaultStart.bChanged, 0);
    }
    // A click in the title column selects and shows, and changes nothing.
    ClickCell("FM=0", 1);
    EXPECT_EQ(logic->SelectedRow(), 1);
    EXPECT_EQ(logic->Shown(), Logic::Frame::Live);
    EXPECT_EQ(edits.defaultStart.bChanged, 0);
    EXPECT_EQ(edits.defaultStart.iForm_MainViewer, 1);
}

TEST_F(StartupSettingsFixture, ClicksKeepOneStartingWindowPerMonitorAndOneOnMonitorOne) {
    Station(3);
    // Moves the event monitor to monitor 2 and lets it start there. Open is needed again because
    // the rows were built from the earlier values.
    layout.Form_EventMonitor = 2;
    edits.defaultStart.iForm_EventMonitor = 1;
    logic->Open();

    // The live monitor alone on monitor 1 stays on, and the record is marked.
    ClickCell("FM=0", 2);
    EXPECT_EQ(edits.defaultStart.iForm_MainViewer, 1);
    // The click is refused in effect, as the live monitor stays on, but the record still counts as
    // changed.
    EXPECT_EQ(edits.defaultStart.bChanged, 1);

    // The e-map on monitor 1 takes over, then gives the live monitor back;
    // any monitor column of the row toggles it.
    ClickCell("FM=1", 4);
    // Column 4 is monitor 3, yet the mark stays in column 2: a click toggles the window where the
    // layout puts it and never moves it.
    EXPECT_EQ(edits.defaultStart.iForm_EMapView, 1);
    EXPECT_EQ(edits.defaultStart.iForm_MainViewer, 0);
    EXPECT_EQ(RowAt("FM=1").markColumn, 2);
    EXPECT_TRUE(RowAt("FM=1").on);
    ClickCell("FM=1", 2);
    EXPECT_EQ(edits.defaultStart.iForm_EMapView, 0);
    // Switching the e-map off would leave monitor 1 empty, so the live monitor is switched on
    // again in the same click.
    EXPECT_EQ(edits.defaultStart.iForm_MainViewer, 1);

    // The full-screen window of monitor 2 replaces the event monitor there.
    ClickCell("FS=2", 3);
    // Index 1 is the full-screen window of monitor 2. Switching it on switches off the event
    // monitor, which was starting on the same monitor.
    EXPECT_EQ(edits.defaultStart.FullScreenOpen[1], 1);
    EXPECT_EQ(edits.defaultStart.iForm_EventMonitor, 0);
    EXPECT_TRUE(RowAt("FS=2").on);
    EXPECT_FALSE(RowAt("FM=2").on);
    EXPECT_EQ(logic->Shown(), Logic::Frame::FullScreen);

    // A stored 2 shows on; a click makes it 1, the next 0; below 0 reads off.
    edits.defaultStart.FullScreenOpen[2] = 2;
    edits.defaultStart.iForm_PlayBack = -1;
    logic->Open();
    EXPECT_TRUE(RowAt("FS=3").on);
    EXPECT_FALSE(RowAt("FM=3").on);
    ClickCell("FS=3", 4);
    EXPECT_EQ(edits.defaultStart.FullScreenOpen[2], 1);
    ClickCell("FS=3", 4);
    // Monitor 3 may end up with no starting window; only monitor 1 has to keep one.
    EXPECT_EQ(edits.defaultStart.FullScreenOpen[2], 0);
}

TEST_F(StartupSettingsFixture, AWallSwitchesOnInItsOwnColumnClearingItsMonitorAndOffAgain) {
    Station(3);
    // The e-map is put on monitor 2 and set to start there, so that the wall has something to push
    // away when it takes that monitor.
    layout.Form_EMapView = 2;
    edits.defaultStart.iForm_EMapView = 1;
    edits.defaultStart.FullScreenOpen[1] = 0;
    logic->Open();

    // Another column of the wall's row does nothing.
    ClickCell("VW=1", 2);
    EXPECT_EQ(layout.Form_VideoWall[0], -1);
    EXPECT_EQ(layout.bChanged, 0);
    EXPECT_EQ(edits.defaultStart.iForm_EMapView, 1);
    // The click changes no record but still selects the row, so the wall frame comes up.
    EXPECT_EQ(logic->Shown(), Logic::Frame::Wall);

    ClickCell("VW=1", 3);
    // The slot stores the monitor number, 2, not the column, 3.
    EXPECT_EQ(layout.Form_VideoWall[0], 2);
    EXPECT_EQ(layout.bChanged, 1);
    // The wall needs the monitor for itself: the e-map and full-screen window 2 are both sent to
    // monitor 1. The e-map also loses its start mark, which keeps monitor 1 to one starting
    // window.
    EXPECT_EQ(layout.Form_EMapView, 1);
    EXPECT_EQ(layout.Form_FullScreen[1], 1);
    EXPECT_EQ(edits.defaultStart.iForm_EMapView, 0);
    EXPECT_EQ(informs, std::vector<std::string>{"<563>"});
    EXPECT_EQ(edits.walls[0].bChanged, 1);  // its row is written under monitor 2
    EXPECT_TRUE(RowAt("VW=1").on);
    EXPECT_EQ(RowAt("VW=1").title, "<752> #2");
    // The next free number is the lowest monitor from 2 up that no wall holds: 3 while 2 is taken,
    // -1 when 2 and 3 are both taken, and 2 again once slot 1 is released.
    EXPECT_EQ(logic->GetNewScreenID(), 3);

    // The second slot takes the next free number; then none is left.
    ClickCell("VW=2", 4);
    EXPECT_EQ(layout.Form_VideoWall[1], 3);
    EXPECT_EQ(logic->GetNewScreenID(), -1);

    ClickCell("VW=1", 3);
    EXPECT_EQ(layout.Form_VideoWall[0], -1);
    EXPECT_FALSE(RowAt("VW=1").on);
    EXPECT_EQ(logic->GetNewScreenID(), 2);
}

TEST_F(StartupSettingsFixture, TheLiveMonitorsFillShowsTheRecordAndItsActsWriteAndMark) {
    Station(1);
    AddPattern("Lobby", 4);
    AddPattern("Gate", 9);
    AddPattern("Theirs", 4, "bob");
    // The stored values are chosen so that two of them cannot be shown: split 8 is not offered and
    // no pattern is called "Gone". The fill has to cope without writing to the record.
    edits.defaultStart.bFixStart = 1;
    edits.defaultStart.iFixDisplayMode = 2;
    edits.defaultStart.iStartSplit = 8;
    edits.defaultStart.sStartPatternName = "Gone";
    edits.defaultStart.iSEQMode = 1;
    logic->Open();

    ClickCell("FM=0", 1);
    const auto& live = logic->Live();
    EXPECT_TRUE(live.startupSetting[0].selected);
    // Display mode 2 leaves both lists open for choice; mode 0 below switches the pattern list
    // off.
    EXPECT_TRUE(live.fixDisplay[2].selected);
    EXPECT_TRUE(live.splits.enabled);
    EXPECT_TRUE(live.patterns.enabled);
    EXPECT_EQ(live.splits.entries.size(), 9u);
    EXPECT_EQ(live.splits.entries.back(), "Split Video : 64");
    EXPECT_EQ(live.splits.selected, 0);  // 8 is no split: the first shows, 8 kept
    // The pattern owned by "bob" is left out.
    EXPECT_EQ(live.patterns.entries, (std::vector<std::string>{"Lobby", "Gate"}));
    EXPECT_EQ(live.patterns.selected, 0);  // the missing pattern: the first shows
    // A fixed start: the sequence options and both buttons are off.
    EXPECT_TRUE(live.seqDisplay[1].selected);
    EXPECT_FALSE(live.seqDisplay[1].enabled);
    EXPECT_FALSE(live.seqButtons[0].enabled);
    EXPECT_EQ(edits.defaultStart.bChanged, 0);
    EXPECT_EQ(edits.defaultStart.iStartSplit, 8);
    EXPECT_EQ(edits.defaultStart.sStartPatternName, "Gone");

    logic->optStartup_Fixdisplay_Click(0);
    EXPECT_FALSE(live.patterns.enabled);
    EXPECT_EQ(edits.defaultStart.iFixDisplayMode, 0);
    // Choosing an option writes what its list shows. The 8 kept so far is replaced by 1, the first
    // entry.
    EXPECT_EQ(edits.defaultStart.iStartSplit, 1);
    EXPECT_EQ(edits.defaultStart.bChanged, 1);
    logic->cmbStartup_Fixisplay_Click(0, 5);
    // Entries count from 0, so entry 5 of the splits is 16.
    EXPECT_EQ(edits.defaultStart.iStartSplit, 16);
    logic->optStartup_Fixdisplay_Click(1);
    // The list was showing its first entry for the unknown name, and that entry is now stored.
    EXPECT_EQ(edits.defaultStart.sStartPatternName, "Lobby");
    logic->cmbStartup_Fixisplay_Click(1, 1);
    EXPECT_EQ(edits.defaultStart.sStartPatternName, "Gate");

    // A sequence start with iSEQMode 1: only the recorder button.
    logic->optStartupSetting_Click(1);
    // The two start flags exclude each other: setting the sequence start clears the fixed one and
    // greys its options.
    EXPECT_EQ(edits.defaultStart.bSEQStart, 1);
    EXPECT_EQ(edits.defaultStart.bFixStart, 0);
    EXPECT_TRUE(live.seqButtons[0].enabled);
    EXPECT_FALSE(live.seqButtons[1].enabled);
    EXPECT_FALSE(live.fixDisplay[0].enabled);
    logic->optStartup_SEQdisplay_Click(2);
    EXPECT_EQ(edits.defaultStart.iSEQMode, 2);
    EXPECT_FALSE(live.seqButtons[0].enabled);
    EXPECT_TRUE(live.seqButtons[1].enabled);
}

TEST_F(StartupSettingsFixture, TheSequenceListsNeedTwoChoicesAndTakeWhatTheDialogConfirms) {
    Station(1);
    recorders[0].sZelm_IP = "10.0.0.5";
    AddPattern("Lobby", 4);
    // Button 0 asks for recorders and button 1 for patterns. With one of each there is nothing to
    // put in sequence, so a notice appears and no dialog opens.
    logic->cmdDefaultstartLiveSEQ_Click(0);
    logic->cmdDefaultstartLiveSEQ_Click(1);
    EXPECT_EQ(notices, (std::vector<std::string>{"<566>", "<564>"}));
    EXPECT_TRUE(requests.empty());

    // Slot 3 is filled while 1 and 2 stay empty: recorders count wherever they stand in the table.
    recorders[3].sZelm_IP = "10.0.0.6";
    AddPattern("Gate", 16);
    edits.defaultStart.sSEQZelmList = "1,4";
    logic->cmdDefaultstartLiveSEQ_Click(0);  // cancelled
    EXPECT_EQ(edits.defaultStart.sSEQZelmList, "1,4");
    EXPECT_EQ(edits.defaultStart.bChanged, 0);
    // An empty answer is a confirmed empty list, unlike "cancel", so it is stored and marks the
    // record.
    listAnswer = "";
    logic->cmdDefaultstartLiveSEQ_Click(0);
    EXPECT_EQ(edits.defaultStart.sSEQZelmList, "");
    EXPECT_EQ(edits.defaultStart.bChanged, 1);
    listAnswer = "Gate,Lobby";
    logic->cmdDefaultstartLiveSEQ_Click(1);
    EXPECT_EQ(edits.defaultStart.sSEQPatternList, "Gate,Lobby");
    // The cancelled dialog counts too: two requests for recorders and one for patterns.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mode, 0);
    EXPECT_EQ(requests[0].listText, "1,4");
    EXPECT_TRUE(requests[0].hideOrder);
    EXPECT_EQ(requests[2].mode, 1);
    EXPECT_EQ(requests[2].patterns.size(), 2u);
}

TEST_F(StartupSettingsFixture, OneFullScreenWindowAtMostStartsASequence) {
    Station(3);
    // Window 1 holds kind 1, window 2 kind 3, and window 3 a value outside the range.
    edits.defaultStart.FullScreenSEQ = {1, 3, 7};
    ClickCell("FS=1", 1);
    const auto& fs = logic->FullScreen();
    EXPECT_EQ(fs.caption, "<39> - <438> #1");
    EXPECT_TRUE(fs.modes[0].selected);
    EXPECT_FALSE(fs.modes[1].enabled);
    // Window 2 already starts a sequence, so showing window 1 clears its own kind and marks the
    // record.
    EXPECT_EQ(edits.defaultStart.FullScreenSEQ[0], 0);
    EXPECT_EQ(edits.defaultStart.bChanged, 1);
    // The mark is reset so that the next check shows whether merely displaying window 2 writes
    // anything.
    edits.defaultStart.bChanged = 0;

    ClickCell("FS=2", 1);
    EXPECT_TRUE(fs.modes[3].selected);
    // Window 1 is now 0 and the 7 of window 3 counts as none, so window 2 is free to choose any
    // kind.
    EXPECT_TRUE(fs.modes[1].enabled);
    EXPECT_EQ(edits.defaultStart.FullScreenSEQ[1], 3);
    EXPECT_EQ(edits.defaultStart.bChanged, 0);

    // A stored kind outside 0 to 3 reads as none, with one log line.
    ClickCell("FS=3", 1);
    EXPECT_TRUE(fs.modes[0].selected);
    EXPECT_FALSE(fs.modes[2].enabled);
    EXPECT_EQ(logs, std::vector<std::string>{"Form_Initial - SetFullScreenDefaultSetting"});
    EXPECT_EQ(edits.defaultStart.FullScreenSEQ[2], 7);

    ClickCell("FS=2", 1);
    logic->optFullScreenStartMode_Click(2);
    EXPECT_EQ(edits.defaultStart.FullScreenSEQ, (std::vector<int16_t>{0, 2, 7}));
    EXPECT_EQ(edits.defaultStart.bChanged, 1);
}

TEST_F(StartupSettingsFixture, TheWallsOfferSmallSplitsAndPatternsAndTheirModeHoldsForEveryWall) {
    Station(4);
    // Walls stand on monitors 2 and 4 and the third slot is unused, which lets the test tell walls
    // in use from idle ones.
    layout.Form_VideoWall = {2, 4, -1};
    AddPattern("Lobby", 4);
    AddPattern("Big", 16);
    edits.walls[0].iSplit = 4;
    edits.walls[0].iDS_FixDisplayMode = 1;
    edits.walls[0].sDS_Pattern = "Big";
    // The second wall starts with another display mode than the first, so it can be seen that
    // showing a wall does not level them.
    edits.walls[1].iDS_DisplayMode = 1;
    edits.walls[1].iSplit = 16;
    logic->Open();

    ClickCell("VW=1", 1);
    const auto& wall = logic->Wall();
    EXPECT_EQ(wall.walls.selected, 0);
    EXPECT_EQ(wall.splits.entries, (std::vector<std::string>{"Split Video : 1", "Split Video : 4",
                                                             "Split Video : 6", "Split Video : 9"}));
    EXPECT_EQ(wall.splits.selected, 1);
    EXPECT_EQ(wall.patterns.entries, std::vector<std::string>{"Lobby"});
    EXPECT_EQ(wall.patterns.selected, 0);  // the 16-pane pattern is not listed
    EXPECT_TRUE(wall.fixDisplay[1].selected);
    EXPECT_TRUE(wall.displaySet[0].selected);
    EXPECT_FALSE(wall.seqButton.enabled);
    // The list shows "Lobby" because "Big" has too many panes, but the record keeps its name until
    // something is chosen.
    EXPECT_EQ(edits.walls[0].sDS_Pattern, "Big");
    EXPECT_EQ(edits.walls[0].bChanged, 0);
    EXPECT_EQ(edits.walls[1].bChanged, 0);

    // One small pattern only: the wall's sequence button refuses.
    logic->optVideoWallDefaultSetting_Click(1);
    EXPECT_TRUE(wall.seqButton.enabled);
    EXPECT_EQ(edits.walls[0].iDS_DisplayMode, 1);
    EXPECT_EQ(edits.walls[1].iDS_DisplayMode, 1);
    EXPECT_EQ(edits.walls[0].bChanged, 1);
    EXPECT_EQ(edits.walls[1].bChanged, 1);
    // A wall not in use has no row to be stored under until it is switched on.
    EXPECT_EQ(edits.walls[2].iDS_DisplayMode, 1);
    EXPECT_EQ(edits.walls[2].bChanged, 0);
    // The 16-pane pattern does not count towards the two that a sequence needs.
    logic->cmdVideoWallSEQPattern_Click();
    EXPECT_EQ(notices, std::vector<std::string>{"<564>"});

    AddPattern("Gate", 9);
    listAnswer = "Gate,Lobby";
    logic->cmdVideoWallSEQPattern_Click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, 2);
    EXPECT_FALSE(requests[0].hideOrder);
    EXPECT_EQ(edits.walls[0].sSEQPatternList, "Gate,Lobby");

    // The fixed display of the picked wall: split and pattern written.
    logic->optVideoWallDefaultSetting_Click(0);
    // From here on the second wall is the picked one, and the split and pattern choices go to
    // walls[1] only.
    logic->cmbVideoWallDefaultStartItem_Click(1);
    EXPECT_EQ(wall.splits.selected, 0);  // 16 does not fit a wall: the first shows
    logic->optVideoWallFixDisplay_Click(0);
    // As with the live monitor, the option stores the entry on show: 16 gives way to 1.
    EXPECT_EQ(edits.walls[1].iSplit, 1);
    EXPECT_EQ(edits.walls[1].iDS_FixDisplayMode, 0);
    logic->cmbVideoWallFixDisplay_Click(0, 3);
    EXPECT_EQ(edits.walls[1].iSplit, 9);
    logic->cmbVideoWallFixDisplay_Click(1, 1);
    EXPECT_EQ(edits.walls[1].sDS_Pattern, "Gate");
    EXPECT_EQ(edits.walls[0].iSplit, 4);
}

TEST_F(StartupSettingsFixture, WhileTheWindowOpensThePageTheOptionsWriteNothing) {
    Station(2);
    // Each frame is shown once first, so the option clicks below have a window and a wall to act
    // on and only the loading flag can hold them back.
    ClickCell("FM=0", 1);
    ClickCell("VW=1", 1);
    ClickCell("FS=1", 1);
    loading = true;
    logic->optStartupSetting_Click(1);
    logic->optFullScreenStartMode_Click(1);
    logic->optVideoWallDefaultSetting_Click(1);
    logic->optVideoWallFixDisplay_Click(2);
    EXPECT_EQ(edits.defaultStart.bChanged, 0);
    EXPECT_EQ(edits.defaultStart.bSEQStart, 0);
    EXPECT_EQ(edits.walls[0].bChanged, 0);
}

}  // namespace

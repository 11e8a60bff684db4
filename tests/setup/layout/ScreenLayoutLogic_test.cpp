// The screen assignment page's rules over the working records: drops of
// windows and full-screen windows on monitors, the walls switched on, off
// and swapped, and the arrangement chosen.
#include "setup/layout/ScreenLayoutLogic.h"

#include "common/runtime/Module_GetMonitorInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace screenlayoutlogictest {
namespace {

// Draws nothing and keeps what the logic sends, in order of arrival. The size of trees tells
// whether an action redrew the tree, back() gives what would be on screen now, and messages holds
// text numbers, not the texts.
struct RecordingView : ScreenLayoutView {
    std::vector<TreeSpec> trees;
    std::vector<WallFrameState> walls;
    std::vector<int32_t> messages;
    int pages = 0;
    void ShowTree(const TreeSpec& tree) override { trees.push_back(tree); }
    void ShowWalls(const WallFrameState& w) override { walls.push_back(w); }
    void ShowPage() override { ++pages; }
    void Inform(int32_t text) override { messages.push_back(text); }
};

// The node keys of a tree with their parents' keys.
std::map<std::string, std::string> Parents(const TreeSpec& tree) {
    // The map gives up the order of the nodes, and a key that came twice would keep its last
    // parent. A check on order has to look at nodes itself.
    std::map<std::string, std::string> parents;
    for (const auto& node : tree.nodes) parents[node.key] = node.parent;
    return parents;
}

// A station of `monitors` monitors as the loader leaves it: every window
// and full-screen window on monitor 1, no wall in use; every window opens
// at start-up.
struct Station {
    explicit Station(int monitors) {
        // A global, so the station built last sets the count for all of them; stations that live
        // together in one test need the same number of monitors.
        g_MonitorCount = static_cast<int16_t>(monitors);
        // Filled by position, so the order of the fields in ScreenLayoutInfo counts: five windows
        // on monitor 1, two lists that are filled below, and a closing 0.
        layout = {1, 1, 1, 1, 1, {}, {}, 0};
        for (int i = 0; i < monitors; ++i) layout.Form_FullScreen.push_back(1);
        // There is one wall slot fewer than there are monitors, up to four: 2 monitors give one
        // slot, 3 give two and 6 give four. -1 is a slot that is switched off; a single monitor
        // gets one placeholder 0 instead.
        if (monitors < 2)
            layout.Form_VideoWall = {0};
        else
            layout.Form_VideoWall.assign(static_cast<size_t>(std::min(4, monitors - 1)), -1);
        start.iForm_MainViewer = start.iForm_EventMonitor = start.iForm_EMapView = start.iForm_PlayBack = 1;
        // The console is the exception: it does not open at start-up.
        start.iForm_Console = 0;
        start.FullScreenOpen.assign(static_cast<size_t>(monitors), 1);
    }
    // MouseDown picks the node that DragDrop then moves, so the order is fixed. Neither
    // CanStartDrag nor DragOver is asked, which means that a refusal seen after this call comes
    // from the drop itself.
    void Drop(const std::string& key, const std::string& target) {
        logic.MouseDown(key);
        logic.DragDrop(target);
    }
    ScreenLayoutInfo layout;
    DefaultStartInfo start;
    BasicDefaultInfo defaults;
    RecordingView view;
    // Works on the station's own records, so a test can change layout or start directly and the
    // next call sees it. It is declared last because the members it is built from must exist
    // first.
    ScreenLayoutLogic logic{view, layout, start, defaults};
};

TEST(ScreenLayoutLogic, OneMonitorShowsEveryWindowOnItAndNoWall) {
    Station s(1);
    s.logic.OpenScreenLayoutFrame();
    ASSERT_EQ(s.view.trees.size(), 1u);
    const auto parents = Parents(s.view.trees[0]);
    EXPECT_EQ(parents, (std::map<std::string, std::string>{{"ScreenLayout", ""},
                                                           {"Screen-1", "ScreenLayout"},
                                                           {"Form_MainViewer", "Screen-1"},
                                                           {"Form_EventMonitor", "Screen-1"},
                                                           {"Form_EMapView", "Screen-1"},
                                                           {"Form_PlayBack", "Screen-1"},
                                                           {"Form_Console", "Screen-1"},
                                                           {"FS0", "Screen-1"}}));
    // Walls go on monitor 2 or higher, so with one monitor there is none to offer and the answer
    // is -1.
    EXPECT_EQ(ScreenLayoutRules::GetNewScreenID(s.layout, 1), -1);
    EXPECT_EQ(s.layout.bChanged, 0) << "the single placeholder is no wall to correct";
    ASSERT_EQ(s.view.walls.size(), 1u);
    EXPECT_TRUE(s.view.walls[0].notice);
    for (const auto& slot : s.view.walls[0].places) EXPECT_FALSE(slot.usable);
}

// One drop on a fresh station each: what moved, which marks changed, and
// whether the tree was drawn again.
TEST(ScreenLayoutLogic, DropTable) {
    // The pointer to member lets each row name the window field to check. For a node that is no
    // window, such as VW2 or Screen-1, the e-map is checked as a window that must stay where it
    // is.
    struct Case {
        const char* name;
        int monitors;
        std::vector<int16_t> walls;  // empty: none in use
        std::string key, target;
        bool taken;  // something moved: both records marked as below, the tree drawn again
        int16_t ScreenLayoutInfo::*window;  // the window that must be on `expected` afterwards
        int16_t expected;
        bool startMarked;
        int32_t message;
    };
    using L = ScreenLayoutInfo;
    // In the wall rows the lists hold monitor numbers by slot. {-1, 3} covers monitor 3, so a drop
    // there is refused with message 565; {3, -1} uses the first slot but leaves monitor 2 free, so
    // a drop on it is taken. With {2, 3, 4, 5} on six monitors, 6 is still free.
    const Case cases[] = {
        {"event monitor to 3",
         3,
         {},
         "Form_EventMonitor",
         "Screen-3",
         true,
         &L::Form_EventMonitor,
         3,
         true,
         0},
        {"e-map to its own monitor",
         3,
         {},
         "Form_EMapView",
         "Screen-1",
         false,
         &L::Form_EMapView,
         1,
         false,
         0},
        {"main viewer to 2", 3, {}, "Form_MainViewer", "Screen-2", false, &L::Form_MainViewer, 1, false, 0},
        {"console to 3", 3, {}, "Form_Console", "Screen-3", false, &L::Form_Console, 1, false, 0},
        {"playback to a wall's monitor",
         3,
         {-1, 3},
         "Form_PlayBack",
         "Screen-3",
         false,
         &L::Form_PlayBack,
         1,
         false,
         565},
        {"wall numbers name monitors, not places",
         3,
         {3, -1},
         "Form_PlayBack",
         "Screen-2",
         true,
         &L::Form_PlayBack,
         2,
         true,
         0},
        {"monitor 6 of six",
         6,
         {2, 3, 4, 5},
         "Form_EMapView",
         "Screen-6",
         true,
         &L::Form_EMapView,
         6,
         true,
         0},
        {"a monitor the station lacks",
         3,
         {},
         "Form_EMapView",
         "Screen-4",
         false,
         &L::Form_EMapView,
         1,
         false,
         0},
        {"onto a window node",
         3,
         {},
         "Form_EMapView",
         "Form_PlayBack",
         false,
         &L::Form_EMapView,
         1,
         false,
         0},
        {"a wall node", 3, {2}, "VW2", "Screen-3", false, &L::Form_EMapView, 1, false, 0},
        {"a monitor node", 3, {}, "Screen-1", "Screen-3", false, &L::Form_EMapView, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s(c.monitors);
        // Overwrites the first slots and leaves the others at -1, so {2} on three monitors gives
        // {2, -1}. A row must not list more walls than the station has slots, because the index is
        // not checked.
        for (size_t v = 0; v < c.walls.size(); ++v) s.layout.Form_VideoWall[v] = c.walls[v];
        // Copied after the walls are set and before the drop, so it differs from the layout
        // afterwards only by what the drop did.
        const ScreenLayoutInfo layoutBefore = s.layout;
        s.Drop(c.key, c.target);
        EXPECT_EQ(s.layout.*c.window, c.expected);
        EXPECT_EQ(s.layout.bChanged, c.taken ? 1 : 0);
        EXPECT_EQ(s.start.bChanged, c.startMarked ? 1 : 0);
        EXPECT_EQ(s.view.trees.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(s.view.messages, c.message ? std::vector<int32_t>{c.message} : std::vector<int32_t>{});
        // A refused drop must not clear a start-up flag either; a taken one does so for the window
        // it moves.
        if (!c.taken) {
            EXPECT_EQ(s.layout.Form_FullScreen, layoutBefore.Form_FullScreen);
            EXPECT_EQ(s.start.iForm_EMapView, 1);
            EXPECT_EQ(s.start.iForm_PlayBack, 1);
        }
    }
}

TEST(ScreenLayoutLogic, AMovedWindowNoLongerStartsAndTheMainViewerTakesOverMonitorOne) {
    Station s(3);
    // Everything on monitor 1 except the event monitor is set not to open. Once the event monitor
    // leaves, nothing would open there, and the main viewer's flag has to go from 0 to 1.
    s.start.iForm_MainViewer = 0;
    s.start.iForm_EMapView = s.start.iForm_PlayBack = 0;
    s.start.FullScreenOpen.assign(3, 0);
    s.Drop("Form_EventMonitor", "Screen-3");
    EXPECT_EQ(s.start.iForm_EventMonitor, 0);
    EXPECT_EQ(s.start.iForm_MainViewer, 1) << "nothing else on monitor 1 opens at start-up";
    EXPECT_EQ(Parents(s.view.trees.back())["Form_EventMonitor"], "Screen-3");

    Station other(3);  // the e-map on monitor 1 still opens: the main viewer is left alone
    other.start.iForm_MainViewer = 0;
    other.Drop("Form_EventMonitor", "Screen-3");
    EXPECT_EQ(other.start.iForm_MainViewer, 0);
}

TEST(ScreenLayoutLogic, AFullScreenWindowMovesOnlyToAnotherMonitorAndThenStopsStarting) {
    Station s(3);
    // FS keys count from 0 and Screen keys from 1: FS1 is entry 1 of the lists, the second window.
    // It is on monitor 1 already, so this drop changes nothing and sets no mark.
    s.Drop("FS1", "Screen-1");
    EXPECT_EQ(s.layout.Form_FullScreen[1], 1);
    EXPECT_EQ(s.start.FullScreenOpen[1], 1);
    EXPECT_EQ(s.layout.bChanged + s.start.bChanged, 0);

    s.Drop("FS1", "Screen-2");
    // Only entry 1 changes in either list: its monitor becomes 2 and its start-up flag 0, while
    // the windows beside it keep theirs.
    EXPECT_EQ(s.layout.Form_FullScreen, (std::vector<int16_t>{1, 2, 1}));
    EXPECT_EQ(s.start.FullScreenOpen, (std::vector<int16_t>{1, 0, 1}));
    EXPECT_EQ(s.layout.bChanged, 1);
    EXPECT_EQ(s.start.bChanged, 1);
}

TEST(ScreenLayoutLogic, TheDragLookAgreesWithTheDrop) {
    Station s(3);
    // Covers monitor 3 with a wall and leaves 2 free, so the same window can be tried over a
    // monitor that takes it and one that refuses it.
    s.layout.Form_VideoWall = {-1, 3};
    struct Look {
        std::string key, target;
        bool taken;
    };
    // The main viewer is accepted over monitor 1 and refused over 2, though no wall covers 2: it
    // is bound to the first monitor. The console is refused over 2 as well.
    const Look looks[] = {{"Form_MainViewer", "Screen-1", true},
                          {"Form_MainViewer", "Screen-2", false},
                          {"Form_Console", "Screen-2", false},
                          {"Form_EMapView", "Screen-2", true},
                          {"Form_EMapView", "Screen-3", false},
                          {"FS0", "Screen-3", false},
                          {"FS0", "Screen-2", true},
                          {"VW3", "Screen-2", false},
                          {"Form_EMapView", "Form_PlayBack", false}};
    for (const Look& l : looks) {
        s.logic.MouseDown(l.key);
        EXPECT_EQ(s.logic.DragOver(l.target), l.taken) << l.key << " over " << l.target;
    }
    // Monitor nodes, the root and an empty key cannot be picked up at all, so for them the drag
    // ends before DragOver matters.
    s.logic.MouseDown("Screen-2");
    EXPECT_FALSE(s.logic.CanStartDrag());
    s.logic.MouseDown("ScreenLayout");
    EXPECT_FALSE(s.logic.CanStartDrag());
    s.logic.MouseDown("");
    EXPECT_FALSE(s.logic.CanStartDrag());
    s.logic.MouseDown("VW3");
    EXPECT_TRUE(s.logic.CanStartDrag()) << "a wall can be dragged, only to be refused";
}

// ------------------------------------------------------------------ the walls

TEST(ScreenLayoutLogic, TwoMonitorsSwitchingTheWallOnClearsItsMonitor) {
    Station s(2);
    // Puts a window and a full-screen window on monitor 2, the only monitor a wall can take here,
    // so that switching the wall on has something to clear.
    s.layout.Form_EMapView = 2;
    s.layout.Form_FullScreen = {1, 2};
    s.start.iForm_MainViewer = 0;
    s.logic.OpenScreenLayoutFrame();
    // A reference into the recorded list: the next ShowWalls may move the elements, so it is read
    // only before the click below.
    const WallFrameState& opened = s.view.walls.back();
    EXPECT_FALSE(opened.notice);
    EXPECT_TRUE(opened.places[0].usable);
    EXPECT_FALSE(opened.places[1].usable);

    // Slot 0 gets monitor 2. The e-map and the second full-screen window go back to monitor 1 and
    // lose their start-up flags, and message 563 reports the move once, not once per window.
    s.logic.chkVideoWalEnable_Click(0, true);
    EXPECT_EQ(s.layout.Form_VideoWall, (std::vector<int16_t>{2}));
    EXPECT_EQ(s.layout.Form_EMapView, 1);
    EXPECT_EQ(s.layout.Form_FullScreen, (std::vector<int16_t>{1, 1}));
    EXPECT_EQ(s.start.iForm_EMapView, 0);
    EXPECT_EQ(s.start.FullScreenOpen, (std::vector<int16_t>{1, 0}));
    EXPECT_EQ(s.start.bChanged, 1);
    EXPECT_EQ(s.layout.bChanged, 1);
    EXPECT_EQ(s.view.messages, std::vector<int32_t>{563});
    EXPECT_EQ(s.view.walls.back().places[0].label, "2");
    EXPECT_TRUE(s.view.walls.back().places[0].ticked);
    const auto parents = Parents(s.view.trees.back());
    EXPECT_EQ(parents.at("VW2"), "Screen-2");
    // Parents cannot show order, so this looks at the node list: the wall has to come directly
    // after its monitor.
    EXPECT_EQ(s.view.trees.back().nodes[s.view.trees.back().IndexOf("Screen-2") + 1].key, "VW2");

    s.logic.chkVideoWalEnable_Click(1, true);  // no monitor for slot 1
    EXPECT_EQ(s.layout.Form_VideoWall, (std::vector<int16_t>{2}));
}

TEST(ScreenLayoutLogic, ThreeMonitorsANewWallTakesTheLowestFreeMonitorAndClearsThatOne) {
    Station s(3);
    // One window on each monitor a wall could take, so the window that comes back to monitor 1
    // tells which monitor the new wall got.
    s.layout.Form_PlayBack = 2;
    s.layout.Form_EventMonitor = 3;
    s.logic.chkVideoWalEnable_Click(1, true);
    EXPECT_EQ(s.layout.Form_VideoWall, (std::vector<int16_t>{-1, 2}));
    EXPECT_EQ(s.layout.Form_PlayBack, 1);
    EXPECT_EQ(s.layout.Form_EventMonitor, 3) << "slot 1 names monitor 2, not monitor 3";
    EXPECT_EQ(s.view.messages, std::vector<int32_t>{563});

    // Monitor 2 is taken by slot 1, so slot 0 gets 3. The slot's position does not decide the
    // monitor; the order of switching on does.
    s.logic.chkVideoWalEnable_Click(0, true);
    EXPECT_EQ(s.layout.Form_VideoWall, (std::vector<int16_t>{3, 2}));
    EXPECT_EQ(s.layout.Form_EventMonitor, 1);
    EXPECT_EQ(s.view.messages.size(), 2u);

    // Switching off frees monitor 2 but does not shift the other wall: slot 0 keeps 3, and 2 is
    // again the lowest free number.
    s.logic.chkVideoWalEnable_Click(1, false);
    EXPECT_EQ(s.layout.Form_VideoWall, (std::vector<int16_t>{3, -1}));
    EXPECT_EQ(ScreenLayoutRules::GetNewScreenID(s.layout, 3), 2);
    s.logic.chkVideoWalEnable_Click(1, true);
    EXPECT_EQ(s.layout.Form_VideoWall, (std::vector<int16_t>{3, 2}));
    EXPECT_EQ(s.view.messages.size(), 2u) << "monitor 2 was empty: nothing moved, no message";
}

TEST(ScreenLayoutLogic, NoFreeMonitorLeavesTheSlotOffAndMovesNothing) {
    Station s(2);
    // The list ends as {-1, 2}: slot 0 is off, and the one monitor a wall could use on this
    // station is held by the extra entry. The click finds no free number, so the slot stays at -1
    // and its box is shown unticked.
    s.layout.Form_VideoWall = {2};
    s.layout.Form_EMapView = 1;
    s.layout.Form_VideoWall[0] = -1;
    s.layout.Form_VideoWall.push_back(2);  // a list longer than the station's: its number is taken
    s.logic.chkVideoWalEnable_Click(0, true);
    EXPECT_EQ(s.layout.Form_VideoWall[0], -1);
    EXPECT_FALSE(s.view.walls.back().places[0].ticked);
    EXPECT_TRUE(s.view.messages.empty());
}

TEST(ScreenLayoutLogic, SwapsMoveNumbersBetweenSlotsAndNeverAMonitor) {
    struct Case {
        const char* name;
        std::vector<int16_t> walls;
        int target, source;
        std::vector<int16_t> after;
        bool marked;
    };
    // In the first row the 2 moves from slot 0 to slot 2 and leaves -1 behind. A swap of two free
    // slots is ignored, with no mark and no redraw, while a used slot dropped on itself is still
    // marked and drawn although the numbers stay the same.
    const Case cases[] = {
        {"used onto free", {2, -1, -1, -1}, 2, 0, {-1, -1, 2, -1}, true},
        {"two used", {2, 3, -1, -1}, 1, 0, {3, 2, -1, -1}, true},
        {"two free", {2, -1, -1, -1}, 1, 2, {2, -1, -1, -1}, false},
        {"onto itself", {2, -1, -1, -1}, 0, 0, {2, -1, -1, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station s(6);
        s.layout.Form_VideoWall = c.walls;
        s.logic.SwapSlots(c.target, c.source);
        EXPECT_EQ(s.layout.Form_VideoWall, c.after);
        EXPECT_EQ(s.layout.bChanged, c.marked ? 1 : 0);
        EXPECT_EQ(s.view.trees.size(), c.marked ? 1u : 0u);
        // The covered monitors stay the same set, so no window has to move and the start-up record
        // is not touched.
        EXPECT_EQ(s.start.bChanged, 0);
    }
}

TEST(ScreenLayoutLogic, TheRowArrangementIsMarkedEvenWhenAlreadyChosen) {
    Station s(3);
    s.defaults.iVideoWallStyle = 1;
    s.layout.Form_VideoWall = {3, 2};
    // Style 1 is set already, yet the click must mark the defaults record and show the walls
    // again. The layout record stays unmarked because the style is not kept there.
    s.logic.optVideowallDisplayMode_Click(1);
    EXPECT_EQ(s.defaults.iVideoWallStyle, 1);
    EXPECT_EQ(s.defaults.bChanged, 1);
    ASSERT_FALSE(s.view.walls.empty());
    EXPECT_EQ(s.view.walls.back().style, 1);
    EXPECT_EQ(s.view.walls.back().places[0].label, "3");
    EXPECT_EQ(s.view.walls.back().places[1].label, "2");
    EXPECT_EQ(s.layout.bChanged, 0);
}

TEST(ScreenLayoutLogic, OpeningTurnsWallNumbersThatNameNoFreeMonitorIntoNone) {
    struct Case {
        std::vector<int16_t> stored;
        std::vector<int16_t> shown;
        bool marked;
    };
    // On three monitors a wall may stand on 2 or 3, each once. A number that fails this becomes -1
    // in its own slot, without a free monitor being put in its place: {4, 2} gives {-1, 2}, not
    // {3, 2}.
    const Case cases[] = {
        {{1, -1}, {-1, -1}, true},  // a stored 1
        {{3, 3}, {3, -1}, true},    // two places on one monitor: the first keeps it
        {{4, 2}, {-1, 2}, true},    // a monitor the station lacks
        {{3, -1}, {3, -1}, false},
    };
    for (const Case& c : cases) {
        Station s(3);
        s.layout.Form_VideoWall = c.stored;
        s.logic.OpenScreenLayoutFrame();
        EXPECT_EQ(s.layout.Form_VideoWall, c.shown);
        // Opening the page marks the layout only when it had to correct a number, so a valid list
        // causes no change to save.
        EXPECT_EQ(s.layout.bChanged, c.marked ? 1 : 0);
        // Two is the slot count of a three-monitor station. A slot in use is labelled with its
        // monitor number, one that is off with a dash.
        for (size_t v = 0; v < 2; ++v)
            EXPECT_EQ(s.view.walls.back().places[v].label, c.shown[v] > 1 ? std::to_string(c.shown[v]) : "-");
    }
}

}  // namespace
}  // namespace screenlayoutlogictest

// The panes' pop-up menus on a full-screen window's logic with real tiles
// and on a wall pane, with the menus as a record: opening, the sequence
// lock, the split, pattern, OSD, start-layout and exit items, the channel
// change and its submenus, and digital zoom on a wall pane.
#include "tests/client/fullscreen/FullScreenFixture.h"

#include "client/fullscreen/FullScreenMenuLogic.h"
#include "common/runtime/PatternInfo.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

namespace fullscreentest {
namespace {

using fullscreen::MenuItem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The menus' state as the commands leave it; items start enabled, visible
// and checked, as the service window builds them.
class RecordingMenuView final : public fullscreen::PaneMenuView {
public:
    // An item counts as checked unless it is in `unchecked`, so the empty set already gives the
    // starting state and no item has to be listed.
    bool Checked(MenuItem item) const override { return !unchecked.count(item); }
    void SetChecked(MenuItem item, bool on) override {
        if (on)
            unchecked.erase(item);
        else
            unchecked.insert(item);
    }
    void SetEnabled(MenuItem item, bool on) override { enabled[item] = on; }
    void SetVisible(MenuItem item, bool on) override { visible[item] = on; }
    void SetCaption(MenuItem item, const std::string& text) override { captions[item] = text; }
    // `at` throws on an index outside the three sizes, and a negative index becomes a huge one
    // after the cast. A wrong index therefore fails the test instead of writing past the array.
    void SetSizeChecked(int index, bool on) override { sizes.at(size_t(index)) = on; }
    void SetColourChecked(int index, bool on) override { colours.at(size_t(index)) = on; }
    // An empty list is stored as one empty caption, so item 0 exists even without a named pattern.
    void SetPatternCaptions(const std::vector<std::string>& names) override {
        patterns = names.empty() ? std::vector<std::string>{""} : names;
    }
    // An index outside the list reads as an empty caption, which a caller cannot tell from the
    // single empty item.
    std::string PatternCaption(int index) const override {
        return index >= 0 && size_t(index) < patterns.size() ? patterns[size_t(index)] : "";
    }
    // Not part of the view interface; it is there for the tests. An item that no command has
    // enabled or disabled has no entry and reads as enabled.
    bool Enabled(MenuItem item) const { return !enabled.count(item) || enabled.at(item); }

    std::set<MenuItem> unchecked;
    std::map<MenuItem, bool> enabled;
    // The tests read this with `[]`, which inserts false for an item that was not set. A true
    // therefore proves a call, while a false proves one only where the item was true before.
    std::map<MenuItem, bool> visible;
    std::map<MenuItem, std::string> captions;
    std::array<bool, 3> sizes{};
    std::array<bool, 7> colours{};
    std::vector<std::string> patterns{""};
};

// Puts the menu logic on top of the base fixture's window. The seams know one full-screen window
// (0) and one wall pane (wall 0, pane 3), and return null for any other index. Unload and focus
// requests are only recorded, so the tests can check that they were made without a window closing.
class FullScreenMenuTest : public FullScreenTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the recorder added next and the globals set below
        // must not be overwritten by its own set-up.
        FullScreenTest::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 16));
        g_ZelmInfo[0].sZelm_Name = "Lobby";
        g_PatternInfo.clear();
        // These globals outlive a test. With -1 as the starting value, a later 0 shows that
        // preparing the menu has set the index.
        g_CurFullScreenIndex = -1;
        g_CurVideoWallIndex = -1;
        g_bClosing = 0;
        fullscreen::PaneMenuWindows windows;
        // The window is looked up at each call rather than captured once, so a test that replaces
        // `logic` gets the new one here.
        windows.fullScreen = [this](int16_t index) { return index == 0 ? logic.get() : nullptr; };
        windows.unloadFullScreen = [this](int16_t index) { unloaded.push_back(index); };
        windows.wallPane = [this](int16_t wall, int16_t pane) -> livegrid::ITilePane* {
            return wall == 0 && pane == 3 ? &wallPane : nullptr;
        };
        windows.focusWallPane = [this](int16_t wall, int16_t pane) { focused.emplace_back(wall, pane); };
        menus.SetWindows(std::move(windows));
    }
    void TearDown() override {
        // The pattern and wall tables are global, so they are emptied here for whichever test runs
        // next.
        g_PatternInfo.clear();
        g_ScreenVideoWall.clear();
        FullScreenTest::TearDown();
    }
    // Window 0 bound on cells of `split` holding `channels`, its pop-up
    // opened on `pane`, the calls so far forgotten.
    void OpenOn(int16_t split, const std::vector<int32_t>& channels, int16_t pane) {
        // The cells are stored before the window is bound to its index, so that the binding finds
        // the layout the test asked for.
        StoreCells(split, channels);
        logic->SetFullscreenIndex(0);
        // Runs the connect timer one tick more than there are panes: split 4 gives five ticks, 0
        // to 4. The connections of the opening are thus made before the records are cleared.
        for (int tick = 0; tick <= split; ++tick) logic->Timer_ChkConnect_Timer();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks still run and may fail as well.
        ASSERT_TRUE(menus.PrepareFullscreenMenu(0, pane));
        // Cleared last, so that the later checks on calls and log lines cover only what the test
        // itself does after opening.
        dravik.ClearCalls();
        logs.clear();
    }
    // The name may be empty. Such a pattern goes into the table but gets no menu item, which
    // several tests rely on.
    static void AddPattern(const std::string& name, int16_t split, const std::string& cells) {
        PatternInfo p;
        p.sName = name;
        p.iSplit = split;
        p.sCHSequence = cells;
        g_PatternInfo.push_back(p);
    }
    // Gives the five lockable items in a fixed order, so a failed comparison shows by position
    // which one differs: pattern, split, Zelm, OSD, start layout.
    std::vector<bool> LockedItemsEnabled() const {
        std::vector<bool> out;
        for (MenuItem item : {MenuItem::PatternTitle, MenuItem::SplitTitle, MenuItem::ZelmTitle,
                              MenuItem::Osd, MenuItem::FullScreenInitial})
            out.push_back(menu.Enabled(item));
        return out;
    }
    // Copies the first `count` cells. Nothing checks `count` against the size of the channel
    // table, so the caller must stay within it.
    std::vector<int32_t> CellChannels(int count) {
        return {Cells().Channel.begin(), Cells().Channel.begin() + count};
    }

    // Holds a pane index counted from 0, not a channel: opening on pane 1 leaves 1 here, and -1
    // means that no pane is chosen. The menu logic writes to both selections, so they are declared
    // before `menus` and outlive it.
    int16_t iFullScreenSelCH = -1;
    int16_t iVideoWallSelCH = -1;
    RecordingMenuView menu;
    fullscreen::FullScreenMenuLogic menus{
        menu, iFullScreenSelCH, iVideoWallSelCH,
        [this](const std::string& source, const std::string& text) { logs.push_back(source + ": " + text); }};
    // Declared before `wallPane`, which keeps its address; members are destroyed in reverse order,
    // so the pane goes first.
    pellion::CPellionCtrl wallTile;
    gridtest::RecordingPane wallPane{&wallTile};
    std::vector<int16_t> unloaded;
    std::vector<std::pair<int16_t, int16_t>> focused;
};

// ---------------------------------------------------------------- opening

TEST_F(FullScreenMenuTest, OpeningPreparesTheMenuForTheWindowAndThePane) {
    // Pane 2 is left without a channel for the last part of the test.
    OpenOn(4, {0, 1, -1, 3}, 1);
    EXPECT_EQ(g_CurFullScreenIndex, 0);
    EXPECT_EQ(iFullScreenSelCH, 1);
    EXPECT_EQ(menu.patterns, (std::vector<std::string>{""})) << "no named pattern: one empty item";
    EXPECT_TRUE(menu.Enabled(MenuItem::Osd));
    // The view reports an untouched item as checked, so a false here shows that preparing the menu
    // cleared the mark.
    EXPECT_FALSE(menu.Checked(MenuItem::OsdAll)) << "the flags start off";
    EXPECT_FALSE(menu.Checked(MenuItem::OsdChDisplay));
    // The cell's codes are the indexes of the marked items. An unchanged cell has size code 1 and
    // colour code 0, so the second size and the first colour are marked.
    EXPECT_EQ(menu.sizes, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(menu.colours[0], true);

    AddPattern("Doors", 4, "1,2");
    // The unnamed pattern between the two named ones must not leave a gap: "Yard" is the third
    // pattern in the table but the second menu item.
    AddPattern("", 4, "3");
    AddPattern("Yard", 4, "4");
    // Channel -1 stands for all the flags at once.
    logic->OSDOnOff(-1, true);
    Cells().OSD_Size[1] = 7;  // no item of the table: no size marked
    Cells().OSD_Color[1] = 5;
    ASSERT_TRUE(menus.PrepareFullscreenMenu(0, 1));
    EXPECT_EQ(menu.patterns, (std::vector<std::string>{"Doors", "Yard"}));
    EXPECT_TRUE(menu.Checked(MenuItem::OsdAll));
    EXPECT_TRUE(menu.Checked(MenuItem::OsdChDisplay));
    EXPECT_EQ(menu.sizes, (std::array<bool, 3>{}));
    EXPECT_EQ(menu.colours, (std::array<bool, 7>{false, false, false, false, false, true, false}));

    // A pane without a channel: no OSD item, and its cell's empty channel
    // leaves the channel mark as it was.
    logic->OSDOnOff(1, false);
    ASSERT_TRUE(menus.PrepareFullscreenMenu(0, 2));
    EXPECT_FALSE(menu.Enabled(MenuItem::Osd));
    // One flag switched off is enough to clear the mark for all, although the other channels still
    // have theirs on.
    EXPECT_FALSE(menu.Checked(MenuItem::OsdAll));
    EXPECT_TRUE(menu.Checked(MenuItem::OsdChDisplay));
    EXPECT_EQ(iFullScreenSelCH, 2);

    // While the program closes nothing opens.
    g_bClosing = -1;
    EXPECT_FALSE(menus.PrepareFullscreenMenu(0, 3));
    // The selection is still pane 2 and not 3, so the closing check comes before anything is
    // stored.
    EXPECT_EQ(iFullScreenSelCH, 2);
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenMenuTest, OnlyModesZeroAndOneSelectAPane) {
    // Mode 0 writes the full-screen selection and mode 1 the wall's. The four values differ, so an
    // 11 or 12 in either variable would show that another mode had got through.
    menus.SetSelCH(0, 7);
    menus.SetSelCH(1, 9);
    menus.SetSelCH(2, 11);
    menus.SetSelCH(-1, 12);
    EXPECT_EQ(iFullScreenSelCH, 7);
    EXPECT_EQ(iVideoWallSelCH, 9);
}

TEST_F(FullScreenMenuTest, ARunningSequenceWithContentLocksFiveItems) {
    struct Case {
        int16_t kind;
        bool content;
        bool enabled;
    };
    // Kinds 1 to 3 lock the items if there is content. Kind 0, and 4 and -1 on either side of the
    // range, lock nothing. The case of kind 2 without content follows three locked ones, so it
    // also shows the items being enabled again.
    const Case cases[] = {{0, true, true},  {1, true, false}, {2, true, false}, {3, true, false},
                          {2, false, true}, {4, true, true},  {-1, true, true}};
    for (const Case& c : cases) {
        g_FullScreenSEQMode[1] = c.kind;
        menus.UpdateFullscreenPopupMenuEnaable(1, c.content);
        EXPECT_EQ(LockedItemsEnabled(), std::vector<bool>(5, c.enabled)) << c.kind << " " << c.content;
    }
    // A window beyond the table: the items are enabled, one line.
    menus.UpdateFullscreenPopupMenuEnaable(5, true);
    EXPECT_EQ(LockedItemsEnabled(), std::vector<bool>(5, true));
    // The log is not cleared between the cases, so this single line also proves that none of the
    // seven cases above logged anything, not even kinds 4 and -1.
    EXPECT_THAT(logs, ElementsAre(HasSubstr("Form_Service - UpdateFullscreenPopupMenuEnaable")));
}

// One set of sequence items serves every window: a sequence in another
// window takes them from this one; "SEQ by Pattern" needs a named pattern.
TEST_F(FullScreenMenuTest, TheSequenceKindsFollowTheRecordersTheOtherWindowsAndThePatterns) {
    OpenOn(4, {0, 1, 2, 3}, 0);
    struct Case {
        std::vector<int16_t> running;  // each window's kind
        bool recorder;
        bool pattern;
        std::vector<bool> enabled;  // by channel, by recorder, by pattern
    };
    // The menu belongs to window 0. Kind 1 in window 1 takes the channel and recorder items while
    // window 0 is idle, but not once window 0 runs kind 2 itself. Without a recorder all three
    // items are off, even with a named pattern.
    const Case cases[] = {
        {{0, 0}, true, true, {true, true, true}},     {{0, 1}, true, true, {false, false, true}},
        {{0, 1}, true, false, {false, false, false}}, {{2, 1}, true, false, {true, true, false}},
        {{0, 0}, false, true, {false, false, false}}, {{0, 3}, false, true, {false, false, false}},
    };
    for (const Case& c : cases) {
        g_FullScreenSEQMode = c.running;
        g_ZelmInfo[0].sZelm_IP = c.recorder ? "127.0.0.2" : "";
        g_PatternInfo.clear();
        if (c.pattern) AddPattern("Doors", 4, "1,2");
        // Each row has this unnamed pattern, so the rows without "Doors" show that a pattern
        // without a name does not enable the third item.
        AddPattern("", 4, "3");
        ASSERT_TRUE(menus.PrepareFullscreenMenu(0, 1));
        EXPECT_EQ((std::vector<bool>{menu.Enabled(MenuItem::SeqByCH), menu.Enabled(MenuItem::SeqByNVR),
                                     menu.Enabled(MenuItem::SeqByPattern)}),
                  c.enabled)
            << c.running[1] << " " << c.recorder << " " << c.pattern;
    }
    // The kinds are in a global table, and the last row left kind 3 in window 1; both windows go
    // back to idle.
    g_FullScreenSEQMode.assign(2, 0);
}

// ---------------------------------------------------------------- split, pattern, start layout, exit

TEST_F(FullScreenMenuTest, TheCurrentSplitStillReconnectsEveryPaneAndEnablesChangeChannel) {
    OpenOn(4, {0, 1, 2, 3}, 0);
    // Disabled beforehand, so that finding it enabled below can only come from the click.
    menu.SetEnabled(MenuItem::ZelmTitle, false);
    menus.mnu_Spilt_Click(1);  // 4 panes, as now
    // The reconnect covers all the panes a window can have, not just the four of the split.
    EXPECT_EQ(DisconnectedPanes().size(), size_t(fullscreen::kPanes));
    EXPECT_EQ((std::vector<int32_t>(State().TileChannel.begin(), State().TileChannel.begin() + 5)),
              (std::vector<int32_t>{0, 1, 2, 3, -1}));
    // Not connected yet: the click only assigns the channels, and connecting is left to the timer.
    EXPECT_EQ(State().TileConnected[0], 0);
    EXPECT_TRUE(menu.Enabled(MenuItem::ZelmTitle));

    menus.mnu_Spilt_Click(2);
    EXPECT_EQ(logic->iSplitMode, 6);
    EXPECT_EQ(Cells().iSplit, 6);
    EXPECT_TRUE(logs.empty());
    // An item beyond the nine reconnects alone, one line per failed step.
    menu.SetEnabled(MenuItem::ZelmTitle, false);
    dravik.ClearCalls();
    // Items are counted from 0, so 9 is the first index past the nine. The split stays at the 6
    // that item 2 chose.
    menus.mnu_Spilt_Click(9);
    EXPECT_EQ(logic->iSplitMode, 6);
    EXPECT_EQ(DisconnectedPanes().size(), size_t(fullscreen::kPanes));
    EXPECT_TRUE(menu.Enabled(MenuItem::ZelmTitle));
    EXPECT_THAT(logs, ElementsAre(HasSubstr("mnu_Spilt_Click"), HasSubstr("mnu_Spilt_Click")));
}

TEST_F(FullScreenMenuTest, APatternItemShowsItsPatternAndAnEmptyOneNothing) {
    OpenOn(4, {0, 1, 2, 3}, 0);
    // There is no named pattern yet, so item 0 has an empty caption and the click must leave
    // channels and panes alone.
    menus.mnu_Pattern_Click(0);
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_EQ(CellChannels(4), (std::vector<int32_t>{0, 1, 2, 3}));

    AddPattern("Doors", 4, "9,8,7,6");
    // The captions are written when the menu is prepared, so the new pattern is not behind item 0
    // until the menu is opened again.
    ASSERT_TRUE(menus.PrepareFullscreenMenu(0, 0));
    menus.mnu_Pattern_Click(0);
    EXPECT_EQ(CellChannels(4), (std::vector<int32_t>{9, 8, 7, 6}));
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenMenuTest, FullScreenInitialFromFourPanesReturnsToSixteenDefaultChannels) {
    OpenOn(4, {9, 8, 7, 6}, 0);
    // Sizes, colours and caption flags are moved away from their defaults first, so that the
    // checks below show a real reset.
    Cells().OSD_Size.fill(2);
    Cells().OSD_Color.fill(4);
    logic->OSDOnOff(-1, true);
    menus.mnu_FullScreen_Initial_Click();
    EXPECT_EQ(logic->iSplitMode, 16);
    EXPECT_EQ(Cells().iSplit, 16);
    std::vector<int32_t> sixteen;
    for (int c = 0; c < 16; ++c) sixteen.push_back(c);
    // A seventeenth value is compared as well: cell 16 must be empty, so the default channels stop
    // at 15.
    sixteen.push_back(-1);
    EXPECT_EQ(CellChannels(17), sixteen);
    // Counting over the whole table shows that the cells beyond the sixteen visible ones are reset
    // too.
    EXPECT_EQ(std::count(Cells().OSD_Size.begin(), Cells().OSD_Size.end(), 1), fullscreen::kPanes);
    EXPECT_EQ(std::count(Cells().OSD_Color.begin(), Cells().OSD_Color.end(), 0), fullscreen::kPanes);
    EXPECT_EQ(std::count(logic->bOSDOn.begin(), logic->bOSDOn.end(), true), 0);
    EXPECT_EQ(State().TileChannel[15], 15) << "the panes wait for the connect timer";
}

TEST_F(FullScreenMenuTest, ExitUnloadsTheMenusWindowOnly) {
    OpenOn(4, {0}, 0);
    menus.mnu_Exit_Fullscreen_Click();
    EXPECT_THAT(unloaded, ElementsAre(0));
    // The lookup returns null for window 1, so the second exit logs one line and the list of
    // unloaded windows stays at one entry.
    g_CurFullScreenIndex = 1;  // not loaded
    menus.mnu_Exit_Fullscreen_Click();
    EXPECT_THAT(unloaded, ElementsAre(0));
    EXPECT_THAT(logs, ElementsAre(HasSubstr("Form_Service - mnu_Exit_Fullscreen_Click")));
}

// ---------------------------------------------------------------- OSD items

TEST_F(FullScreenMenuTest, OsdAllTurnsEveryChannelsCaptionOnAndOff) {
    OpenOn(4, {0, 1, -1}, 0);
    menu.SetChecked(MenuItem::OsdAll, false);
    menus.mnu_OSD_All_Click();
    EXPECT_TRUE(menu.Checked(MenuItem::OsdAll));
    EXPECT_EQ(std::count(logic->bOSDOn.begin(), logic->bOSDOn.end(), true), fullscreen::kOsdFlags);
    // Captions count recorders and channels from 1, so channel 0 reads "Video : 1". The pane
    // without a channel shows its own number, 3, and keeps it when the captions are switched off
    // again.
    EXPECT_EQ(Texts(3),
              (std::vector<std::string>{"NVR # 1 Video : 1 [ Cam ] ", "NVR # 1 Video : 2 [ Cam ] ", "3"}));
    menus.mnu_OSD_All_Click();
    EXPECT_FALSE(menu.Checked(MenuItem::OsdAll));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"", "", "3"}));
}

TEST_F(FullScreenMenuTest, OsdChannelDisplaySwitchesTheChannelAndWritesOnlyThisPaneAtOnce) {
    // Two panes show channel 5. This separates the flag, which belongs to the channel, from the
    // text, which the click writes to the chosen pane only.
    OpenOn(4, {5, 5, 6}, 0);
    Cells().OSD_Size[0] = 2;
    Cells().OSD_Color[0] = 3;
    menu.SetChecked(MenuItem::OsdChDisplay, false);
    menus.mnu_OSD_CH_Display_Click();
    EXPECT_TRUE(logic->bOSDOn[5]);
    EXPECT_FALSE(logic->bOSDOn[6]);
    EXPECT_TRUE(menu.Checked(MenuItem::OsdChDisplay));
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"NVR # 1 Video : 6 [ Cam ] ", ""}));
    // Size codes 0, 1 and 2 become sizes 10, 12 and 14; the cell holds code 2.
    EXPECT_EQ(Tile(0)->lOsdSize(), 14);
    EXPECT_EQ(panes[0]->osdColour, (std::array<int32_t, 6>{0, 255, 255, -1, -1, -1}));
    EXPECT_EQ(view.osdPosition[0], 0);
    // The other pane of the channel follows at the window's next update.
    logic->UpdateOSDonVideo();
    EXPECT_EQ(Tile(1)->sOsdString(), Tile(0)->sOsdString());

    menus.mnu_OSD_CH_Display_Click();
    EXPECT_FALSE(logic->bOSDOn[5]);
    EXPECT_FALSE(menu.Checked(MenuItem::OsdChDisplay));
    // Switching off works the same way: pane 0 is blank at once, while pane 1 keeps its caption
    // until the next update.
    EXPECT_EQ(Texts(2), (std::vector<std::string>{"", "NVR # 1 Video : 6 [ Cam ] "}));
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenMenuTest, SizeAndColourItemsStoreTheCodeAndSetThePaneDirectly) {
    OpenOn(4, {0, 1}, 1);
    // The item's index is itself the code that is stored, so size item 0 gives code 0 and size 10.
    menus.mnu_OSD_Size_Click(0);
    menus.mnu_OSD_Color_Click(6);
    EXPECT_EQ(Cells().OSD_Size[1], 0);
    EXPECT_EQ(Cells().OSD_Color[1], 6);
    EXPECT_EQ(Tile(1)->lOsdSize(), 10);
    EXPECT_EQ(panes[1]->osdColour, (std::array<int32_t, 6>{255, 255, 255, -1, -1, -1}));
    // Opening had marked size 1 and colour 0. Both are clear now, so a click removes the old mark
    // as well as setting the new one.
    EXPECT_EQ(menu.sizes, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(menu.colours, (std::array<bool, 7>{false, false, false, false, false, false, true}));
    EXPECT_EQ(Cells().OSD_Size[0], 1) << "the other cells keep theirs";
}

// ---------------------------------------------------------------- the channel change

TEST_F(FullScreenMenuTest, AChosenChannelReplacesThePanesChannelAndConnectsOnTheTimer) {
    OpenOn(4, {0, 1, 2, 3}, 1);
    Cells().OSD_Size[1] = 2;
    Cells().OSD_Color[1] = 4;
    State().TileAttempts[1] = 3;
    // The caption flag of the new channel is on before the change, so its caption must appear at
    // once, ahead of the connection.
    logic->OSDOnOff(9, true);
    // Opening may already have cleaned the pane, so the test compares with the count taken just
    // before the change.
    const int cleans = panes[1]->cleans;
    menus.VideoDisplay(0, 9);
    EXPECT_THAT(DisconnectedPanes(), ElementsAre(1));
    EXPECT_EQ(panes[1]->cleans, cleans + 1);
    EXPECT_EQ(Cells().Channel[1], 9);
    // Size and colour belong to the cell and were 2 and 4 for the old channel; the new one starts
    // again from the defaults 1 and 0.
    EXPECT_EQ(Cells().OSD_Size[1], 1);
    EXPECT_EQ(Cells().OSD_Color[1], 0);
    EXPECT_EQ(State().TileChannel[1], 9);
    EXPECT_EQ(State().TileConnected[1], 0);
    EXPECT_EQ(State().TileAttempts[1], 0) << "the new channel has all its attempts";
    EXPECT_EQ(Tile(1)->sOsdString().toStdString(), "NVR # 1 Video : 10 [ Cam ] ");
    EXPECT_EQ(Tile(1)->lOsdSize(), 12);
    EXPECT_EQ(panes[1]->osdColour, (std::array<int32_t, 6>{255, 0, 0, -1, -1, -1}));
    // The change only disconnects the pane and stores the channel. The connection is made by the
    // timer tick that follows.
    EXPECT_TRUE(ConnectedPanes().empty());
    logic->Timer_ChkConnect_Timer();
    EXPECT_THAT(ConnectedPanes(), ElementsAre(1));
    EXPECT_EQ(Tile(1)->lCurrentChannel(), 9);
    // Opened again, the pane's marks are "Middle" and red.
    menu.sizes = {true, false, true};
    menu.colours.fill(true);
    ASSERT_TRUE(menus.PrepareFullscreenMenu(0, 1));
    EXPECT_EQ(menu.sizes, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(menu.colours, (std::array<bool, 7>{true, false, false, false, false, false, false}));
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenMenuTest, AChannelTheGroupMayNotSeeIsStoredButThePaneStaysDark) {
    OpenOn(4, {0, 1, 2, 3}, 2);
    g_ZelmInfo[0].iPower[12] = 1;  // below the group's level 3
    menus.VideoDisplay(0, 12);
    EXPECT_THAT(DisconnectedPanes(), ElementsAre(2));
    // Cell and pane state differ from here on: the cell holds channel 12, the pane's state still
    // 2, and the tick below connects nothing.
    EXPECT_EQ(Cells().Channel[2], 12);
    EXPECT_EQ(State().TileChannel[2], 2) << "the pane's state is left as it was";
    logic->Timer_ChkConnect_Timer();
    EXPECT_TRUE(ConnectedPanes().empty());
}

TEST_F(FullScreenMenuTest, AStrayChoiceLeavesThePaneAsItWasWithOneLine) {
    AddRecorder(1, 16, Slots(1, 0, 4));
    g_ZelmInfo[1].sZelm_IP.clear();
    OpenOn(4, {0, 1, 2, 3}, 1);
    // A marker text: if any of the refused choices rewrote the caption, it would be gone at the
    // end.
    Tile(1)->SetsOsdString("shown");
    struct Case {
        int32_t recorder;
        int16_t channel;
        const char* why;
    };
    // The range messages give the index as passed, counted from 0, while the address messages
    // count from 1: index 1 reads "recorder 2" and channel 20 reads "channel 21". Recorder 0 was
    // set up with 16 channels, so channel 20 is within the range but has no address.
    const Case cases[] = {{16, 0, "recorder 16 lies outside 0-15"},
                          {-1, 0, "recorder -1 lies outside 0-15"},
                          {0, 64, "channel 64 lies outside 0-63"},
                          {1, 0, "recorder 2 has no address"},
                          {0, 20, "channel 21 of recorder 1 has no address"}};
    for (const Case& c : cases) {
        logs.clear();
        menus.VideoDisplay(c.recorder, c.channel);
        EXPECT_THAT(logs, ElementsAre("Form_Service - VideoDisplay: " + std::string(c.why)));
    }
    // Checked once after the loop, so it covers all five refused choices together.
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_EQ(CellChannels(4), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Tile(1)->sOsdString().toStdString(), "shown");
    // With no pane chosen a good choice changes nothing either.
    logs.clear();
    iFullScreenSelCH = -1;
    menus.VideoDisplay(0, 5);
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_TRUE(logs.empty());
}

TEST_F(FullScreenMenuTest, TheChannelSubmenusListRecordersAndChannelsWithAnAddress) {
    ClearRecorders();
    // The recorder has four channels, so the entry at channel 5 must not be listed although it has
    // an address.
    AddRecorder(0, 4, {{0, 0, 9, "Door"}, {0, 2, 9, "Gate"}, {0, 5, 9, "Beyond"}});
    g_ZelmInfo[0].sZelm_Name = "Lobby";
    AddRecorder(1, 4, Slots(1, 0, 4));
    g_ZelmInfo[1].sZelm_IP.clear();
    // A recorder that has an address but no channels still gets its own entry, with nothing under
    // it.
    AddRecorder(2, 4, {});
    g_ZelmInfo[2].sZelm_Name = "Yard";
    AddRecorder(15, 64, {{15, 63, 9, "Roof"}});
    g_ZelmInfo[15].sZelm_Name = "Top";
    std::vector<std::string> lines;
    for (const fullscreen::RecorderMenuItem& r : fullscreen::ChannelMenuEntries()) {
        lines.push_back(r.caption);
        for (const fullscreen::ChannelMenuItem& c : r.channels)
            lines.push_back("  " + c.caption + " = " + std::to_string(c.recorder) + "/" +
                            std::to_string(c.channel));
    }
    // Captions count from 1 and the stored pairs from 0. Numbers are not closed up over gaps: CH:3
    // follows CH:1, and Zelm:3 follows Zelm:1 because the recorder between them has no address.
    EXPECT_THAT(lines, ElementsAre("Zelm:1 Lobby", "  CH:1 Door = 0/0", "  CH:3 Gate = 0/2", "Zelm:3 Yard",
                                   "Zelm:16 Top", "  CH:64 Roof = 15/63"));
}

// ---------------------------------------------------------------- the wall pane

TEST_F(FullScreenMenuTest, AWallPaneShowsItsChannelAndSwitchesDigitalZoom) {
    // The wall's caption takes its number from this table, not from the index: wall 0 is shown as
    // "Video Wall 2".
    g_ScreenVideoWall = {2};
    wallTile.SetlCurrentChannel(4);
    menus.PrepareVideoWallMenu(0, 3);
    EXPECT_EQ(g_CurVideoWallIndex, 0);
    EXPECT_EQ(iVideoWallSelCH, 3);
    EXPECT_EQ(menu.captions[MenuItem::Channelinfo], "NVR 1- CH 5");
    EXPECT_TRUE(menu.visible[MenuItem::Channelinfo]);
    EXPECT_TRUE(menu.Enabled(MenuItem::DigiPTZ));
    EXPECT_FALSE(menu.Checked(MenuItem::DigiPTZ));
    EXPECT_EQ(menu.captions[MenuItem::VideoWallDisplay], "Video Wall 2");

    menus.mnu_DigiPTZ_Click();
    EXPECT_TRUE(wallTile.bDigiPTZ_On());
    EXPECT_TRUE(menu.Checked(MenuItem::DigiPTZ));
    menus.mnu_DigiPTZ_Click();
    EXPECT_FALSE(wallTile.bDigiPTZ_On());
    EXPECT_FALSE(menu.Checked(MenuItem::DigiPTZ));
    // Two clicks leave one focus request; asking for the focus both when switching on and when
    // switching off would leave two.
    EXPECT_THAT(focused, ElementsAre(std::make_pair(int16_t(0), int16_t(3))));

    wallTile.SetlCurrentChannel(-1);
    menus.PrepareVideoWallMenu(0, 3);
    // The item was made visible by the first preparation, so this false comes from the second one,
    // for a pane without a channel.
    EXPECT_FALSE(menu.visible[MenuItem::Channelinfo]);
    EXPECT_FALSE(menu.Enabled(MenuItem::DigiPTZ));
    EXPECT_TRUE(logs.empty());
    // A pane the wall does not have: no zoom, one line.
    menus.PrepareVideoWallMenu(0, 4);
    EXPECT_FALSE(menu.Enabled(MenuItem::DigiPTZ));
    menus.mnu_DigiPTZ_Click();
    // One line comes from preparing the menu and one from the click, since the lookup returns null
    // for pane 4 both times.
    EXPECT_EQ(logs.size(), 2U);
}

}  // namespace
}  // namespace fullscreentest

// The playback window's life cycle on a recording window, the call-logging
// streaming control and a real database file: the monitor it opens on, the
// recorder list, the "Open Playback" row, what a reopening keeps and sets,
// the return button, the closing, the reset with and without the search,
// and the one- and four-pane layouts with their titles and icons.
#include "common/config/Module_DB_Access_SystemLog.h"
#include "platform/db/Database.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/common/config/ConfigDbTest.h"

#include <QVariant>

#include <memory>

namespace playbacktest {

namespace {

// Fixture for a window that can be opened several times within one test. The logic works on
// references to state, view and search, and its seams capture this fixture, so it is declared
// last: members are destroyed in reverse order and the logic goes first. For the same reason
// search stands after the state and view it is built on.
class PlayBackLogicTest : public testsupport::ConfigDbTest {
protected:
    PlaybackState state;
    FakeView view;
    FakeSearch search{state, view};
    dravik::FakeDravik dravik;
    std::vector<std::string> logged;  // "<source>: <description>"
    std::vector<std::string> viewerLog;
    // What the main viewer's seam answers. True means it took the line and the window leaves the
    // database alone; false makes the window write the row itself.
    bool viewerTakesLog = true;
    std::unique_ptr<PlayBackLogic> logic;

    void SetUp() override {
        ConfigDbTest::SetUp();
        ResetStation();
        view.Reset();
    }

    // Builds a fresh logic on the same state and view and loads it, so a second call in a test is
    // a reopening that finds what the last opening left behind. The reference it returns is good
    // until the next call, which replaces the object. The saveSystemLog seam is left unset, so the
    // opening's row reaches the real database file.
    PlayBackLogic& Open() {
        PlayBackLogic::Seams seams;
        seams.dravik = &dravik;
        seams.log = [this](const std::string& source, const std::string& d) {
            logged.push_back(source + ": " + d);
        };
        seams.mainViewerSystemLogRec = [this](const std::string& text) {
            viewerLog.push_back(text);
            return viewerTakesLog;
        };
        // A fixed year and month keep the expected "2024-3" texts independent of the day the test
        // runs.
        seams.today = [] { return std::array<int, 2>{2024, 3}; };
        logic = std::make_unique<PlayBackLogic>(state, view, search, std::move(seams));
        logic->Form_Load();
        return *logic;
    }

    // Returns the table as "user|description" lines in the order of their rowid; an empty table
    // gives an empty list.
    std::vector<std::string> SystemLogRows() {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(), "SELECT * FROM SystemLog ORDER BY rowid");
        std::vector<std::string> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            rows.push_back(rs.Field("User").ToText() + "|" + rs.Field("Description").ToText());
        }
        return rows;
    }

    std::vector<std::string> LoggedBy(const std::string& procedure) const {
        std::vector<std::string> lines;
        // rfind with position 0 matches at the start of the line or not at all. The colon in the
        // prefix keeps a procedure whose name merely begins with the one asked for from counting
        // too.
        for (const std::string& line : logged)
            if (line.rfind("Form_PlayBack - " + procedure + ":", 0) == 0) lines.push_back(line);
        return lines;
    }

    // A picture in the tile, as a connected stream leaves one.
    void Show(int pane) {
        // 16 by 12 pixels of three bytes each, 576 bytes in one even grey.
        const std::vector<uint8_t> bgr(16 * 12 * 3, 200);
        view.tiles[size_t(pane)].resize(160, 120);
        view.tiles[size_t(pane)].DrawImage(bgr.data(), 16, 12);
        // A failed ASSERT leaves this helper, not the test that called it; the test goes on with a
        // tile that has no picture.
        ASSERT_TRUE(view.tiles[size_t(pane)].HasPicture());
    }
};

}  // namespace

// g_ScreenPlayBack counts monitors from 1: 2 of 2 takes the second entry of the table, while 3, 0
// and -1 are out of range and fall back to the first.
TEST_F(PlayBackLogicTest, TheWindowOpensOnItsMonitorOrOnTheFirst) {
    struct Case {
        int16_t screen;
        int16_t monitors;
        const char* placed;
    };
    for (const Case& c : {Case{3, 2, "0,0 1024x768"}, Case{0, 2, "0,0 1024x768"}, Case{-1, 2, "0,0 1024x768"},
                          Case{2, 2, "1024,-100 1920x1080"}, Case{1, 2, "0,0 1024x768"}}) {
        SCOPED_TRACE(std::to_string(c.screen) + " of " + std::to_string(c.monitors));
        // The fields run left, top, height, width: {1024, -100, 1080, 1920} is expected as
        // "1024,-100 1920x1080". The negative top shows that a monitor standing higher than the
        // first is placed as it is.
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}, MonitorInfoItem{1024, -100, 1080, 1920}};
        g_MonitorCount = c.monitors;
        g_ScreenPlayBack = c.screen;
        // Cleared in each pass, or the place left by the case before could satisfy the comparison.
        view.placed.clear();
        Open();
        EXPECT_EQ(view.placed, c.placed);
        // The log is not emptied between passes, so this covers the cases so far as well, and the
        // single line expected after the loop can come from the missing table alone.
        EXPECT_TRUE(LoggedBy("Form_Load").empty());
    }
    // Without a monitor table the window keeps its design place; the step
    // is logged and the opening goes on.
    g_MonitorInfo.clear();
    g_MonitorCount = 0;
    view.placed.clear();
    Open();
    EXPECT_EQ(view.placed, "");
    EXPECT_EQ(LoggedBy("Form_Load").size(), 1u);
    EXPECT_TRUE(logic->Loaded());
}

// Slots 0 and 2 are filled and slot 1 stays free. The list shows slot number plus one, so its
// entries are 1 and 3 and the position in the list is not the slot: the recorder must be read from
// the number in front of the first colon.
TEST_F(PlayBackLogicTest, TheRecorderListSkipsFreeSlotsAndChoosesTheFirst) {
    AddRecorder(0, "Gate");
    AddRecorder(2, "Yard:North");
    Open();
    EXPECT_EQ(view.recorders, (std::vector<std::string>{"1:Gate", "3:Yard:North"}));
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(state.iSelZelm, 0);
    // The recorder choice runs once, after the month and before the
    // channel grid's pictures.
    EXPECT_EQ(search.calls, (std::vector<std::string>{"PutDay -1 2024-3", "Combo_Zelm_Click 1:Gate",
                                                      "Grid_Zelm_SubCH_Fillpic 1"}));
    // A name holding ":" still gives the number in front.
    EXPECT_EQ(RecorderNumberOf("3:Yard:North"), 3);
    // A blank before the number is accepted. With no number in front of the colon the result is
    // empty, not zero, so a caller can tell a bad entry from a recorder.
    EXPECT_EQ(RecorderNumberOf(" 12:x"), 12);
    EXPECT_EQ(RecorderNumberOf(":x"), std::nullopt);
    EXPECT_EQ(RecorderNumberOf("Yard:3"), std::nullopt);

    // Without a recorder nothing is chosen and the chosen index stays.
    g_ZelmInfo = {};
    // 5 is neither the first slot nor -1, so any write by the opening would show.
    state.iSelZelm = 5;
    search.calls.clear();
    Open();
    EXPECT_TRUE(view.recorders.empty());
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(state.iSelZelm, 5);
    // One call fewer than the three above, as there is no recorder to choose; the month and the
    // channel grid are still drawn.
    EXPECT_EQ(search.calls.size(), 2u);
}

// Three openings, each with another taker for the row. Flags such as g_bFormOpen use -1 for true.
TEST_F(PlayBackLogicTest, TheOpeningIsRecordedInTheSystemLog) {
    // The main viewer closed: the row goes straight into the database.
    Open();
    EXPECT_TRUE(viewerLog.empty());
    EXPECT_EQ(SystemLogRows(), (std::vector<std::string>{"alice|Open Playback"}));

    // The main viewer open: it writes and lists the row.
    g_bFormOpen[kFormOpenMainViewer] = -1;
    Open();
    EXPECT_EQ(viewerLog, (std::vector<std::string>{"Open Playback"}));
    // Still the one row of the first opening: the window did not write a second beside the line
    // the viewer took.
    EXPECT_EQ(SystemLogRows().size(), 1u);

    // A main viewer that cannot take it: the database still gets it.
    viewerTakesLog = false;
    Open();
    EXPECT_EQ(SystemLogRows().size(), 2u);
}

// Opens, fills the state with values a fresh opening would not have, closes and opens again. The
// fields fall into two groups, those the opening sets anew and those it leaves, and moving a field
// from one to the other changes what the operator finds on coming back.
TEST_F(PlayBackLogicTest, AReopeningSetsItsFieldsAndKeepsTheOthers) {
    AddRecorder(0, "Gate");
    Open();
    EXPECT_EQ(state.iPicPerPage, 6);
    // The indicator's two ends lie 360 apart, one step for every ten seconds of the hour shown.
    EXPECT_EQ(state.lIndicatorX, (std::array<int32_t, 2>{353, 713}));
    EXPECT_EQ(view.applied.iPicPerPage, 6);
    EXPECT_EQ(state.vSpeedList, (std::vector<int16_t>{-32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32}));
    // The opening's index 6 points at the 0 in the middle of the ladder, standing still. Index 7
    // is normal speed, lower indexes run backwards and higher ones faster forwards.
    EXPECT_EQ(state.vSpeedList[size_t(state.iSpeedIndex)], 0);
    EXPECT_EQ(state.vSpeedList[7], 1);
    EXPECT_EQ(state.vSpeedTable.size(), 13u) << "the search's name for the ladder";

    // A search and a playback in this opening.
    state.bSearched = state.bHourLoaded = state.bTimeBarReady = state.bPlaybackOn = true;
    state.sSelCHList = "1,2";
    state.sHourBegin = "2024/3/5 10:00:00";
    state.lHourBegin = 1709632800;
    state.lHourEnd = state.lHourBegin + 3600;
    state.iDay = 5;
    state.iVornGroupID = 3;
    state.iSpeedIndex = 9;
    state.iAudioPane = 2;
    state.iZelmPBHandle = 7;
    state.lJumpTime = 99;
    state.iPaneMode = 1;
    // Day d is kept at index d - 1, so index 4 is day 5. After the reopening -1 takes the place of
    // the count.
    state.lDayEventCount[4] = 12;
    state.bDayCellSelected = true;
    logic->Form_Unload();
    EXPECT_FALSE(state.bPlaybackOn);

    view.Reset();
    // Closing detached the four tiles. Without this the check further down that the opening makes
    // no streaming calls would see those.
    dravik.ClearCalls();
    Open();
    EXPECT_FALSE(state.bSearched);
    EXPECT_FALSE(state.bHourLoaded);
    EXPECT_FALSE(state.bTimeBarReady);
    EXPECT_FALSE(state.bPlaybackOn);
    EXPECT_EQ(state.iSpeedIndex, 6);
    EXPECT_EQ(state.iAudioPane, -1);
    EXPECT_EQ(state.iZelmPBHandle, -1);
    EXPECT_EQ(state.lJumpTime, 0);
    EXPECT_EQ(state.iPaneMode, 4);
    EXPECT_FALSE(state.bDayCellSelected);
    EXPECT_EQ(state.lDayEventCount[4], -1);
    EXPECT_EQ(state.lDayEventCount[30], -1);
    // Index 30 is day 31, the last one the opening writes; index 31 keeps its 0 and marks the end
    // of the loop.
    EXPECT_EQ(state.lDayEventCount[31], 0) << "only days 1 to 31 are reset";
    EXPECT_EQ(state.iYear, 2024);
    EXPECT_EQ(state.iMonth, 3);
    // Kept from the last opening.
    EXPECT_EQ(state.sSelCHList, "1,2");
    EXPECT_EQ(state.sHourBegin, "2024/3/5 10:00:00");
    EXPECT_EQ(state.lHourEnd - state.lHourBegin, 3600);
    EXPECT_EQ(state.iDay, 5);
    EXPECT_EQ(state.iVornGroupID, 3);

    // What the window shows after the opening.
    EXPECT_EQ(view.Text(Ctl::Label_YearBar, 0), "2024-3");
    EXPECT_EQ(view.Text(Ctl::lnPlayInfo, 1), "NVR :");
    EXPECT_EQ(view.Text(Ctl::Label1, 0), "Zelm");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(view.Text(Ctl::LbEventShowCH, i), "NVR : CH:");
    EXPECT_TRUE(view.timers[Timer::Timer_Avi]);
    EXPECT_EQ(view.tags[std::make_pair(Ctl::imgICON_AVI, 3)], "ToolTip:226");
    EXPECT_EQ(view.tags[std::make_pair(Ctl::ImgICON_PTZ, 0)], "ToolTip:766");
    EXPECT_EQ(view.tags[std::make_pair(Ctl::imgICON_KeepRatio, 2)], "ToolTip:685");
    EXPECT_EQ(view.tags.size(), 24u);
    EXPECT_EQ(view.Count("ApplyTagCaptions"), 1u);
    EXPECT_EQ(view.caption, "Playback");
    for (const char* grid : {"DrawGrid 0 2x8", "DrawGrid 1 1x7", "DrawGrid 2 6x7"})
        EXPECT_EQ(view.Count(grid), 1u);
    EXPECT_EQ(view.Count("ClearHourBar 23"), 1u);
    EXPECT_EQ(view.Picture(Ctl::ImgPageControl, 0), pic1::kPageBack);
    EXPECT_EQ(view.Picture(Ctl::ImgPageControl, 1), pic1::kPageForward);
    EXPECT_FALSE(view.visible[std::make_pair(Ctl::ImgPageControl, 1)]);
    EXPECT_TRUE(dravik.Calls().empty()) << "the opening connects nothing";
    // The text after << is evaluated when the check fails, and then the log has at least one line,
    // so front() is not reached on an empty vector.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

// Two separate steps. The button empties the channel lists and asks the view to unload; the fake
// counts that request without closing anything, so the test calls Form_Unload itself.
TEST_F(PlayBackLogicTest, TheReturnButtonDropsTheChannelsAndClosingDetachesEveryTile) {
    Open();
    state.colPlayCH = {1, 3};
    logic->imgRetBtn_Click(1);
    EXPECT_TRUE(state.colPlayCH.empty());
    EXPECT_TRUE(state.colSelCH.empty());
    EXPECT_EQ(view.unloads, 1);

    // The window's closing, with no pane ever connected.
    g_bFormOpen[kFormOpenPlayBack] = -1;
    state.bPlaybackOn = true;
    logic->Form_Unload();
    // Call 2 of the streaming control detaches a tile. All four are detached in pane order
    // although no pane was connected, so closing needs no record of which panes were in use.
    const auto detached = dravik.CallsOf(2);
    ASSERT_EQ(detached.size(), 4u);
    for (int i = 0; i < kPanes; ++i)
        EXPECT_EQ(detached[size_t(i)].args[0].value<QObject*>(), &view.tiles[size_t(i)]);
    EXPECT_EQ(dravik.CallIds(), (std::vector<int>{2, 2, 2, 2})) << "no playback command of its own";
    EXPECT_FALSE(view.timers[Timer::Timer_Avi]);
    EXPECT_EQ(g_bFormOpen[kFormOpenPlayBack], 0);
    EXPECT_FALSE(state.bPlaybackOn);
    EXPECT_FALSE(logic->Loaded());
}

// Both passes start from a cleared view and a new opening, then switch on everything the reset may
// have to undo. What differs between the passes hangs on keep; the checks further down hold for
// both.
TEST_F(PlayBackLogicTest, TheResetKeepsOrDropsTheSearch) {
    AddRecorder(0, "Gate");
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep the search" : "drop the search");
        view.Reset();
        Open();
        state.colPlayCH = {2};
        // Setting the channel list alone changes no title. The layout has to run for pane 0 to
        // carry "Zelm1 CH2-CH2", the title that one pass must keep and the other replace.
        logic->ChangeSplitMode(4, 0);
        state.bSearched = state.bDayCellSelected = state.bTimeBarReady = true;
        state.bPlaybackOn = true;
        state.lPlayTime = 1709632900;
        state.iSpeedIndex = 9;
        for (int i = 0; i < kPanes; ++i) {
            Show(i);
            view.tiles[size_t(i)].SetbImageKeepRatio(true);
            view.tiles[size_t(i)].SetbImageEnhanceOn(true);
        }
        // Setting up made calls of its own; the counts below must come from the reset.
        view.calls.clear();
        search.calls.clear();
        view.texts[{Ctl::lb_PlayTime_Zelm, 0}] = "2024/03/05 10:01:40";

        logic->v(keep);
        // The search's part.
        EXPECT_EQ(state.bSearched, keep);
        EXPECT_EQ(state.bDayCellSelected, keep);
        EXPECT_EQ(view.Picture(Ctl::img_Select, 0), keep ? 0 : pic1::kNotSearched);
        EXPECT_EQ(view.Count("SetSearchCaptionBlack"), keep ? 0u : 1u);
        EXPECT_EQ(view.squares[3], keep ? std::nullopt : std::optional(StateColour::Black));
        EXPECT_EQ(search.calls,
                  keep ? std::vector<std::string>{} : std::vector<std::string>{"PutDay -1 2024-3"});
        EXPECT_EQ(view.Title(0), keep ? "Zelm1 CH2-CH2" : "PlayBack-1");
        EXPECT_EQ(view.Title(1), "PlayBack-2");
        // Dropping the search blanks the tiles (keeping it leaves them to
        // the display options, whose switch-off repaints them).
        for (int i = 0; i < kPanes && !keep; ++i) EXPECT_FALSE(view.tiles[size_t(i)].HasPicture());
        // Both.
        EXPECT_EQ(view.Count("ClearHourBar 0"), 1u);
        EXPECT_FALSE(view.enabled[std::make_pair(Ctl::Img_Hour, 23)]);
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(view.visible[std::make_pair(Ctl::LbEventShowCH, i)]);
            EXPECT_FALSE(view.visible[std::make_pair(Ctl::Img_EventType, i)]);
            EXPECT_FALSE(view.enabled[std::make_pair(Ctl::ImgEventShow, i)]);
            EXPECT_EQ(view.Picture(Ctl::ImgEventShow, i), pic1::kEmptySlot);
        }
        EXPECT_FALSE(view.timers[Timer::Timer_VideoStatus]);
        EXPECT_EQ(view.Count("ClearTimeBar"), 1u);
        // Set to true before the reset and false in both passes, so keeping the search does not
        // keep the time bar.
        EXPECT_FALSE(state.bTimeBarReady);
        EXPECT_EQ(view.Text(Ctl::lb_PlayTime_Zelm, 0), "");
        EXPECT_FALSE(view.visible[std::make_pair(Ctl::ImgPageControl, 0)]);
        for (int i = 0; i < kPanes; ++i) {
            const pellion::CPellionCtrl& tile = view.tiles[size_t(i)];
            // One check for three options: a single one left on makes the expression true and
            // fails it.
            EXPECT_FALSE(tile.bImageKeepRatio() || tile.bImageEnhanceOn() || tile.bDigiPTZ_On());
            EXPECT_EQ(view.Picture(Ctl::ImgICON_PTZ, i), 111);
            EXPECT_EQ(view.Picture(Ctl::imgICON_KeepRatio, i), 121);
            EXPECT_EQ(view.Picture(Ctl::imgICON_ImgEnhance, i), 119);
        }
        EXPECT_EQ(view.Picture(Ctl::imgPlayState, 0), pic1::kPlayStateIdle);
        // Left to the callers: the playback, the channels, the time, the speed.
        EXPECT_TRUE(state.bPlaybackOn);
        EXPECT_EQ(state.colPlayCH, std::vector<int16_t>{2});
        EXPECT_EQ(state.lPlayTime, 1709632900);
        EXPECT_EQ(state.iSpeedIndex, 9);
        // No pane had audio: the streaming control is not asked.
        EXPECT_TRUE(dravik.Calls().empty());
        EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 0), 102) << "the icons are not redrawn";
    }
}

TEST_F(PlayBackLogicTest, TheResetStopsThePaneWithAudio) {
    Open();
    // Scripts the control's answer to call 17, the channel that has audio. It equals tile 1's
    // channel and differs from tile 2's.
    dravik.SetResult(17, 2115);
    view.tiles[1].SetlCurrentChannel(2115);
    view.tiles[2].SetlCurrentChannel(2116);
    state.iAudioPane = 1;
    logic->v(true);
    const auto audio = dravik.CallsOf(16);
    // One call with pane 1's tile and false, which switches its audio off; the other panes are not
    // asked.
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].args[0].value<QObject*>(), &view.tiles[1]);
    EXPECT_FALSE(audio[0].args[1].toBool());
    // The icons follow the control's audio state, then no pane has audio.
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 0), 102);
    // Three cases side by side: tile 1 holds the channel the control reports, tile 2 holds
    // another, and tile 0 was given none.
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 1), 104);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 2), 103);
    EXPECT_EQ(state.iAudioPane, -1);
}

// Switches from four panes to one and back with each button, filling the tiles before every switch
// to show that both directions clear them.
TEST_F(PlayBackLogicTest, ADoubleClickTogglesOnePaneAndFourAndClearsTheTiles) {
    Open();
    const std::array<Rect, kPanes> quarters = logic->Frames();
    // A quarter is half the single pane's 705 by 517, so 352.5 by 258.5. The last one starts at 22
    // + 352.5 = 374.5 and 41 + 258.5 = 299.5.
    EXPECT_EQ(quarters[3], (Rect{374.5F, 299.5F, 352.5F, 258.5F}));
    EXPECT_EQ(view.frames, quarters);
    EXPECT_EQ(view.contents[1].iconLeft[kIconAVI], 240.5F);

    for (const int16_t button : {int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(button);
        for (int i = 0; i < kPanes; ++i) Show(i);
        logic->Video_DblClick(2, button, 10, 10);
        EXPECT_EQ(state.iPaneMode, 1);
        for (int i = 0; i < kPanes; ++i) {
            EXPECT_EQ(view.visible[std::make_pair(Ctl::FrameVideo, i)], i == 2);
            EXPECT_FALSE(view.tiles[size_t(i)].HasPicture());
        }
        EXPECT_EQ(view.frames[2], (Rect{22, 41, 705, 517}));
        // The title strip takes 16 of the frame's height and leaves 517 - 16 = 501 for the
        // picture. The tile's place is relative to its frame.
        EXPECT_EQ(view.contents[2].tile, (Rect{0, 16, 705, 501}));
        EXPECT_EQ(view.frames[0], quarters[0]) << "the hidden frames stay where they were";

        for (int i = 0; i < kPanes; ++i) Show(i);
        logic->Video_DblClick(2, button, 10, 10);
        EXPECT_EQ(state.iPaneMode, 4);
        for (int i = 0; i < kPanes; ++i) {
            EXPECT_TRUE(view.visible[std::make_pair(Ctl::FrameVideo, i)]);
            EXPECT_FALSE(view.tiles[size_t(i)].HasPicture());
        }
        EXPECT_EQ(view.frames, quarters);
    }
    // Any other mode changes nothing and logs nothing.
    logic->ChangeSplitMode(2, 0);
    EXPECT_EQ(state.iPaneMode, 4);
    EXPECT_TRUE(logged.empty());
}

// The titles follow the order of colPlayCH, pane by pane; panes past its end show "PlayBack-" and
// their number from 1.
TEST_F(PlayBackLogicTest, PaneTitlesAndIconsFollowTheChannelsTheTilesAndTheAudioRight) {
    AddRecorder(0, "Gate");
    AddRecorder(1, "Yard", 8);
    // Channel 5 is kept at index 4. Its own name replaces the default "CH5" in the title.
    g_ZelmInfo[1].iSub_Channel[4] = 5;
    g_ZelmInfo[1].sSub_CH_Name[4] = "Entrance";
    Open();
    for (int i = 0; i < kPanes; ++i) EXPECT_EQ(view.Title(i), "PlayBack-" + std::to_string(i + 1));

    // The view's choice is moved without running the recorder's click handler. The titles say
    // Zelm2 all the same, so they take the recorder from the entry chosen in the window.
    view.selected = 1;  // "2:Yard"
    state.colPlayCH = {5, 1};
    g_UserGroup[0].bAudiokEn = -1;
    view.tiles[1].SetlCurrentChannel(2114);
    logic->ChangeSplitMode(4, 0);
    EXPECT_EQ(view.Title(0), "Zelm2 CH5-Entrance");
    EXPECT_EQ(view.Title(1), "Zelm2 CH1-CH1");
    EXPECT_EQ(view.Title(2), "PlayBack-3");
    EXPECT_EQ(view.Title(3), "PlayBack-4");
    EXPECT_EQ(view.Picture(Ctl::imgICON_Sanp, 0), 108);
    // Tile 1 was given a current channel and tile 0 was not, which is what tells these two icons
    // apart.
    EXPECT_EQ(view.Picture(Ctl::imgICON_Sanp, 1), 109);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 0), 103);

    // -1 grants the group its audio right and 0 takes it away; nothing else about pane 0 changes,
    // yet its icon does.
    g_UserGroup[0].bAudiokEn = 0;
    logic->ChangeSplitMode(1, 0);
    EXPECT_EQ(view.Picture(Ctl::imgICON_Audio, 0), 102);

    // A channel number outside 1-64 leaves that title as it was; the rest
    // of the pane is laid out.
    state.colPlayCH = {65};
    logic->ChangeSplitMode(4, 0);
    EXPECT_EQ(view.Title(0), "Zelm2 CH5-Entrance");
    EXPECT_EQ(view.Title(1), "PlayBack-2");
    // The log has not been cleared since the opening, so the layouts before this one were accepted
    // without a line.
    EXPECT_EQ(LoggedBy("AdjustVideoSize_TitleICON").size(), 1u);
    // Half of 705: the pane was laid out for four again after the single-pane layout above.
    EXPECT_EQ(view.contents[0].title.w, 352.5F);
}

TEST_F(PlayBackLogicTest, TheSkinLayoutRunsOnlyWithZeroAndLogsWhatItRefuses) {
    // The width has to be set before the opening, as loading the form runs the layout.
    view.input.width = 844;
    Open();
    EXPECT_EQ(LoggedBy("Skin_Scale").size(), 1u);
    EXPECT_EQ(view.applied.playTimeCaption, kNarrowPlayTime);
    // Emptied so that a layout shows as a picture count other than 0.
    view.applied = {};
    view.input.width = 1280;
    logic->Skin_Scale(1);
    EXPECT_EQ(view.applied.iPicPerPage, 0) << "not laid out again";
    // The five pictures a page come from the opening at width 844; the new width has no effect
    // until the argument is 0.
    EXPECT_EQ(state.iPicPerPage, 5);
    logic->Skin_Scale(0);
    EXPECT_EQ(state.iPicPerPage, 8);
    // The wider window moves both ends but keeps them 360 apart, so a step still stands for ten
    // seconds.
    EXPECT_EQ(state.lIndicatorX, (std::array<int32_t, 2>{609, 969}));
}

}  // namespace playbacktest

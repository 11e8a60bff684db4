// The detection editor's rules on stand-ins: the motion grid and its drag,
// the four modes shown from the working tables, the wait for the picture on
// a test clock, Submit into the tables and the custom-event switch with the
// recorder's answers.
#include "setup/detect/DetectionEditorLogic.h"

#include <gtest/gtest.h>

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TestClock.h"

namespace editortest {

using Editor = DetectionEditorLogic;
using Region = DetectionEditorLogic::Region;
using Module_PublicFunction::GetLangText;

// Both constants are 0-based indexes into the working tables. The region entries, the message
// label and the request text use 1-based numbers, so kCh = 2 turns up there as kCh + 1 = 3.
constexpr int16_t kRec = 0;
constexpr int16_t kCh = 2;  // channel 3 of recorder 1

// Builds an entry for the object-loss or the trip-wire list. The fifth number of a Region, the
// line's direction, is not copied, and neither Width nor Height is set here, so a test that needs
// them sets them on the entry afterwards.
template <typename Info>
Info EditorEntry(int16_t zelm, int16_t ch, int16_t id = 0, Region r = {}) {
    // zelm and ch are 1-based; -1 in them marks an entry as free.
    Info e;
    e.iZelm = zelm;
    e.iCH = ch;
    e.ID = id;
    e.LeftTopX = r.left;
    e.LeftTopY = r.top;
    e.RightBottomX = r.right;
    e.RightBottomY = r.bottom;
    return e;
}

// The default of 2000 keeps the sensitivity out of the way of tests about cells and entries. An
// empty roi means that no cells are stored yet.
MDROIInfo MotionEntry(int16_t zelm, int16_t ch, std::string roi = {}, int16_t sen = 2000) {
    MDROIInfo e;
    e.iZelm = zelm;
    e.iCH = ch;
    e.sROI = std::move(roi);
    e.iMD_Sen = sen;
    return e;
}

// Drives one editor through its seams. The lambdas capture the fixture, so a test changes what the
// editor sees by assigning to picture, grid, drawn or now, and reads what it did from tile, shown,
// messages, logged and requests. The working tables are globals shared by the tests, which is why
// SetUp fills them anew.
class DetectionEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // Time stands still until a test adds to now, and the editor notices the new time at its
        // next Tick.
        clock.Set([this] { return now; });
        // Globals outlive a fixture: without this reset, flags stored by one test's Submit would
        // still be set in the next.
        g_ZelmInfoEdit = {};
        g_DetectSettingEdit = {};
        ZelmInfo& z = g_ZelmInfoEdit[kRec];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Lobby";
        z.sZelm_IP = "127.0.0.2";
        z.iZelm_HttpPort = 8080;
        z.sZelm_UserName = "admin";
        z.iZelm_Maxchannel = 4;
        z.bZelm_CEventSupport = kFlagTrue;
        // This flag is what keeps the channel in the editor's list; clearing it is how later tests
        // take the channel away.
        z.bEventSet[kCh] = kFlagTrue;
        // Each region list starts with one free entry, the form an empty list has after packing.
        g_MDROIEdit = {MotionEntry(-1, -1)};
        g_ObjectLossROIEdit = {EditorEntry<ObjectLossROIInfo>(-1, -1)};
        g_TripwireLineEdit = {EditorEntry<TripwireLineInfo>(-1, -1)};
        Editor::Seams s;
        s.requests = &requests;
        // The three video seams append to one string, so a test checks their order as well as
        // their number: "DCV2" is disconnect, clean, then connect for channel index 2.
        s.disconnectVideo = [this] { tile += "D"; };
        s.cleanVideo = [this] { tile += "C"; };
        s.connectVideo = [this](const ZelmInfo&, int16_t ch) { tile += "V" + std::to_string(ch); };
        s.pictureSize = [this] { return picture; };
        // The arguments are ignored: the grid a test sets comes back whatever picture size the
        // editor asks with.
        s.motionGrid = [this](int, int) { return grid; };
        s.showRegions = [this](int kind, const std::vector<Region>& r) { shown.emplace_back(kind, r); };
        s.tileRegions = [this](int) { return drawn; };
        s.inform = [this](const std::string& text) { messages.push_back(text); };
        // Only the count is kept, so tests can tell that something was logged but not what.
        s.log = [this](const std::string&, const std::string&) { ++logged; };
        editor = std::make_unique<Editor>(std::move(s));
    }
    // The channel chosen, then the mode (motion mode waits for its picture).
    void Choose(int mode) {
        // Choosing a row already opens motion mode, so the mode box is clicked only for the other
        // modes. With a known picture size the motion grid is ready on return, without a Tick.
        editor->Grid_MDList_DblClick(std::make_pair(kRec, kCh));
        if (mode != Editor::kMotion) editor->Cmb_IntelligentMode_Click(mode);
        // Drops what the choice itself put on the tile, so that a test sees only its own later
        // calls. The tile string is not cleared here and still holds the connects made so far.
        shown.clear();
    }
    // A whole drag with the left button (1), in twips of the picture. The move carries the release
    // point, as a real mouse would have been there before letting go.
    void Drag(double x0, double y0, double x1, double y1) {
        editor->PictureImgEvent_MouseDown(1, x0, y0);
        editor->PictureImgEvent_MouseMove(1, x1, y1);
        editor->PictureImgEvent_MouseUp(1, x1, y1);
    }
    // 1-based positions of the selected cells.
    std::vector<int> Selected() const {
        // The cell string runs row by row from the top left, so on 10 columns position 12 is the
        // second cell of the second row.
        std::vector<int> out;
        const std::string& cells = editor->Show().cells;
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i] == '1') out.push_back(static_cast<int>(i) + 1);
        return out;
    }
    // The switch request stays open until it is answered here. The tables are checked after this,
    // with the request already settled.
    void Submit(std::string reply = "OK") {
        editor->Cmd_SetEvent_Click();
        requests.AnswerAll([&](const DeviceRequest&) { return DeviceReply{DeviceOutcome::Reply, reply}; });
    }

    // In seconds, the unit of kPictureWaitSec.
    int64_t now = 1000;
    testsupport::TestClock clock;
    recorderstest::ScriptedRequests requests;
    // A known size from the start, so motion mode does not wait. {0, 0} stands for a picture that
    // has not arrived.
    std::pair<int, int> picture{704, 576};
    std::pair<int, int> grid{10, 8};
    // An empty vector means the tile was read and holds no regions; an empty optional means it
    // could not be read. Submit treats the two differently: the first removes the channel's
    // entries, the second keeps them.
    std::optional<std::vector<Region>> drawn = std::vector<Region>{};
    std::vector<std::pair<int, std::vector<Region>>> shown;
    std::vector<std::string> messages;
    std::string tile;
    int logged = 0;
    // Declared last, so it is destroyed first, while the requests, the clock and the strings its
    // seams write to still exist.
    std::unique_ptr<Editor> editor;
};

// ---------------------------------------------------------------- the motion grid

TEST_F(DetectionEditor, ADragSelectsTheWholeCellsFromThePressCellToTheReleaseCell) {
    // Coordinates are in twips and the expected cells are 1-based positions. In the first case x
    // 600 and 1700 over 530 give columns 1 and 3, y 500 and 1000 over 475 give rows 1 and 2, all
    // 0-based. On 10 columns that is 12 to 14 and 22 to 24.
    struct Case {
        const char* what;
        std::pair<int, int> grid;
        double x0, y0, x1, y1;
        std::vector<int> cells;
    };
    // On 7 x 6 a cell is 757 x 633, rounded down, so whole cells end at x 5299 and y 3798. A press
    // beyond that lies in no cell and selects nothing, while a release there is pulled back to the
    // last cell: column 6 of row 5 is 5 * 7 + 6 + 1 = 42.
    const Case cases[] = {
        {"10 x 8, cells of 530 x 475", {10, 8}, 600, 500, 1700, 1000, {12, 13, 14, 22, 23, 24}},
        {"one cell", {10, 8}, 600, 500, 700, 600, {12}},
        {"released past the picture: clamped to its last whole cells", {10, 8}, 5000, 3500, 9000, 9000, {80}},
        {"dragged up and left", {10, 8}, 1700, 1000, 600, 500, {}},
        {"pressed in the strip right of the last column", {7, 6}, 5299, 100, 5300, 200, {}},
        {"pressed in the strip below the last row", {7, 6}, 100, 3799, 200, 3800, {}},
        {"to the last whole column and row of 7 x 6", {7, 6}, 4600, 3200, 5300, 3800, {42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the choice, because motion mode asks for the grid as it opens.
        grid = c.grid;
        Choose(Editor::kMotion);
        ASSERT_EQ(editor->EditedEntry(), 0);
        // Cleared so that the mark checked below can only come from the drag. Cases that select no
        // cell expect the mark too: a finished drag counts as a change whatever it covered.
        g_MDROIEdit[0].bChanged = 0;
        Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(Selected(), c.cells);
        EXPECT_EQ(g_MDROIEdit[0].bChanged, kFlagTrue);
        EXPECT_FALSE(editor->Show().band);
        EXPECT_TRUE(editor->Show().submitEnabled);
    }
}

// The band's size is the distance from the press, held at 0 for a move up or left and at the
// picture's edge for a move beyond it. From (1000, 1000) to (1500, 900) that is 500 wide and 0
// high.
TEST_F(DetectionEditor, TheRubberBandGrowsOnlyRightAndDownFromThePress) {
    Choose(Editor::kMotion);
    editor->PictureImgEvent_MouseDown(1, 1000, 1000);
    editor->PictureImgEvent_MouseMove(1, 1500, 900);
    EXPECT_EQ(editor->Show().bandWidth, 500);
    EXPECT_EQ(editor->Show().bandHeight, 0);
    editor->PictureImgEvent_MouseMove(1, 9000, 9000);
    EXPECT_EQ(editor->Show().bandWidth, Editor::kPictureWidthTwips - 1000);
    EXPECT_EQ(editor->Show().bandHeight, Editor::kPictureHeightTwips - 1000);
    // The right button draws nothing.
    editor->PictureImgEvent_MouseUp(2, 9000, 9000);
    EXPECT_TRUE(editor->Show().band);
}

TEST_F(DetectionEditor, SelectAllAndClearAllCoverTheGridAndMarkTheEntry) {
    grid = {22, 18};
    Choose(Editor::kMotion);
    editor->cmdROI_Click(Editor::kSelectAll);
    EXPECT_EQ(editor->Show().cells, std::string(22 * 18, '1'));
    EXPECT_EQ(g_MDROIEdit[0].bChanged, kFlagTrue);
    editor->cmdROI_Click(Editor::kClearAll);
    EXPECT_EQ(editor->Show().cells, std::string(22 * 18, '0'));

    // A grid of no cells changes nothing, and still marks and enables Submit.
    grid = {0, 0};
    Choose(Editor::kMotion);
    g_MDROIEdit[0].bChanged = 0;
    // The enable box normally turns Submit on; with no grid it must not. The Clear All click
    // further down does turn it on, so the two ways in differ here.
    editor->Chk_IntelligentEnable_Click(false);
    EXPECT_FALSE(editor->Show().submitEnabled) << "nothing to submit without a grid";
    editor->cmdROI_Click(Editor::kClearAll);
    EXPECT_EQ(editor->Show().cells, "");
    EXPECT_EQ(g_MDROIEdit[0].bChanged, kFlagTrue);
    EXPECT_TRUE(editor->Show().submitEnabled);
}

// A stored string carries no proof of the grid it was made for, so its length is compared with
// columns times rows. On 22 x 18 = 396 cells, 20 stored ones are kept and 376 zeros appended; on 4
// x 3, 30 are cut to the first 12.
TEST_F(DetectionEditor, AStoredStringOfAnotherGridIsFittedToThisOne) {
    const std::string stored = "10000000000000000001";  // 20 cells of an earlier grid
    g_MDROIEdit = {MotionEntry(1, kCh + 1, stored)};
    grid = {22, 18};
    Choose(Editor::kMotion);
    EXPECT_EQ(editor->Show().cells, stored + std::string(22 * 18 - 20, '0'));
    EXPECT_EQ(logged, 1);

    g_MDROIEdit = {MotionEntry(1, kCh + 1, std::string(30, '1'))};
    grid = {4, 3};
    Choose(Editor::kMotion);
    EXPECT_EQ(editor->Show().cells, std::string(12, '1'));
}

// ---------------------------------------------------------------- the wait for the picture

TEST_F(DetectionEditor, MotionModeWaitsForThePictureOnTheClock) {
    picture = {0, 0};
    grid = {20, 15};
    Choose(Editor::kMotion);
    // Choosing the row detaches and cleans once, and opening motion mode does so again before it
    // connects, hence two "DC" before the "V2".
    EXPECT_EQ(tile, "DCDCV2") << "reset, then the motion mode's detach and connect";
    EXPECT_TRUE(editor->Show().waiting);
    EXPECT_FALSE(editor->Show().submitEnabled);
    // Still inside the wait and no picture yet, so this Tick must leave the editor waiting.
    now += 2;
    editor->Tick();
    EXPECT_TRUE(editor->Show().waiting);
    now += 1;
    // The size alone changes nothing; the editor asks for it at the next Tick and only then builds
    // the grid.
    picture = {320, 240};
    editor->Tick();
    EXPECT_FALSE(editor->Show().waiting);
    EXPECT_EQ(editor->Show().cols, 20);
    EXPECT_EQ(editor->Show().rows, 15);
    // The picture's 5300 twips over 20 columns give 265; 3800 over 15 rows give 253.3, rounded
    // down to 253.
    EXPECT_EQ(editor->Show().cellWidth, 265);
    EXPECT_EQ(editor->Show().cellHeight, 253);
    EXPECT_EQ(editor->Show().cells, std::string(300, '0'));
    EXPECT_TRUE(editor->Show().submitEnabled && editor->Show().clearEnabled && editor->Show().selectEnabled);
    EXPECT_TRUE(editor->Refreshing());
    EXPECT_TRUE(messages.empty());
}

// Two ways to end without a grid: no picture by the end of the wait gives text 516, a picture
// whose grid cannot be had gives text 510 without waiting. Both must leave the same idle state.
TEST_F(DetectionEditor, NoPictureOrNoGridLeavesTheEditorIdleWithItsMessage) {
    struct Case {
        std::pair<int, int> picture, grid;
        int64_t waited;
        int32_t text;
    };
    for (const Case& c :
         {Case{{0, 0}, {20, 15}, Editor::kPictureWaitSec, 516}, Case{{20, 20}, {-1, -1}, 0, 510}}) {
        SCOPED_TRACE(c.text);
        messages.clear();
        picture = c.picture;
        grid = c.grid;
        // Sets the channel's motion flag so the enable box starts ticked; otherwise the check that
        // it ends unticked would prove nothing.
        g_ZelmInfoEdit[kRec].bSub_CH_MD_Enable[kCh] = kFlagTrue;
        Choose(Editor::kMotion);
        EXPECT_TRUE(editor->Show().enableChecked || c.waited == 0);
        // One second short of the deadline. With waited = 0 this steps the clock back by one, and
        // the second step below brings it back to where it was.
        now += c.waited - 1;
        editor->Tick();
        if (c.waited > 0) {
            EXPECT_TRUE(messages.empty()) << "still within the wait";
        }
        // Now exactly waited seconds have passed, and that already counts as too late. The message
        // list must hold a single text, so the further Tick may not repeat it.
        now += 1;
        editor->Tick();
        ASSERT_EQ(messages, std::vector<std::string>{GetLangText(c.text)});
        const Editor::View& v = editor->Show();
        EXPECT_FALSE(v.waiting || v.enableChecked || v.submitEnabled || v.clearEnabled || v.selectEnabled);
        EXPECT_EQ(v.cols + v.rows, 0);
        EXPECT_EQ(editor->EditedEntry(), -1);
        editor->PictureImgEvent_MouseDown(1, 100, 100);
        EXPECT_FALSE(editor->Show().band) << "an idle grid takes no drag";
    }
}

// A wait left running would report text 516 for a mode no longer shown. The picture is still
// missing when the full wait has passed, so silence here means the change of mode ended the wait.
TEST_F(DetectionEditor, AnotherChoiceEndsTheWait) {
    picture = {0, 0};
    Choose(Editor::kMotion);
    editor->Cmb_IntelligentMode_Click(Editor::kThreat);
    now += Editor::kPictureWaitSec;
    editor->Tick();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(editor->Show().waiting);
}

// ---------------------------------------------------------------- the modes shown

TEST_F(DetectionEditor, MotionModeEditsTheChannelsEntryOrOneFreeEntry) {
    struct Case {
        const char* what;
        std::vector<MDROIInfo> list;
        size_t size;
        int edited;
    };
    const Case cases[] = {
        {"another channel's entry: a free one added", {MotionEntry(1, 1, "1")}, 2, 1},
        {"a free entry reused", {MotionEntry(1, 1, "1"), MotionEntry(-1, -1), MotionEntry(-1, -1)}, 3, 1},
        {"its own entry after a free one", {MotionEntry(-1, -1), MotionEntry(1, kCh + 1)}, 2, 0},
        {"a single half-free entry counts as free", {MotionEntry(-1, 4)}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_MDROIEdit = c.list;
        Choose(Editor::kMotion);
        EXPECT_EQ(g_MDROIEdit.size(), c.size);
        EXPECT_EQ(editor->EditedEntry(), c.edited);
    }
}

// Each mode has its own scale of stored values: motion 4000 is item 0 and 1000 item 2, object loss
// 30 is item 0, trip-wire 80 is item 2. Motion 3000 shows as the middle item, 1.
TEST_F(DetectionEditor, TheSensitivityShowsOnlyValuesOfItsScale) {
    struct Case {
        int mode;
        int16_t stored;
        int item;
    };
    const Case cases[] = {{Editor::kMotion, 1000, 2}, {Editor::kMotion, 4000, 0},
                          {Editor::kMotion, 3000, 1}, {Editor::kObjectLoss, 30, 0},
                          {Editor::kTripwire, 80, 2}, {Editor::kThreat, 2000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.stored));
        g_MDROIEdit = {MotionEntry(1, kCh + 1, "", c.stored)};
        DetectSettingInfo& d = g_DetectSettingEdit[kRec];
        // Motion sensitivity lives in the region entry, the other three per channel in the
        // detection settings. The value goes into all four places so each case needs no setup of
        // its own.
        d.iMaliciousAttackSensitivity[kCh] = d.iObjectLossSensitivity[kCh] = d.iTripwireSensitivity[kCh] =
            c.stored;
        Choose(c.mode);
        EXPECT_EQ(editor->Show().sensitivity, c.item);
    }
}

TEST_F(DetectionEditor, AnalyticsModesShowTheChannelsRegionsOnTheTile) {
    g_ObjectLossROIEdit = {EditorEntry<ObjectLossROIInfo>(1, kCh + 1, 1, {1, 2, 30, 40}),
                           EditorEntry<ObjectLossROIInfo>(1, 1, 1, {9, 9, 99, 99}),
                           EditorEntry<ObjectLossROIInfo>(1, kCh + 1, 2, {5, 6, 70, 80}),
                           EditorEntry<ObjectLossROIInfo>(1, kCh + 1, 3, {-5, 10, 900, 200})};
    // Only this entry gets a picture size. Its -5 to 900 is shown as 0 to 320, while 10 to 200
    // already fits in 240; the stored numbers stay as they are.
    g_ObjectLossROIEdit[3].Width = 320;
    g_ObjectLossROIEdit[3].Height = 240;
    g_DetectSettingEdit[kRec].bObjectLossEnable[kCh] = kFlagTrue;
    // Chosen by hand rather than through Choose, so that both records can be emptied before the
    // mode changes and hold only what object-loss mode does.
    editor->Grid_MDList_DblClick(std::make_pair(kRec, kCh));
    tile.clear();
    shown.clear();
    editor->Cmb_IntelligentMode_Click(Editor::kObjectLoss);
    // Three groups in list order; the one outside its picture clipped for display.
    const std::vector<Region> three{{1, 2, 30, 40}, {5, 6, 70, 80}, {0, 10, 320, 200}};
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(Editor::kKindObjectLoss, three));
    EXPECT_EQ(g_ObjectLossROIEdit[3].LeftTopX, -5) << "kept until redrawn";
    EXPECT_EQ(tile, "DCV2");
    const Editor::View& v = editor->Show();
    EXPECT_TRUE(v.enableChecked && v.clearEnabled && v.submitEnabled && !v.selectEnabled && !v.pictureShown);
    EXPECT_EQ(v.settingType, Editor::kKindObjectLoss);

    // No line: an empty list, which clears the tile's lines.
    shown.clear();
    editor->Cmb_IntelligentMode_Click(Editor::kTripwire);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(Editor::kKindTripwire, std::vector<Region>{}));
    EXPECT_FALSE(editor->Show().enableChecked);

    // Threat detection has no regions and keeps the stream it has.
    shown.clear();
    tile.clear();
    editor->Cmb_IntelligentMode_Click(Editor::kThreat);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(tile, "CV2");
    EXPECT_FALSE(editor->Show().clearEnabled || editor->Show().selectEnabled);
    editor->Chk_IntelligentEnable_Click(false);
    EXPECT_TRUE(editor->Show().submitEnabled);
}

TEST_F(DetectionEditor, ClearAllEmptiesOnlyTheTileUntilSubmit) {
    g_TripwireLineEdit = {EditorEntry<TripwireLineInfo>(1, kCh + 1, 1, {1, 2, 100, 120})};
    Choose(Editor::kTripwire);
    editor->cmdROI_Click(Editor::kClearAll);
    EXPECT_EQ(shown, (std::vector<std::pair<int, std::vector<Region>>>{{Editor::kKindTripwire, {}}}));
    EXPECT_EQ(g_TripwireLineEdit[0].RightBottomX, 100);
    shown.clear();
    // Going to another mode and back redraws from the table, which Clear All left alone, so the
    // line returns.
    editor->Cmb_IntelligentMode_Click(Editor::kObjectLoss);
    editor->Cmb_IntelligentMode_Click(Editor::kTripwire);
    EXPECT_EQ(shown.back().second, (std::vector<Region>{{1, 2, 100, 120, 0}}));
}

TEST_F(DetectionEditor, ARectangleUnder16PixelsIsDroppedAtTheRelease) {
    Choose(Editor::kObjectLoss);
    // Both sides must measure at least 16: the first is 15 wide, the third 25 - 10 = 15 high, and
    // 16 x 16 just passes.
    drawn = std::vector<Region>{{0, 0, 15, 40}, {0, 0, 16, 16}, {10, 10, 100, 25}};
    editor->Video_Intelligent_MouseUp();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, (std::vector<Region>{{0, 0, 16, 16}}));
    shown.clear();
    drawn = std::vector<Region>{{0, 0, 16, 16}};
    editor->Video_Intelligent_MouseUp();
    EXPECT_TRUE(shown.empty()) << "nothing dropped, the tile left alone";

    // Threat mode: a release enables nothing.
    Choose(Editor::kThreat);
    ASSERT_TRUE(editor->Show().submitEnabled);
    // The click turns Submit off, which makes it visible that the release after it does not turn
    // it on again.
    editor->Cmd_SetEvent_Click();
    editor->Video_Intelligent_MouseUp();
    EXPECT_FALSE(editor->Show().submitEnabled);
}

TEST_F(DetectionEditor, NothingHappensBeforeARowIsChosen) {
    editor->Cmb_IntelligentMode_Click(Editor::kObjectLoss);
    editor->Cmd_SetEvent_Click();
    EXPECT_TRUE(tile.empty());
    EXPECT_EQ(editor->Show().mode, Editor::kNoMode);
    EXPECT_TRUE(requests.sent.empty());
    // No value stands for a double-click that hits no channel; it leaves nothing selected.
    editor->Grid_MDList_DblClick(std::nullopt);
    EXPECT_EQ(editor->SelectedChannel(), -1);
    EXPECT_FALSE(editor->Show().modeEnabled);
}

// ---------------------------------------------------------------- Submit

TEST_F(DetectionEditor, SubmitStoresTheMotionCellsGridAndSensitivity) {
    // The free entry at 1 stands before the channel's own at 2, so the edit and the Submit go to
    // 1, which takes over the channel's numbers.
    g_MDROIEdit = {MotionEntry(1, 1, "1"), MotionEntry(-1, -1), MotionEntry(1, kCh + 1, "")};
    Choose(Editor::kMotion);
    Drag(600, 500, 1700, 1000);
    editor->Cmb_Sen_Click(2);
    editor->Chk_IntelligentEnable_Click(true);
    Submit();
    // The free entry came first.
    const MDROIInfo& e = g_MDROIEdit[1];
    EXPECT_EQ(e.iZelm, 1);
    EXPECT_EQ(e.iCH, kCh + 1);
    EXPECT_EQ(e.sROI, editor->Show().cells);
    // Positions 12 to 14 of the drag are offsets 11 to 13 in the string.
    EXPECT_EQ(e.sROI.substr(11, 3), "111");
    EXPECT_EQ(e.iCol, 10);
    EXPECT_EQ(e.iRow, 8);
    EXPECT_EQ(e.iMD_Sen, 1000);
    EXPECT_EQ(e.bChanged, kFlagTrue);
    EXPECT_EQ(g_ZelmInfoEdit[kRec].bSub_CH_MD_Enable[kCh], kFlagTrue);
    EXPECT_EQ(g_ZelmInfoEdit[kRec].bMDChanged, kFlagTrue) << "the save writes the flag with its recorder";
    // The motion flag belongs to the recorder's record, marked by bMDChanged. The detection
    // settings were not touched, so their mark must stay clear.
    EXPECT_EQ(g_DetectSettingEdit[kRec].bChanged[kCh], 0);
    EXPECT_FALSE(editor->Show().submitEnabled);
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].request.text, "/event/basicevent.cgi?action=set&customevent_c3=1");
    EXPECT_EQ(requests.sent[0].to.httpPort, 8080);
}

// The channel's entries are refilled in place, numbered from 1 in the order drawn. Surplus ones
// are freed and packed away, missing ones added at the end, and other channels' entries keep their
// order. A list that loses its last entry keeps one free one, seen as {-1, 0}.
TEST_F(DetectionEditor, SubmitRewritesTheChannelsRegionsInTheTilesOrder) {
    using OL = ObjectLossROIInfo;
    struct Case {
        const char* what;
        std::vector<OL> before;
        std::vector<Region> drawn;
        std::vector<std::pair<int16_t, int16_t>> after;  // channel number, ID
    };
    const Case cases[] = {
        {"two over three: the third freed and packed away",
         {EditorEntry<OL>(1, 3, 1), EditorEntry<OL>(1, 1, 1), EditorEntry<OL>(1, 3, 2),
          EditorEntry<OL>(1, 3, 3)},
         {{10, 20, 200, 180}, {300, 40, 420, 160}},
         {{3, 1}, {1, 1}, {3, 2}}},
        {"one into the single free entry", {EditorEntry<OL>(-1, -1)}, {{10, 20, 200, 180}}, {{3, 1}}},
        {"one beside another channel's: the list grows",
         {EditorEntry<OL>(1, 1, 1)},
         {{10, 20, 200, 180}},
         {{1, 1}, {3, 1}}},
        {"none drawn: the channel's entries go",
         {EditorEntry<OL>(1, 3, 1), EditorEntry<OL>(1, 3, 2)},
         {},
         {{-1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ObjectLossROIEdit = c.before;
        // This size is stored with each region as Width and Height, which a later display needs to
        // clip it.
        picture = {320, 240};
        drawn = c.drawn;
        Choose(Editor::kObjectLoss);
        editor->Chk_IntelligentEnable_Click(true);
        editor->Cmb_Sen_Click(0);
        Submit();
        std::vector<std::pair<int16_t, int16_t>> after;
        for (const OL& e : g_ObjectLossROIEdit) after.emplace_back(e.iCH, e.ID);
        EXPECT_EQ(after, c.after);
        // Counts through the drawn regions as the channel's entries are met, so a wrong order in
        // the list fails here even if the IDs are right.
        size_t j = 0;
        for (const OL& e : g_ObjectLossROIEdit) {
            if (e.iCH != kCh + 1) continue;
            const Region& r = c.drawn[j++];
            EXPECT_EQ(std::vector<int32_t>(
                          {e.LeftTopX, e.LeftTopY, e.RightBottomX, e.RightBottomY, e.Width, e.Height}),
                      std::vector<int32_t>({r.left, r.top, r.right, r.bottom, 320, 240}));
        }
        EXPECT_EQ(g_DetectSettingEdit[kRec].bObjectLossEnable[kCh], kFlagTrue);
        EXPECT_EQ(g_DetectSettingEdit[kRec].iObjectLossSensitivity[kCh], 30);
        EXPECT_EQ(g_DetectSettingEdit[kRec].bChanged[kCh], kFlagTrue);
    }
}

TEST_F(DetectionEditor, ALineGrowsOnlyTheLineList) {
    g_TripwireLineEdit = {EditorEntry<TripwireLineInfo>(1, 1, 1)};
    picture = {320, 240};
    // The last number, 2, is the direction. The end point lies above the start (30 against 200)
    // and must be stored that way: a line's ends are not sorted into top and bottom.
    drawn = std::vector<Region>{{20, 200, 300, 30, 2}};
    Choose(Editor::kTripwire);
    Submit();
    ASSERT_EQ(g_TripwireLineEdit.size(), 2u);
    EXPECT_EQ(g_TripwireLineEdit[1].Direction, 2);
    EXPECT_EQ(g_TripwireLineEdit[1].RightBottomY, 30);
    EXPECT_EQ(g_ObjectLossROIEdit.size(), 1u);
    // The enable box was not ticked, so Submit stores the line but leaves the detection off.
    EXPECT_EQ(g_DetectSettingEdit[kRec].bTripwireEnable[kCh], 0);
}

TEST_F(DetectionEditor, SubmitWithoutAPictureSizeOrReadableRegionsKeepsTheOldOnes) {
    g_ObjectLossROIEdit = {EditorEntry<ObjectLossROIInfo>(1, kCh + 1, 1, {1, 2, 30, 40})};
    // Read as "nothing drawn", which would delete the channel's region if Submit went on without a
    // picture size.
    drawn = std::vector<Region>{};
    picture = {0, 0};
    Choose(Editor::kObjectLoss);
    editor->Chk_IntelligentEnable_Click(true);
    Submit();
    EXPECT_EQ(messages, std::vector<std::string>{GetLangText(516)});
    ASSERT_EQ(g_ObjectLossROIEdit.size(), 1u);
    EXPECT_EQ(g_ObjectLossROIEdit[0].RightBottomX, 30);
    EXPECT_EQ(g_DetectSettingEdit[kRec].bObjectLossEnable[kCh], kFlagTrue) << "the flag is still stored";

    picture = {320, 240};
    // Now the size is known but the tile's regions cannot be read. The old entry stays again, this
    // time with a log line instead of a message.
    drawn.reset();
    messages.clear();
    logged = 0;
    Submit();
    EXPECT_EQ(g_ObjectLossROIEdit[0].RightBottomX, 30);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(logged, 1);
}

// A channel has one custom-event switch for its four kinds of detection, so it goes off only when
// the last of them does. In the third case threat goes off while object loss stays on, and the
// request still says 1.
TEST_F(DetectionEditor, TheCustomEventFollowsTheFourFlags) {
    struct Case {
        const char* what;
        int mode;
        bool checked;
        bool otherOn;  // object loss on already
        const char* item;
    };
    const Case cases[] = {
        {"motion on", Editor::kMotion, true, false, "customevent_c3=1"},
        {"the last kind off", Editor::kMotion, false, false, "customevent_c3=0"},
        {"off while another kind stays on", Editor::kThreat, false, true, "customevent_c3=1"},
        {"threat on beside another", Editor::kThreat, true, true, "customevent_c3=1"},
        {"trip-wire off, the last", Editor::kTripwire, false, false, "customevent_c3=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        requests.Reset();
        // Submit stored the flags of the case before; left in place, they would hold the switch at
        // 1.
        g_DetectSettingEdit[kRec] = {};
        g_ZelmInfoEdit[kRec].bSub_CH_MD_Enable[kCh] = 0;
        g_DetectSettingEdit[kRec].bObjectLossEnable[kCh] = c.otherOn ? kFlagTrue : 0;
        Choose(c.mode);
        editor->Chk_IntelligentEnable_Click(c.checked);
        Submit();
        ASSERT_EQ(requests.sent.size(), 1u);
        EXPECT_EQ(requests.sent[0].request.text, std::string("/event/basicevent.cgi?action=set&") + c.item);
    }
    // A recorder without custom events gets nothing.
    requests.Reset();
    g_ZelmInfoEdit[kRec].bZelm_CEventSupport = 0;
    Submit();
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(DetectionEditor, TheRecordersAnswerToTheSwitch) {
    struct Case {
        DeviceOutcome outcome;
        const char* reply;
        std::string message;
    };
    // Built from the number and name that SetUp gives the recorder.
    const std::string label = "Zelm:1.Lobby ";
    // The reply is judged from its start and by exact case: "OK -5341" is a success, "-5341" alone
    // is not, and "ok" gets a message of its own. Channels listed after an OK are named in the
    // message. A page of HTML and a failed request end in the same text.
    const Case cases[] = {
        {DeviceOutcome::Reply, "OK", ""},
        {DeviceOutcome::Reply, "OK\nch=3", GetLangText(722) + " " + label + "CH: 3"},
        {DeviceOutcome::Reply, "OK -5341", ""},
        {DeviceOutcome::Reply, "ok", label + GetLangText(34)},
        {DeviceOutcome::Reply, "-5341", label + GetLangText(35)},
        {DeviceOutcome::Reply, "<h1>500 Internal Server Error</h1>", label + GetLangText(9)},
        {DeviceOutcome::Failed, "", label + GetLangText(9)},
    };
    Choose(Editor::kThreat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        messages.clear();
        editor->Cmd_SetEvent_Click();
        // The editor counts as waiting from the click until the recorder's answer, whatever that
        // answer is.
        EXPECT_TRUE(editor->Show().waiting);
        requests.AnswerAll([&](const DeviceRequest&) { return DeviceReply{c.outcome, c.reply}; });
        EXPECT_FALSE(editor->Show().waiting);
        EXPECT_EQ(messages,
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST_F(DetectionEditor, TheChannelTakenOutOfTheListLeavesTheEditor) {
    Choose(Editor::kMotion);
    ASSERT_TRUE(editor->Refreshing());
    editor->ListChanged();
    EXPECT_EQ(editor->SelectedChannel(), kCh) << "still listed";
    // Only the list flag changes; the editor learns of it through ListChanged, which then detaches
    // and cleans the tile without connecting again.
    g_ZelmInfoEdit[kRec].bEventSet[kCh] = 0;
    tile.clear();
    editor->ListChanged();
    EXPECT_EQ(editor->SelectedChannel(), -1);
    EXPECT_FALSE(editor->Refreshing() || editor->Show().modeEnabled || editor->Show().submitEnabled);
    EXPECT_EQ(tile, "DC");
    // With no channel selected a mode click must not reach the video, so the tile's record stays
    // as it was.
    editor->Cmb_IntelligentMode_Click(Editor::kThreat);
    EXPECT_EQ(tile, "DC");
}

TEST_F(DetectionEditor, ASelectionWhoseChannelLeftTheListStoresNothing) {
    Choose(Editor::kThreat);
    editor->Chk_IntelligentEnable_Click(true);
    // ListChanged is deliberately not called, so the editor still holds the selection. Submit has
    // to check the flag itself before it writes to the tables or sends a request.
    g_ZelmInfoEdit[kRec].bEventSet[kCh] = 0;
    editor->Cmd_SetEvent_Click();
    EXPECT_EQ(g_DetectSettingEdit[kRec].bMaliciousAttackEnable[kCh], 0);
    EXPECT_EQ(g_DetectSettingEdit[kRec].bChanged[kCh], 0);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(logged, 1);
}

}  // namespace editortest

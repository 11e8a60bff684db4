// The detection pages' painters on working copies filled by hand: the
// intelligent ids, page 5's two lists and page 16's overview.
#include "setup/grid/Module_GridProcess.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace detectionpaintertest {
namespace {

using namespace Module_GridProcess;
using Align = GridSpec::Align;

using DetectionPainterTest = paintertest::PainterTest;
using paintertest::CharacterWindow;

// Recorder slot -> its channel count; channel numbers are slot + 1 and the
// recorder number the recorder slot + 1.
std::unique_ptr<ZelmInfoArray> Recorders(const std::map<int, int16_t>& counts) {
    // The caller owns the array. Slots absent from counts keep the default record, which has no
    // channels.
    auto zelms = std::make_unique<ZelmInfoArray>();
    for (const auto& [slot, count] : counts) {
        ZelmInfo& z = (*zelms)[static_cast<size_t>(slot)];
        z.iZelm_Num = static_cast<int16_t>(slot + 1);
        z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
        z.iZelm_Maxchannel = count;
        // The stored count may lie outside the array on purpose: 70 is kept as the recorder's
        // count while filling stops at kMaxChannel, and -3 fills nothing.
        for (int c = 0; c < count && c < Module_DB_Access::kMaxChannel; ++c)
            paintertest::SetChannel(z, c, static_cast<int16_t>(c + 1), "ch" + std::to_string(c + 1),
                                    "10.0.1.1");
    }
    return zelms;
}

using Listed = std::vector<std::pair<int, int>>;  // (recorder slot, channel slot)

// Sets the flag alone and assigns no id. Ids appear when AssignIntelligentIds or Grid_MDList_Draw
// runs.
void List(ZelmInfoArray& zelms, const Listed& listed) {
    for (const auto& [slot, c] : listed) zelms[size_t(slot)].bEventSet[size_t(c)] = kFlagTrue;
}

// Reduces a row to its texts, so that one comparison checks both the cell count and the contents.
std::vector<std::string> Texts(const GridSpec::Row& row) {
    std::vector<std::string> texts;
    for (const GridSpec::Cell& cell : row.cells) texts.push_back(cell.text);
    return texts;
}

std::vector<std::string> Headers(const GridSpec& grid) {
    std::vector<std::string> headers;
    for (const GridSpec::Column& c : grid.columns) headers.push_back(c.header);
    return headers;
}

// ------------------------------------------------------- the intelligent ids

using IntelligentIdTest = DetectionPainterTest;

// Ids are numbered from 1 over the listed channels, by recorder slot and then by channel slot.
// With (1,5) and (0,7) listed, (0,7) gets 1, (1,5) gets 2 and the call returns 3.
TEST_F(IntelligentIdTest, IdsFollowTheRecorderAndChannelSlotsAndTheNextIdIsOneMore) {
    const struct {
        const char* what;
        Listed listed;
        Listed cleared;  // taken off the list again before the call
        // Pairs of position and expected id; -1 is expected where a channel in use is not on the
        // list.
        std::vector<std::pair<std::pair<int, int>, int32_t>> ids;
        int16_t next;
    } cases[] = {
        {"nothing listed", {}, {}, {{{0, 0}, -1}, {{0, 7}, -1}, {{1, 5}, -1}, {{4, 0}, -1}}, 1},
        // Added slot 1's first: the order of adding is not the order.
        {"two recorders", {{1, 5}, {0, 7}}, {}, {{{0, 7}, 1}, {{1, 5}, 2}, {{0, 0}, -1}}, 3},
        {"the first of three taken off",
         {{0, 2}, {1, 0}, {4, 3}},
         {{0, 2}},
         {{{0, 2}, -1}, {{1, 0}, 1}, {{4, 3}, 2}},
         3},
        {"the last channel slot in use", {{4, 3}}, {}, {{{4, 3}, 1}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Slot 2 has no channel, slot 4 four; a stale id beyond a count and
        // in the empty slot stays as it was.
        auto zelms = Recorders({{0, 8}, {1, 6}, {2, 0}, {4, 4}});
        // Filled with 42 so that an expected -1 proves the call wrote it and did not merely find
        // it there.
        for (ZelmInfo& z : *zelms) z.lSub_CH_IntelligentID.fill(42);
        (*zelms)[0].bChanged = kFlagTrue;
        (*zelms)[2].lSub_CH_IntelligentID[0] = 5;
        (*zelms)[4].lSub_CH_IntelligentID[4] = 9;
        (*zelms)[4].bEventSet[4] = kFlagTrue;  // beyond the count: never listed
        List(*zelms, c.listed);
        // Cleared after listing: with (0,2) taken off again, (1,0) moves up to id 1 and (4,3) to
        // id 2, leaving no gap.
        for (const auto& [slot, ch] : c.cleared) (*zelms)[size_t(slot)].bEventSet[size_t(ch)] = 0;

        EXPECT_EQ(AssignIntelligentIds(*zelms), c.next);
        for (const auto& [at, id] : c.ids)
            EXPECT_EQ((*zelms)[size_t(at.first)].lSub_CH_IntelligentID[size_t(at.second)], id)
                << at.first << "/" << at.second;
        // Slot 2 has no channel and channel slot 4 lies beyond the four of recorder slot 4.
        // Neither is visited, so 5 and 9 survive instead of becoming -1.
        EXPECT_EQ((*zelms)[2].lSub_CH_IntelligentID[0], 5);
        EXPECT_EQ((*zelms)[4].lSub_CH_IntelligentID[4], 9);
        // Marked for saving: the slots with channels, and only the
        // motion-list mark.
        for (int slot = 0; slot < Module_DB_Access::kMaxZelm; ++slot) {
            // Slot 0 had bChanged set before the call and keeps it; the other slots must not gain
            // it, since assigning ids touches bMDChanged alone.
            const bool used = slot == 0 || slot == 1 || slot == 4;
            EXPECT_EQ((*zelms)[size_t(slot)].bMDChanged, used ? kFlagTrue : 0) << slot;
            EXPECT_EQ((*zelms)[size_t(slot)].bChanged, slot == 0 ? kFlagTrue : 0) << slot;
        }
    }
}

TEST_F(IntelligentIdTest, BadChannelCountsAreReadSafelyAndTheWorkingCopyIsTheDefault) {
    // 70 is more than the 64 channel slots and -3 is less than none. The first is read as 64 and
    // the second as 0.
    auto zelms = Recorders({{0, 70}, {1, -3}});
    (*zelms)[0].bEventSet[63] = kFlagTrue;
    (*zelms)[1].bEventSet[0] = kFlagTrue;
    // Channel slot 63, the last one, takes id 1, so the next id is 2. The listed flag on the
    // recorder with -3 channels is ignored.
    EXPECT_EQ(AssignIntelligentIds(*zelms), 2);
    EXPECT_EQ((*zelms)[0].lSub_CH_IntelligentID[63], 1);
    // Still the default 0: a visited channel would hold -1 or an id.
    EXPECT_EQ((*zelms)[1].lSub_CH_IntelligentID[0], 0) << "no channel in use";
    EXPECT_EQ((*zelms)[1].bMDChanged, 0);
    // One line for each of the two bad counts.
    EXPECT_EQ(LogLines("Module_GridProcess - AssignIntelligentIds"), 2u);

    // Without an argument the call works on g_ZelmInfoEdit, so the record is filled there.
    g_ZelmInfoEdit[3].iZelm_Maxchannel = 2;
    g_ZelmInfoEdit[3].bEventSet[1] = kFlagTrue;
    EXPECT_EQ(AssignIntelligentIds(), 2);
    EXPECT_EQ(g_ZelmInfoEdit[3].lSub_CH_IntelligentID[1], 1);
    EXPECT_EQ(g_ZelmInfoEdit[3].lSub_CH_IntelligentID[0], -1);
}

// ------------------------------------------------ page 5's motion-enable list

GridSpec MotionList(ZelmInfoArray& zelms, const DetectSettings& detect, int16_t* next = nullptr) {
    // The box size is given by hand in place of a widget's. zelms is not const because drawing the
    // list assigns the ids as well.
    GridSpec grid;
    grid.widthTwips = 12000;
    grid.heightTwips = 4000;
    const int16_t n = Grid_MDList_Draw(grid, CharacterWindow(), zelms, detect);
    // The next free id is handed out only to callers that ask for it.
    if (next != nullptr) *next = n;
    return grid;
}

using MotionListTest = DetectionPainterTest;

TEST_F(MotionListTest, NothingListedGivesTheHeaderAndSixteenEmptyRows) {
    auto zelms = Recorders({{0, 4}});
    const auto detect = std::make_unique<DetectSettings>();
    int16_t next = 0;
    const GridSpec grid = MotionList(*zelms, *detect, &next);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(Headers(grid), (std::vector<std::string>{"Item", "Zelm", "CH", "Motion Detection",
                                                       "Threat Detection", "Object Loss", "Tripwire"}));
    ASSERT_EQ(grid.rows.size(), 16u);
    // Seven empty texts: the spare rows have all their cells, and not even an item number.
    for (const GridSpec::Row& row : grid.rows) EXPECT_EQ(Texts(row), std::vector<std::string>(7)) << "empty";
    for (const GridSpec::Column& c : grid.columns) {
        EXPECT_EQ(c.align, Align::Centre) << c.header;
        EXPECT_FALSE(c.headerAlign.has_value()) << c.header;
    }
    const GridSpec::Look& look = grid.look;
    EXPECT_FALSE(look.headerBack.IsSet()) << "the standard header colour";
    EXPECT_EQ(look.lines, GridSpec::Colour::Rgb(255, 255, 255));
    EXPECT_FALSE(look.resizableColumns);
    EXPECT_TRUE(look.rowSelection);
    EXPECT_FALSE(look.highlight);
    // Fitted to the headers, then the spare width spread: the columns fill
    // the grid but for its frame and the scroll bar its 17 rows need.
    int64_t total = 0;
    for (const GridSpec::Column& c : grid.columns) {
        // At least 120 twips a character and 90 more: "Motion Detection" has 16 characters and
        // needs 2010.
        EXPECT_GE(c.twips, static_cast<int32_t>(c.header.size()) * 120 + 90) << c.header;
        total += c.twips;
    }
    // 12000 less 300 leaves 11700 twips for the columns; the tolerance comes to one twip for each
    // of the seven.
    EXPECT_NEAR(total, 12000 - 300, 7);
}

TEST_F(MotionListTest, ListedChannelsFillTheirRowsWithTheirSwitches) {
    // Recorder slot 2 is renumbered to 7 and its channel slot 5 to 12, so a row that showed slots
    // in place of the stored numbers would be noticed.
    auto zelms = Recorders({{0, 8}, {2, 6}});
    (*zelms)[2].iZelm_Num = 7;
    (*zelms)[2].iSub_Channel[5] = 12;
    // Listed out of order; the rows must still come as (0,1), (0,7), (2,5).
    List(*zelms, {{2, 5}, {0, 7}, {0, 1}});
    (*zelms)[0].bSub_CH_MD_Enable[1] = kFlagTrue;
    (*zelms)[2].bSub_CH_MD_Enable[5] = 1;
    auto detect = std::make_unique<DetectSettings>();
    // Any value but 0 is on; the flags are read by channel slot.
    (*detect)[0].bMaliciousAttackEnable[7] = kFlagTrue;
    (*detect)[0].bObjectLossEnable[7] = 1;
    (*detect)[2].bTripwireEnable[5] = 7;
    (*detect)[2].bObjectLossEnable[6] = kFlagTrue;  // a slot not listed
    const GridSpec grid = MotionList(*zelms, *detect);
    ASSERT_EQ(grid.rows.size(), 16u);
    // Motion comes from the recorder's record and the other three marks from detect at the same
    // slots. Row 2 shows "O" for a tripwire flag of 7, and "X" for object loss because the flag
    // set there belongs to channel slot 6.
    EXPECT_EQ(Texts(grid.rows[0]), (std::vector<std::string>{"1", "1", "2", "O", "X", "X", "X"}));
    EXPECT_EQ(Texts(grid.rows[1]), (std::vector<std::string>{"2", "1", "8", "X", "O", "O", "X"}));
    EXPECT_EQ(Texts(grid.rows[2]), (std::vector<std::string>{"3", "7", "12", "O", "X", "X", "O"}));
    EXPECT_EQ(Texts(grid.rows[3]), std::vector<std::string>(7));
    // The third listed channel has id 3, which is also its item number, so drawing alone was
    // enough to assign it.
    EXPECT_EQ((*zelms)[2].lSub_CH_IntelligentID[5], 3);
    EXPECT_EQ((*zelms)[0].bMDChanged, kFlagTrue);
}

TEST_F(MotionListTest, ASeventeenthChannelGetsItsIdAndNoRow) {
    // Ten channels of the first recorder and seven of the second make 17, one more than the grid
    // has rows.
    auto zelms = Recorders({{0, 10}, {1, 10}});
    for (int c = 0; c < 10; ++c) List(*zelms, {{0, c}});
    for (int c = 0; c < 7; ++c) List(*zelms, {{1, c}});
    const auto detect = std::make_unique<DetectSettings>();
    int16_t next = 0;
    const GridSpec grid = MotionList(*zelms, *detect, &next);
    // Numbering goes on past the grid: the seventeenth channel gets id 17 and the call returns 18.
    EXPECT_EQ(next, 18);
    EXPECT_EQ((*zelms)[1].lSub_CH_IntelligentID[6], 17);
    ASSERT_EQ(grid.rows.size(), 16u);
    // Row 15 is the sixth channel of the second recorder, after the ten of the first. The channel
    // with id 17 is reported in the log instead.
    EXPECT_EQ(grid.rows[15].cells[0].text, "16");
    EXPECT_EQ(grid.rows[15].cells[2].text, "6");
    EXPECT_EQ(LogLines("Module_GridProcess - Grid_MDList_Draw"), 1u);
    EXPECT_EQ(LogLines("id 17, no row"), 1u);
}

TEST_F(MotionListTest, HeadersFollowTheLanguageAndTheRecorderHeaderStays) {
    // No recorders are needed, as the headers do not depend on them.
    auto zelms = Recorders({});
    const auto detect = std::make_unique<DetectSettings>();
    Module_PublicFunction::SetLanguage(10);  // Polish
    const GridSpec polish = MotionList(*zelms, *detect);
    // The language is read while drawing, so it has to be switched before each call; the Polish
    // grid keeps its texts after the switch back.
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    const GridSpec english = MotionList(*zelms, *detect);
    EXPECT_EQ(polish.columns[1].header, "Zelm");
    for (size_t c = 0; c < english.columns.size(); ++c) {
        if (c == 1 || c == 2) continue;  // "Zelm", and "CH" in both
        EXPECT_NE(polish.columns[c].header, english.columns[c].header) << c;
        // A bare "-" would differ from the English text and pass the check above, so it is ruled
        // out separately.
        EXPECT_NE(polish.columns[c].header, "-") << c;
    }
}

// ------------------------------------- page 5's camera motion-detection list

GridSpec CameraList(const ZelmInfoArray& zelms, const CamMDStates& states, int32_t rowTwips = 315) {
    // zelms is const here: unlike the motion list, this painter assigns no ids. rowTwips is the
    // row height of the box, and 0 means that none is given.
    GridSpec grid;
    grid.widthTwips = 8000;
    grid.heightTwips = 4000;
    Grid_Cam_MD_List_Draw(grid, CharacterWindow(), states, rowTwips, zelms);
    return grid;
}

using CameraListTest = DetectionPainterTest;

TEST_F(CameraListTest, NothingInTheListGivesTheHeaderAloneInTheBoxesHeight) {
    const auto zelms = Recorders({{0, 4}});
    const auto states = std::make_unique<CamMDStates>();
    const GridSpec grid = CameraList(*zelms, *states);
    // No filler rows here, unlike the motion list with its fixed 16.
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_EQ(Headers(grid), (std::vector<std::string>{"Zelm", "CH", "CH Name", "Status"}));
    const std::vector<Align> aligns = {Align::Centre, Align::Centre, Align::Left, Align::Centre};
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(grid.columns[c].align, aligns[c]) << c;
    // The header takes the given row height of 315 as well.
    EXPECT_EQ(grid.headerTwips, 315);
    EXPECT_EQ(grid.rowTwips, 315);
    EXPECT_EQ(grid.look.lines, GridSpec::Colour::Rgb(255, 255, 255));
    EXPECT_TRUE(grid.look.resizableColumns);
    EXPECT_FALSE(grid.look.headerBack.IsSet());
}

TEST_F(CameraListTest, TheStatusIsReadByChannelNumberAndOnlyTwoAndThreeReportMotion) {
    auto zelms = Recorders({{0, 8}, {3, 2}});
    ZelmInfo& first = (*zelms)[0];
    // Channel slots 0-3 carry the numbers 1, 3, 5 and 7, whose states are 0
    // to 3; the states at the slots' own places would read otherwise.
    auto states = std::make_unique<CamMDStates>();
    // Slot c carries the number 2c + 1, so slot and number lead to different states for slots 1 to
    // 3.
    for (int c = 0; c < 4; ++c) {
        first.iSub_Channel[size_t(c)] = static_cast<int16_t>(2 * c + 1);
        first.bCamMDListed[size_t(c)] = kFlagTrue;
    }
    // By number the four channels read the places 0, 2, 4 and 6, that is the states 0, 1, 2 and 3,
    // shown as X, X, O, O. By slot they would read 0, 3, 1 and 3 and show X, O, X, O.
    const int16_t byNumber[] = {0, 3, 1, 3, 2, 0, 3};
    for (size_t i = 0; i < std::size(byNumber); ++i) (*states)[0][i] = byNumber[i];
    // The trailing space must reach the cell untrimmed.
    first.sSub_CH_Name[3] = "Back door ";  // as stored
    // Numbers outside 1-64 have no state.
    first.iSub_Channel[4] = 0;
    first.iSub_Channel[5] = 65;
    // Channels numbered 0 and 65 keep their rows and show "X", and each of them adds a line to the
    // log.
    first.bCamMDListed[4] = first.bCamMDListed[5] = kFlagTrue;
    (*states)[3][1] = 2;
    (*zelms)[3].bCamMDListed[1] = 1;
    (*zelms)[3].iZelm_Num = 9;

    const GridSpec grid = CameraList(*zelms, *states, 0);
    // Four channels with states, two with numbers out of range and one of recorder slot 3, which
    // shows its stored number 9.
    ASSERT_EQ(grid.rows.size(), 7u);
    const std::vector<std::vector<std::string>> expected = {
        {"1", "1", "ch1", "X"},        {"1", "3", "ch2", "X"}, {"1", "5", "ch3", "O"},
        {"1", "7", "Back door ", "O"}, {"1", "0", "ch5", "X"}, {"1", "65", "ch6", "X"},
        {"9", "2", "ch2", "O"},
    };
    for (size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(Texts(grid.rows[r]), expected[r]) << r;
    EXPECT_EQ(LogLines("Module_GridProcess - Grid_Cam_MD_List_Draw"), 2u);
    EXPECT_EQ(LogLines("has the number 65, which has no camera state"), 1u);
    EXPECT_EQ(grid.rowTwips, GridSpec::kRowTwips) << "no box height: the grid's own";
}

// ---------------------------------------------------- page 16's overview

GridSpec Overview(const ZelmInfoArray& zelms, const DetectSettings& detect,
                  const std::vector<MDROIInfo>& regions) {
    // Wide enough for twelve columns with width to spare, so that the spreading can be checked.
    // The working copies are const, as the overview only reads them.
    GridSpec grid;
    grid.widthTwips = 20000;
    grid.heightTwips = 4000;
    Grid_MDList_Info_Draw(grid, CharacterWindow(), zelms, detect, regions);
    return grid;
}

// Sets just the three fields these tests depend on; the others keep their defaults.
MDROIInfo Region(int16_t zelm, int16_t ch, int16_t sensitivity) {
    MDROIInfo r;
    r.iZelm = zelm;
    r.iCH = ch;
    r.iMD_Sen = sensitivity;
    return r;
}

using DetectionOverviewTest = DetectionPainterTest;

TEST_F(DetectionOverviewTest, NothingListedGivesTheHeaderRowAlone) {
    const auto zelms = Recorders({{0, 4}});
    const auto detect = std::make_unique<DetectSettings>();
    // A region whose channel is not on the motion list brings no row by itself.
    const GridSpec grid = Overview(*zelms, *detect, {Region(1, 1, 2000)});
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_EQ(Headers(grid),
              (std::vector<std::string>{"Item", "Zelm  NO.", "CH", "CH Name", "Motion Detection",
                                        "Sensitivity", "Threat Detection", "Sensitivity", "Object Loss",
                                        "Sensitivity", "Tripwire", "Sensitivity"}));
    for (const GridSpec::Column& c : grid.columns) EXPECT_EQ(c.align, Align::Centre) << c.header;
    EXPECT_EQ(grid.look.lines, GridSpec::Colour::Rgb(192, 192, 192));
    EXPECT_TRUE(grid.look.resizableColumns);
    // Horizontal alone, which the widget test sees as a vertical bar that is always off.
    EXPECT_EQ(grid.look.scrollBars, GridSpec::ScrollBars::Horizontal);
    EXPECT_FALSE(grid.look.headerBack.IsSet());
    EXPECT_FALSE(grid.look.headerText.IsSet());
}

// Region levels read 1000 High, 2000 Normal and 4000 Low; the other three detections read 80 High,
// 50 Normal and 30 Low. A level off its scale leaves the text empty while the mark stays "O".
TEST_F(DetectionOverviewTest, EachSwitchShowsItsMarkAndOnlyWhenOnItsKnownLevel) {
    // One listed channel per case, recorder slot 1, channel slot = case.
    const struct {
        const char* what;
        int16_t motion;
        std::vector<MDROIInfo> regions;  // recorder slot 1 is iZelm 2
        int16_t threat, threatLevel, loss, lossLevel, trip, tripLevel;
        // Four pairs of mark and level: motion, threat, object loss, tripwire.
        std::vector<std::string> cells;  // columns 4 to 11
    } cases[] = {
        {"motion normal",
         -1,
         {Region(2, 1, 2000)},
         0,
         50,
         0,
         50,
         0,
         80,
         {"O", "Normal", "X", "", "X", "", "X", ""}},
        {"motion of no level",
         -1,
         {Region(2, 2, 1500)},
         0,
         0,
         0,
         0,
         0,
         0,
         {"O", "", "X", "", "X", "", "X", ""}},
        {"motion off, a region",
         0,
         {Region(2, 3, 1000)},
         0,
         0,
         0,
         0,
         0,
         0,
         {"X", "", "X", "", "X", "", "X", ""}},
        {"the first of two regions",
         1,
         {Region(2, 4, 4000), Region(2, 4, 1000)},
         0,
         0,
         0,
         0,
         0,
         0,
         {"O", "Low", "X", "", "X", "", "X", ""}},
        // Channel slot 4 carries number 9: a region of channel 9 is not its.
        {"a region by the channel number",
         -1,
         {Region(2, 9, 1000)},
         0,
         0,
         0,
         0,
         0,
         0,
         {"O", "", "X", "", "X", "", "X", ""}},
        {"a region of another recorder",
         -1,
         {Region(1, 6, 1000), Region(-1, -1, 2000)},
         0,
         0,
         0,
         0,
         0,
         0,
         {"O", "", "X", "", "X", "", "X", ""}},
        {"trip-wire on, high", 0, {}, 0, 0, 0, 0, -1, 80, {"X", "", "X", "", "X", "", "O", "High"}},
        {"trip-wire off, high", 0, {}, 0, 0, 0, 0, 0, 80, {"X", "", "X", "", "X", "", "X", ""}},
        {"trip-wire on at 40", 0, {}, 0, 0, 0, 0, 1, 40, {"X", "", "X", "", "X", "", "O", ""}},
        {"threat low, object loss normal",
         0,
         {},
         1,
         30,
         -1,
         50,
         0,
         0,
         {"X", "", "O", "Low", "O", "Normal", "X", ""}},
        {"the levels stay on their scales",
         -1,
         {Region(2, 11, 80)},
         1,
         1000,
         1,
         2000,
         1,
         4000,
         {"O", "", "O", "", "O", "", "O", ""}},
    };
    // Sixteen channels hold the eleven cases, one channel slot for each.
    auto zelms = Recorders({{1, 16}});
    ZelmInfo& z = (*zelms)[1];
    // The recorder shows the number 5, but its regions are found under iZelm 2, slot + 1. A lookup
    // by the shown number would find none of them.
    z.iZelm_Num = 5;
    // Slot 4 shows the number 9 while its regions would have to say channel 5, so the region for
    // channel 9 gives it no level.
    z.iSub_Channel[4] = 9;
    auto detect = std::make_unique<DetectSettings>();
    DetectSettingInfo& d = (*detect)[1];
    std::vector<MDROIInfo> regions;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Listing slot i for case i makes row i the row of that case.
        z.bEventSet[i] = kFlagTrue;
        z.bSub_CH_MD_Enable[i] = c.motion;
        // All cases share one list, in case order. Channel 4 has 4000 before 1000 and must show
        // Low, so the first match decides.
        regions.insert(regions.end(), c.regions.begin(), c.regions.end());
        d.bMaliciousAttackEnable[i] = c.threat;
        d.iMaliciousAttackSensitivity[i] = c.threatLevel;
        d.bObjectLossEnable[i] = c.loss;
        d.iObjectLossSensitivity[i] = c.lossLevel;
        d.bTripwireEnable[i] = c.trip;
        d.iTripwireSensitivity[i] = c.tripLevel;
    }
    const GridSpec grid = Overview(*zelms, *detect, regions);
    ASSERT_EQ(grid.rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<std::string> texts = Texts(grid.rows[i]);
        // The first four cells are item, recorder, channel and name. They are skipped here and
        // checked apart.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 4, texts.end()), cases[i].cells) << cases[i].what;
        EXPECT_EQ(texts[0], std::to_string(i + 1));
        EXPECT_EQ(texts[1], "5");
    }
    EXPECT_EQ(grid.rows[4].cells[2].text, "9");
    // The name was given from the slot, before the number was changed to 9.
    EXPECT_EQ(grid.rows[4].cells[3].text, "ch5");
}

TEST_F(DetectionOverviewTest, RowsFollowTheMotionListAndItsItemsAreTheIds) {
    auto zelms = Recorders({{0, 8}, {3, 4}});
    List(*zelms, {{3, 1}, {0, 7}, {0, 2}});
    // The call without arrays reads the Edit copies, so the recorders, settings and regions all
    // have to be placed there.
    g_ZelmInfoEdit = *zelms;
    g_DetectSettingEdit[3].bObjectLossEnable[1] = kFlagTrue;
    g_DetectSettingEdit[3].iObjectLossSensitivity[1] = 50;
    g_MDROIEdit = {Region(1, 3, 1000)};
    g_ZelmInfoEdit[0].bSub_CH_MD_Enable[2] = kFlagTrue;
    // The overview does not assign ids, so they are set first for the comparison with its item
    // column.
    AssignIntelligentIds();
    GridSpec grid;
    grid.widthTwips = 20000;
    grid.heightTwips = 4000;
    Grid_MDList_Info_Draw(grid, CharacterWindow());
    ASSERT_EQ(grid.rows.size(), 3u);
    // The expected order is by recorder slot and then channel slot, although (3,1) was listed
    // first.
    const std::pair<int, int> order[] = {{0, 2}, {0, 7}, {3, 1}};
    for (size_t r = 0; r < 3; ++r) {
        const auto [slot, c] = order[r];
        EXPECT_EQ(grid.rows[r].cells[0].text,
                  std::to_string(g_ZelmInfoEdit[size_t(slot)].lSub_CH_IntelligentID[size_t(c)]));
        EXPECT_EQ(grid.rows[r].cells[3].text, "ch" + std::to_string(c + 1));
    }
    // Region(1, 3, 1000) belongs to recorder slot 0 and channel slot 2, the first row, and 1000
    // reads High.
    EXPECT_EQ(grid.rows[0].cells[5].text, "High");
    // Column 8 holds the object loss mark and column 9 its level; 50 reads Normal.
    EXPECT_EQ(grid.rows[2].cells[9].text, "Normal");
    int64_t total = 0;
    for (const GridSpec::Column& c : grid.columns) total += c.twips;
    // 19955 twips are left for the columns. Just 45 go off here against 300 in the motion list, as
    // this grid has no vertical scroll bar.
    EXPECT_NEAR(total, 20000 - 45, 12) << "fitted, then the spare width spread";
}

// The cut has to count characters, not bytes: these texts take two or three bytes a character in
// UTF-8, and a cut by bytes would leave a different or broken word.
TEST_F(DetectionOverviewTest, TheSensitivityHeaderLosesItsLastTwoCharactersInEveryLanguage) {
    // The headers are drawn without any recorder, so an empty set will do.
    const auto zelms = Recorders({});
    const auto detect = std::make_unique<DetectSettings>();
    const struct {
        int16_t language;
        const char* sensitivity;
        const char* recorder;
    } cases[] = {
        {2, "靈敏度", "Zelm  編號"}, {12, "Чувствительность", "Zelm  №"}, {14, "רגישות", "Zelm  מס׳"}};
    for (const auto& c : cases) {
        Module_PublicFunction::SetLanguage(c.language);
        const GridSpec grid = Overview(*zelms, *detect, {});
        // Columns 5 and 11 are the first and the last of the four sensitivity columns.
        EXPECT_EQ(grid.columns[5].header, c.sensitivity) << c.language;
        EXPECT_EQ(grid.columns[11].header, c.sensitivity) << c.language;
        // The recorder header keeps "Zelm" and its two spaces in every case here; what follows
        // them is translated.
        EXPECT_EQ(grid.columns[1].header, c.recorder) << c.language;
    }
}

}  // namespace
}  // namespace detectionpaintertest

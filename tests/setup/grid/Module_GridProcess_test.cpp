// The painters of the page tree, the recorder trees, the recorder overview
// and the LAN search grid, on working copies filled by hand.
#include "setup/grid/Module_GridProcess.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/PainterHelpers.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace gridprocesstest {
namespace {

using paintertest::CharacterWindow;
using paintertest::CountOf;
using paintertest::SetChannel;
using namespace Module_GridProcess;
using Node = TreeSpec::Node;

using PainterTest = paintertest::PainterTest;

// ------------------------------------------------------------ the page tree

using PageTreeTest = PainterTest;

TEST_F(PageTreeTest, TheFullTreeHasEveryPageUnderItsGroupWithTheGroupsOpen) {
    const TreeSpec tree = TreeList_SelectItem_Show(true);
    // Key, parent, English caption; the keys are what the navigation reads.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"System & Control", "", "System & Setting"},
        {"Camera Setting", "", "NVR Overview"},
        {"Manual Control", "Camera Setting", "NVR Setting"},
        {"PTZ Config", "Camera Setting", "Preset Point Setting"},
        {"Recording Setting", "", "Intelligent Overview"},
        {"Intelligent Config", "Recording Setting", "Intelligent Setting"},
        {"General Setting", "", "General Setting Overview"},
        {"Group/User Config", "General Setting", "Group/User Config"},
        {"Event Handing Config", "General Setting", "Event Handling Config"},
        {"E-Map Config", "General Setting", "E-Map Config"},
        {"Screen Layout Config", "General Setting", "Screen Layout Config"},
        {"Default Start Config", "General Setting", "Startup Screen Layout"},
        {"Event Snapshot Storage", "General Setting", "Event Image Sync Setting"},
        {"Event Action Config", "", "Event Action Overview"},
        {"Mail Config", "Event Action Config", "Mail Config"},
        {"FTP Config", "Event Action Config", "FTP Config"},
        {"Message Config", "Event Action Config", "Message Config"},
        {"Warning Config", "Event Action Config", "Sound Config"},
        {"Export", "", "Export"},
        {"Save", "", "Save"},
        {"MainViewer", "", "Main Viewer"},
        {"Exit", "", "Exit"},
    };
    // The loop below indexes both lists by the same number, so a different length has to stop the
    // test first.
    ASSERT_EQ(tree.nodes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Node& node = tree.nodes[i];
        EXPECT_EQ(std::tie(node.key, node.parent, node.text), expected[i]) << i;
        EXPECT_EQ(node.picture, 0) << node.key;
        // Exactly the four groups open, so that their last children show.
        const bool group = node.key == "Camera Setting" || node.key == "Recording Setting" ||
                           node.key == "General Setting" || node.key == "Event Action Config";
        EXPECT_EQ(node.expanded, group) << node.key;
    }
    EXPECT_FALSE(tree.checkBoxes);
}

TEST_F(PageTreeTest, TheLoginGroupsSetupRightChoosesTheTreeAndAGroupOutsideTheListGivesTheShortOne) {
    // Only groups 0 and 4 receive the right, with two different non-zero values, so a comparison
    // with kFlagTrue alone would fail for group 4.
    g_UserGroup.assign(Module_DB_Access::kGroupCount, UserGroupItem{});
    g_UserGroup[0].bSetupConfigEn = kFlagTrue;
    g_UserGroup[4].bSetupConfigEn = 1;  // any value but 0 is the right
    // In the short tree the start-up page stands at the top level, whereas the full tree has it
    // under "General Setting".
    const std::vector<std::string> shortKeys = {"Default Start Config", "Save", "MainViewer", "Exit"};
    // Group 2 is in the list but lacks the right, which is normal and not logged. Groups 7 and -1
    // are outside the list: they get the short tree as well, so a bad group number never opens the
    // set-up pages, and they are logged.
    const struct {
        int16_t group;
        bool full;
        bool logged;
    } cases[] = {{0, true, false}, {4, true, false}, {2, false, false}, {7, false, true}, {-1, false, true}};
    for (const auto& c : cases) {
        g_LoginUserGroup = c.group;
        // The log grows over the loop, so each case counts only the lines it has added.
        const size_t before = LogLines("no user group");
        const TreeSpec tree = TreeList_SelectItem_Show();
        EXPECT_EQ(LogLines("no user group") - before, c.logged ? 1u : 0u) << c.group;
        if (c.full) {
            EXPECT_EQ(tree.nodes.size(), 22u) << c.group;
            continue;
        }
        std::vector<std::string> keys;
        for (const Node& node : tree.nodes) {
            keys.push_back(node.key);
            EXPECT_TRUE(node.parent.empty()) << node.key;
            EXPECT_FALSE(node.expanded) << node.key;
        }
        EXPECT_EQ(keys, shortKeys) << c.group;
    }
    // No group loaded at all.
    g_UserGroup.clear();
    // With an empty list even group 0 is out of range, so the range has to be taken from the list
    // as it is now and not from a fixed count.
    g_LoginUserGroup = 0;
    EXPECT_EQ(TreeList_SelectItem_Show().nodes.size(), 4u);
    // An explicit argument asks for a tree directly; false gives the short one, whose first
    // caption is that of the start-up page.
    EXPECT_EQ(TreeList_SelectItem_Show(false).nodes[0].text, "Startup Screen Layout");
}

TEST_F(PageTreeTest, ALanguageSwitchChangesEveryCaptionAndNoKey) {
    // Both trees are tested, since each must take its captions from the language table.
    for (const bool full : {true, false}) {
        const TreeSpec english = TreeList_SelectItem_Show(full);
        Module_PublicFunction::SetLanguage(10);  // Polish
        const TreeSpec polish = TreeList_SelectItem_Show(full);
        // English is restored before the checks, so that a failed assertion does not leave Polish
        // active and the second pass builds its first tree in English again.
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
        ASSERT_EQ(polish.nodes.size(), english.nodes.size());
        for (size_t i = 0; i < english.nodes.size(); ++i) {
            EXPECT_EQ(polish.nodes[i].key, english.nodes[i].key);
            EXPECT_EQ(polish.nodes[i].parent, english.nodes[i].parent);
            EXPECT_NE(polish.nodes[i].text, english.nodes[i].text) << english.nodes[i].key;
            EXPECT_NE(polish.nodes[i].text, "-") << english.nodes[i].key;
        }
        // "Exit" is the last node of the full tree and of the short one, so one check of a known
        // translation serves both passes.
        EXPECT_EQ(polish.nodes.back().text, "Wyjście");
    }
}

// -------------------------------------------------------- the recorder trees

// A working copy of sixteen empty slots, on the heap (it is large).
std::unique_ptr<ZelmInfoArray> NoRecorders() {
    // The array is value-initialised, so a test sets only the fields it cares about. An empty
    // address is what marks a slot as unused.
    return std::make_unique<ZelmInfoArray>();
}

// Slot 0: recorder 1 with two channels and a gap; slot 2: recorder 3
// "Lobby" of the Vorn type, channel 5 "Door" in channel slot 4 and one
// channel past its count; slot 3: an address and no channel; slot 5 no
// address but channels; slot 6 a type that only looks like the Vorn one.
std::unique_ptr<ZelmInfoArray> SomeRecorders() {
    // The recorders sit in slots with gaps between them, so code that stopped at the first unused
    // slot would lose Lobby, Bare and Case.
    auto zelms = NoRecorders();
    ZelmInfo& first = (*zelms)[0];
    first.iZelm_Num = 1;
    first.sZelm_Name = "Yard";
    first.sZelm_IP = "10.0.0.1";
    first.sZelm_DeviceType = "Zelm";
    // The count covers channel slots and not filled channels: 3 reaches slots 0 to 2, of which
    // slot 1 has no address. Counting only filled channels would stop before "Dock".
    first.iZelm_Maxchannel = 3;
    SetChannel(first, 0, 1, "Gate", "10.0.1.1");
    SetChannel(first, 2, 3, "Dock", "10.0.1.3");

    ZelmInfo& lobby = (*zelms)[2];
    lobby.iZelm_Num = 3;
    lobby.sZelm_Name = "Lobby";
    lobby.sZelm_IP = "10.0.0.3";
    lobby.sZelm_DeviceType = "CaddowVorn";
    // A count of 5 covers slots 0 to 4, so "Door" in slot 4 is the last that shows. The channel in
    // slot 5 has an address and is kept out by the count alone.
    lobby.iZelm_Maxchannel = 5;
    SetChannel(lobby, 4, 5, "Door", "10.0.3.5");
    SetChannel(lobby, 5, 6, "Past the count", "10.0.3.6");

    ZelmInfo& bare = (*zelms)[3];
    bare.iZelm_Num = 4;
    bare.sZelm_Name = "Bare";
    bare.sZelm_IP = "10.0.0.4";
    bare.iZelm_Maxchannel = 4;

    ZelmInfo& unaddressed = (*zelms)[5];
    unaddressed.iZelm_Num = 6;
    // Its channel is complete and within the count, so only the recorder's own missing address
    // keeps it out of the trees.
    unaddressed.iZelm_Maxchannel = 2;
    SetChannel(unaddressed, 0, 1, "Orphan", "10.0.6.1");

    ZelmInfo& lookalike = (*zelms)[6];
    lookalike.iZelm_Num = 7;
    lookalike.sZelm_Name = "Case";
    lookalike.sZelm_IP = "10.0.0.7";
    // Differs from Lobby's type in its capitals only, which shows that the comparison is
    // case-sensitive.
    lookalike.sZelm_DeviceType = "caddowvorn";
    lookalike.iZelm_Maxchannel = 1;
    SetChannel(lookalike, 0, 1, "Hall", "10.0.7.1");
    return zelms;
}

using RecorderTreeTest = PainterTest;

TEST_F(RecorderTreeTest, PageTwoShowsEveryAddressedRecorderAndItsAddressedChannelsWithinItsCount) {
    const auto zelms = SomeRecorders();
    const RecorderTree page2 = Treelist_Zelm_Show(*zelms);
    // Recorder keys are padded to three digits here and channel keys are not. Picture 3 marks the
    // Vorn type, 2 the other recorders and 4 a channel. Channels are named by their channel number
    // and not by their slot: "Dock" in slot 2 is CH:3.
    const std::vector<Node> expected = {
        {"S001", "", "Zelm- 1 Yard", 2},  {"C1-1", "S001", "CH:1-Gate", 4}, {"C1-3", "S001", "CH:3-Dock", 4},
        {"S003", "", "Zelm- 3 Lobby", 3}, {"C3-5", "S003", "CH:5-Door", 4}, {"S004", "", "Zelm- 4 Bare", 2},
        {"S007", "", "Zelm- 7 Case", 2},  {"C7-1", "S007", "CH:1-Hall", 4},
    };
    EXPECT_EQ(page2.tree.nodes, expected);
    EXPECT_TRUE(page2.anyRecorder);
    // Bare has a count of 4 but no addressed channel, so it stands as a recorder without children.
    EXPECT_FALSE(page2.tree.HasChildren(static_cast<size_t>(page2.tree.IndexOf("S004"))));
}

TEST_F(RecorderTreeTest, PageFiveKeysRecordersBySlotAndLeavesTheVornTypeOut) {
    const auto zelms = SomeRecorders();
    // The keys are not padded on this page, S4 instead of S004, so a key from one page does not
    // fit the other. Lobby is gone together with its channel, while the lookalike type stays.
    const std::vector<Node> expected = {
        {"S1", "", "Zelm- 1 Yard", 2}, {"C1-1", "S1", "CH:1-Gate", 4}, {"C1-3", "S1", "CH:3-Dock", 4},
        {"S4", "", "Zelm- 4 Bare", 2}, {"S7", "", "Zelm- 7 Case", 2},  {"C7-1", "S7", "CH:1-Hall", 4},
    };
    EXPECT_EQ(TreeZelmList_fm5_Show(*zelms).nodes, expected);
}

TEST_F(RecorderTreeTest, SixteenEmptySlotsGiveEmptyTreesAndAskForTheRecorderButtonsOff) {
    const auto zelms = NoRecorders();
    const RecorderTree page2 = Treelist_Zelm_Show(*zelms);
    EXPECT_TRUE(page2.tree.nodes.empty());
    // The flag tells the page whether the buttons that need a recorder make sense; the list
    // checked below names them.
    EXPECT_FALSE(page2.anyRecorder);
    EXPECT_EQ(kRecorderButtons, (std::array<int, 4>{1, 2, 4, 5})) << "button 0, add, stays as it is";
    EXPECT_TRUE(TreeZelmList_fm5_Show(*zelms).nodes.empty());
    // The working copy is what the pages show.
    g_ZelmInfoEdit[9].sZelm_IP = "10.0.0.10";
    g_ZelmInfoEdit[9].iZelm_Num = 10;
    EXPECT_EQ(Treelist_Zelm_Show().tree.nodes.at(0).key, "S010");
    EXPECT_EQ(TreeZelmList_fm5_Show().nodes.at(0).key, "S10");
}

TEST_F(RecorderTreeTest, BadCountsAndRepeatedNumbersAreReadSafelyAndLogged) {
    auto zelms = NoRecorders();
    ZelmInfo& big = (*zelms)[0];
    big.iZelm_Num = 1;
    big.sZelm_IP = "10.0.0.1";
    // More than a recorder can have. The arrays hold kMaxChannel entries, which is 64 here, so the
    // count must be cut before it is used as a loop limit.
    big.iZelm_Maxchannel = 70;
    for (int c = 0; c < Module_DB_Access::kMaxChannel; ++c)
        SetChannel(big, c, static_cast<int16_t>(c + 1), "ch", "10.0.1.1");
    // Slot 1 carries recorder number 1 again: its node and its channels stay
    // out rather than join the other recorder.
    ZelmInfo& twin = (*zelms)[1];
    // A repeated number gives the repeated key S001. If only the recorder were refused and its
    // channels added, they would hang under the first recorder.
    twin.iZelm_Num = 1;
    twin.sZelm_IP = "10.0.0.2";
    twin.iZelm_Maxchannel = 1;
    SetChannel(twin, 0, 1, "twin", "10.0.2.1");
    ZelmInfo& negative = (*zelms)[2];
    negative.iZelm_Num = 3;
    negative.sZelm_IP = "10.0.0.3";
    // A negative count is read as 0, which removes the channels but not the recorder: S003 is
    // still expected in the tree.
    negative.iZelm_Maxchannel = -2;
    SetChannel(negative, 0, 1, "never", "10.0.3.1");

    const TreeSpec page2 = Treelist_Zelm_Show(*zelms).tree;
    // One node for recorder 1, its 64 channels, and recorder 3. That sum leaves no place for the
    // twin or for the channel of the negative count.
    ASSERT_EQ(page2.nodes.size(), 1u + 64u + 1u);
    // Node 0 is the recorder, so its channel 64 is found at index 64.
    EXPECT_EQ(page2.nodes[64].key, "C1-64");
    EXPECT_EQ(page2.IndexOf("C2-1"), -1);
    EXPECT_EQ(page2.nodes.back().key, "S003");
    // One line for each of the three faults, even for the count of 70, which concerns many
    // channels. The next three checks tell them apart.
    EXPECT_EQ(LogLines("Treelist_Zelm_Show"), 3u);
    EXPECT_EQ(LogLines("a channel count of 70, read as 64"), 1u);
    EXPECT_EQ(LogLines("a second node with the key S001"), 1u);
    EXPECT_EQ(LogLines("a channel count of -2, read as 0"), 1u);
}

// ---------------------------------------------------- the recorder overview

GridSpec Overview(const ZelmInfoArray& zelms, const DetectSettings& detect, int32_t width = 20000) {
    GridSpec grid;
    grid.widthTwips = width;
    grid.heightTwips = 5000;
    Grid_Zelm_Draw(grid);
    Grid_Zelm_Set_withDB(grid, paintertest::CharacterWindow(), zelms, detect);
    return grid;
}

std::vector<int32_t> Widths(const GridSpec& grid) {
    std::vector<int32_t> widths;
    for (const GridSpec::Column& c : grid.columns) widths.push_back(c.twips);
    return widths;
}

// The width of a header in the test's measuring window: 120 twips for each character and 90 of
// room, so "Zelm" gives 4 * 120 + 90 = 570. It holds for a column only while no cell needs more.
int32_t Fitted(const std::string& header) {
    return static_cast<int32_t>(header.size()) * 120 + 90;
}

using OverviewTest = PainterTest;

TEST_F(OverviewTest, WithoutRecordersTheHeaderAloneIsFittedAndTheNameColumnTakesTheRest) {
    const auto zelms = NoRecorders();
    const auto detect = std::make_unique<DetectSettings>();
    const GridSpec grid = Overview(*zelms, *detect);
    EXPECT_TRUE(grid.rows.empty());
    ASSERT_EQ(grid.columns.size(), 16u);
    // All sixteen headers are set, even for columns that are given no width, because cells are
    // addressed by column number and the hidden columns must keep their places.
    const std::vector<std::string> headers = {"Zelm",
                                              "Zelm  Name",
                                              "Zelm  IP",
                                              "Zelm  Port",
                                              "",
                                              "CH",
                                              "CH Name",
                                              "CH IP",
                                              "CH Port",
                                              "CH Brand",
                                              "Video Format",
                                              "Video RES",
                                              "Intelligent Detection",
                                              "MD Sen",
                                              "PTZ",
                                              "CH audio"};
    std::vector<std::string> seen;
    for (const GridSpec::Column& c : grid.columns) seen.push_back(c.header);
    EXPECT_EQ(seen, headers);

    // A 0 is a hidden column, except at position 6, where it holds the place of the name column
    // until the rest is known. The detection strip is four parts of 240, or 960 twips, while its
    // header needs 21 * 120 + 90 = 2610. The audio column gets 270 on top of its header.
    std::vector<int32_t> widths = {Fitted("Zelm"),
                                   0,
                                   0,
                                   0,
                                   0,
                                   Fitted("CH"),
                                   0,
                                   Fitted("CH IP"),
                                   Fitted("CH Port"),
                                   0,
                                   Fitted("Video Format"),
                                   Fitted("Video RES"),
                                   Fitted("Intelligent Detection"),  // wider than the strip's 960
                                   0,
                                   Fitted("PTZ"),
                                   Fitted("CH audio") + 270};
    int32_t others = 0;
    for (const int32_t w : widths) others += w;
    // The other columns add up to 9600, so the name column takes 20000 - 45 - 9600 = 10355. Its
    // own entry was 0 during the sum and does not distort it.
    widths[6] = 20000 - 45 - others;  // what the grid's frame leaves
    EXPECT_EQ(Widths(grid), widths);

    using Align = GridSpec::Align;
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        const bool centred = c == 0 || c == 5 || c == 8 || c == 14 || c == 15;
        EXPECT_EQ(grid.columns[c].align, centred ? Align::Centre : Align::Left) << c;
    }
    const GridSpec::Look& look = grid.look;
    EXPECT_EQ(look.headerText, GridSpec::Colour::Rgb(255, 128, 128));
    EXPECT_EQ(look.headerBack, GridSpec::Colour::Rgb(51, 51, 51));
    EXPECT_EQ(look.lines, GridSpec::Colour::Rgb(192, 192, 192));
    EXPECT_EQ(look.outside, GridSpec::Colour::Rgb(213, 213, 213));
    EXPECT_TRUE(look.resizableColumns);
    EXPECT_TRUE(look.rowSelection);
    EXPECT_EQ(look.scrollBars, GridSpec::ScrollBars::Vertical);
}

TEST_F(OverviewTest, ANarrowGridKeepsTheFittedNameColumnAndScrollsSideways) {
    const auto zelms = SomeRecorders();
    const auto detect = std::make_unique<DetectSettings>();
    const GridSpec grid = Overview(*zelms, *detect, 3000);
    // No room is left over at 3000, so the name column falls back to what its header needs, 7 *
    // 120 + 90 = 930, and never to less.
    EXPECT_EQ(grid.columns[6].twips, Fitted("CH Name"));
    EXPECT_EQ(grid.look.scrollBars, GridSpec::ScrollBars::Both) << "no column ends unseen behind the frame";
    // The rest within the frame, when it is no more than the fitted
    // width, leaves the names fitted; one twip more is taken.
    const GridSpec wide = Overview(*zelms, *detect, 20000);
    EXPECT_EQ(wide.look.scrollBars, GridSpec::ScrollBars::Vertical);
    int32_t others = 0;
    for (size_t c = 0; c < wide.columns.size(); ++c) others += c == 6 ? 0 : wide.columns[c].twips;
    const int32_t names = Fitted("CH Name");
    // The three widths around the limit: at exactly others + 45 + 930 the columns just fit, one
    // twip more goes to the names, and one twip less brings the sideways scroll bar.
    EXPECT_EQ(Overview(*zelms, *detect, others + 45 + names).columns[6].twips, names);
    EXPECT_EQ(Overview(*zelms, *detect, others + 45 + names).look.scrollBars, GridSpec::ScrollBars::Vertical);
    EXPECT_EQ(Overview(*zelms, *detect, others + 45 + names + 1).columns[6].twips, names + 1);
    EXPECT_EQ(Overview(*zelms, *detect, others + 44 + names).look.scrollBars, GridSpec::ScrollBars::Both);
}

TEST_F(OverviewTest, OneRowPerAddressedChannelOfAnAddressedRecorderWithItsCellsAndStripes) {
    auto zelms = SomeRecorders();
    ZelmInfo& yard = (*zelms)[0];
    // Only the first channel gets these values, so the first row shows the filled cells.
    yard.iZelm_HttpPort = 8080;
    yard.iSub_CH_HttpPort[0] = 81;
    yard.sSub_CH_VideoFormat[0] = "h264";
    yard.sSub_CH_Resolution[0] = "1280x720";
    const auto detect = std::make_unique<DetectSettings>();
    const GridSpec grid = Overview(*zelms, *detect);

    // Yard's two, Lobby's one within its count, Case's one; nothing of the
    // recorder without channels or of the one without an address.
    ASSERT_EQ(grid.rows.size(), 4u);
    std::vector<std::string> texts;
    for (const GridSpec::Cell& cell : grid.rows[0].cells) texts.push_back(cell.text);
    // Format and resolution are shown in capitals. Positions 12, 14 and 15 have no text because
    // they carry pictures.
    const std::vector<std::string> first = {"1",  "Yard", "10.0.0.1", "8080",     "", "1", "Gate", "10.0.1.1",
                                            "81", "",     "H264",     "1280X720", "", "",  "",     ""};
    EXPECT_EQ(texts, first);
    // The capitals are made for the cell only. Changing the source would alter a setting merely by
    // showing it.
    EXPECT_EQ(yard.sSub_CH_VideoFormat[0], "h264") << "the working copy keeps what it holds";
    EXPECT_EQ(grid.rows[2].cells[0].text, "3");
    EXPECT_EQ(grid.rows[2].cells[5].text, "5");
    EXPECT_EQ(grid.rows[2].cells[6].text, "Door");
    EXPECT_EQ(grid.rows[3].cells[6].text, "Hall");

    // Data rows 2 and 4 light grey in every cell, 1 and 3 in the window's.
    for (size_t r = 0; r < grid.rows.size(); ++r) {
        for (const GridSpec::Cell& cell : grid.rows[r].cells) {
            // The row index starts at 0, so odd indices are the second and fourth rows. The others
            // have no colour set and take the window's.
            EXPECT_EQ(cell.back, r % 2 ? GridSpec::Colour::Rgb(213, 213, 213) : GridSpec::Colour{}) << r;
            EXPECT_FALSE(cell.fore.IsSet());
        }
    }
}

// An odd number of rows shows that the stripes go by the row's position from the top and end on an
// unstriped row.
TEST_F(OverviewTest, FiveRowsAreStripedTwoAndFour) {
    auto zelms = NoRecorders();
    ZelmInfo& z = (*zelms)[0];
    z.sZelm_IP = "10.0.0.1";
    z.iZelm_Maxchannel = 5;
    for (int c = 0; c < 5; ++c) SetChannel(z, c, static_cast<int16_t>(c + 1), "ch", "10.0.1.1");
    const auto detect = std::make_unique<DetectSettings>();
    const GridSpec grid = Overview(*zelms, *detect);
    ASSERT_EQ(grid.rows.size(), 5u);
    std::vector<bool> grey;
    // The last column is looked at, so a stripe that stopped short of the right edge would be
    // seen.
    for (const GridSpec::Row& row : grid.rows) grey.push_back(row.cells[15].back.IsSet());
    EXPECT_EQ(grey, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(OverviewTest, TheDetectionStripPtzAndAudioMarksFollowTheirSwitches) {
    using namespace SetupPicture;
    // The seven switches come in the order of the strip's parts, with the event set-up after
    // motion because the two together decide one picture. Motion shows as on only when both are
    // set. Threat, loss, tripwire and PTZ count any value but 0, and so 1 as well as -1. Audio
    // differs: 1 and 2 give the mark, while 0 and -1 do not.
    struct Case {
        const char* what;
        int16_t motion, eventSet, threat, loss, tripwire, ptz, audio;
        std::vector<int16_t> strip;
        bool ptzMark, audioMark;
    } cases[] = {
        {"all off",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         {kMotionOff, kThreatOff, kObjectLossOff, kTripwireOff},
         false,
         false},
        {"motion without event set-up",
         -1,
         0,
         0,
         0,
         0,
         0,
         1,
         {kMotionOff, kThreatOff, kObjectLossOff, kTripwireOff},
         false,
         true},
        {"event set-up without motion",
         0,
         -1,
         0,
         0,
         0,
         -1,
         2,
         {kMotionOff, kThreatOff, kObjectLossOff, kTripwireOff},
         true,
         true},
        {"motion with event set-up",
         -1,
         -1,
         0,
         0,
         0,
         0,
         -1,
         {kMotionOn, kThreatOff, kObjectLossOff, kTripwireOff},
         false,
         false},
        {"the three analytics",
         0,
         0,
         -1,
         1,
         -1,
         1,
         0,
         {kMotionOff, kThreatOn, kObjectLossOn, kTripwireOn},
         true,
         false},
    };
    auto zelms = NoRecorders();
    ZelmInfo& z = (*zelms)[1];
    z.sZelm_IP = "10.0.0.2";
    z.iZelm_Maxchannel = 64;
    auto detect = std::make_unique<DetectSettings>();
    // The analytics of a recorder are found under the same slot as the recorder itself. Slot 1 is
    // used and not 0, so a fixed index 0 would be noticed.
    DetectSettingInfo& d = (*detect)[1];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case in a channel slot of its own, far apart.
        const size_t slot = i * 12 + 3;
        SetChannel(z, static_cast<int>(slot), static_cast<int16_t>(slot + 1), c.what, "10.0.2.1");
        z.bSub_CH_MD_Enable[slot] = c.motion;
        z.bEventSet[slot] = c.eventSet;
        z.bSub_CH_PTZ[slot] = c.ptz;
        z.iSub_CH_Audio[slot] = c.audio;
        d.bMaliciousAttackEnable[slot] = c.threat;
        d.bObjectLossEnable[slot] = c.loss;
        d.bTripwireEnable[slot] = c.tripwire;
    }
    const GridSpec grid = Overview(*zelms, *detect);
    ASSERT_EQ(grid.rows.size(), std::size(cases));
    // One picture for both marks. It differs from the strip in its second and third values as well
    // as in the part, so the whole picture is compared and not the part alone.
    const GridSpec::Picture check{{kCheck}, 0, true};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::vector<GridSpec::Cell>& cells = grid.rows[i].cells;
        EXPECT_EQ(cells[12].picture, (GridSpec::Picture{c.strip, 240, false})) << c.what;
        // A switch that is off leaves the cell without any picture, unlike the strip, which has an
        // "off" part for each switch.
        EXPECT_EQ(cells[14].picture, c.ptzMark ? check : GridSpec::Picture{}) << c.what;
        EXPECT_EQ(cells[15].picture, c.audioMark ? check : GridSpec::Picture{}) << c.what;
        EXPECT_TRUE(cells[12].text.empty() && cells[14].text.empty() && cells[15].text.empty());
    }
}

TEST_F(OverviewTest, TheAnalyticsComeFromTheSavedSettingsAndTheChannelsFromTheWorkingCopy) {
    g_ZelmInfoEdit[0].sZelm_IP = "10.0.0.1";
    g_ZelmInfoEdit[0].iZelm_Maxchannel = 1;
    SetChannel(g_ZelmInfoEdit[0], 0, 1, "Renamed, not saved", "10.0.1.1");
    // The working copy of the analytics is changed differently from the saved settings, so the
    // strip shows which was read: object loss from the saved ones is on, and tripwire from the
    // working copy stays off.
    g_DetectSettingEdit[0].bTripwireEnable[0] = kFlagTrue;  // changed, not saved
    g_DetectSetting[0].bObjectLossEnable[0] = kFlagTrue;
    GridSpec grid;
    grid.widthTwips = 20000;
    Grid_Zelm_Draw(grid);
    Grid_Zelm_Set_withDB(grid, paintertest::CharacterWindow());
    ASSERT_EQ(grid.rows.size(), 1u);
    // The channel's name, by contrast, comes from the working copy and shows before it is saved.
    EXPECT_EQ(grid.rows[0].cells[6].text, "Renamed, not saved");
    using namespace SetupPicture;
    EXPECT_EQ(grid.rows[0].cells[12].picture.parts,
              (std::vector<int16_t>{kMotionOff, kThreatOff, kObjectLossOn, kTripwireOff}));
}

TEST_F(OverviewTest, ACountAbove64GivesTheSixtyFourChannelsAndOneLogLine) {
    auto zelms = NoRecorders();
    ZelmInfo& z = (*zelms)[0];
    z.sZelm_IP = "10.0.0.1";
    // The count is above the 64 slots a recorder has. Reading to 70 would run past the channel
    // arrays.
    z.iZelm_Maxchannel = 70;
    for (int c = 0; c < Module_DB_Access::kMaxChannel; ++c)
        SetChannel(z, c, static_cast<int16_t>(c + 1), "ch", "10.0.1.1");
    const auto detect = std::make_unique<DetectSettings>();
    const GridSpec grid = Overview(*zelms, *detect);
    EXPECT_EQ(grid.rows.size(), 64u);
    EXPECT_EQ(grid.rows.back().cells[5].text, "64");
    // The cut is logged once for the recorder and not once for each of the 64 rows.
    EXPECT_EQ(LogLines("Module_GridProcess - Grid_Zelm_Set_withDB"), 1u);
}

// ------------------------------------------------------------ the LAN search

using SearchGridTest = PainterTest;

TEST_F(SearchGridTest, TheColumnsTakeTheirSharesOfTheWidthUnderCentredHeaders) {
    using Align = GridSpec::Align;
    GridSpec grid;
    grid.widthTwips = 10000;
    Grid_SearchResult_Set(grid);
    // Shares of 7, 18, 7, 20, 22.8 and 25 per cent of the full width, with no frame taken off
    // first. They add up to 9980 of 10000, so the columns stay just inside the width.
    const std::vector<GridSpec::Column> expected = {
        {"Item", 700, Align::Centre, Align::Centre}, {"IP", 1800, Align::Left, Align::Centre},
        {"Port", 700, Align::Centre, Align::Centre}, {"Brand", 2000, Align::Left, Align::Centre},
        {"Model", 2280, Align::Left, Align::Centre}, {"MAC", 2500, Align::Left, Align::Centre},
    };
    EXPECT_EQ(grid.columns, expected);
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_EQ(grid.widthTwips, 10000);
    EXPECT_TRUE(grid.look.resizableColumns);
    EXPECT_TRUE(grid.look.rowSelection);
    EXPECT_EQ(grid.look.lines, GridSpec::Colour::Rgb(192, 192, 192));

    // Results listed and fitted, then the grid laid out again: no result
    // row, the shares again, and headers in the language of the moment.
    grid.AddRow().cells[1].text = "192.168.1.20";
    grid.AddRow().cells[1].text = "192.168.1.21";
    // Stands in for widths that were fitted or dragged after the first layout; the next layout has
    // to discard them.
    for (GridSpec::Column& c : grid.columns) c.twips = 1234;
    Module_PublicFunction::SetLanguage(10);
    Grid_SearchResult_Set(grid);
    EXPECT_TRUE(grid.rows.empty());
    std::vector<int32_t> widths;
    for (const GridSpec::Column& c : grid.columns) widths.push_back(c.twips);
    // The widths are the same as under the English headers, since they are shares of the grid and
    // do not depend on the length of the texts.
    EXPECT_EQ(widths, (std::vector<int32_t>{700, 1800, 700, 2000, 2280, 2500}));
    EXPECT_EQ(grid.columns[0].header, "Lp.");
    EXPECT_EQ(grid.columns[3].header, "Marka");
}

// The widths are rounded to the nearest twip, not cut off: 18 per cent of 7777 is 1399.86 and
// gives 1400, while 7 per cent is 544.39 and gives 544. At 15285, 22.8 per cent is 3484.98 and
// gives 3485.
TEST_F(SearchGridTest, WidthsRoundToWholeTwips) {
    const struct {
        int32_t width;
        std::vector<int32_t> widths;
    } cases[] = {
        {7777, {544, 1400, 544, 1555, 1773, 1944}},
        {15285, {1070, 2751, 1070, 3057, 3485, 3821}},
    };
    for (const auto& c : cases) {
        GridSpec grid;
        grid.widthTwips = c.width;
        Grid_SearchResult_Set(grid);
        std::vector<int32_t> widths;
        for (const GridSpec::Column& col : grid.columns) widths.push_back(col.twips);
        EXPECT_EQ(widths, c.widths) << c.width;
    }
}

}  // namespace
}  // namespace gridprocesstest

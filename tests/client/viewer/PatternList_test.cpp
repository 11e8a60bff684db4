// The PATTERN page on a database file: the grid sorted by name with each
// row leading to its own element, adding from the live grid, renaming with
// the name checks, deleting with the compaction and the stored rows, and
// applying a pattern to the live grid.
#include "client/viewer/PatternList.h"

#include "client/grid/LiveGrid.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gmock/gmock.h>

#include <array>

using mainviewer::PatternList;
using ::testing::ElementsAre;

namespace {

// The page works on process-wide globals, so SetUp seeds them and TearDown clears them for the
// next test. The page itself is built on the first Page() call, which lets a test set up patterns,
// walls and tile channels beforehand.
class PatternPageTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_LoginUser = "ann";
        g_UserGroup.assign(1, UserGroupItem{});
        // An empty pattern list is not an empty vector: it holds one blank element with id -1 and
        // no name, the same state a deletion of the last pattern must lead back to.
        g_PatternInfo.assign(1, PatternInfo{"", -1, 0, "", ""});
        channels.fill(-1);
        grid.GetHooks().logError = [](const std::string&, const std::string&) {};
    }
    void TearDown() override {
        // The page goes first, before the globals it works on are emptied.
        page.reset();
        g_PatternInfo.clear();
        g_PatternInfoOld.clear();
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        ConfigDbTest::TearDown();
    }
    // Builds the page once and fills its grid. Store changes only the globals and does not rebuild
    // the rows, so tests call it before anything that reaches Page().
    PatternList& Page() {
        if (!page) {
            PatternList::Seams seams;
            seams.grid = &grid;
            seams.hasPtzRecorders = [this] { return ptzRecorders; };
            seams.tileChannel = [this](int tile) { return channels[size_t(tile)]; };
            seams.systemLogRec = [this](const std::string& t) { systemLog.push_back(t); };
            seams.showInfo = [this](const std::string& t, const std::string&) { messages.push_back(t); };
            // Evaluated on each call and handing out pointers to the fixture's own members, so
            // walls resized or start settings changed by a test after the page was built are still
            // seen.
            seams.refs = [this] {
                mainviewer::PatternRefs refs;
                refs.walls = &walls;
                refs.start = &start;
                refs.monitorCount = 2;
                refs.saveWall = [this](int16_t w) { savedWalls.push_back(w); };
                refs.saveStart = [this] { ++startSaves; };
                return refs;
            };
            // Reads fullAt at call time; the default of 1000 is far above the few rows these tests
            // create, so the page counts as full only where a test lowers it.
            seams.pageFull = [this](int rows) { return rows >= fullAt; };
            page = std::make_unique<PatternList>(std::move(seams));
            page->Grid_Pattern_Set();
        }
        return *page;
    }
    // Patterns stored and loaded as at start-up.
    void Store(std::vector<PatternInfo> patterns) {
        // The save and reload make the list in memory come from the database, as StoredIds later
        // reads it.
        g_PatternInfo = std::move(patterns);
        Module_DB_Access::SaveMyPattern(g_LoginUser);
        Module_DB_Access::GetMyPattern(g_LoginUser);
    }
    // "id:name" of each element; then the stored rows reloaded the same way.
    static std::vector<std::string> Ids() {
        std::vector<std::string> out;
        for (const PatternInfo& p : g_PatternInfo) out.push_back(std::to_string(p.iID) + ":" + p.sName);
        return out;
    }
    // Loading overwrites g_PatternInfo, so the list in memory is put aside and restored; the check
    // leaves the page's elements as they were.
    static std::vector<std::string> StoredIds() {
        const std::vector<PatternInfo> memory = g_PatternInfo;
        Module_DB_Access::GetMyPattern(g_LoginUser);
        std::vector<std::string> out = Ids();
        g_PatternInfo = memory;
        return out;
    }
    // Gives "name@position" in display order, where position is the zero-based index of the row's
    // element in g_PatternInfo.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& r : Page().State().rows) out.push_back(r.name + "@" + r.position);
        return out;
    }
    // Grid rows count from 1 because row 0 is the header. An unknown name also gives 0, so
    // selecting it lands on the header and not on a pattern.
    int RowOf(const std::string& name) {
        const auto& rows = Page().State().rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return int(i + 1);
        return 0;
    }
    // Setting the text alone leaves the entry open; the Enter key is what submits it to the name
    // checks.
    void Type(const std::string& name) {
        Page().SetNameText(name);
        int16_t enter = PatternList::kEnter;
        Page().TxtPatternName_KeyPress(enter);
    }
    void Add(const std::string& name) {
        Page().Img_Pattern_Click(0);
        Type(name);
    }
    // The double click opens the name box for the selected row, so the cell has to be selected
    // first.
    void Rename(const std::string& from, const std::string& to) {
        Page().SelectCell(RowOf(from), 2);
        Page().Grid_Pattern_DblClick();
        Type(to);
    }
    void Delete(const std::string& name) {
        Page().SelectCell(RowOf(name), 1);
        Page().Img_Pattern_Click(1);
    }

    // Declared before page, which keeps a pointer to it, so the grid outlives the page on
    // destruction.
    livegrid::LiveGrid grid;
    std::unique_ptr<PatternList> page;
    bool ptzRecorders = true;
    std::array<int32_t, 64> channels{};
    int fullAt = 1000;
    std::vector<std::string> systemLog;
    std::vector<std::string> messages;
    std::vector<VideoWallInfo> walls;
    DefaultStartInfo start;
    std::vector<int16_t> savedWalls;
    int startSaves = 0;
};

}  // namespace

TEST_F(PatternPageTest, AddingFromTheLiveGridTakesItsSplitAndEveryTile) {
    EXPECT_TRUE(Page().State().rows.empty()) << "the header alone";
    grid.iSplitMode = 9;
    channels = {};
    channels.fill(70);  // what later tiles show does not count
    // Every third tile is empty: tiles 2, 5 and 8 give -1, and an empty tile keeps its place in
    // the stored sequence.
    for (int i = 0; i < 9; ++i) channels[size_t(i)] = i % 3 == 2 ? -1 : i;
    Add("Lobby");
    EXPECT_THAT(Ids(), ElementsAre("1:Lobby")) << "the blank element went";
    EXPECT_EQ(g_PatternInfo[0].iSplit, 9);
    EXPECT_EQ(g_PatternInfo[0].sCHSequence, "0,1,-1,3,4,-1,6,7,-1");
    EXPECT_EQ(g_PatternInfo[0].sOwner, "ann");
    EXPECT_THAT(StoredIds(), ElementsAre("1:Lobby"));
    EXPECT_THAT(systemLog, ElementsAre("Lobby Pattern Created!"));
    EXPECT_FALSE(Page().State().nameBoxVisible);
    EXPECT_TRUE(Page().State().addEnabled);

    // With an entry started, an unnamed second row would show, so a count of 1 proves that the
    // click was ignored.
    ptzRecorders = false;
    Page().Img_Pattern_Click(0);
    EXPECT_EQ(Page().State().rows.size(), 1u) << "no recorder: nothing to add";
}

TEST_F(PatternPageTest, TheGridSortsByNameAndEachRowLeadsToItsOwnElement) {
    Store({{"ann", 1, 4, "0,1,2,3", "B"},
           {"ann", 2, 9, "5", "A"},
           {"ann", 3, 1, "7", "10"},
           {"ann", 4, 1, "7", "9"}});
    // Numeric names come first and by value: a plain text comparison would put "10" before "9".
    // The positions still point into the unsorted list, 9 being its last element.
    EXPECT_THAT(Shown(), ElementsAre("9@3", "10@2", "A@1", "B@0"));
    EXPECT_EQ(Page().State().row, 0) << "no pattern row selected after a rebuild";
    // A is shown in row 3 but is element 1, so a deletion that took the row for the index would
    // remove another pattern.
    Delete("A");
    // The ids close up after the gap: 10 moves from id 3 to 2 and 9 from 4 to 3, in memory and in
    // the stored rows alike.
    EXPECT_THAT(Ids(), ElementsAre("1:B", "2:10", "3:9"));
    EXPECT_THAT(StoredIds(), ElementsAre("1:B", "2:10", "3:9"));
    EXPECT_THAT(systemLog, ElementsAre("A Pattern Delete!"));
    EXPECT_THAT(Ids(), ::testing::SizeIs(3));
    // The old list still holds all four elements, with the deleted one in its place.
    ASSERT_EQ(g_PatternInfoOld.size(), 4u);
    EXPECT_EQ(g_PatternInfoOld[1].sName, "A");
}

TEST_F(PatternPageTest, DeletingTheOnlyPatternLeavesAnEmptyListAndNoRow) {
    Store({{"ann", 1, 4, "0", "Solo"}});
    Delete("Solo");
    ASSERT_EQ(g_PatternInfo.size(), 1u);
    EXPECT_EQ(g_PatternInfo[0].sName, "");
    EXPECT_TRUE(Page().State().rows.empty());
    // Reloading without stored patterns yields the blank element again, printed as id -1 and an
    // empty name.
    EXPECT_EQ(StoredIds(), std::vector<std::string>{"-1:"});

    Page().Img_Pattern_Click(1);
    EXPECT_EQ(systemLog.size(), 1u) << "no row selected: nothing deleted";
}

TEST_F(PatternPageTest, NamesAreCheckedExactlyAndARenameToItselfSaves) {
    Store({{"ann", 1, 4, "0", "Gate"}, {"ann", 2, 4, "0", "Yard"}});
    Rename("Yard", "Gate");
    EXPECT_THAT(messages, ElementsAre("Name Repeat!"));
    EXPECT_TRUE(Page().State().nameBoxVisible) << "the entry stays open";
    EXPECT_EQ(Page().State().nameBoxText, "");
    EXPECT_THAT(StoredIds(), ElementsAre("1:Gate", "2:Yard"));

    Type("");
    EXPECT_TRUE(Page().State().nameBoxVisible) << "an empty name is refused silently";
    // The comparison is case-sensitive, so "gate" is accepted beside "Gate".
    Type("gate");
    EXPECT_FALSE(Page().State().nameBoxVisible);
    EXPECT_THAT(StoredIds(), ElementsAre("1:Gate", "2:gate"));

    Rename("Gate", "Gate");
    EXPECT_EQ(messages.size(), 1u) << "its own name is no repeat";
    EXPECT_FALSE(Page().State().nameBoxVisible);
    EXPECT_TRUE(systemLog.empty()) << "a rename writes no log line";

    // "gate" exists since the rename above, so this add is refused with a second message and
    // leaves its unnamed row and the open entry behind for the validation to drop.
    Add("gate");
    EXPECT_EQ(messages.size(), 2u);
    bool cancel = false;
    Page().TxtPatternName_Validate(cancel);
    EXPECT_EQ(Page().State().rows.size(), 2u) << "abandoning drops the unnamed row";
    EXPECT_TRUE(Page().State().addEnabled);
}

TEST_F(PatternPageTest, ARenameUpdatesTheWallsAndTheStartSettings) {
    Store({{"ann", 1, 4, "0", "Gate"}, {"ann", 2, 4, "0", "Yard"}});
    // Wall 0 names no pattern, so the single save expected below must be for wall 1.
    walls.resize(2);
    walls[1].sDS_Pattern = "Yard";
    walls[1].sSEQPatternList = "Gate,Yard";
    start.sStartPatternName = "Yard";
    start.sSEQPatternList = "Yard,Gate";
    Rename("Yard", "Court");
    EXPECT_EQ(walls[1].sDS_Pattern, "Court");
    // Only the matching entry of the comma list is replaced; the order of the sequence stays.
    EXPECT_EQ(walls[1].sSEQPatternList, "Gate,Court");
    EXPECT_THAT(savedWalls, ElementsAre(1));
    EXPECT_EQ(start.sStartPatternName, "Court");
    EXPECT_EQ(start.sSEQPatternList, "Court,Gate");
    EXPECT_EQ(startSaves, 1);
}

TEST_F(PatternPageTest, AClickAppliesThePatternAndTheHeaderLeavesTheGrid) {
    g_UserGroup[0].iPower = 0;
    // Recorder 0 gets eight channels with addresses, which covers the channels 3, 5 and 6 that the
    // pattern shows.
    ZelmInfo& z = g_ZelmInfo[0];
    z.sZelm_IP = "127.0.0.2";
    z.iZelm_Maxchannel = 8;
    for (int c = 0; c < 8; ++c) z.sSub_CH_IP[size_t(c)] = "10.0.0." + std::to_string(c + 1);
    Store({{"ann", 1, 4, "3,-1,5,6", "Four"}});
    grid.ChangeSplitMode(0, true, 0, 9);
    Page().SelectCell(0, 2);
    Page().Grid_Pattern_Click();
    EXPECT_EQ(grid.iSplitMode, 9) << "the header names no pattern";
    EXPECT_TRUE(grid.Frame(0).visible);

    Page().SelectCell(RowOf("Four"), 2);
    Page().Grid_Pattern_Click();
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.iPrevSplit, 4);
    const auto& tiles = grid.TileState().g_TileChannel;
    // The first four tiles take the sequence, its -1 included, and the fifth, beyond the split of
    // 4, shows no channel.
    EXPECT_THAT(std::vector<int32_t>(tiles.begin(), tiles.begin() + 5), ElementsAre(3, -1, 5, 6, -1));
    EXPECT_TRUE(grid.Frame(3).visible);
    EXPECT_FALSE(grid.Frame(4).visible);
}

TEST_F(PatternPageTest, AFullPageHidesTheAddImageUntilADeletion) {
    // Two patterns already reach this limit of 3, so the count handed to pageFull is higher than
    // the number of patterns.
    fullAt = 3;
    Store({{"ann", 1, 4, "0", "A"}, {"ann", 2, 4, "0", "B"}});
    EXPECT_FALSE(Page().State().addVisible);
    Page().Img_Pattern_Click(1);
    EXPECT_TRUE(Page().State().addVisible) << "a delete click without a row brings it back";
    Delete("B");
    EXPECT_TRUE(Page().State().addVisible);

    // Deleting while a new name is typed abandons the entry and deletes nothing.
    Page().Img_Pattern_Click(0);
    // No Enter follows, so the entry is still open when the delete image is clicked.
    Page().SetNameText("C");
    Page().Img_Pattern_Click(1);
    EXPECT_FALSE(Page().State().nameBoxVisible);
    EXPECT_THAT(Ids(), ElementsAre("1:A"));
}

// The settings that name user patterns after a deletion and a rename, on
// plain values: walls (by name, only with several monitors), full-screen
// sequences (by id, renumbered to the compacted list) and the start
// settings (by name), each saved only when it changed.
#include "common/config/PatternReferences.h"

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"

#include <gmock/gmock.h>

#include <map>

using patternrefs::PatternRefs;
using ::testing::ElementsAre;

namespace {

// Records what the reference code does instead of touching a database. The pointers in refs lead
// to the members walls and start, and the callbacks note each save in savedWalls, saved or
// startSaves, so a test can check both the new values and which of them were written.
class RefsTest : public ::testing::Test {
protected:
    RefsTest() {
        before = {{"ann", 1, 4, "", "A"}, {"ann", 2, 4, "", "B"}, {"ann", 3, 4, "", "C"}};
        // One start kind for each of the three full-screen windows. A deletion that ends a
        // window's sequence turns its 3 into 0.
        start.FullScreenSEQ = {3, 3, 3};
        refs.walls = &walls;
        refs.start = &start;
        refs.monitorCount = 2;
        refs.fullScreenWindows = 3;
        refs.loadFullscreen = [this](int16_t f) {
            SEQByPatternInfo r;
            r.UserName = "ann";
            r.FullscreenID = f;
            r.DurationTime = 20;
            // A window without an entry in lists is loaded with an empty PatternList, so a test
            // sets just the windows it is about.
            if (auto it = lists.find(f); it != lists.end()) r.PatternList = it->second;
            return r;
        };
        refs.saveWall = [this](int16_t w) { savedWalls.push_back(w); };
        refs.saveFullscreen = [this](const SEQByPatternInfo& r) { saved[r.FullscreenID] = r; };
        refs.saveStart = [this] { ++startSaves; };
        refs.log = [this](const std::string& d) { logs.push_back(d); };
    }
    // `name` deleted from `before`: the list compacted as the page does it.
    void Delete(const std::string& name) {
        // Ids are places in the list counted from 1, so those behind the deleted pattern move down
        // by one. Deleting B from A=1, B=2, C=3 passes id 2 and an after list of A=1, C=2. A name
        // that is not in before would pass id 0.
        std::vector<PatternInfo> after;
        int16_t id = 0;
        for (const PatternInfo& p : before) {
            if (p.sName == name) {
                id = p.iID;
                continue;
            }
            after.push_back(p);
            after.back().iID = int16_t(after.size());
        }
        patternrefs::CheckPatternStatus(id, name, before, after, refs);
    }
    static VideoWallInfo Wall(const std::string& shown, const std::string& list) {
        VideoWallInfo w;
        w.sDS_Pattern = shown;
        w.sSEQPatternList = list;
        w.iDS_FixDisplayMode = 1;
        w.iSplit = 16;
        return w;
    }

    std::vector<PatternInfo> before;
    std::vector<VideoWallInfo> walls;
    DefaultStartInfo start;
    std::map<int16_t, std::string> lists;
    std::map<int16_t, SEQByPatternInfo> saved;
    std::vector<int16_t> savedWalls;
    int startSaves = 0;
    std::vector<std::string> logs;
    PatternRefs refs;
};

}  // namespace

TEST_F(RefsTest, FullScreenListsLoseTheIdAndFollowTheCompaction) {
    lists = {{0, "1,2,3"}, {1, "3,2"}, {2, ""}};
    // Window 0: "1,2,3" loses 2, then 3 becomes 2, giving "1,2". Window 1: "3,2" is left with one
    // entry, so its list is cleared and its start kind drops to 0. Window 2 had no list and keeps
    // kind 3.
    Delete("B");
    ASSERT_EQ(saved.size(), 2u) << "the empty list is skipped";
    EXPECT_EQ(saved[0].PatternList, "1,2");
    EXPECT_EQ(saved[0].DurationTime, 20) << "the other columns go through";
    EXPECT_EQ(saved[1].PatternList, "") << "one entry left is no sequence";
    EXPECT_THAT(start.FullScreenSEQ, ElementsAre(3, 0, 3));
    EXPECT_EQ(startSaves, 0) << "the start kind is saved with the start settings";
}

TEST_F(RefsTest, DeletingTheFirstRenumbersEveryIdAndTheLastNone) {
    lists = {{0, "2,3"}, {1, "1,2"}};
    // Ids 2 and 3 become 1 and 2, so "2,3" is saved as "1,2" although it never named the deleted
    // pattern.
    Delete("A");
    EXPECT_EQ(saved[0].PatternList, "1,2");
    EXPECT_EQ(saved[1].PatternList, "") << "1 went; 2 became 1 alone";

    // saved still holds the records of the first deletion; without the clear the check for no
    // saves would fail.
    saved.clear();
    lists = {{0, "1,2"}};
    Delete("C");
    EXPECT_TRUE(saved.empty()) << "nothing renumbered, nothing saved";
}

TEST_F(RefsTest, AnEntryThatIsNoNumberIsDroppedAndLogged) {
    lists = {{0, "1,x,3,2"}};
    // The x is dropped, 2 is the deleted id and 3 becomes 2, so "1,x,3,2" ends as "1,2" and still
    // counts as a sequence.
    Delete("B");
    EXPECT_EQ(saved[0].PatternList, "1,2");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("\"x\""), std::string::npos);
}

TEST_F(RefsTest, WallsLoseTheNameAndFallBackWhenTheirSequenceEnds) {
    // The first wall shows B and keeps two entries after losing it. The second is left with C
    // alone, so its sequence ends and the display mode goes from 1 to 0 and the split from 16 to
    // 9. The third has a one-entry list and a shown name that differs from B in letter case.
    walls = {Wall("B", "A,C,B"), Wall("", "B,C"), Wall("b", "A")};
    Delete("B");
    EXPECT_EQ(walls[0].sDS_Pattern, "");
    EXPECT_EQ(walls[0].sSEQPatternList, "A,C");
    EXPECT_EQ(walls[1].sSEQPatternList, "");
    EXPECT_EQ(walls[1].iDS_FixDisplayMode, 0);
    EXPECT_EQ(walls[1].iSplit, 9);
    EXPECT_EQ(walls[2].sDS_Pattern, "b") << "names compare exactly";
    EXPECT_EQ(walls[2].sSEQPatternList, "") << "emptied in memory";
    EXPECT_THAT(savedWalls, ElementsAre(0, 1)) << "the wall that never named it waits for its next save";

    walls = {Wall("B", "B,C")};
    savedWalls.clear();
    // With one monitor the wall settings are left alone, even though this wall names B twice.
    refs.monitorCount = 1;
    Delete("B");
    EXPECT_EQ(walls[0].sDS_Pattern, "B");
    EXPECT_EQ(walls[0].sSEQPatternList, "B,C");
    EXPECT_TRUE(savedWalls.empty()) << "one monitor: no walls";
}

TEST_F(RefsTest, StartSettingsLoseTheNameAndTheirPatternSequence) {
    // The lower-case b is another name and stays. The list "A,B" is left with one entry, so it is
    // cleared and the mode goes from 2 to 0, with one save for the whole change.
    start.sStartPatternName = "b";
    start.iSEQMode = 2;
    start.sSEQPatternList = "A,B";
    Delete("B");
    EXPECT_EQ(start.sStartPatternName, "b") << "letter case kept";
    EXPECT_EQ(start.sSEQPatternList, "");
    EXPECT_EQ(start.iSEQMode, 0);
    EXPECT_EQ(startSaves, 1);

    // Losing C from "A,C,B" leaves two entries, enough for a sequence, so the mode stays 1.
    // startSaves counts on from the first deletion and reaches 2.
    start.sStartPatternName = "C";
    start.iSEQMode = 1;
    start.sSEQPatternList = "A,C,B";
    Delete("C");
    EXPECT_EQ(start.sStartPatternName, "");
    EXPECT_EQ(start.sSEQPatternList, "A,B");
    EXPECT_EQ(start.iSEQMode, 1);
    EXPECT_EQ(startSaves, 2);
}

TEST_F(RefsTest, ARenameFollowsEveryReferenceByName) {
    // Wall 0 names B as shown pattern and in its list, yet is saved once; wall 1 does not name B
    // and is not saved.
    walls = {Wall("B", "A,B"), Wall("A", "A,C")};
    start.sStartPatternName = "B";
    start.sSEQPatternList = "B,C";
    // Full-screen lists hold ids, and a rename does not move a pattern in the list, so there is
    // nothing to rewrite here.
    lists = {{0, "1,2"}};
    patternrefs::RenamePatternReferences("B", "Bee", refs);
    EXPECT_EQ(walls[0].sDS_Pattern, "Bee");
    EXPECT_EQ(walls[0].sSEQPatternList, "A,Bee");
    EXPECT_EQ(walls[1].sSEQPatternList, "A,C");
    EXPECT_THAT(savedWalls, ElementsAre(0));
    EXPECT_EQ(start.sStartPatternName, "Bee");
    EXPECT_EQ(start.sSEQPatternList, "Bee,C");
    EXPECT_EQ(startSaves, 1);
    EXPECT_TRUE(saved.empty()) << "ids stay";

    patternrefs::RenamePatternReferences("Bee", "Bee", refs);
    EXPECT_EQ(startSaves, 1) << "an unchanged name saves nothing";
}

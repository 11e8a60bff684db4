// The live grid's first layout from the login user's start-up settings, on
// the grid fixture: recorder 0 holds eight cameras, of which slot 2 is above
// the login group's rights.
#include "client/grid/LiveGridStart.h"

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/PatternInfo.h"
#include "tests/client/grid/GridFixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace gridtest {
namespace {

using ::testing::ElementsAreArray;

// The camera table, monitor count and pattern table are globals, so SetUp fills them before each
// test, and the patterns are cleared again afterwards.
class StartTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        g_MonitorCount = 1;
        std::vector<Slot> cams = Slots(0, 0, 8);
        // The slot stays configured and only its viewing right is too low. Paging therefore passes
        // over channel 2, while a list that names it leaves that tile empty.
        cams[2].power = 1;  // the group may not view it
        AddRecorder(0, 16, cams);
        // Counted after the recorder is added, because paging works from this total: seven
        // viewable channels here, not eight.
        grid.CountTotalCH();
        g_PatternInfo.assign(1, PatternInfo{});
    }
    void TearDown() override {
        g_PatternInfo.clear();
        GridTest::TearDown();
    }
    int VisibleFrames() {
        int n = 0;
        for (int i = 0; i < livegrid::kTiles; ++i) n += grid.Frame(i).visible;
        return n;
    }
};

// The tail of a 64-entry channel list, with a leading comma so that it can follow the entries
// already written. Minus1From(9) gives 55 entries, which complete a list of nine.
std::string Minus1From(int from) {
    std::string s;
    for (int i = from; i < 64; ++i) s += ",-1";
    return s;
}

TEST_F(StartTest, TheSettingsGiveTheFirstLayout) {
    struct Case {
        const char* name;
        // Applied on top of the new row's values, so a case names just the fields in which it
        // differs.
        std::function<void(DefaultStartInfo&)> settings;
        // Left empty, the table keeps its single blank entry.
        std::vector<PatternInfo> patterns;
        int16_t split;
        std::vector<int32_t> channels;  // tiles 0 .. split - 1
        bool listLayout;
    };
    // Seven viewable channels on sixteen tiles: channel 3 moves up to tile 2, and the last nine
    // tiles stay empty.
    const std::vector<int32_t> paged16{0, 1, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const std::vector<Case> cases = {
        {"no row: the new row's values", [](DefaultStartInfo&) {}, {}, 16, paged16, false},
        {"kind 0 in split 4", [](DefaultStartInfo& d) { d.iStartSplit = 4; }, {}, 4, {0, 1, 3, 4}, false},
        {"kind 0 in a split that is none",
         [](DefaultStartInfo& d) { d.iStartSplit = 5; },
         {},
         16,
         paged16,
         false},
        {"main viewer not opened at start",
         [](DefaultStartInfo& d) {
             // With this at 0 the saved-layout kind set below has no effect: the grid pages
             // through the channels in split 6 from iStartSplit.
             d.iForm_MainViewer = 0;
             d.iStartSplit = 6;
             d.iFixDisplayMode = 2;
         },
         {},
         6,
         {0, 1, 3, 4, 5, 6},
         false},
        {"saved layout of split 9",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 2;
             d.iLastSplit = 9;
             // The entry "x" is no channel number, so tile 6 ends up empty just like tile 2 with
             // its "-1", and the entries after it keep their places.
             d.MVChannel = "7,6,-1,5,4,3,x,1,0" + Minus1From(9);
         },
         {},
         9,
         {7, 6, -1, 5, 4, 3, -1, 1, 0},
         true},
        {"saved layout all -1 on split 4",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 2;
             d.iLastSplit = 4;
         },
         {},
         4,
         {0, 1, -1, 3},  // slot 2 is built into the list; the group may not view it
         true},
        {"empty saved layout",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 2;
             d.iLastSplit = 6;
             d.MVChannel.clear();
         },
         {},
         6,
         {-1, -1, -1, -1, -1, -1},
         true},
        {"saved split that is none",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 2;
             d.iLastSplit = 7;
         },
         {},
         16,
         paged16,
         false},
        {"pattern named twice: the first",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 1;
             // The second "Gate" would give split 1 with channel 0, so split 4 shows that the
             // search stops at the first match.
             d.sStartPatternName = "Gate";
         },
         {{"u", 1, 9, "9", "Yard"}, {"u", 2, 4, "5,4,3,1", "Gate"}, {"u", 3, 1, "0", "Gate"}},
         4,
         {5, 4, 3, 1},
         true},
        {"pattern names compared exactly",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 1;
             d.sStartPatternName = "gate";
         },
         {{"u", 2, 4, "5,4,3,1", "Gate"}},
         16,
         paged16,
         false},
        {"vanished pattern",
         [](DefaultStartInfo& d) {
             d.iFixDisplayMode = 1;
             d.sStartPatternName = "Gone";
         },
         {{"u", 2, 4, "5,4,3,1", "Gate"}},
         16,
         paged16,
         false},
        {"no pattern name",
         [](DefaultStartInfo& d) { d.iFixDisplayMode = 1; },
         {{"u", 2, 4, "5,4,3,1", "Gate"}},
         16,
         paged16,
         false},
        {"unknown kind", [](DefaultStartInfo& d) { d.iFixDisplayMode = 3; }, {}, 16, paged16, false},
        {"live sequence start",
         [](DefaultStartInfo& d) {
             d.bFixStart = 0;
             d.bSEQStart = -1;
             // Split 4 must not be used: the sequence start goes to split 16 even when no callback
             // is passed.
             d.iStartSplit = 4;
         },
         {},
         16,
         paged16,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.ChangeSplitMode(0, true, 0, 64);  // whatever the tiles showed before
        // Paging continues from these positions, so without the reset a case could begin at a
        // later channel than the first.
        grid.iSplitMode = grid.iPrevSplit = 0;
        grid.lNextCH = grid.lStartCH = 0;
        if (!c.patterns.empty()) g_PatternInfo = c.patterns;
        DefaultStartInfo start = Module_DB_Access::NewDefaultStart();
        c.settings(start);
        livegrid::CheckDefaultStart(grid, start);
        EXPECT_EQ(grid.iSplitMode, c.split);
        // The start layout also becomes the remembered split, which a layout made with a false
        // second argument would leave alone.
        EXPECT_EQ(grid.iPrevSplit, c.split);
        EXPECT_EQ(VisibleFrames(), c.split);
        EXPECT_THAT(Channels(c.split), ElementsAreArray(c.channels));
        // The flag holds -1 for true, hence the comparison with 0.
        EXPECT_EQ(grid.bListLayout != 0, c.listLayout);
        // Puts the blank table back so that one case's patterns can't be found by the next.
        g_PatternInfo.assign(1, PatternInfo{});
    }
}

// The builder goes by configuration, not by rights: channel 2 is in the list although the group
// may not view it. Channel 64 is slot 0 of recorder 1, as each recorder spans 64 numbers. The "-1"
// tail starts at the split, not at the number of channels found, so split 4 without cameras gives
// 60 entries rather than 64.
TEST_F(StartTest, TheSavedLayoutOfNoChannelIsBuiltFromTheFirstConfiguredChannels) {
    struct Case {
        int16_t lastSplit;
        int recorders;  // with cameras
        std::string want;
    };
    const std::vector<Case> cases = {
        {4, 1, "0,1,2,3" + Minus1From(4)},
        // Channels of a later recorder follow; fewer than the split leaves
        // the rest of its tiles to the "-1" entries.
        {9, 2, "0,1,2,3,4,5,6,7,64" + Minus1From(9)},
        {4, 0, "-1" + Minus1From(5)},
    };
    for (const Case& c : cases) {
        // SetUp has already filled recorder 0, which would spoil the case without cameras.
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        if (c.recorders > 0) AddRecorder(0, 16, Slots(0, 0, 8));
        if (c.recorders > 1) AddRecorder(1, 4, Slots(1, 0, 1));
        DefaultStartInfo start;
        start.iLastSplit = c.lastSplit;
        livegrid::BuildDefaultCHList(start);
        EXPECT_EQ(start.MVChannel, c.want) << c.lastSplit << " / " << c.recorders;
    }
}

TEST_F(StartTest, TheSequenceStartOpensSplit16AndHandsOverTheSettings) {
    DefaultStartInfo start = Module_DB_Access::NewDefaultStart();
    start.bFixStart = 0;
    start.bSEQStart = -1;
    start.iSEQMode = 1;
    // A value the settings don't hold, so the last check fails if the callback never runs.
    int16_t handedMode = -1;
    // The callback has to run before CheckDefaultStart returns, since its result is checked
    // straight afterwards.
    livegrid::CheckDefaultStart(grid, start, {[&](const DefaultStartInfo& d) {
                                    EXPECT_EQ(grid.iSplitMode, 16) << "split 16 first";
                                    handedMode = d.iSEQMode;
                                }});
    EXPECT_EQ(handedMode, 1);
}

}  // namespace
}  // namespace gridtest

// Binding a wall window to its wall: its monitor, caption, opening line and
// open flag, and the start layout its record asks for.
#include "tests/client/wall/WallFixture.h"

#include "client/viewer/ViewerGlobals.h"

#include <gmock/gmock.h>

namespace walltest {
namespace {

using ::testing::ElementsAre;

class WallStartTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        // Recorder 1: channels 0-5 configured; recorder 3: channels 2-9.
        AddRecorder(0, 16, Slots(0, 0, 6));
        AddRecorder(2, 16, Slots(2, 2, 8));
        AddPattern("Doors", 4, "130,-1,3,5");
        AddPattern("Yard", 6, "1,2,3,4,5,128");
    }
};

TEST_F(WallStartTest, TheSecondWallTakesMonitorThreeItsCaptionAndItsOpeningLine) {
    logic->SetVideoWallIndex(2);
    EXPECT_EQ(logic->VideoWallIndex(), 1);
    ASSERT_EQ(view.placed.size(), 1U);
    EXPECT_EQ(view.placed[0].lLeft, 3840);
    EXPECT_EQ(std::pair(logic->iWallWidth, logic->iWallHeight), (std::pair<int16_t, int16_t>(1920, 1080)));
    EXPECT_EQ(view.caption, "Video Wall 3");
    EXPECT_THAT(systemLog, ElementsAre("alice: Open VideoWall 3"));
    EXPECT_EQ(g_VideoWallOpen, (std::vector<int16_t>{0, -1}));
    EXPECT_EQ(PaneTable(1).lConnectRet[8], -1);
    EXPECT_TRUE(logs.empty()) << logs.front();

    // With the main viewer loaded, the line goes through its system log.
    std::vector<std::string> viewer;
    g_bFormOpen[kFormOpenMainViewer] = -1;
    logic = MakeLogic([&viewer](const std::string& text) {
        viewer.push_back(text);
        return true;
    });
    logic->SetVideoWallIndex(1);
    EXPECT_THAT(viewer, ElementsAre("Open VideoWall 2"));
    EXPECT_EQ(systemLog.size(), 1U);
}

struct StartCase {
    const char* what;
    std::function<void(VideoWallInfo&)> record;
    int16_t splitTmp;
    std::vector<int32_t> cells;    // entries 0-8 of the record after the start
    std::vector<int32_t> waiting;  // the panes' channels for the connect timer
    size_t logLines;
};

TEST_F(WallStartTest, EachStartLayoutGivesItsSplitCellsAndWaitingPanes) {
    const std::vector<int32_t> firstNine{0, 1, 2, 3, 4, 5, 130, 131, 132};
    const StartCase cases[] = {
        {"no row: split 9 of the first nine configured channels", [](VideoWallInfo&) {}, 9, firstNine,
         firstNine, 0},
        {"split mode, split 4",
         [](VideoWallInfo& r) { r.iSplit = 4; },
         4,
         {0, 1, 2, 3, -1, -1, -1, -1, -1},
         {0, 1, 2, 3, -1, -1, -1, -1, -1},
         0},
        {"pattern mode",
         [](VideoWallInfo& r) {
             r.iDS_FixDisplayMode = 1;
             r.sDS_Pattern = "Doors";
         },
         4,
         {130, -1, 3, 5, -1, -1, -1, -1, -1},
         {130, -1, 3, 5, -1, -1, -1, -1, -1},
         0},
        {"pattern mode, the pattern deleted: split mode with the record's split",
         [](VideoWallInfo& r) {
             r.iSplit = 4;
             r.iDS_FixDisplayMode = 1;
             r.sDS_Pattern = "Gone";
         },
         4,
         {0, 1, 2, 3, -1, -1, -1, -1, -1},
         {0, 1, 2, 3, -1, -1, -1, -1, -1},
         0},
        {"keep exit layout, last split 16: the first nine cells as stored",
         [](VideoWallInfo& r) {
             r.iDS_FixDisplayMode = 2;
             r.iLastSplit = 16;
             for (int i = 0; i < 16; ++i) r.Channel[size_t(i)] = i % 2 ? -1 : 130 + i / 2;
         },
         16,
         {130, -1, 131, -1, 132, -1, 133, -1, 134},
         {130, -1, 131, -1, 132, -1, 133, -1, 134},
         0},
        {"sequence mode: no split until the sequence shows a pattern",
         [](VideoWallInfo& r) {
             r.iDS_DisplayMode = 1;
             r.sSEQPatternList = "Doors,Yard";
             r.Channel[0] = 3;
         },
         0,
         {3, -1, -1, -1, -1, -1, -1, -1, -1},
         std::vector<int32_t>(9, -1),
         0},
        {"a sequence of one pattern starts in split mode",
         [](VideoWallInfo& r) {
             r.iDS_DisplayMode = 1;
             r.sSEQPatternList = "Doors, ";
         },
         9, firstNine, firstNine, 1},
        {"a display mode that is neither starts in split mode",
         [](VideoWallInfo& r) {
             r.iDS_DisplayMode = 2;
             r.iSplit = 4;
         },
         4,
         {0, 1, 2, 3, -1, -1, -1, -1, -1},
         {0, 1, 2, 3, -1, -1, -1, -1, -1},
         1},
    };
    for (const StartCase& c : cases) {
        Record() = Module_DB_Access::DefaultVideoWall(0);
        c.record(Record());
        logs.clear();
        const int16_t split = Record().iSplit;
        logic = MakeLogic();
        logic->SetVideoWallIndex(1);
        EXPECT_EQ(logic->SplitTmp(), c.splitTmp) << c.what;
        EXPECT_EQ(Nine(Record().Channel), c.cells) << c.what;
        EXPECT_EQ(PaneChannels(), c.waiting) << c.what;
        EXPECT_EQ(Shown(), First(c.splitTmp == 0 ? 1 : c.splitTmp)) << c.what;
        EXPECT_EQ(logs.size(), c.logLines) << c.what;
        EXPECT_EQ(Record().iSplit, split) << c.what << ": the start leaves the record's split";
    }
}

TEST_F(WallStartTest, SplitModeBeyondTheConfiguredChannelsKeepsTheStoredEntries) {
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    AddRecorder(1, 16, Slots(1, 7, 2));
    for (int i = 0; i < kPanes; ++i) Record().Channel[size_t(i)] = 500 + i;
    logic->SetVideoWallIndex(1);
    EXPECT_EQ(Nine(Record().Channel), (std::vector<int32_t>{71, 72, 502, 503, 504, 505, 506, 507, 508}));
    // Channels without a camera address wait for nothing and show their numbers.
    EXPECT_EQ(PaneChannels(), (std::vector<int32_t>{71, 72, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Texts()[2], "3");
}

TEST_F(WallStartTest, InSequenceModeEveryTileCarriesItsNumberAndNothingConnects) {
    Record().iDS_DisplayMode = 1;
    Record().sSEQPatternList = "Doors,Yard";
    logic->SetVideoWallIndex(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(panes[8]->osdColour, (std::array<int32_t, 6>{30, 30, 30, -1, -1, -1}));
    EXPECT_EQ(Tile(8)->lOsdSize(), 24);
    // Tile 0 stays at its design place: nothing was laid out.
    EXPECT_EQ(logic->Place(0), livegrid::PanePlace{});
    Tick(3);
    EXPECT_TRUE(ConnectedPanes().empty());
}

TEST_F(WallStartTest, ASplitThatIsNoneOfTheNineChangesNothing) {
    Bind();
    const auto before = Shown();
    const livegrid::PanePlace place = logic->Place(4);
    for (int16_t split : {2, 0, -1, 100}) {
        logic->ChangeSplitMode(split, 0);
        EXPECT_EQ(logic->SplitTmp(), 9) << split;
        EXPECT_EQ(Shown(), before) << split;
        EXPECT_EQ(logic->Place(4), place) << split;
    }
    // Split 1 shows tile 0, whatever pane is asked for.
    logic->ChangeSplitMode(1, 5);
    EXPECT_EQ(Shown(), First(1));
    EXPECT_EQ(logic->Place(0), (livegrid::PanePlace{0, 0, 1920, 1080, {0, 0, 1920, 1080}}));
}

}  // namespace
}  // namespace walltest

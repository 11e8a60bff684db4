// Drops on tiles and single view on the call-logging streaming control:
// tile swaps, the device tree's root, recorder and channel nodes, refusals
// (live sequence, rights, data that is not ours) and the double click.
#include "tests/client/grid/TilesFixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace gridtest {
namespace {

using ::testing::ElementsAre;
using namespace livegrid;

DragSource TileSource(int16_t index) {
    return {"Video", index, {}};
}

DragSource TreeNode(const std::string& key) {
    return {"TreeDeviceList", -1, key};
}

class DropTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        // Recorder 0: channels 0 to 3, 2 out of the group's view; recorder
        // 1: five channels in slots 1, 2, 4, 6, 7; recorder 2: slots 2 and 5.
        AddRecorder(0, 8, {{0, 0}, {0, 1}, {0, 2, 1, "Vault"}, {0, 3}});
        AddRecorder(1, 10, {{1, 1}, {1, 2}, {1, 4}, {1, 6}, {1, 7}});
        AddRecorder(2, 8, {{2, 2}, {2, 5}});
        AddRecorder(3, 4, {});
        grid.CountTotalCH();
        Show(4, "0,1,-1,3");
        dravik.ClearCalls();
    }

    // The tile's state, for a table: channel, title, icons shown, mark.
    struct TileView {
        int32_t channel;
        std::string caption;
        bool icons;
        int16_t connected;
        bool operator==(const TileView&) const = default;
    };
    TileView View(int tile) {
        return {Channels(tile + 1).back(), grid.Frame(tile).caption, grid.Frame(tile).iconsVisible,
                grid.TileState().g_TileConnected[size_t(tile)]};
    }
};

TEST_F(DropTest, ATileOntoAnEmptyTileMovesItsChannel) {
    grid.SetStateMark(1, kMarkVideo);
    T().Video_DragDrop(2, TileSource(1));
    EXPECT_EQ(View(2), (TileView{1, "Zelm1 CH 2-Cam", true, 0}));
    EXPECT_EQ(View(1), (TileView{-1, "", false, 0}));
    EXPECT_EQ(grid.Frame(1).stateColour, kMarkNoStream);
    EXPECT_EQ(Tile(1)->sOsdString(), "2");
    EXPECT_EQ(Tile(2)->sOsdString(), "3");
    EXPECT_EQ(panes[1]->osdColour, (std::array<int32_t, 6>{30, 30, 30, -1, -1, -1}));
    EXPECT_EQ(Disconnected(), std::vector<int>{1});  // the empty tile had no stream
    EXPECT_EQ(grid.iSplitMode, 4);
}

TEST_F(DropTest, TwoChannelsSwapAndTheOtherTilesStay) {
    T().Video_DragDrop(0, TileSource(3));
    EXPECT_EQ(View(0), (TileView{3, "Zelm1 CH 4-Cam", true, 0}));
    EXPECT_EQ(View(3), (TileView{0, "Zelm1 CH 1-Cam", true, 0}));
    EXPECT_THAT(Disconnected(), ElementsAre(0, 3));
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{3, 1, -1, 0}));
    // A tile dropped on itself changes nothing.
    dravik.ClearCalls();
    T().Video_DragDrop(1, TileSource(1));
    EXPECT_TRUE(dravik.Calls().empty());
}

// A channel the group may not view leaves the tile it would go to empty,
// not blank with the channel it had.
TEST_F(DropTest, AChannelOutOfViewLeavesItsNewTileEmpty) {
    grid.TileState().g_TileConnected[0] = -1;
    g_UserGroup[0].iPower = 5;  // channel 0 (level 9) stays in view; raise channel 1's bar
    g_ZelmInfo[0].iPower[1] = 4;
    T().Video_DragDrop(0, TileSource(1));
    EXPECT_EQ(View(1), (TileView{0, "Zelm1 CH 1-Cam", true, 0}));
    EXPECT_EQ(View(0), (TileView{-1, "", false, 0}));

    T().Video_DragDrop(3, TreeNode("CH0002"));  // level 1: out of view
    EXPECT_EQ(View(3), (TileView{-1, "", false, 0}));
    EXPECT_EQ(Tile(3)->sOsdString(), "4");
}

TEST_F(DropTest, AChannelNodeGoesIntoTheTileHitEvenWhenShownElsewhere) {
    T().Video_DragDrop(2, TreeNode("CH0000"));
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 0, 3}));
    EXPECT_EQ(View(2), (TileView{0, "Zelm1 CH 1-Cam", true, 0}));
    T().Video_DragDrop(1, TreeNode(std::string("CH") + "0070"));  // recorder 1, slot 6
    EXPECT_EQ(View(1), (TileView{70, "Zelm2 CH 7-Cam", true, 0}));
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.lPageZelm, -1);
}

// A recorder with five channels gives split 6, from its first channel,
// and paging stays on it; the root gives split 16 over all recorders.
TEST_F(DropTest, RecorderAndRootNodesLayTheGridOut) {
    T().Video_DragDrop(3, TreeNode("S0001"));
    EXPECT_EQ(grid.iSplitMode, 6);
    EXPECT_EQ(grid.iPrevSplit, 6);
    EXPECT_EQ(grid.lPageZelm, 1);
    EXPECT_EQ(grid.lPageZelmStart, Gc(1, 1));
    EXPECT_EQ(grid.lPageZelmCH, 5);
    EXPECT_EQ(Channels(6), (std::vector<int32_t>{Gc(1, 1), Gc(1, 2), Gc(1, 4), Gc(1, 6), Gc(1, 7), -1}));
    grid.ImageSplit_Click(1);  // split 4 within recorder 1
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{Gc(1, 1), Gc(1, 2), Gc(1, 4), Gc(1, 6)}));

    T().Video_DragDrop(0, TreeNode("S0002"));
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(Channels(2), (std::vector<int32_t>{Gc(2, 2), Gc(2, 5)}));

    T().Video_DragDrop(0, TreeNode("Root"));
    EXPECT_EQ(grid.iSplitMode, 16);
    EXPECT_EQ(grid.iPrevSplit, 16);
    EXPECT_EQ(grid.lPageZelm, -1);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 3, Gc(1, 1)}));
    EXPECT_TRUE(logs.empty());
}

// Data that is not ours, or names nothing configured, changes nothing and
// leaves one log line; in the live sequence every drop and double click is
// refused without a word.
TEST_F(DropTest, RefusedDropsChangeNothing) {
    const auto before = Channels(4);
    const DragSource refused[] = {
        {"text/plain", -1, "CH0001"},
        TileSource(70),
        TreeNode("X1"),
        TreeNode("CH0005"),
        TreeNode("CH99999"),
        TreeNode("CHabc"),
        TreeNode("S0003"),
        TreeNode("S0009"),
        TreeNode("S0016"),
    };
    for (const DragSource& source : refused) T().Video_DragDrop(1, source);
    EXPECT_EQ(logs.size(), std::size(refused));
    EXPECT_EQ(Channels(4), before);
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.lPageZelm, -1);
    EXPECT_TRUE(dravik.Calls().empty());

    logs.clear();
    grid.bSEQEnter = -1;
    T().Video_DragDrop(0, TileSource(1));
    T().Video_DragDrop(0, TreeNode("Root"));
    T().Video_DragDrop(0, TreeNode("CH0001"));
    T().Video_DblClick(0);
    EXPECT_EQ(Channels(4), before);
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_TRUE(logs.empty());
}

// A double click on the third tile of 5, nothing, 130, 7 shows 130 alone;
// the next brings the four back; a channel dropped meanwhile is not kept.
TEST_F(DropTest, DoubleClickIntoSingleViewAndBack) {
    AddRecorder(0, 8, Slots(0, 5, 3));
    Show(4, "5,-1,130,7");
    T().Video_DblClick(1);  // an empty tile
    EXPECT_EQ(grid.iSplitMode, 4);
    T().Video_DblClick(2);
    EXPECT_EQ(grid.sSingleViewList, "5,-1,130,7");
    EXPECT_EQ(grid.iSplitMode, 1);
    EXPECT_EQ(grid.iPrevSplit, 4);
    EXPECT_EQ(grid.bSingleView, -1);
    EXPECT_EQ(Channels(1), std::vector<int32_t>{130});
    T().Video_DragDrop(0, TreeNode("CH0001"));
    EXPECT_EQ(Channels(1), std::vector<int32_t>{1});
    T().Video_DblClick(0);
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.bSingleView, 0);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{5, -1, 130, 7}));

    // A recorder with one channel gives split 1, which becomes the split to
    // return to: a double click then does nothing.
    AddRecorder(4, 4, {{4, 3}});
    T().Video_DragDrop(0, TreeNode("S0004"));
    EXPECT_EQ(grid.iSplitMode, 1);
    T().Video_DblClick(0);
    EXPECT_EQ(grid.iSplitMode, 1);
    EXPECT_EQ(Channels(1), std::vector<int32_t>{Gc(4, 3)});
}

// A tile may be dragged when it shows a channel in a split of several
// tiles, outside the live sequence, not under PTZ control, without digital
// PTZ on its channel.
TEST_F(DropTest, WhichTilesMayBeDragged) {
    struct Case {
        const char* what;
        std::function<void()> set;
        int16_t tile;
        bool may;
    };
    const Case cases[] = {
        {"a channel", [] {}, 0, true},
        {"an empty tile", [] {}, 2, false},
        {"the live sequence", [this] { grid.bSEQEnter = -1; }, 0, false},
        {"split 1", [this] { grid.iSplitMode = 1; }, 0, false},
        {"under PTZ control", [this] { panes[0]->SetTag("1"); }, 0, false},
        {"digital PTZ", [this] { T().bDigitalPTZ[0][0] = -1; }, 0, false},
    };
    for (const Case& c : cases) {
        grid.bSEQEnter = 0;
        grid.iSplitMode = 4;
        panes[0]->SetTag("");
        T().bDigitalPTZ[0][0] = 0;
        c.set();
        EXPECT_EQ(T().MayDragTile(c.tile), c.may) << c.what;
    }
    EXPECT_EQ(LiveTiles::Video_DragOver(TileSource(1)), LiveTiles::kTileDragPicture);
    EXPECT_EQ(LiveTiles::Video_DragOver(TreeNode("Root")), 0);
}

}  // namespace
}  // namespace gridtest

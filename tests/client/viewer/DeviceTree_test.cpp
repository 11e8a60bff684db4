// The device tree on fakes: its nodes, keys and captions; which presses and
// moves start a drag and what it carries; foreign drag data; a tile dropped
// on the tree.
#include "client/viewer/DeviceTree.h"

#include "tests/client/viewer/ViewerFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using namespace mainviewer;

TEST(DeviceTreeNodes, KeysCaptionsPicturesAndOpenNodes) {
    // Slots 0, 2 and 5: the keys keep the slot numbers.
    AddRecorder(0, 0, {}, "Empty");
    // The cameras are given as channel 5, then 1, but the nodes must come out in channel order.
    // Channel 6 gets a name below without an address and must have no node.
    AddRecorder(2, 8, {{5, false, "Lobby"}, {1, false, ""}}, "Office");
    g_ZelmInfo[2].iZelm_Num = 3;
    g_ZelmInfo[2].sSub_CH_Name[6] = "no address";
    // Changes only the number in the caption, to CH:6; the key still comes from the array position
    // 5. In the same way iZelm_Num shows in the recorder's caption, not in its key.
    g_ZelmInfo[2].iSub_Channel[5] = 6;
    AddRecorder(5, 2, {{0}});
    g_ZelmInfo[5].sZelm_DeviceType = "CaddowVorn";
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm740";

    const std::vector<TreeNode> nodes = DeviceTree::TreeDeviceList_Draw();
    // A recorder key is S with the four-digit slot. A channel key is CH with slot * 64 + channel:
    // 2 * 64 + 1 = 129, 2 * 64 + 5 = 133 and 5 * 64 + 0 = 320. The comparison covers the order
    // too, with channels directly after their recorder.
    const std::vector<TreeNode> expected{
        {"Root", "Caddow Feltmark", kPictureRoot, "", true},
        {"S0000", "NVR - 1 Empty", kPictureRecorder, "Root", false},
        {"S0002", "NVR - 3 Office", kPictureRecorder, "Root", false},
        {"CH0129", "CH:2-", kPictureChannel, "S0002", false},
        {"CH0133", "CH:6-Lobby", kPictureChannel, "S0002", false},
        {"S0005", "NVR - 6 Rec", kPictureVornRecorder, "Root", false},
        {"CH0320", "CH:1-Cam", kPictureChannel, "S0005", false},
    };
    EXPECT_EQ(nodes, expected);

    g_ZelmInfo = {};
    EXPECT_EQ(DeviceTree::TreeDeviceList_Draw(),
              (std::vector<TreeNode>{{"Root", "Caddow Feltmark", kPictureRoot, "", true}}));
}

TEST(DeviceTreeDrag, OnlyALeftPressAndAMoveOverThePressedNodeStartADrag) {
    livegrid::LiveGrid grid;
    DeviceTree tree(grid, {});
    // Right button, or both: no highlight, no drag.
    for (int button : {2, 3}) {
        tree.TreeDeviceList_MouseDown(button, "CH0133");
        EXPECT_FALSE(tree.TreeDeviceList_MouseMove(button, "CH0133"));
    }
    EXPECT_EQ(tree.highlighted, "");
    EXPECT_EQ(tree.Tag, "");

    // The order matters: the press stores the key in sTreeDownKey, and the move starts a drag only
    // when it is over that same key. MouseUp clears it, so a later move needs a new press.
    tree.TreeDeviceList_MouseDown(1, "CH0133");
    EXPECT_EQ(tree.highlighted, "CH0133");
    const auto drag = tree.TreeDeviceList_MouseMove(1, "CH0133");
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->key, "CH0133");
    EXPECT_EQ(drag->picture, kPictureChannel);
    EXPECT_EQ(tree.Tag, "CH0133");
    tree.TreeDeviceList_MouseUp();
    EXPECT_EQ(tree.sTreeDownKey, "");

    // A press on empty space, then a move onto a node: no drag.
    tree.TreeDeviceList_MouseDown(1, "");
    EXPECT_FALSE(tree.TreeDeviceList_MouseMove(1, "S0002"));
    // With the left button down, Tag takes the node under the pointer even when no drag starts, so
    // a filled Tag does not mean that a drag is running.
    EXPECT_EQ(tree.Tag, "S0002");
    for (auto [key, picture] : {std::pair{"Root", kPictureRoot}, {"S0002", kPictureRecorder}}) {
        tree.TreeDeviceList_MouseDown(1, key);
        EXPECT_EQ(tree.TreeDeviceList_MouseMove(1, key)->picture, picture);
    }
}

TEST(DeviceTreeDrag, DragDataReadsOnlyOurOwnFormats) {
    const auto node = ReadDragData(kTreeDragFormat, "CH0065");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->source, "TreeDeviceList");
    EXPECT_EQ(node->key, "CH0065");
    const auto tile = ReadDragData(kTileDragFormat, "12");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->source, "Video");
    EXPECT_EQ(tile->tile, 12);
    // A valid key under a foreign format is refused, and so is our own format with an empty or
    // wrongly prefixed key. Tile numbers run from 0 to 63 and must be digits to the end, which
    // rules out 64, -1 and 3a.
    for (const auto& [format, bytes] :
         std::vector<std::pair<std::string, std::string>>{{"text/plain", "CH0065"},
                                                          {kTreeDragFormat, ""},
                                                          {kTreeDragFormat, "X12"},
                                                          {kTileDragFormat, "64"},
                                                          {kTileDragFormat, "-1"},
                                                          {kTileDragFormat, "3a"}})
        EXPECT_FALSE(ReadDragData(format, bytes)) << format << " " << bytes;
}

// Writes the calls a drop should make into the shared record and keeps the channel, so that a
// second drop sees what the first one left. The PTZ, image and tag setters and the border drawing
// leave no trace, so a call to them would go unnoticed.
struct FakePane : livegrid::ITilePane {
    Record& rec;
    int32_t channel = -1;
    explicit FakePane(Record& r) : rec(r) {}
    int32_t lCurrentChannel() const override { return channel; }
    void SetlCurrentChannel(int32_t c) override {
        channel = c;
        rec.Note("channel " + std::to_string(c));
    }
    void CleanVideo() override { rec.Note("CleanVideo"); }
    void SetOsdColor(int32_t r, int32_t, int32_t, int32_t b, int32_t, int32_t) override {
        rec.Note("osd colour " + std::to_string(r) + " " + std::to_string(b));
    }
    void SetsOsdString(const std::string& t) override { rec.Note("osd " + t); }
    void SetlOsdSize(int32_t) override { rec.Note("osd size"); }
    bool bPtzMode() const override { return false; }
    void SetbPtzMode(bool) override {}
    bool bDigiPTZ_On() const override { return false; }
    void SetbDigiPTZ_On(bool) override {}
    bool bImageEnhanceOn() const override { return false; }
    void SetbImageEnhanceOn(bool) override {}
    bool bImageKeepRatio() const override { return false; }
    void SetbImageKeepRatio(bool) override {}
    void DrawVideoBorder(int32_t, int32_t, int32_t) override {}
    std::string Tag() const override { return {}; }
    void SetTag(const std::string&) override {}
};

// Returns the same pane for whatever tile number is asked. Tile calls and pane calls go into one
// Record, which lets the test check their order across both interfaces.
struct FakeTiles : TreeTiles {
    Record& rec;
    FakePane pane;
    explicit FakeTiles(Record& r) : rec(r), pane(r) {}
    livegrid::ITilePane* Pane(int) override { return &pane; }
    void HideTileIcons(int t) override { rec.Note("hide icons " + std::to_string(t)); }
    void SetTilePtzMode(int, bool on) override { rec.Note(std::string("ptz ") + (on ? "1" : "0")); }
    void DisconnectVideo(int t) override { rec.Note("DisconnectVideo " + std::to_string(t)); }
    void ClearTileTitle(int t) override { rec.Note("title " + std::to_string(t)); }
};

TEST(DeviceTreeDrop, ATileWithAChannelDroppedOnTheTreeIsEmptiedOnce) {
    Record rec;
    FakeTiles tiles(rec);
    livegrid::LiveGrid grid;
    LogLines logs;
    DeviceTree tree(grid, logs.Fn());
    grid.TileState().g_TileChannel[3] = 70;
    grid.SetStateMark(3, livegrid::kMarkVideo);
    // The pane's channel decides whether the tile counts as occupied: further down only this value
    // is set back to 70, while the grid still holds -1, and the drop goes to work again.
    tiles.pane.channel = 70;

    tree.TreeDeviceList_DragDrop({"TreeDeviceList", -1, "CH0001"}, tiles);
    EXPECT_TRUE(rec.calls.empty()) << "only tiles are taken";
    tree.TreeDeviceList_DragDrop({"Video", 3, ""}, tiles);
    // The video is disconnected before the pane is cleaned, and the pane's channel is set to -1
    // only after that. The text "osd 4" is the tile's number counted from 1, for tile 3.
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"hide icons 3", "ptz 0", "DisconnectVideo 3", "CleanVideo",
                                        "osd colour 30 -1", "osd 4", "osd size", "channel -1", "title 3"}));
    EXPECT_EQ(grid.TileState().g_TileChannel[3], -1);
    EXPECT_EQ(grid.Frame(3).stateColour, livegrid::kMarkNoStream);

    rec.calls.clear();
    tree.TreeDeviceList_DragDrop({"Video", 3, ""}, tiles);
    EXPECT_TRUE(rec.calls.empty()) << "the second drop finds the tile empty";

    // A failing step ends the drop after one log line.
    tiles.pane.channel = 70;
    // The disconnect comes before the pane is cleaned and its channel reset. When it fails,
    // CleanVideo is not reached (-1) and the pane keeps 70, so the tile still counts as occupied.
    rec.failOn = "DisconnectVideo 3";
    tree.TreeDeviceList_DragDrop({"Video", 3, ""}, tiles);
    EXPECT_THAT(logs.Of("Form_MainViewer - TreeDeviceList_DragDrop"), ::testing::SizeIs(1));
    EXPECT_EQ(rec.At("CleanVideo"), -1);
    EXPECT_EQ(tiles.pane.channel, 70);
}

}  // namespace
}  // namespace viewertest

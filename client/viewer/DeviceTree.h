// The TREE page of the main viewer's side panel without widgets: the device
// tree of every configured recorder and its configured channels, the drag
// of a node onto a live tile, and a tile dropped on the tree, which empties
// the tile.
//
// Keys tell the node: "Root" the top, "S" and the recorder slot in four
// digits, "CH" and the GlobalChannel (64 x slot + channel index) in four
// digits. A drag carries its source and key in our own MIME type
// (kTreeDragFormat, the key as text; a live tile's drag carries its index
// under kTileDragFormat); the live tiles read the same.
//
//   auto nodes = DeviceTree::TreeDeviceList_Draw();   // once per load
//   tree.TreeDeviceList_MouseDown(1, keyUnderPointer);
//   if (auto drag = tree.TreeDeviceList_MouseMove(1, keyUnderPointer)) ... start it
//   tree.TreeDeviceList_MouseUp();
//   tree.TreeDeviceList_DragDrop(source);             // a tile dropped on the tree
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/LiveGrid.h"
#include "client/grid/LiveTiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mainviewer {

// The drag formats are the live tiles' own: a tile and a tree node travel
// between the tree and the grid under one name each.
using livegrid::kTileDragFormat;
using livegrid::kTreeDragFormat;
inline constexpr const char* kTreeSourceName = "TreeDeviceList";
inline constexpr const char* kTileSourceName = "Video";

// Pictures of DeviceImgList.
enum DevicePicture : int16_t {
    kPictureRoot = 1,
    kPictureRecorder = 2,
    kPictureVornRecorder = 3,
    kPictureChannel = 4,
    kPictureTileDrag = 5,
};

struct TreeNode {
    std::string key;
    std::string text;
    int16_t picture = 0;
    std::string parent;  // empty for the top node
    bool expanded = false;
    bool operator==(const TreeNode&) const = default;
};

// What a drag hands a drop target: a tile ("Video", its index) or a tree
// node ("TreeDeviceList", its key); any other name is foreign.
struct DragPayload {
    std::string source;
    int16_t tile = -1;
    std::string key;
};
// The payload of a drag's data (format, bytes) pairs; nullopt for data of
// neither format or a tile index that does not read.
std::optional<DragPayload> ReadDragData(const std::string& format, const std::string& bytes);

// The live tiles as a drop on the tree empties them.
class TreeTiles {
public:
    virtual ~TreeTiles() = default;
    virtual livegrid::ITilePane* Pane(int tile) = 0;
    virtual void HideTileIcons(int tile) = 0;
    virtual void SetTilePtzMode(int tile, bool on) = 0;
    virtual void DisconnectVideo(int tile) = 0;
    virtual void ClearTileTitle(int tile) = 0;
};

// The press-and-move rules of a tree's drag, shared by the main viewer's
// tree and the wall console's: a press on a node arms it, the first move
// over the pressed node starts the drag (no distance), a press beside the
// nodes arms nothing. Button 1 is the left button alone.
struct TreeDragState {
    void MouseDown(int button, const std::string& keyUnderPointer);
    // The key to drag when this move starts one.
    std::optional<std::string> MouseMove(int button, const std::string& keyUnderPointer);
    void MouseUp() { sTreeDownKey.clear(); }

    std::string Tag;           // the key of the last pressed or dragged node
    std::string sTreeDownKey;  // the pressed node while the left button is down
    std::string highlighted;   // the drop-highlighted node, empty none
};

class DeviceTree : public TreeDragState {
public:
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    DeviceTree(livegrid::LiveGrid& grid, LogFn log);

    // The nodes of the configured recorders and channels, parents first:
    // the top node open, the recorders closed.
    static std::vector<TreeNode> TreeDeviceList_Draw();

    // ---- the drag from the tree (button 1 is the left button alone)
    void TreeDeviceList_MouseDown(int button, const std::string& keyUnderPointer);
    // A drag to start: its key and picture. Nothing when the pointer left the
    // pressed node, or without the left button.
    struct Drag {
        std::string key;
        int16_t picture = 0;
    };
    std::optional<Drag> TreeDeviceList_MouseMove(int button, const std::string& keyUnderPointer);
    void TreeDeviceList_MouseUp() { MouseUp(); }

    // ---- a drop on the tree
    // The drag picture over the tree: the tile picture for a tile, else 0.
    static int16_t TreeDeviceList_DragOver(const DragPayload& source);
    void TreeDeviceList_DragDrop(const DragPayload& source, TreeTiles& tiles);

private:
    void Log(const char* procedure, const std::string& description) const;

    livegrid::LiveGrid& m_grid;
    LogFn m_log;
};

}  // namespace mainviewer

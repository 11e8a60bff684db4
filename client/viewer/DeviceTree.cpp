#include "client/viewer/DeviceTree.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace mainviewer {

namespace {

constexpr const char* kRootKey = "Root";

std::string FourDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    return text;
}

bool IsNodeKey(const std::string& key) {
    return !key.empty() && (key[0] == 'R' || key[0] == 'S' || key[0] == 'C');
}

int16_t DragPicture(char first) {
    switch (first) {
        case 'R':
            return kPictureRoot;
        case 'S':
            return kPictureRecorder;
        default:
            return kPictureChannel;
    }
}

}  // namespace

std::optional<DragPayload> ReadDragData(const std::string& format, const std::string& bytes) {
    DragPayload p;
    if (format == kTreeDragFormat) {
        if (!IsNodeKey(bytes)) return std::nullopt;
        p.source = kTreeSourceName;
        p.key = bytes;
        return p;
    }
    if (format == kTileDragFormat) {
        int value = -1;
        const char* end = bytes.data() + bytes.size();
        const auto [ptr, ec] = std::from_chars(bytes.data(), end, value);
        if (bytes.empty() || ec != std::errc() || ptr != end || value < 0 || value >= livegrid::kTiles)
            return std::nullopt;
        p.source = kTileSourceName;
        p.tile = int16_t(value);
        return p;
    }
    return std::nullopt;
}

DeviceTree::DeviceTree(livegrid::LiveGrid& grid, LogFn log) : m_grid(grid), m_log(std::move(log)) {}

void DeviceTree::Log(const char* procedure, const std::string& description) const {
    const std::string source = std::string("Form_MainViewer - ") + procedure;
    if (m_log) {
        m_log(source, description);
    } else {
        Module_Log::LogError(source, description);
    }
}

std::vector<TreeNode> DeviceTree::TreeDeviceList_Draw() {
    std::vector<TreeNode> nodes;
    nodes.push_back({kRootKey, Module_Log::kAppTitle, kPictureRoot, "", true});
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        const ZelmInfo& z = g_ZelmInfo[size_t(r)];
        if (z.sZelm_IP.empty()) continue;
        const std::string key = "S" + FourDigits(r);
        const int16_t picture = z.sZelm_DeviceType == "CaddowVorn" ? kPictureVornRecorder : kPictureRecorder;
        // Recorders show closed, each listing its channels when opened.
        nodes.push_back(
            {key, "NVR - " + std::to_string(z.iZelm_Num) + " " + z.sZelm_Name, picture, kRootKey, false});
        const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
        for (int c = 0; c < channels; ++c) {
            if (z.sSub_CH_IP[size_t(c)].empty()) continue;
            nodes.push_back(
                {"CH" + FourDigits(Module_DB_Access::kMaxChannel * r + c),
                 "CH:" + std::to_string(z.iSub_Channel[size_t(c)]) + "-" + z.sSub_CH_Name[size_t(c)],
                 kPictureChannel, key, false});
        }
    }
    return nodes;
}

void TreeDragState::MouseDown(int button, const std::string& key) {
    if (button != 1) return;
    highlighted = key;
    if (key.empty()) return;
    if (IsNodeKey(key)) {
        Tag = key;
        sTreeDownKey = key;
    }
}

std::optional<std::string> TreeDragState::MouseMove(int button, const std::string& key) {
    if (button != 1) return std::nullopt;
    highlighted = key;
    if (key.empty()) return std::nullopt;
    Tag = key;
    // The first move over the pressed node starts the drag; a press on empty
    // space or on another node starts none.
    if (key != sTreeDownKey) return std::nullopt;
    return key;
}

void DeviceTree::TreeDeviceList_MouseDown(int button, const std::string& key) {
    MouseDown(button, key);
}

std::optional<DeviceTree::Drag> DeviceTree::TreeDeviceList_MouseMove(int button, const std::string& key) {
    const std::optional<std::string> drag = MouseMove(button, key);
    if (!drag) return std::nullopt;
    return Drag{*drag, DragPicture((*drag)[0])};
}

int16_t DeviceTree::TreeDeviceList_DragOver(const DragPayload& source) {
    return source.source == kTileSourceName ? kPictureTileDrag : 0;
}

void DeviceTree::TreeDeviceList_DragDrop(const DragPayload& source, TreeTiles& tiles) {
    if (source.source != kTileSourceName) return;
    const int i = source.tile;
    if (i < 0 || i >= livegrid::kTiles) return;
    try {
        livegrid::ITilePane* pane = tiles.Pane(i);
        if (!pane) throw std::runtime_error("tile " + std::to_string(i + 1) + " has no video pane");
        if (pane->lCurrentChannel() == -1) return;
        // In this order; a failing step ends the drop, the steps before it stay.
        tiles.HideTileIcons(i);
        m_grid.SetStateMark(i, livegrid::kMarkNoStream);
        tiles.SetTilePtzMode(i, false);
        tiles.DisconnectVideo(i);
        pane->CleanVideo();
        pane->SetOsdColor(livegrid::kOsdGray, livegrid::kOsdGray, livegrid::kOsdGray, -1, -1, -1);
        pane->SetsOsdString(std::to_string(i + 1));
        pane->SetlOsdSize(m_grid.OsdSizeOf(i));
        livegrid::LiveTileState& state = m_grid.TileState();
        state.g_TileChannel[size_t(i)] = -1;
        state.g_TileConnected[size_t(i)] = 0;
        pane->SetlCurrentChannel(-1);
        tiles.ClearTileTitle(i);
    } catch (const std::exception& e) {
        Log("TreeDeviceList_DragDrop", e.what());
    }
}

}  // namespace mainviewer

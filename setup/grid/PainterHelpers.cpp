#include "setup/grid/PainterHelpers.h"

#include "common/runtime/Module_Log.h"

#include <cmath>

namespace PainterHelpers {

std::string Source(std::string_view painter) {
    return "Module_GridProcess - " + std::string(painter);
}

void ResetGrid(GridSpec& grid) {
    const int32_t width = grid.widthTwips;
    const int32_t height = grid.heightTwips;
    grid = GridSpec{};
    grid.widthTwips = width;
    grid.heightTwips = height;
}

int32_t ShareOf(const GridSpec& grid, double share) {
    return static_cast<int32_t>(std::nearbyint(share * grid.widthTwips));
}

void FitColumns(const GridWindow& window, GridSpec& grid) {
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        if (!grid.columns[c].Hidden())
            Module_PublicFunction::FixColWidth(window, grid, static_cast<int16_t>(c));
    }
    Module_PublicFunction::AdjustColumn(grid);
}

bool AddNode(TreeSpec& tree, TreeSpec::Node node, const std::string& source) {
    const std::string key = node.key;
    const std::string parent = node.parent;
    if (tree.Add(std::move(node))) return true;
    if (key.empty())
        Module_Log::LogError(source, "a node without a key");
    else if (tree.IndexOf(key) >= 0)
        Module_Log::LogError(source, "a second node with the key " + key);
    else
        Module_Log::LogError(source, "no parent " + parent + " for the node " + key);
    return false;
}

int ChannelSlots(const ZelmInfo& zelm, int slot, const std::string& source) {
    const int count = zelm.iZelm_Maxchannel;
    if (count >= 0 && count <= Module_DB_Access::kMaxChannel) return count;
    const int read = count < 0 ? 0 : Module_DB_Access::kMaxChannel;
    Module_Log::LogError(source, "recorder slot " + std::to_string(slot) + " has a channel count of " +
                                     std::to_string(count) + ", read as " + std::to_string(read));
    return read;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace PainterHelpers

// The map tree: the hierarchy of the e-map items and of the placed channel
// icons as an index of keyed nodes. The main client's e-map window never
// shows it; the setup program's e-map editor draws its own, filled from the
// working copies, into its tree widget. The alarm display finds an alarmed
// channel's node by its key "C_<recorder>_<channel>" and walks up through
// the maps above it, reading each map node's text (the map's name) and its
// key without the first letter (the map's id).
//
// Keys: "MainMap" the top node; "G<id>" a group map, "S<id>" a recorder map
// (the recorder key), "T<id>" a recorder sub-map; numbers in decimal
// without leading zeros.
#pragma once

#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace emap {

struct TreeNode {
    std::string key;
    std::string parent;  // empty for the top node
    std::string text;
    int16_t picture = 0;  // ImageList_EMap(0)
};

class EMapTree {
public:
    void Clear();
    // Adds a node as the last child of `parent` (empty: a top node); false,
    // with why, when the key is taken or the parent is not in the tree.
    bool Add(TreeNode node, std::string& why);
    const TreeNode* Find(const std::string& key) const;
    // The node and every node above it, up to the top.
    std::vector<const TreeNode*> PathUp(const std::string& key) const;
    // The nodes in the order they were added.
    const std::vector<TreeNode>& Nodes() const { return m_nodes; }

private:
    std::vector<TreeNode> m_nodes;
    std::map<std::string, size_t> m_index;
};

// The recorder number of a recorder key "S1" to "S16"; nothing otherwise
// ("s3", "S03", "S17", "S").
std::optional<int16_t> RecorderOfKey(const std::string& key);

// What a map tree is filled from: the map list (items from element 1 in
// order), the icon places per recorder, and the recorders whose channels
// with an address are shown. `strays` is the editor's choice for entries
// the lists give no place: a recorder map on no map hangs under the main
// map, a channel on no map of its recorder (or on none at all) under its
// recorder's map; the lists themselves are not changed.
struct EMapTreeSource {
    const std::vector<EMapGroupInfo>& groups;
    const std::array<EMapIconInfo, Module_DB_Access::kMaxZelm>& icons;
    const ZelmInfoArray& recorders;
    bool strays = false;
};

// Fills the tree from `from`: the maps, then the channels with an address
// of every recorder with an address, each under the map its icon is placed
// on. An entry without a place (a parent not found, an unknown kind, a key
// met twice, a channel on no map of its recorder) is left out with one line
// to `log`; a channel placed on no map at all is simply not in the tree.
// With `strays` set those recorder maps and channels hang as told above.
void FillEmapTree(EMapTree& tvw, const EMapTreeSource& from, const std::string& mainMapText,
                  const std::function<void(const std::string&)>& log);
// The running lists: g_EMapGroup, g_EMapIcon and g_ZelmInfo, no strays.
void FillEmapTree(EMapTree& tvw, const std::string& mainMapText,
                  const std::function<void(const std::string&)>& log);

}  // namespace emap

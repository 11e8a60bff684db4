#include "common/emap/EMapTree.h"

#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <algorithm>
#include <charconv>

namespace emap {

void EMapTree::Clear() {
    m_nodes.clear();
    m_index.clear();
}

bool EMapTree::Add(TreeNode node, std::string& why) {
    if (m_index.count(node.key)) {
        why = "the key " + node.key + " is in the tree already";
        return false;
    }
    if (!node.parent.empty() && !m_index.count(node.parent)) {
        why = "the parent " + node.parent + " of " + node.key + " is not in the tree";
        return false;
    }
    m_index.emplace(node.key, m_nodes.size());
    m_nodes.push_back(std::move(node));
    return true;
}

const TreeNode* EMapTree::Find(const std::string& key) const {
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : &m_nodes[it->second];
}

std::vector<const TreeNode*> EMapTree::PathUp(const std::string& key) const {
    std::vector<const TreeNode*> path;
    for (const TreeNode* n = Find(key); n; n = n->parent.empty() ? nullptr : Find(n->parent))
        path.push_back(n);
    return path;
}

std::optional<int16_t> RecorderOfKey(const std::string& key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'S' || key[1] == '0') return std::nullopt;
    int value = 0;
    const char* end = key.data() + key.size();
    const auto [ptr, ec] = std::from_chars(key.data() + 1, end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > Module_DB_Access::kMaxZelm)
        return std::nullopt;
    return int16_t(value);
}

namespace {

constexpr int16_t kTreePictureMain = 1;
constexpr int16_t kTreePictureGroup = 2;
constexpr int16_t kTreePictureRecorder = 3;
constexpr int16_t kTreePictureChannel = 5;
constexpr int16_t kTreePictureSubMap = 8;

// The parent key of `item` in `groups`, or why it has none.
std::optional<std::string> TreeParentOf(const EMapGroupInfo& item, const std::vector<EMapGroupInfo>& groups,
                                        std::string& why) {
    switch (item.iMap_Type) {
        case 1:
            return std::string("MainMap");
        case 2:
            if (item.sParent == "MainMap") return std::string("MainMap");
            for (size_t j = 1; j < groups.size(); ++j)
                if (groups[j].sName == item.sParent) return "G" + std::to_string(groups[j].iMap_ID);
            why = "the recorder map " + item.sName + " lies on " + item.sParent + ", which is no map";
            return std::nullopt;
        case 3:
            if (RecorderOfKey(item.sParent)) return item.sParent;
            why = "the sub-map " + item.sName + " names " + item.sParent + ", which is no recorder key";
            return std::nullopt;
        default:
            why = "the item " + item.sName + " is of kind " + std::to_string(item.iMap_Type);
            return std::nullopt;
    }
}

std::string TreeKeyOf(const EMapGroupInfo& item) {
    static constexpr char kLetters[] = {'\0', 'G', 'S', 'T'};
    return kLetters[item.iMap_Type] + std::to_string(item.iMap_ID);
}

}  // namespace

void FillEmapTree(EMapTree& tvw, const EMapTreeSource& from, const std::string& mainMapText,
                  const std::function<void(const std::string&)>& log) {
    const std::vector<EMapGroupInfo>& groups = from.groups;
    tvw.Clear();
    std::string why;
    tvw.Add({"MainMap", "", mainMapText, kTreePictureMain}, why);
    static constexpr int16_t kPictures[] = {0, kTreePictureGroup, kTreePictureRecorder, kTreePictureSubMap};
    for (size_t i = 1; i < groups.size(); ++i) {
        const EMapGroupInfo& item = groups[i];
        std::optional<std::string> parent = TreeParentOf(item, groups, why);
        if (!parent && from.strays && item.iMap_Type == 2) parent = "MainMap";
        if (!parent) {
            log(why);
            continue;
        }
        TreeNode node{TreeKeyOf(item), *parent, item.sName, kPictures[item.iMap_Type]};
        if (tvw.Add(node, why)) continue;
        // A group key that is no group (a name met first on another kind).
        node.parent = "MainMap";
        if (!from.strays || item.iMap_Type != 2 || tvw.Find(node.key) || !tvw.Add(node, why)) log(why);
    }
    for (size_t r = 0; r < from.recorders.size(); ++r) {
        const ZelmInfo& z = from.recorders[r];
        if (z.sZelm_IP.empty()) continue;
        const EMapIconInfo& icons = from.icons[r];
        const size_t channels =
            std::min<size_t>(size_t(std::max<int16_t>(z.iZelm_Maxchannel, 0)), z.sSub_CH_IP.size());
        for (size_t c = 0; c < channels; ++c) {
            if (z.sSub_CH_IP[c].empty() || (icons.sParent[c].empty() && !from.strays)) continue;
            const std::string key =
                "C_" + std::to_string(z.iZelm_Num) + "_" + std::to_string(z.iSub_Channel[c]);
            std::optional<std::string> parent;
            for (size_t j = 1; j < groups.size() && !parent && !icons.sParent[c].empty(); ++j) {
                const EMapGroupInfo& map = groups[j];
                if (map.sName != icons.sParent[c]) continue;
                if (map.iMap_Type == 2 && map.iMap_ID == z.iZelm_Num)
                    parent = "S" + std::to_string(map.iMap_ID);
                if (map.iMap_Type == 3) parent = "T" + std::to_string(map.iMap_ID);
            }
            if (!parent && from.strays) parent = "S" + std::to_string(z.iZelm_Num);
            if (!parent) {
                log("the channel " + key + " lies on " + icons.sParent[c] + ", no map of its recorder");
                continue;
            }
            if (!tvw.Add({key, *parent, z.sSub_CH_Name[c], kTreePictureChannel}, why)) log(why);
        }
    }
}

void FillEmapTree(EMapTree& tvw, const std::string& mainMapText,
                  const std::function<void(const std::string&)>& log) {
    FillEmapTree(tvw, {g_EMapGroup, g_EMapIcon, g_ZelmInfo, false}, mainMapText, log);
}

}  // namespace emap

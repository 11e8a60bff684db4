/*
 * Runs the map tree of the e-map editor together with its group panel and map selector, and writes
 * edits into the working copies g_EMapGroupEdit and g_EMapIconEdit. A click or finished edit puts
 * a copy of a tree node into current_, and the panel, member list, drag cursor and map painting
 * are worked out from that copy's key, text and parent. Parent links differ by kind: a recorder
 * map names its group by name (or "MainMap"), a sub-map names its recorder by key such as "S3",
 * and a camera names its map by the node's text. After an edit the tree is refilled first and
 * current_ is then looked up in it again by key. Entry 0 of the map list is the main map, which is
 * why the searches for other maps start at 1.
 */
#include "setup/emap/EMapEditorLogic.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/emap/EMapGroupList.h"
#include "setup/shell/WorkingCopies.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace {

using Module_PublicFunction::GetLangText;

void EditorLog(const char* procedure, const std::string& what) {
    Module_Log::LogError(std::string("Form_Initial - ") + procedure, what);
}

// The whole decimal number of text; none for anything else.
std::optional<int> EditorNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so "12a" ends before the end and
    // counts as no number; so do "+5", " 5" and a value too large for int. A leading minus is
    // accepted, so callers check the range themselves.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The number after a key's first letter; 0, logged, when there is none.
int16_t KeyNumber(const std::string& key, const char* procedure) {
    // The length is tested first because substr(1) throws on an empty key. "S12" gives 12, while
    // "MainMap" leaves "ainMap" and so no number.
    const std::optional<int> n = key.size() > 1 ? EditorNumber(key.substr(1)) : std::nullopt;
    // Checked before the cast to 16 bits: "S40000" is logged and gives 0 instead of wrapping to a
    // negative number. RecorderSlot turns that 0 into no slot, so a bad recorder key ends there.
    if (!n || *n < INT16_MIN || *n > INT16_MAX) {
        EditorLog(procedure, "the key " + key + " holds no number");
        return 0;
    }
    return static_cast<int16_t>(*n);
}

// Always gives at least one part, and empty parts are kept: "C_2_5" becomes "C", "2", "5", and an
// empty text becomes one empty part.
std::vector<std::string> SplitAt(const std::string& text, char at) {
    std::vector<std::string> parts(1);
    for (const char ch : text) {
        if (ch == at)
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    return parts;
}

bool Blank(const std::string& name) {
    // An empty name counts as blank too, since nothing is found in it. Only the space character is
    // skipped, so a tab makes a name non-blank.
    return name.find_first_not_of(' ') == std::string::npos;
}

// The empty-key case keeps front() from being called on an empty string and gives a letter that
// matches no kind of node.
char Letter(const std::string& key) {
    return key.empty() ? '\0' : key.front();
}

// The recorder slot a recorder number names; none outside 1 to 16.
std::optional<size_t> RecorderSlot(int number) {
    if (number < 1 || number > Module_DB_Access::kMaxZelm) return std::nullopt;
    return static_cast<size_t>(number - 1);
}

// The slot must come from RecorderSlot, as it is used as an index unchecked. The clamp keeps loops
// within the per-channel arrays when the configured count is too large, and turns a negative count
// into 0 before it could become a huge size_t.
size_t ChannelCount(size_t slot) {
    return static_cast<size_t>(
        std::clamp<int>(g_ZelmInfoEdit[slot].iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel));
}

// The map kind a key stands for: 0 main map, 1 group, 2 recorder map, 3
// sub-map; none for a camera or anything else.
std::optional<int16_t> KindOfKey(const std::string& key) {
    if (key == "MainMap") return int16_t{0};
    switch (Letter(key)) {
        case 'G':
            return int16_t{1};
        case 'S':
            return int16_t{2};
        case 'T':
            return int16_t{3};
        default:
            return std::nullopt;
    }
}

}  // namespace

// Decides by keys alone whether a drop is allowed. A recorder map may go on the main map or a
// group. A camera must stay with its own recorder: "C_2_5" fits "S2", or a sub-map whose parent is
// "S2", but not "S3". The recorder numbers are compared as text.
bool EMapTreeAccepts(const std::string& dragged, const std::string& target, const std::string& targetParent) {
    const char l = Letter(target);
    if (Letter(dragged) == 'S') return l == 'M' || l == 'G';
    if (Letter(dragged) != 'C') return false;
    const std::vector<std::string> fields = SplitAt(dragged, '_');
    if (fields.size() < 2) return false;
    const std::string& r = fields[1];
    if (l == 'S') return target.substr(1) == r;
    if (l == 'T') return !targetParent.empty() && targetParent.substr(1) == r;
    return false;
}

void EMapEditorLogic::OpenEMapConfigFrame() {
    std::vector<EMapGroupInfo>& list = g_EMapGroupEdit;
    // Code throughout starts its searches at entry 1, so without a main map in front the first
    // real map would be skipped. The added entry is marked changed like any other edit.
    if (list.empty() || list.front().iMap_Type != 0) {
        EMapGroupInfo main;
        main.sName = "MainMap";
        main.bChanged = kFlagTrue;
        list.insert(list.begin(), main);
        EditorLog("OpenEMapConfigFrame", "the map list had no main map first; one is put in front");
    }
    view_.ShowTab(0);
    BuildEmapTreeView();
    // A selection from an earlier opening is kept; the main map is taken only when there is none.
    // The node is copied, so the tree can be refilled without touching current_.
    if (!current_) current_ = *tree_.Find("MainMap");
    view_.ShowPage();
    CheckNodePosition();
}

// Refills the tree from the working copies but leaves current_ alone, so callers follow it with
// CheckNodePosition to bring the selection up to date.
void EMapEditorLogic::BuildEmapTreeView() {
    const emap::EMapTreeSource from{g_EMapGroupEdit, g_EMapIconEdit, g_ZelmInfoEdit, true};
    emap::FillEmapTree(tree_, from, GetLangText(kTextMainMap),
                       [](const std::string& why) { EditorLog("BuildEmapTreeView", why); });
    view_.ShowTree(tree_);
}

void EMapEditorLogic::CheckNodePosition() {
    if (!current_) return;
    const emap::TreeNode* node = tree_.Find(current_->key);
    // When the selected key is no longer in the tree, the old copy and the panel stay as they are.
    // Modify and Remove therefore move the selection to the parent before the tree is rebuilt.
    if (node == nullptr) return;
    current_ = *node;
    view_.MarkNode(node->key, true);
    Check_EmapGroupInfo();
}

void EMapEditorLogic::MakeCurrent(const std::string& key) {
    // An unknown key changes nothing. The key may be a reference to current_->parent itself, which
    // works because the lookup is finished before current_ is overwritten.
    if (const emap::TreeNode* node = tree_.Find(key)) current_ = *node;
}

// Besides filling the panel, this sets what the buttons act on: tag_ is the map type they add,
// rename or remove ("1" group, "3" sub-map), and iCurrentMapID_ or iCurrentZelmNum_ says which map
// or recorder. It has to run after each change of selection, or a button would work on the map
// chosen before.
void EMapEditorLogic::Check_EmapGroupInfo() {
    constexpr const char* kWhere = "Check_EmapGroupInfo";
    panel_ = EMapGroupPanel{};
    bool focus = false;
    const std::string key = current_ ? current_->key : std::string();
    const std::string text = current_ ? current_->text : std::string();
    const auto mapOfKind = [&](int16_t type, int16_t mode) {
        iCurrentMapID_ = KeyNumber(key, kWhere);
        // The names are filled in only if the list really holds a map with this type and number;
        // otherwise both stay as the fresh panel has them.
        for (size_t i = 1; i < g_EMapGroupEdit.size(); ++i)
            if (g_EMapGroupEdit[i].iMap_Type == type && g_EMapGroupEdit[i].iMap_ID == iCurrentMapID_)
                panel_.groupName = text;
        panel_.mapName = panel_.groupName;
        tag_ = type == 1 ? "1" : "3";
        panel_.modify = panel_.remove = true;
        focus = true;
        panel_.members = Members(mode);
    };
    if (key == "MainMap") {
        panel_.mapName = text;
        panel_.add = true;
        tag_ = "1";
        focus = true;
        panel_.members = Members(0);
    } else if (Letter(key) == 'G') {
        mapOfKind(1, 1);
    } else if (Letter(key) == 'S') {
        iCurrentZelmNum_ = KeyNumber(key, kWhere);
        focus = true;
        if (const auto slot = RecorderSlot(iCurrentZelmNum_))
            panel_.mapName = g_ZelmInfoEdit[*slot].sZelm_Name;
        // The tag is "3" although a recorder map is selected, because adding here creates a
        // sub-map under this recorder.
        tag_ = "3";
        panel_.add = true;
        panel_.members = Members(2);
    } else if (Letter(key) == 'T') {
        mapOfKind(3, 3);
    } else if (Letter(key) == 'C') {
        // A camera has no map of its own: no members are gathered, and tag_ and the current map
        // number keep their earlier values.
        panel_.nameEnabled = false;
    }
    view_.ShowPanel(panel_, focus);
}

// The mode follows the selected node: 0 main map, 1 group, 2 recorder map, 3 sub-map. Each kind
// needs its own comparison because the parent links are stored differently: group members match by
// the node's text, sub-maps by its key, and cameras by its text within one recorder.
std::vector<EMapMemberRow> EMapEditorLogic::Members(int16_t mode) const {
    std::vector<EMapMemberRow> rows;
    if (!current_) return rows;
    const std::string group = GetLangText(kTextGroup);
    const std::vector<EMapGroupInfo>& list = g_EMapGroupEdit;
    const auto channelsOn = [&](const std::string& recorderKey) {
        const auto slot = RecorderSlot(KeyNumber(recorderKey, "ListView_Emap_Set"));
        if (!slot) return;
        const EMapIconInfo& icons = g_EMapIconEdit[*slot];
        for (size_t c = 0; c < ChannelCount(*slot); ++c)
            if (icons.sParent[c] == current_->text)
                rows.push_back({GetLangText(kTextChannel), g_ZelmInfoEdit[*slot].sSub_CH_Name[c]});
    };
    for (size_t i = 1; i < list.size(); ++i) {
        const EMapGroupInfo& m = list[i];
        if (mode == 0 && m.sParent == "MainMap" && (m.iMap_Type == 1 || m.iMap_Type == 2))
            rows.push_back({m.iMap_Type == 1 ? group : "Zelm", m.sName});
        if (mode == 1 && m.sParent == current_->text && m.iMap_Type == 2) rows.push_back({"Zelm", m.sName});
        if (mode == 2 && m.sParent == current_->key && m.iMap_Type == 3) rows.push_back({group, m.sName});
    }
    if (mode == 2) channelsOn(current_->key);
    // A sub-map's key doesn't tell the recorder, so the recorder is read from the parent's key,
    // such as "S2".
    if (mode == 3) channelsOn(current_->parent);
    return rows;
}

void EMapEditorLogic::SSTab_Emap_Click(int previousTab) {
    // The selector is built only when the operator comes from the first tab, where the map list is
    // edited.
    if (previousTab != 0) return;
    selector_.clear();
    selector_.push_back({"-:" + GetLangText(kTextMainMap), "MainMap"});
    for (size_t i = 1; i < g_EMapGroupEdit.size(); ++i) {
        const EMapGroupInfo& m = g_EMapGroupEdit[i];
        const std::string id = std::to_string(m.iMap_ID);
        if (m.iMap_Type == 1) selector_.push_back({"--:" + m.sName, "G" + id});
        if (m.iMap_Type == 2) selector_.push_back({"---:" + id + ":" + m.sName, "S" + id});
        if (m.iMap_Type == 3) selector_.push_back({"----:" + m.sName, "T" + id});
    }
    // A camera has no entry in the selector and no map to paint, so the map it lies on is selected
    // in its place.
    if (current_ && Letter(current_->key) == 'C') MakeCurrent(current_->parent);
    int selected = -1;
    for (size_t k = 0; k < selector_.size(); ++k)
        if (current_ && selector_[k].key == current_->key) selected = static_cast<int>(k);
    view_.ShowSelector(selector_, selected);
    if (selected >= 0) Cmb_EmapGroupSel_Click(selected);
    if (const auto kind = current_ ? KindOfKey(current_->key) : std::nullopt)
        view_.PaintMap(*kind, *current_);
}

void EMapEditorLogic::Cmb_EmapGroupSel_Click(int index) {
    if (index >= 0 && static_cast<size_t>(index) < selector_.size()) {
        const std::string& key = selector_[static_cast<size_t>(index)].key;
        if (tree_.Find(key)) {
            MakeCurrent(key);
            view_.MarkNode(key, false);
        }
    }
    // Started even when the index or key was not usable. The timer's handler then repaints the map
    // and refills the panel.
    view_.StartSelectorTimer();
}

void EMapEditorLogic::Timer_EmapGroupSel_Timer() {
    EMapGroupPanel emptied = panel_;
    emptied.groupName.clear();
    emptied.add = emptied.modify = emptied.remove = false;
    emptied.members.clear();
    panel_ = emptied;
    // The emptied panel is shown first and filled again only after the map is painted, so the
    // former map's names and members don't stand beside the new picture.
    view_.ShowPanel(panel_, false);
    if (const auto kind = current_ ? KindOfKey(current_->key) : std::nullopt)
        view_.PaintMap(*kind, *current_);
    Check_EmapGroupInfo();
}

// ---------------------------------------------------------------- the group panel

bool EMapEditorLogic::NameTaken(int16_t type, const std::string& name) const {
    // Groups are compared only with groups, and sub-maps with recorder maps and sub-maps alike.
    // Cameras find their map by its text, so a recorder map and its sub-map sharing a name could
    // not be told apart. Upper and lower case count as different.
    for (size_t i = 1; i < g_EMapGroupEdit.size(); ++i) {
        const EMapGroupInfo& m = g_EMapGroupEdit[i];
        if (m.sName != name) continue;
        if (type == 1 && m.iMap_Type == 1) return true;
        if (type == 3 && (m.iMap_Type == 2 || m.iMap_Type == 3)) return true;
    }
    return false;
}

void EMapEditorLogic::Cmd_EmapGroup_Click(int index, const std::string& name) {
    const std::optional<int> tag = EditorNumber(tag_);
    const int16_t type = tag ? static_cast<int16_t>(*tag) : int16_t{0};
    if (index == 2) {
        // The answer comes through a callback, so this path returns without Closing, and Remove
        // calls it itself. The type is fixed at the moment of the click.
        view_.Ask(kTextRemoveQuestion, [this, type](bool yes) {
            if (yes) Remove(type);
        });
        return;
    }
    if (index == 0 || index == 1) {
        if (Blank(name)) return view_.Refuse(kTextEmptyName);
        // Must come before NameTaken: the map's own entry is in the list, so an unchanged name
        // would otherwise be refused as already taken.
        if (index == 1 && current_ && name == current_->text) return view_.Refuse(kTextNoChange);
        if (NameTaken(type, name)) return view_.Refuse(kTextNameTaken);
        if (index == 0)
            Add(type, name);
        else
            Modify(type, name);
    }
    Closing();
}

void EMapEditorLogic::Add(int16_t type, const std::string& name) {
    if (type != 1 && type != 3) return;
    std::vector<EMapGroupInfo>& list = g_EMapGroupEdit;
    EMapGroupInfo m;
    m.iMap_Type = type;
    // The number is one more than the count of maps of the same type: with two groups in the list
    // the new one gets 3. The min keeps the start of the count valid even for an empty list.
    m.iMap_ID = static_cast<int16_t>(
        1 + std::count_if(list.begin() + std::min<size_t>(1, list.size()), list.end(),
                          [type](const EMapGroupInfo& g) { return g.iMap_Type == type; }));
    m.sName = name;
    // A sub-map is hung on the recorder last shown in the panel, by key: recorder 3 gives "S3".
    m.sParent = type == 1 ? std::string("MainMap") : "S" + std::to_string(iCurrentZelmNum_);
    m.iInfo_Position = 4;
    m.sMap_Path = (std::filesystem::path(g_AppPath) / "MAP" / "map1.jpg").string();
    m.bChanged = kFlagTrue;
    list.push_back(std::move(m));
    EMapGroupList::ReDimEMapGroup();
}

void EMapEditorLogic::Modify(int16_t type, const std::string& name) {
    std::vector<EMapGroupInfo>& list = g_EMapGroupEdit;
    const auto it = std::find_if(list.begin(), list.end(), [&](const EMapGroupInfo& g) {
        return g.iMap_Type == type && g.iMap_ID == iCurrentMapID_;
    });
    if (it != list.end()) {
        const std::string old = it->sName;
        if (type == 1) {
            // Only the recorder maps lying on the group name it: a sub-map
            // names its recorder map by key, which a group's name may spell.
            for (EMapGroupInfo& g : list)
                if (g.iMap_Type == 2 && g.sParent == old) {
                    // The link is the group's name, so it has to change along with it. When "Hall"
                    // becomes "Lobby", a recorder map still naming "Hall" would no longer be
                    // listed under the group.
                    g.sParent = name;
                    g.bChanged = kFlagTrue;
                }
        } else if (type == 3) {
            // The sub-map's parent key leads to the recorder, "S3" to slot 2, and only that
            // recorder's cameras are searched. Their links hold the sub-map's old name and must
            // follow the new one.
            if (const auto slot = RecorderSlot(KeyNumber(it->sParent, "Cmd_EmapGroup_Click"))) {
                EMapIconInfo& icons = g_EMapIconEdit[*slot];
                for (size_t c = 0; c < ChannelCount(*slot); ++c)
                    if (icons.sParent[c] == old) {
                        icons.sParent[c] = name;
                        icons.bChanged[c] = kFlagTrue;
                    }
            }
        }
        it->sName = name;
        it->bChanged = kFlagTrue;
    }
    // Selects the parent using the tree as it was before the change; the rebuild in Closing comes
    // afterwards.
    if (current_) MakeCurrent(current_->parent);
}

void EMapEditorLogic::Remove(int16_t type) {
    std::vector<EMapGroupInfo>& list = g_EMapGroupEdit;
    for (EMapGroupInfo& g : list)
        if (g.iMap_Type == type && g.iMap_ID == iCurrentMapID_) {
            // A removal is expressed by emptying the name before ReDimEMapGroup is called. The old
            // name is still needed below to find what lay on the map, and is taken from
            // current_->text.
            g.sName.clear();
            break;
        }
    EMapGroupList::ReDimEMapGroup();
    if (current_ && type == 1) {
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].iMap_Type == 2 && list[i].sParent == current_->text) list[i].sParent = "MainMap";
    } else if (current_ && type == 3) {
        // The tree has not been rebuilt yet, so the recorder map's node and its text can still be
        // found here. The cameras of the removed sub-map move to that text.
        const emap::TreeNode* parent = tree_.Find(current_->parent);
        const auto slot = RecorderSlot(KeyNumber(current_->parent, "Cmd_EmapGroup_Click"));
        if (parent && slot) {
            EMapIconInfo& icons = g_EMapIconEdit[*slot];
            for (size_t c = 0; c < ChannelCount(*slot); ++c)
                if (icons.sParent[c] == current_->text) {
                    icons.sParent[c] = parent->text;
                    icons.bChanged[c] = kFlagTrue;
                }
        }
    }
    if (current_) MakeCurrent(current_->parent);
    Closing();
}

void EMapEditorLogic::Closing() {
    BuildEmapTreeView();
    CheckNodePosition();
}

// ---------------------------------------------------------------- the tree's mouse

void EMapEditorLogic::TreeView_Emap_DblClick() {
    view_.ShowTab(1);
    view_.ExpandAll();
}

bool EMapEditorLogic::TreeView_Emap_MouseDown(int button, const std::string& key) {
    if (!tree_.Find(key)) return false;
    MakeCurrent(key);
    view_.MarkNode(key, false);
    Check_EmapGroupInfo();
    // Only recorder maps and cameras can be dragged. The pressed node has just become current_,
    // which is where DragOver and DragDrop look for what is being dragged.
    bTreeDrag_ = button == 1 && (Letter(key) == 'S' || Letter(key) == 'C');
    return bTreeDrag_;
}

int16_t EMapEditorLogic::TreeView_Emap_DragOver(const std::string& key) {
    if (!bTreeDrag_) return 0;
    const emap::TreeNode* target = tree_.Find(key);
    if (target == nullptr) return 0;
    view_.MarkNode(key, true);
    const std::string dragged = current_ ? current_->key : std::string();
    // The same test decides the drop, so the cursor shown here agrees with it, except over the
    // dragged node's own parent, where the drop changes nothing.
    const bool takes = EMapTreeAccepts(dragged, target->key, target->parent);
    if (Letter(dragged) == 'S') return takes ? kDragRecorder : kDragRecorderRefused;
    if (Letter(dragged) == 'C') return takes ? kDragCamera : kDragCameraRefused;
    return 0;
}

// Ends a drop that moves nothing: the target becomes the selected node and the panel follows,
// while the working copies and the tree stay untouched.
void EMapEditorLogic::Bounce(const std::string& key) {
    MakeCurrent(key);
    Check_EmapGroupInfo();
}

void EMapEditorLogic::TreeView_Emap_DragDrop(const std::string& source, const std::string& key) {
    const emap::TreeNode* found = tree_.Find(key);
    if (found == nullptr || !current_) return;
    std::string lower = source;
    // The source name is compared without regard to case. The unsigned char parameter matters
    // because tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (lower != "treeview_emap") return;
    const emap::TreeNode target = *found;
    // Both nodes are copied because MakeCurrent replaces current_ and the rebuild refills the tree
    // while their keys and texts are still in use.
    const emap::TreeNode dragged = *current_;
    // Compared by key: a group may carry the main map's caption as its name.
    if (dragged.parent == target.key) return Bounce(key);
    if (!EMapTreeAccepts(dragged.key, target.key, target.parent)) return Bounce(key);
    if (Letter(dragged.key) == 'S') {
        const int16_t recorder = KeyNumber(dragged.key, "TreeView_Emap_DragDrop");
        for (size_t i = 1; i < g_EMapGroupEdit.size(); ++i) {
            EMapGroupInfo& g = g_EMapGroupEdit[i];
            if (g.iMap_Type != 2 || g.iMap_ID != recorder) continue;
            g.sParent = target.key == "MainMap" ? std::string("MainMap") : target.text;
            // Both coordinates at 0 mean "not placed", so the canvas places the icon automatically
            // on its new map instead of using a position that belonged to the old picture. The
            // information box goes back to place 4, beside the icon.
            g.dMapX = g.dMapY = 0;
            g.iInfo_Position = 4;
            g.bChanged = kFlagTrue;
            break;
        }
    } else {
        const std::vector<std::string> fields = SplitAt(dragged.key, '_');
        const std::optional<int> r = fields.size() == 3 ? EditorNumber(fields[1]) : std::nullopt;
        const std::optional<int> c = fields.size() == 3 ? EditorNumber(fields[2]) : std::nullopt;
        const auto slot = r ? RecorderSlot(*r) : std::nullopt;
        // Key numbers start at 1 and array indexes at 0: "C_2_5" is slot 1, channel index 4. A
        // channel above the recorder's count is ignored, which keeps the index within the arrays.
        if (slot && c && *c >= 1 && static_cast<size_t>(*c) <= ChannelCount(*slot)) {
            EMapIconInfo& icons = g_EMapIconEdit[*slot];
            const auto j = static_cast<size_t>(*c - 1);
            icons.sParent[j] = target.text;
            icons.dMapX[j] = icons.dMapY[j] = 0;
            icons.iInfo_Position[j] = 4;
            icons.bChanged[j] = kFlagTrue;
        }
    }
    // The target is made current before the rebuild, so CheckNodePosition finds it by key in the
    // new tree and shows its members, now including what was dropped.
    MakeCurrent(target.key);
    view_.MarkNode(target.key, false);
    BuildEmapTreeView();
    CheckNodePosition();
}

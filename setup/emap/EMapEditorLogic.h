// Page 8, the e-map editor, without its widgets: the map tree drawn from
// the working copies (g_EMapGroupEdit, g_EMapIconEdit, g_ZelmInfoEdit), the
// current map found again by its key after every rebuild, the group panel
// for the kind of the current map (Add, Modify, Remove and the member
// list), the map selector of the map tab, and the tree's drag and drop of
// recorder maps and cameras. Every change goes to the working copies with
// its bChanged mark; the shell's Save writes them.
//
//   EMapEditorLogic logic(view);
//   logic.OpenEMapConfigFrame();              // the tree, the main map current
//   logic.TreeView_Emap_MouseDown(1, "S2");   // true: a drag begins
//   logic.TreeView_Emap_DragOver("G1");       // the drag picture: 3 takes it
//   logic.TreeView_Emap_DragDrop("TreeView_Emap", "G1");
//   logic.Cmd_EmapGroup_Click(0, "Yard");     // Add a group under the main map
//
// Tree keys: "MainMap", "G<id>" group maps, "S<recorder>" recorder maps,
// "T<id>" sub-maps, "C_<recorder>_<channel>" cameras. The map canvas of the
// second tab is drawn by PaintMap's receiver. Everything on the UI thread;
// a failing step is one system-log line under "Form_Initial - <procedure>".
#pragma once

#include "common/emap/EMapTree.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One row of the member list: the member's kind and its name.
struct EMapMemberRow {
    std::string kind;
    std::string name;
    bool operator==(const EMapMemberRow&) const = default;
};

// The group panel as it shows for the current map.
struct EMapGroupPanel {
    std::string groupName;    // Text_EmapGroupName: a new name, or the map's
    std::string mapName;      // Text_EmapName: the current map
    bool nameEnabled = true;  // Text_EmapGroupName
    bool add = false;         // Cmd_EmapGroup(0)
    bool modify = false;      // Cmd_EmapGroup(1)
    bool remove = false;      // Cmd_EmapGroup(2)
    std::vector<EMapMemberRow> members;
    bool operator==(const EMapGroupPanel&) const = default;
};

// One entry of the map selector: its text and the key of its map.
struct EMapSelectorItem {
    std::string text;
    std::string key;
    bool operator==(const EMapSelectorItem&) const = default;
};

class EMapEditorView {
public:
    virtual ~EMapEditorView() = default;
    // The tree drawn anew, fully expanded, nothing selected.
    virtual void ShowTree(const emap::EMapTree& tree) = 0;
    // The node with this key highlighted; `select` selects it too.
    virtual void MarkNode(const std::string& key, bool select) = 0;
    virtual void ShowPanel(const EMapGroupPanel& panel, bool focusName) = 0;
    // The selector's entries with entry `selected` chosen (-1: none), without
    // raising its click.
    virtual void ShowSelector(const std::vector<EMapSelectorItem>& items, int selected) = 0;
    virtual void StartSelectorTimer() = 0;
    // Switches the page's tab; the switch reports itself through
    // SSTab_Emap_Click.
    virtual void ShowTab(int tab) = 0;
    virtual void ExpandAll() = 0;
    // An information box with text `text`; the name box then takes the focus
    // with its text selected.
    virtual void Refuse(int32_t text) = 0;
    // A yes/no question with text `text`.
    virtual void Ask(int32_t text, std::function<void(bool yes)> then) = 0;
    virtual void ShowPage() = 0;
    // Draws the current map on the canvas: kind 0 main map, 1 group map, 2
    // recorder map, 3 sub-map.
    virtual void PaintMap(int16_t kind, const emap::TreeNode& node) = 0;
};

// Whether the tree's node `target` (with `targetParent`, its parent's key)
// takes the dragged node `dragged`: a recorder map goes on the main map or
// a group map; a camera on its own recorder's map or a sub-map under it.
bool EMapTreeAccepts(const std::string& dragged, const std::string& target, const std::string& targetParent);

class EMapEditorLogic {
public:
    static constexpr int16_t kPage = 8;
    static constexpr const char* kTreeName = "TreeView_Emap";
    // Texts.
    static constexpr int32_t kTextMainMap = 437;
    static constexpr int32_t kTextEmptyName = 698;
    static constexpr int32_t kTextNoChange = 726;
    static constexpr int32_t kTextNameTaken = 141;
    static constexpr int32_t kTextRemoveQuestion = 714;
    static constexpr int32_t kTextGroup = 423;
    static constexpr int32_t kTextChannel = 55;
    // Drag pictures of the tree's picture list.
    static constexpr int16_t kDragRecorder = 3;
    static constexpr int16_t kDragRecorderRefused = 4;
    static constexpr int16_t kDragCamera = 5;
    static constexpr int16_t kDragCameraRefused = 7;

    explicit EMapEditorLogic(EMapEditorView& view) : view_(view) {}

    // Opening page 8: tab 0, the tree, the main map current the first
    // time, the page shown, the current map found again.
    void OpenEMapConfigFrame();
    void BuildEmapTreeView();
    void CheckNodePosition();
    void Check_EmapGroupInfo();
    void SSTab_Emap_Click(int previousTab);
    // The selector's entry `index` chosen (by the operator or by the tab
    // switch).
    void Cmb_EmapGroupSel_Click(int index);
    void Timer_EmapGroupSel_Timer();
    // Add (0), Modify (1), Remove (2) with `name` in the name box.
    void Cmd_EmapGroup_Click(int index, const std::string& name);

    // The tree's mouse: `key` is the node under the pointer (empty: none).
    // A press returns true when it begins a drag; a drag over returns the
    // drag picture (0: unchanged).
    void TreeView_Emap_DblClick();
    bool TreeView_Emap_MouseDown(int button, const std::string& key);
    int16_t TreeView_Emap_DragOver(const std::string& key);
    void TreeView_Emap_DragDrop(const std::string& source, const std::string& key);

    const emap::EMapTree& Tree() const { return tree_; }
    // nodCurrentMap: the node as it was bound last (it outlives a rebuild
    // that lost its key); none before the page first opened.
    const std::optional<emap::TreeNode>& nodCurrentMap() const { return current_; }
    int16_t iCurrentMapID() const { return iCurrentMapID_; }
    int16_t iCurrentZelmNum() const { return iCurrentZelmNum_; }
    bool bTreeDrag() const { return bTreeDrag_; }
    const EMapGroupPanel& Panel() const { return panel_; }
    // The kind Add makes and Modify and Remove change: "1" or "3".
    const std::string& GroupNameTag() const { return tag_; }
    const std::vector<EMapSelectorItem>& Selector() const { return selector_; }

private:
    void MakeCurrent(const std::string& key);
    void Closing();
    void Add(int16_t type, const std::string& name);
    void Modify(int16_t type, const std::string& name);
    void Remove(int16_t type);
    bool NameTaken(int16_t type, const std::string& name) const;
    std::vector<EMapMemberRow> Members(int16_t mode) const;
    void Bounce(const std::string& key);

    EMapEditorView& view_;
    emap::EMapTree tree_;
    std::optional<emap::TreeNode> current_;
    int16_t iCurrentMapID_ = 0;
    int16_t iCurrentZelmNum_ = 0;
    bool bTreeDrag_ = false;
    std::string tag_;
    EMapGroupPanel panel_;
    std::vector<EMapSelectorItem> selector_;
};

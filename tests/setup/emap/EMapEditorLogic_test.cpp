// The e-map editor's rules on small working copies: the tree the lists
// give (parents by name, the recorder-number match, the strays), the
// current map found again after a rebuild, the selector, the group panel
// per node kind, Add, Modify and Remove with their references, and the
// tree's drag and drop.
#include "setup/emap/EMapEditorLogic.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/WorkingCopies.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Module_PublicFunction::GetLangText;

class FakeEditorView final : public EMapEditorView {
public:
    void ShowTree(const emap::EMapTree&) override { marked.clear(), ++trees; }
    void MarkNode(const std::string& key, bool select) override {
        marked = key;
        if (select) selected = key;
    }
    void ShowPanel(const EMapGroupPanel&, bool) override {}
    void ShowSelector(const std::vector<EMapSelectorItem>& items, int chosen) override {
        selector = items;
        selectorChosen = chosen;
    }
    void StartSelectorTimer() override { ++timers; }
    void ShowTab(int tab) override { tabs.push_back(tab); }
    void ExpandAll() override {}
    void Refuse(int32_t text) override { refusals.push_back(text); }
    void Ask(int32_t text, std::function<void(bool)> then) override {
        asked.push_back(text);
        then(answer);
    }
    void ShowPage() override {}
    void PaintMap(int16_t kind, const emap::TreeNode& node) override {
        painted.push_back(std::to_string(kind) + node.key);
    }

    int trees = 0, timers = 0, selectorChosen = -2;
    std::string marked, selected;
    std::vector<EMapSelectorItem> selector;
    std::vector<int> tabs;
    std::vector<int32_t> refusals, asked;
    std::vector<std::string> painted;
    bool answer = true;
};

EMapGroupInfo EditorMap(int16_t type, int16_t id, const std::string& name, const std::string& parent) {
    EMapGroupInfo g;
    g.iMap_Type = type;
    g.iMap_ID = id;
    g.sName = name;
    g.sParent = parent;
    g.dMapX = 0.25;
    g.dMapY = 0.5;
    g.iInfo_Position = 6;
    return g;
}

void EditorRecorder(int number, const std::string& name, std::vector<std::string> channels,
                    bool address = true) {
    ZelmInfo& z = g_ZelmInfoEdit[size_t(number - 1)];
    z.iZelm_Num = int16_t(number);
    z.sZelm_Name = name;
    z.sZelm_IP = address ? "10.0.0." + std::to_string(number) : "";
    z.iZelm_Maxchannel = int16_t(channels.size());
    for (size_t c = 0; c < channels.size(); ++c) {
        z.iSub_Channel[c] = int16_t(c + 1);
        z.sSub_CH_Name[c] = channels[c];
        z.sSub_CH_IP[c] = channels[c].empty() ? "" : "10.1.0." + std::to_string(c + 1);
    }
}

void EditorIcon(int recorder, int channel, const std::string& parent) {
    EMapIconInfo& icons = g_EMapIconEdit[size_t(recorder - 1)];
    icons.sParent[size_t(channel - 1)] = parent;
    icons.dMapX[size_t(channel - 1)] = 0.4;
    icons.dMapY[size_t(channel - 1)] = 0.6;
    icons.iInfo_Position[size_t(channel - 1)] = 2;
}

// Main map, group Yard (G1), recorder 2's map on Yard, recorder 3's map on
// the main map, sub-map Hall (T4) of recorder 2 and Dock (T5) of recorder 3.
// Recorder 2: Door on its map, Gate on Hall, Roof on recorder 3's Dock, a
// slot without a camera; recorder 3: Lift on recorder 2's map (by name),
// Stair on no map.
void EditorStation() {
    g_EMapGroupEdit = {EditorMap(0, 0, "MainMap", ""),   EditorMap(1, 1, "Yard", "MainMap"),
                       EditorMap(2, 2, "Rec 2", "Yard"), EditorMap(2, 3, "Rec 3", "MainMap"),
                       EditorMap(3, 4, "Hall", "S2"),    EditorMap(3, 5, "Dock", "S3")};
    EditorRecorder(2, "Rec 2", {"Door", "Gate", "Roof", ""});
    EditorRecorder(3, "Rec 3", {"Lift", "Stair"});
    EditorIcon(2, 1, "Rec 2");
    EditorIcon(2, 2, "Hall");
    EditorIcon(2, 3, "Dock");
    EditorIcon(2, 4, "Rec 2");
    EditorIcon(3, 1, "Rec 2");
}

std::map<std::string, std::string> EditorParents(const emap::EMapTree& tree) {
    std::map<std::string, std::string> parents;
    for (const emap::TreeNode& n : tree.Nodes()) parents[n.key] = n.parent;
    return parents;
}

struct EMapEditorTest : ::testing::Test {
    void SetUp() override {
        EditorStation();
        logic.OpenEMapConfigFrame();
    }
    // A right-button press: the node current without a drag.
    void Current(const std::string& key) { ASSERT_FALSE(logic.TreeView_Emap_MouseDown(2, key)); }
    FakeEditorView view;
    EMapEditorLogic logic{view};
};

TEST(EMapEditorTree, MapsByParentNameCamerasOnTheirRecordersMapsAndStraysUnderTheirRecorder) {
    EditorStation();
    // A recorder slot without an address, a recorder map on a vanished group,
    // a map of no kind, a sub-map of a recorder without a map.
    EditorRecorder(4, "Rec 4", {"Hidden"}, false);
    EditorIcon(4, 1, "Rec 4");
    EditorRecorder(5, "Rec 5", {"Porch"});
    EditorIcon(5, 1, "Rec 5");
    g_EMapGroupEdit.push_back(EditorMap(2, 5, "Rec 5", "Gone"));
    g_EMapGroupEdit.push_back(EditorMap(7, 9, "Odd", "MainMap"));
    g_EMapGroupEdit.push_back(EditorMap(3, 8, "Attic", "S9"));
    FakeEditorView view;
    EMapEditorLogic logic(view);
    logic.BuildEmapTreeView();
    const std::map<std::string, std::string> want{
        {"MainMap", ""},
        {"G1", "MainMap"},
        {"S2", "G1"},
        {"S3", "MainMap"},
        {"S5", "MainMap"},
        {"T4", "S2"},
        {"T5", "S3"},
        {"C_2_1", "S2"},
        {"C_2_2", "T4"},
        // The build does not ask whose sub-map it is.
        {"C_2_3", "T5"},
        // Lift names recorder 2's map: not its own recorder's, so a stray.
        {"C_3_1", "S3"},
        {"C_3_2", "S3"},
        {"C_5_1", "S5"}};
    EXPECT_EQ(EditorParents(logic.Tree()), want);
    EXPECT_EQ(logic.Tree().Find("MainMap")->text, GetLangText(437));
    EXPECT_EQ(logic.Tree().Find("C_2_2")->text, "Gate");
    EXPECT_EQ(logic.Tree().Find("C_2_2")->picture, 5);
    // The strays' lists are left as they were.
    EXPECT_EQ(g_EMapIconEdit[2].sParent[1], "");
    EXPECT_EQ(g_EMapGroupEdit[6].sParent, "Gone");

    // Two recorder maps of one name: each recorder's cameras find their own.
    g_EMapGroupEdit[3].sName = "Rec 2";
    logic.BuildEmapTreeView();
    EXPECT_EQ(logic.Tree().Find("C_3_1")->parent, "S3");
    EXPECT_EQ(logic.Tree().Find("C_2_1")->parent, "S2");

    // The main map alone: no camera has a map to hang on.
    g_EMapGroupEdit = {EditorMap(0, 0, "MainMap", "")};
    logic.BuildEmapTreeView();
    EXPECT_EQ(EditorParents(logic.Tree()), (std::map<std::string, std::string>{{"MainMap", ""}}));
}

TEST(EMapEditorTree, AListWithoutTheMainMapFirstGetsOneWhenThePageOpens) {
    EditorStation();
    g_EMapGroupEdit.erase(g_EMapGroupEdit.begin());
    FakeEditorView view;
    EMapEditorLogic logic(view);
    logic.OpenEMapConfigFrame();
    ASSERT_EQ(g_EMapGroupEdit.size(), 6u);
    EXPECT_EQ(g_EMapGroupEdit[0].iMap_Type, 0);
    EXPECT_EQ(g_EMapGroupEdit[0].sName, "MainMap");
    EXPECT_EQ(g_EMapGroupEdit[0].bChanged, kFlagTrue);
    EXPECT_NE(logic.Tree().Find("G1"), nullptr);
}

TEST_F(EMapEditorTest, TheCurrentMapIsFoundAgainByKeyAndAVanishedKeyMarksNothing) {
    EXPECT_EQ(view.tabs, std::vector<int>{0});
    EXPECT_EQ(logic.nodCurrentMap()->key, "MainMap");
    EXPECT_EQ(view.selected, "MainMap");
    Current("T4");
    logic.OpenEMapConfigFrame();
    EXPECT_EQ(view.selected, "T4");
    EXPECT_EQ(logic.Panel().groupName, "Hall");

    // Hall goes elsewhere (the list compacted under another number).
    g_EMapGroupEdit[4].iMap_ID = 9;
    view.selected.clear();
    logic.OpenEMapConfigFrame();
    EXPECT_EQ(view.selected, "");
    EXPECT_EQ(view.marked, "");
    EXPECT_EQ(logic.nodCurrentMap()->key, "T4");
    EXPECT_EQ(logic.Panel().groupName, "Hall") << "the panel keeps what it showed";
}

TEST_F(EMapEditorTest, TheGroupPanelFollowsTheKindOfTheCurrentNode) {
    const std::string group = GetLangText(423), ch = GetLangText(55);
    struct Case {
        std::string key, tag;
        EMapGroupPanel panel;
    };
    const Case cases[] = {
        {"MainMap",
         "1",
         {"", GetLangText(437), true, true, false, false, {{group, "Yard"}, {"Zelm", "Rec 3"}}}},
        {"G1", "1", {"Yard", "Yard", true, false, true, true, {{"Zelm", "Rec 2"}}}},
        {"S2", "3", {"", "Rec 2", true, true, false, false, {{group, "Hall"}, {ch, "Door"}, {ch, ""}}}},
        {"T4", "3", {"Hall", "Hall", true, false, true, true, {{ch, "Gate"}}}},
        {"C_2_1", "3", {"", "", false, false, false, false, {}}},
    };
    for (const Case& c : cases) {
        Current(c.key);
        EXPECT_EQ(logic.Panel(), c.panel) << c.key;
        EXPECT_EQ(logic.GroupNameTag(), c.tag) << c.key;
    }
    // Recorder 3's map lists no camera of recorder 2 placed on Dock.
    Current("T5");
    EXPECT_TRUE(logic.Panel().members.empty());
    // The panel names the recorder, whatever its map is called.
    g_ZelmInfoEdit[1].sZelm_Name = "Recorder two";
    Current("S2");
    EXPECT_EQ(logic.Panel().mapName, "Recorder two");
    EXPECT_EQ(logic.iCurrentZelmNum(), 2);
    // A group key that names no group: empty boxes, Modify and Remove on.
    g_EMapGroupEdit[1].iMap_ID = 7;
    Current("G1");
    EXPECT_EQ(logic.Panel(), (EMapGroupPanel{"", "", true, false, true, true, {{"Zelm", "Rec 2"}}}));
}

TEST_F(EMapEditorTest, TheSelectorListsEveryMapAndChoosesTheCurrentOneByKey) {
    g_EMapGroupEdit[4].sName = "Hall:west";
    EditorIcon(2, 2, "Hall:west");
    logic.BuildEmapTreeView();
    Current("C_2_2");
    logic.SSTab_Emap_Click(1);
    EXPECT_TRUE(view.selector.empty()) << "leaving the map tab does nothing";
    logic.SSTab_Emap_Click(0);
    const std::vector<EMapSelectorItem> want{{"-:" + GetLangText(437), "MainMap"},
                                             {"--:Yard", "G1"},
                                             {"---:2:Rec 2", "S2"},
                                             {"---:3:Rec 3", "S3"},
                                             {"----:Hall:west", "T4"},
                                             {"----:Dock", "T5"}};
    EXPECT_EQ(view.selector, want);
    // The camera's map is current, chosen and drawn; the chosen entry starts
    // the timer, whose tick draws it again and refreshes the panel.
    EXPECT_EQ(logic.nodCurrentMap()->key, "T4");
    EXPECT_EQ(view.selectorChosen, 4);
    EXPECT_EQ(view.timers, 1);
    EXPECT_EQ(view.painted, std::vector<std::string>{"3T4"});
    logic.Timer_EmapGroupSel_Timer();
    EXPECT_EQ(view.painted, (std::vector<std::string>{"3T4", "3T4"}));
    EXPECT_EQ(logic.Panel().groupName, "Hall:west");

    logic.Cmb_EmapGroupSel_Click(2);
    EXPECT_EQ(logic.nodCurrentMap()->key, "S2");
    EXPECT_EQ(view.marked, "S2");
    EXPECT_EQ(view.timers, 2);
}

TEST_F(EMapEditorTest, AddRefusesEmptyAndTakenNamesAndAppendsTheMapUnderTheCurrentOne) {
    struct Case {
        std::string key, name;
        int32_t refusal;
    };
    const Case refused[] = {
        {"MainMap", "", 698}, {"MainMap", "   ", 698}, {"MainMap", "Yard", 141},
        {"S2", "Rec 3", 141}, {"S2", "Dock", 141},     {"S2", "Hall", 141},
    };
    for (const Case& c : refused) {
        Current(c.key);
        view.refusals.clear();
        logic.Cmd_EmapGroup_Click(0, c.name);
        EXPECT_EQ(view.refusals, std::vector<int32_t>{c.refusal}) << c.key << " '" << c.name << "'";
    }
    view.refusals.clear();
    ASSERT_EQ(g_EMapGroupEdit.size(), 6u);

    // A group may take a recorder map's name; letter case counts.
    Current("MainMap");
    logic.Cmd_EmapGroup_Click(0, "Rec 2");
    logic.Cmd_EmapGroup_Click(0, "yard");
    // A sub-map under recorder 3: the sub-maps behind the new groups renumbered.
    Current("S3");
    logic.Cmd_EmapGroup_Click(0, "Shed");
    EXPECT_TRUE(view.refusals.empty());
    std::vector<std::string> got;
    for (const EMapGroupInfo& g : g_EMapGroupEdit) {
        got.push_back(std::to_string(g.iMap_Type) + ":" + std::to_string(g.iMap_ID) + ":" + g.sName + "@" +
                      g.sParent);
        EXPECT_EQ(g.bChanged, kFlagTrue) << g.sName;
    }
    EXPECT_EQ(got, (std::vector<std::string>{"0:0:MainMap@", "1:1:Yard@MainMap", "1:2:Rec 2@MainMap",
                                             "1:3:yard@MainMap", "2:2:Rec 2@Yard", "2:3:Rec 3@MainMap",
                                             "3:6:Hall@S2", "3:7:Dock@S3", "3:8:Shed@S3"}));
    const EMapGroupInfo& shed = g_EMapGroupEdit.back();
    EXPECT_EQ(shed.dMapX, 0);
    EXPECT_EQ(shed.iInfo_Position, 4);
    EXPECT_EQ(shed.sMap_Path, (std::filesystem::path(g_AppPath) / "MAP" / "map1.jpg").string());
    // The recorder map stays current and lists the new sub-map.
    EXPECT_EQ(logic.nodCurrentMap()->key, "S3");
    EXPECT_EQ(logic.Tree().Find("T8")->parent, "S3");
    EXPECT_EQ(logic.Panel().members.front(), (EMapMemberRow{GetLangText(423), "Dock"}));
}

TEST_F(EMapEditorTest, ModifyRefusesAndRenamesWithTheReferencesThatNameTheMap) {
    const std::pair<std::string, int32_t> refused[] = {{"", 698}, {" ", 698}, {"Hall", 726}, {"Rec 3", 141}};
    Current("T4");
    for (const auto& [name, text] : refused) {
        view.refusals.clear();
        logic.Cmd_EmapGroup_Click(1, name);
        EXPECT_EQ(view.refusals, std::vector<int32_t>{text}) << "'" << name << "'";
    }
    // A sub-map renamed: its cameras follow, marked; the recorder map current.
    logic.Cmd_EmapGroup_Click(1, "Hall east");
    EXPECT_EQ(g_EMapGroupEdit[4].sName, "Hall east");
    EXPECT_EQ(g_EMapIconEdit[1].sParent[1], "Hall east");
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[1], kFlagTrue);
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[0], 0);
    EXPECT_EQ(logic.nodCurrentMap()->key, "S2");
    EXPECT_EQ(logic.Tree().Find("C_2_2")->parent, "T4");

    // A group spelled like recorder 3's key: only the recorder maps on it
    // follow its new name, not recorder 3's sub-map.
    g_EMapGroupEdit[1].sName = "S3";
    g_EMapGroupEdit[2].sParent = "S3";
    logic.BuildEmapTreeView();
    Current("G1");
    logic.Cmd_EmapGroup_Click(1, "North");
    EXPECT_EQ(g_EMapGroupEdit[1].sName, "North");
    EXPECT_EQ(g_EMapGroupEdit[2].sParent, "North");
    EXPECT_EQ(g_EMapGroupEdit[5].sParent, "S3");
    EXPECT_EQ(logic.nodCurrentMap()->key, "MainMap");
    EXPECT_EQ(logic.Tree().Find("S2")->parent, "G1");
    EXPECT_EQ(logic.Tree().Find("T5")->parent, "S3");
}

TEST_F(EMapEditorTest, RemoveHandsWhatLayOnTheMapToItsParentAtTheSamePlaces) {
    Current("G1");
    view.answer = false;
    logic.Cmd_EmapGroup_Click(2, "");
    EXPECT_EQ(view.asked, std::vector<int32_t>{714});
    EXPECT_EQ(g_EMapGroupEdit.size(), 6u);

    view.answer = true;
    logic.Cmd_EmapGroup_Click(2, "");
    ASSERT_EQ(g_EMapGroupEdit.size(), 5u);
    EXPECT_EQ(g_EMapGroupEdit[1].sName, "Rec 2");
    EXPECT_EQ(g_EMapGroupEdit[1].sParent, "MainMap");
    EXPECT_EQ(g_EMapGroupEdit[1].dMapX, 0.25);
    EXPECT_EQ(g_EMapGroupEdit[1].iInfo_Position, 6);
    EXPECT_EQ(logic.nodCurrentMap()->key, "MainMap");
    // The sub-maps renumbered: Hall is T3 now, still under recorder 2.
    EXPECT_EQ(logic.Tree().Find("T3")->text, "Hall");
    EXPECT_EQ(logic.Tree().Find("T3")->parent, "S2");

    Current("T3");
    logic.Cmd_EmapGroup_Click(2, "");
    EXPECT_EQ(g_EMapIconEdit[1].sParent[1], "Rec 2");
    EXPECT_EQ(g_EMapIconEdit[1].dMapX[1], 0.4);
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[1], kFlagTrue);
    // Recorder 2's camera on recorder 3's Dock stays there.
    EXPECT_EQ(g_EMapIconEdit[1].sParent[2], "Dock");
    EXPECT_EQ(logic.nodCurrentMap()->key, "S2");
    EXPECT_EQ(logic.Tree().Find("C_2_2")->parent, "S2");
}

TEST(EMapEditorDrag, RecorderMapsGoOnTheMainMapOrAGroupCamerasOnTheirOwnRecordersMaps) {
    struct Case {
        std::string dragged, target, parent;
        bool takes;
    };
    const Case cases[] = {
        {"S2", "MainMap", "", true},     {"S2", "G1", "MainMap", true},   {"S2", "S3", "G1", false},
        {"S2", "T4", "S2", false},       {"S2", "C_2_1", "S2", false},    {"C_2_1", "S2", "G1", true},
        {"C_2_1", "T4", "S2", true},     {"C_2_1", "S3", "G1", false},    {"C_2_1", "T5", "S3", false},
        {"C_2_1", "S22", "G1", false},   {"C_2_1", "MainMap", "", false}, {"C_2_1", "G1", "MainMap", false},
        {"C_2_1", "C_2_2", "S2", false}, {"G1", "MainMap", "", false},    {"T4", "S2", "G1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EMapTreeAccepts(c.dragged, c.target, c.parent), c.takes) << c.dragged << " on " << c.target;
}

TEST_F(EMapEditorTest, APressStartsADragOfRecorderMapsAndCamerasOnlyAndTheDragPictureFollowsTheRule) {
    EXPECT_FALSE(logic.TreeView_Emap_MouseDown(1, "G1"));
    EXPECT_FALSE(logic.TreeView_Emap_MouseDown(1, "T4"));
    EXPECT_FALSE(logic.TreeView_Emap_MouseDown(1, "MainMap"));
    EXPECT_EQ(logic.TreeView_Emap_DragOver("S3"), 0) << "no drag";
    EXPECT_FALSE(logic.TreeView_Emap_MouseDown(2, "S2"));
    EXPECT_EQ(logic.nodCurrentMap()->key, "S2");
    ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, "S2"));
    // A press beside every node keeps the drag.
    EXPECT_FALSE(logic.TreeView_Emap_MouseDown(1, ""));
    EXPECT_TRUE(logic.bTreeDrag());
    EXPECT_EQ(logic.TreeView_Emap_DragOver("MainMap"), 3);
    EXPECT_EQ(logic.TreeView_Emap_DragOver("T5"), 4);
    EXPECT_EQ(view.selected, "T5");
    EXPECT_EQ(logic.TreeView_Emap_DragOver(""), 0);
    ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, "C_2_1"));
    EXPECT_EQ(logic.TreeView_Emap_DragOver("T4"), 5);
    EXPECT_EQ(logic.TreeView_Emap_DragOver("T5"), 7);
}

TEST_F(EMapEditorTest, ADropMovesTheMapOrCameraUnplacedAndABounceMakesTheTargetCurrent) {
    // Recorder 3's map onto the group.
    ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, "S3"));
    logic.TreeView_Emap_DragDrop("TreeView_Emap", "G1");
    const EMapGroupInfo& rec3 = g_EMapGroupEdit[3];
    EXPECT_EQ(rec3.sParent, "Yard");
    EXPECT_EQ(rec3.dMapX, 0);
    EXPECT_EQ(rec3.dMapY, 0);
    EXPECT_EQ(rec3.iInfo_Position, 4);
    EXPECT_EQ(rec3.bChanged, kFlagTrue);
    EXPECT_EQ(logic.Tree().Find("S3")->parent, "G1");
    EXPECT_EQ(logic.nodCurrentMap()->key, "G1");
    EXPECT_EQ(view.selected, "G1");

    // A camera onto its recorder's sub-map.
    ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, "C_2_1"));
    logic.TreeView_Emap_DragDrop("TreeView_Emap", "T4");
    EXPECT_EQ(g_EMapIconEdit[1].sParent[0], "Hall");
    EXPECT_EQ(g_EMapIconEdit[1].dMapX[0], 0);
    EXPECT_EQ(g_EMapIconEdit[1].iInfo_Position[0], 4);
    EXPECT_EQ(g_EMapIconEdit[1].bChanged[0], kFlagTrue);
    EXPECT_EQ(logic.Tree().Find("C_2_1")->parent, "T4");

    // Bounces: the own parent, a refusing node, and a drag from elsewhere.
    const auto before = g_EMapGroupEdit;
    const auto icons = g_EMapIconEdit;
    const std::pair<std::string, std::string> bounced[] = {{"C_2_1", "T4"}, {"C_2_2", "T5"}, {"S2", "S3"}};
    for (const auto& [dragged, target] : bounced) {
        ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, dragged));
        logic.TreeView_Emap_DragDrop("TreeView_Emap", target);
        EXPECT_EQ(logic.nodCurrentMap()->key, target) << dragged;
    }
    ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, "S2"));
    logic.TreeView_Emap_DragDrop("ImgSubCH", "MainMap");
    EXPECT_EQ(logic.nodCurrentMap()->key, "S2");
    EXPECT_EQ(g_EMapGroupEdit.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(g_EMapGroupEdit[i].sParent, before[i].sParent);
    EXPECT_EQ(g_EMapIconEdit[1].sParent, icons[1].sParent);

    // A group named like the main map's caption is no main map.
    g_EMapGroupEdit[1].sName = GetLangText(437);
    g_EMapGroupEdit[2].sParent = GetLangText(437);
    logic.BuildEmapTreeView();
    ASSERT_TRUE(logic.TreeView_Emap_MouseDown(1, "S2"));
    logic.TreeView_Emap_DragDrop("treeview_emap", "MainMap");
    EXPECT_EQ(g_EMapGroupEdit[2].sParent, "MainMap");
    EXPECT_EQ(logic.Tree().Find("S2")->parent, "MainMap");
}

}  // namespace

// The page tree at the left of the setup window.
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

namespace Module_GridProcess {

namespace {

// The keys are what the navigation dispatches on; several differ from the
// English captions and none may change.
constexpr PageNode kFullTree[] = {
    {"System & Control", "", 301, 0},
    {"Camera Setting", "", 748, 1},
    {"Manual Control", "Camera Setting", 46, 2},
    {"PTZ Config", "Camera Setting", 153, 4},
    {"Recording Setting", "", 69, 16},
    {"Intelligent Config", "Recording Setting", 679, 5},
    {"General Setting", "", 307, 14},
    {"Group/User Config", "General Setting", 308, 13},
    {"Event Handing Config", "General Setting", 309, 11},
    {"E-Map Config", "General Setting", 310, 8},
    {"Screen Layout Config", "General Setting", 311, 3},
    {"Default Start Config", "General Setting", 693, 15},
    {"Event Snapshot Storage", "General Setting", 776, 17},
    {"Event Action Config", "", 312, 10},
    {"Mail Config", "Event Action Config", 313, 6},
    {"FTP Config", "Event Action Config", 314, 600},
    {"Message Config", "Event Action Config", 315, 601},
    {"Warning Config", "Event Action Config", 316, 602},
    {"Export", "", 740, 9},
    {"Save", "", 317, kSaveNode},
    {"MainViewer", "", 318, kMainViewerNode},
    {"Exit", "", 319, kExitNode},
};

// What a group without the set-up right may reach, at the top level.
constexpr PageNode kShortTree[] = {
    {"Default Start Config", "", 693, 15},
    {"Save", "", 317, kSaveNode},
    {"MainViewer", "", 318, kMainViewerNode},
    {"Exit", "", 319, kExitNode},
};

}  // namespace

std::span<const PageNode> PageTree(bool setupRight) {
    if (setupRight) return kFullTree;
    return kShortTree;
}

bool LoginHasSetupRight() {
    const int group = g_LoginUserGroup;
    if (group < 0 || static_cast<size_t>(group) >= g_UserGroup.size()) {
        Module_Log::LogError(PainterHelpers::Source("TreeList_SelectItem_Show"),
                             "no user group " + std::to_string(group) + ": the short page tree");
        return false;
    }
    return g_UserGroup[static_cast<size_t>(group)].bSetupConfigEn != 0;
}

TreeSpec TreeList_SelectItem_Show(bool setupRight) {
    const std::string source = PainterHelpers::Source("TreeList_SelectItem_Show");
    const std::span<const PageNode> nodes = PageTree(setupRight);
    TreeSpec tree;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const PageNode& node = nodes[i];
        PainterHelpers::AddNode(
            tree,
            {std::string(node.key), std::string(node.parent), Module_PublicFunction::GetLangText(node.text)},
            source);
        // The last child of a group shows, and with it the group open.
        const bool lastChild =
            !node.parent.empty() && (i + 1 == nodes.size() || nodes[i + 1].parent != node.parent);
        if (lastChild) tree.MakeVisible(std::string(node.key));
    }
    return tree;
}

TreeSpec TreeList_SelectItem_Show() {
    return TreeList_SelectItem_Show(LoginHasSetupRight());
}

}  // namespace Module_GridProcess

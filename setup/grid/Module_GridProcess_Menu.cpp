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
    {"System & Control", "", 301},
    {"Camera Setting", "", 748},
    {"Manual Control", "Camera Setting", 46},
    {"PTZ Config", "Camera Setting", 153},
    {"Recording Setting", "", 69},
    {"Intelligent Config", "Recording Setting", 679},
    {"General Setting", "", 307},
    {"Group/User Config", "General Setting", 308},
    {"Event Handing Config", "General Setting", 309},
    {"E-Map Config", "General Setting", 310},
    {"Screen Layout Config", "General Setting", 311},
    {"Default Start Config", "General Setting", 693},
    {"Event Snapshot Storage", "General Setting", 776},
    {"Event Action Config", "", 312},
    {"Mail Config", "Event Action Config", 313},
    {"FTP Config", "Event Action Config", 314},
    {"Message Config", "Event Action Config", 315},
    {"Warning Config", "Event Action Config", 316},
    {"Export", "", 740},
    {"Save", "", 317},
    {"MainViewer", "", 318},
    {"Exit", "", 319},
};

// What a group without the set-up right may reach, at the top level.
constexpr PageNode kShortTree[] = {
    {"Default Start Config", "", 693},
    {"Save", "", 317},
    {"MainViewer", "", 318},
    {"Exit", "", 319},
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

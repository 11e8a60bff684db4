#include "setup/users/UserPageLogic.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/Module_Log.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/users/UserTables.h"

#include <charconv>
#include <cstdint>
#include <exception>

namespace {

std::string PageSource(const char* procedure) {
    return std::string("Form_Initial - ") + procedure;
}

constexpr const char* kGroupKey = "Group: ";

}  // namespace

void UserPageLogic::OpenUserConfigFrame() {
    try {
        SetButtons(false, false);
        groupGrid_ = view_.NewGroupGrid();
        Module_GridProcess::Group_Table_Set(groupGrid_);
        userGrid_ = view_.NewUserGrid();
        Module_GridProcess::User_Table_Set(userGrid_);
        PaintGroupGrid();
        PaintUserGrid();
        Tree_UserList_Set();
        view_.ShowPage();
    } catch (const std::exception& e) {
        Module_Log::LogError(PageSource("OpenUserConfigFrame"), e.what());
    }
}

void UserPageLogic::Tree_UserList_Set() {
    const std::string source = PageSource("Tree_UserList_Set");
    userNodeCount_ = 0;
    userSeled_ = 0;
    soleFirstGroupUser_ = false;
    tree_ = TreeSpec{};
    for (const UserGroupItem& group : g_UserGroup) {
        if (!tree_.Add({.key = kGroupKey + group.sName, .text = group.sName}))
            Module_Log::LogError(source, "a second group is named " + group.sName + ": its node is left out");
    }
    for (size_t i = 0; i < g_UserDataEdit.size(); ++i) {
        const UserDataItem& user = g_UserDataEdit[i];
        if (user.sUser.empty()) continue;
        TreeSpec::Node node{.key = "U" + std::to_string(i), .text = user.sUser};
        const int16_t g = user.iGroup;
        if (g >= 0 && static_cast<size_t>(g) < g_UserGroup.size() &&
            static_cast<size_t>(g) < Module_DB_Access::kGroupCount) {
            node.parent = kGroupKey + g_UserGroup[static_cast<size_t>(g)].sName;
        } else {
            Module_Log::LogError(source, "the account " + user.sUser + " belongs to group " +
                                             std::to_string(g) +
                                             ", which the station does not have: it is shown under no group");
        }
        if (tree_.Add(std::move(node))) ++userNodeCount_;
    }
    view_.ShowTree(tree_);
}

void UserPageLogic::cmdUser_Click(int16_t index) {
    using Module_GridProcess::g_EditUserIndex;
    using Module_GridProcess::iTmpchk;
    switch (index) {
        case kAddUser:
            g_EditUserIndex = Module_GridProcess::kNewUser;
            userSeled_ = Module_GridProcess::kNewUser;
            iTmpchk = 0;
            view_.OpenUserDialog(userSeled_, [this](bool saved) {
                if (saved) Tree_UserList_Set();
                PaintUserGrid();
                SetButtons(false, false);
            });
            break;
        case kRemoveUser:
            view_.Ask(kAskRemove, [this](bool yes) {
                if (yes) RemoveConfirmed();
            });
            break;
        case kModifyUser:
            g_EditUserIndex = userSeled_;
            iTmpchk = 1;
            view_.OpenUserDialog(userSeled_, [this](bool) {
                PaintUserGrid();
                Tree_UserList_Set();
                SetButtons(false, false);
            });
            break;
        case kModifyGroup:
            view_.OpenGroupDialog([this] { PaintGroupGrid(); });
            break;
        default:
            Module_Log::LogError(PageSource("cmdUser_Click"), "no button " + std::to_string(index));
    }
}

void UserPageLogic::RemoveConfirmed() {
    if (soleFirstGroupUser_ && userNodeCount_ > 1) {
        view_.Inform(kCannotRemove, [] {});
        SetButtons(false, false);
        return;
    }
    Module_GridProcess::SetUser_Delete(userSeled_);
    PaintUserGrid();
    Tree_UserList_Set();
    SetButtons(false, false);
}

int32_t UserPageLogic::AccountOfKey(const std::string& key) {
    if (key.size() < 2 || key[0] != 'U') return -1;
    int32_t index = -1;
    const char* first = key.data() + 1;
    const char* last = key.data() + key.size();
    const auto [end, error] = std::from_chars(first, last, index);
    if (error != std::errc{} || end != last || index < 0) return -1;
    return index;
}

void UserPageLogic::Tree_UserList_MouseUp(const std::string& key) {
    const int32_t index = AccountOfKey(key);
    const TreeSpec::Node* node = tree_.Find(key);
    if (index < 0 || node == nullptr) return;
    if (static_cast<size_t>(index) >= g_UserDataEdit.size() || index > INT16_MAX) {
        Module_Log::LogError(PageSource("Tree_UserList_MouseUp"),
                             "no account at index " + std::to_string(index));
        return;
    }
    view_.HighlightNode(key);
    bool sole = false;
    if (!node->parent.empty() && !tree_.nodes.empty() && node->parent == tree_.nodes.front().key) {
        int children = 0;
        for (const TreeSpec::Node& n : tree_.nodes)
            if (n.parent == node->parent) ++children;
        sole = children <= 1;
    }
    soleFirstGroupUser_ = sole;
    userSeled_ = static_cast<int16_t>(index);
    bool removable = false;
    if (g_AdminUserCount > 1) {
        removable = true;
    } else if (g_AdminUserCount == 1 && g_UserDataEdit[static_cast<size_t>(index)].iGroup != 0) {
        removable = true;
    } else {
        removable = userGrid_.rows.size() == 1;  // the header and a single account
    }
    SetButtons(removable, true);
}

void UserPageLogic::ChangeLanguage() {
    if (userGrid_.columns.empty()) return;
    Module_GridProcess::User_Table_Set(userGrid_);
    PaintUserGrid();
    Module_GridProcess::Group_Table_Set(groupGrid_);
    PaintGroupGrid();
}

void UserPageLogic::PaintUserGrid() {
    Module_GridProcess::User_Table_Set_WithDB(userGrid_, view_.UserGridWindow());
    view_.ShowUserGrid(userGrid_);
}

void UserPageLogic::PaintGroupGrid() {
    Module_GridProcess::Group_Table_Set_WithDB(groupGrid_, view_.GroupGridWindow());
    view_.ShowGroupGrid(groupGrid_);
}

void UserPageLogic::SetButtons(bool removeEnabled, bool modifyEnabled) {
    removeEnabled_ = removeEnabled;
    modifyEnabled_ = modifyEnabled;
    view_.SetUserButtons(removeEnabled, modifyEnabled);
}

// Page 13 of the setup window, the users and groups: the accounts in a tree
// under their groups, the user grid, the group grid, and four buttons (add,
// remove and modify an account, modify the groups). Every change goes to
// the working lists (setup/users/UserTables.h) and reaches the database only
// when the operator saves. This class holds the page's rules; the page's
// frame (Form_UserPage) draws what it builds and forwards the clicks. It
// never waits: the question, the message and both dialogs open through the
// view and continue the flow when they close.
//
// Tree keys: a group "Group: " and its name (groups in group order, the
// group at position 0 first); an account "U" and its index in
// g_UserDataEdit. An account whose group the list does not hold is a top
// node of its own (logged), so it can still be changed or removed.
//
// The remove and modify buttons are enabled only between a click on an
// account and the next action on accounts: opening the page, every add and
// modify and every confirmed removal disable them again; a click beside an
// account, a group change and a No to the question keep them as they are.
// The last account of the administrator group (position 0) is kept while
// other accounts exist.
#pragma once

#include "setup/grid/GridSpec.h"
#include "setup/grid/Module_PublicFunction_Grid.h"
#include "setup/grid/TreeSpec.h"

#include <cstdint>
#include <functional>
#include <string>

// What the page's rules ask of its frame.
class UserPageView {
public:
    virtual ~UserPageView() = default;
    // The page's user and group grid as empty specs of their outer size,
    // and the windows that measure their texts.
    virtual GridSpec NewUserGrid() = 0;
    virtual GridSpec NewGroupGrid() = 0;
    virtual GridWindow UserGridWindow() = 0;
    virtual GridWindow GroupGridWindow() = 0;
    virtual void ShowUserGrid(const GridSpec& grid) = 0;
    virtual void ShowGroupGrid(const GridSpec& grid) = 0;
    virtual void ShowTree(const TreeSpec& tree) = 0;
    // Shows the node as the one acted on.
    virtual void HighlightNode(const std::string& key) = 0;
    virtual void SetUserButtons(bool removeEnabled, bool modifyEnabled) = 0;
    // Shows the page (the window's LoadFrame(13)).
    virtual void ShowPage() = 0;
    // A question (Yes / No, captioned text 570); `answer` gets true for Yes.
    virtual void Ask(int32_t text, std::function<void(bool yes)> answer) = 0;
    // A message with OK (captioned text 570); `closed` runs once it is gone.
    virtual void Inform(int32_t text, std::function<void()> closed) = 0;
    // The account dialog for entry userSeled of g_UserDataEdit (below 0: a
    // new account); `closed` gets true when it stored the account.
    virtual void OpenUserDialog(int16_t userSeled, std::function<void(bool saved)> closed) = 0;
    // The group dialog; `closed` runs once it is gone.
    virtual void OpenGroupDialog(std::function<void()> closed) = 0;
};

class UserPageLogic {
public:
    static constexpr int16_t kPage = 13;
    enum Button : int16_t { kAddUser = 0, kRemoveUser = 1, kModifyUser = 2, kModifyGroup = 3 };
    static constexpr int32_t kAskRemove = 501;  // "Do you want to delete the selected User?"
    static constexpr int32_t kCannotRemove = 502;

    explicit UserPageLogic(UserPageView& view) : view_(view) {}

    // Fills the grids and the tree from the working lists, the remove and
    // modify buttons disabled, and shows the page. A failure is logged and
    // the page is not shown.
    void OpenUserConfigFrame();
    // The tree anew from the working lists; the selection is lost
    // (User_seled 0). The buttons are left alone.
    void Tree_UserList_Set();
    // A button of the page (kAddUser ... kModifyGroup).
    void cmdUser_Click(int16_t index);
    // A mouse button released over the tree: `key` is the node under the
    // pointer, empty for none. Only an account's node changes anything.
    void Tree_UserList_MouseUp(const std::string& key);
    // The grids' headers in the language in force, once the page has been
    // opened; rows, selection and buttons stay.
    void ChangeLanguage();

    int16_t User_seled() const { return userSeled_; }
    bool bSoleFirstGroupUser() const { return soleFirstGroupUser_; }
    int16_t iUserNodeCount() const { return userNodeCount_; }
    bool RemoveEnabled() const { return removeEnabled_; }
    bool ModifyEnabled() const { return modifyEnabled_; }
    const TreeSpec& Tree() const { return tree_; }
    const GridSpec& UserGrid() const { return userGrid_; }
    const GridSpec& GroupGrid() const { return groupGrid_; }

private:
    void PaintUserGrid();
    void PaintGroupGrid();
    void SetButtons(bool removeEnabled, bool modifyEnabled);
    void RemoveConfirmed();
    // The index of an account's key ("U" and digits); -1 for any other key.
    static int32_t AccountOfKey(const std::string& key);

    UserPageView& view_;
    TreeSpec tree_;
    GridSpec userGrid_;
    GridSpec groupGrid_;
    int16_t userSeled_ = 0;
    bool soleFirstGroupUser_ = false;
    int16_t userNodeCount_ = 0;
    bool removeEnabled_ = false;
    bool modifyEnabled_ = false;
};

// The users page's rules on a stand-in frame: the tree and its keys, which
// account may be removed, the question and the refusal, the dialogs' modes
// and what each action leaves enabled.
#include "setup/users/UserPageLogic.h"

#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/users/UserTables.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/setup/users/UserListsSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace userpagelogictest {
namespace {

using namespace Module_GridProcess;
using Texts = std::vector<std::string>;

// Records what the page shows; questions and dialogs wait for the test.
class FakePage : public UserPageView {
public:
    GridSpec NewUserGrid() override { return Sized(); }
    GridSpec NewGroupGrid() override { return Sized(); }
    GridWindow UserGridWindow() override { return paintertest::CharacterWindow(); }
    GridWindow GroupGridWindow() override { return paintertest::CharacterWindow(); }
    void ShowUserGrid(const GridSpec& grid) override { userGrid = grid; }
    void ShowGroupGrid(const GridSpec& grid) override {
        groupGrid = grid;
        // Counted because a repaint with the same content could not be told from none by looking
        // at the grid.
        ++groupPaints;
    }
    void ShowTree(const TreeSpec& t) override { tree = t; }
    void HighlightNode(const std::string& key) override { highlighted = key; }
    void SetUserButtons(bool remove, bool modify) override {
        removeOn = remove;
        modifyOn = modify;
    }
    void ShowPage() override { ++shown; }
    // Only records the question. The test decides later, through Answer, so it can also look at
    // the state while the question is open.
    void Ask(int32_t text, std::function<void(bool)> a) override {
        asked.push_back(text);
        answer = std::move(a);
    }
    // Unlike Ask, this reports the box as closed at once, so a refusal runs to its end inside the
    // Answer call that caused it.
    void Inform(int32_t text, std::function<void()> closed) override {
        informed.push_back(text);
        closed();
    }
    // Keeps the index and the callback. A test plays the dialog's part by changing the lists
    // itself and then calling userClosed with true for stored or false for not.
    void OpenUserDialog(int16_t seled, std::function<void(bool)> closed) override {
        dialogFor.push_back(seled);
        userClosed = std::move(closed);
    }
    void OpenGroupDialog(std::function<void()> closed) override { groupClosed = std::move(closed); }

    // A fixed size for both grids, so their layout depends on no real widget.
    static GridSpec Sized() {
        GridSpec g;
        g.widthTwips = 12000;
        g.heightTwips = 4000;
        return g;
    }

    GridSpec userGrid, groupGrid;
    TreeSpec tree;
    std::string highlighted;
    // Both start as true, so the checks for false on a freshly opened page pass only if
    // SetUserButtons was really called.
    bool removeOn = true, modifyOn = true;
    int shown = 0, groupPaints = 0;
    std::vector<int32_t> asked, informed;
    std::vector<int16_t> dialogFor;
    std::function<void(bool)> answer, userClosed;
    std::function<void()> groupClosed;
};

class UserPageTest : public paintertest::PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        userlisttest::SevenGroups("ADMIN");
    }
    // Accounts by index ("" a blank entry), each with its group position.
    void Open(const std::vector<std::pair<std::string, int16_t>>& accounts) {
        // A station without accounts is set up as one blank entry, not as an empty list.
        g_UserDataEdit.assign(accounts.empty() ? 1 : accounts.size(), UserDataItem{});
        for (size_t i = 0; i < accounts.size(); ++i) {
            g_UserDataEdit[i].sUser = accounts[i].first;
            g_UserDataEdit[i].iGroup = accounts[i].second;
        }
        g_UserData = g_UserDataEdit;
        page.OpenUserConfigFrame();
    }
    // Joins each key with its parent's, in the order of the tree: "U2>Group: G3" is an account
    // under G3, and a trailing ">" with nothing after it marks a node at the top level.
    Texts Keys() const {
        Texts keys;
        for (const TreeSpec::Node& n : view.tree.nodes) keys.push_back(n.key + ">" + n.parent);
        return keys;
    }
    void Click(const std::string& key) { page.Tree_UserList_MouseUp(key); }
    void Answer(bool yes) {
        ASSERT_TRUE(view.answer);
        // Taken out and cleared before the call, since the call may store a new question's
        // callback. The clearing is explicit because a moved-from std::function has no defined
        // content; a second Answer without a new question then fails at the ASSERT.
        auto a = std::move(view.answer);
        view.answer = nullptr;
        a(yes);
    }

    FakePage view;
    // Keeps a reference to view, so it has to be declared after it: built later and destroyed
    // earlier.
    UserPageLogic page{view};
};

TEST_F(UserPageTest, WithNoAccountTheTreeHoldsTheSevenGroupsAndNothingActsOnAnAccount) {
    Open({});
    EXPECT_EQ(Keys(), (Texts{"Group: ADMIN>", "Group: G1>", "Group: G2>", "Group: G3>", "Group: G4>",
                             "Group: G5>", "Group: G6>"}));
    EXPECT_TRUE(view.userGrid.rows.empty());
    EXPECT_EQ(view.groupGrid.rows.size(), 7u);
    EXPECT_FALSE(view.removeOn);
    EXPECT_FALSE(view.modifyOn);
    EXPECT_EQ(view.shown, 1);
    // The blank entry in the list is not counted as an account.
    EXPECT_EQ(page.iUserNodeCount(), 0);
}

TEST_F(UserPageTest, AccountsHangUnderTheirGroupsAndOneOfAnUnknownGroupStandsAlone) {
    // The blank entry at index 1 gets no node but still uses up its index, so the keys run U0, U2,
    // U3, U4. "Empty" is an ordinary name. Group 7 is one past the last position, 6, so that
    // account ends up without a parent.
    Open({{"alice", 0}, {"", 0}, {"Empty", 3}, {"bob", 3}, {"ghost", 7}});
    const Texts keys = Keys();
    // Skips the seven group nodes, which come first.
    EXPECT_EQ(Texts(keys.begin() + 7, keys.end()),
              (Texts{"U0>Group: ADMIN", "U2>Group: G3", "U3>Group: G3", "U4>"}));
    EXPECT_EQ(view.tree.Find("U2")->text, "Empty");
    EXPECT_EQ(page.iUserNodeCount(), 4);
    EXPECT_EQ(LogLines("shown under no group"), 1u);
    // An account without a group can still be selected and changed.
    Click("U4");
    EXPECT_EQ(page.User_seled(), 4);
    EXPECT_TRUE(view.modifyOn);
}

// Which account the remove button may act on, and what a request does.
TEST_F(UserPageTest, TheLastAdministratorIsKeptWhileOthersExist) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int16_t>> accounts;
        const char* click;
        // What the button shows and what a request does are stated apart, because the test also
        // asks for removal when the button is off.
        bool removable;
        bool refused;
    } const cases[] = {
        {"sole administrator beside others", {{"alice", 0}, {"bob", 3}}, "U0", false, true},
        {"another beside the sole administrator", {{"alice", 0}, {"bob", 3}}, "U1", true, false},
        {"the only account of the station", {{"alice", 0}}, "U0", true, false},
        {"one of two administrators", {{"alice", 0}, {"carol", 0}, {"bob", 3}}, "U1", true, false},
        {"the only account, not an administrator", {{"bob", 3}}, "U0", true, false},
        {"sole administrator past index 9",
         {{"a", 1},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"", 0},
          {"zed", 0}},
         "U12",
         false,
         true},
    };
    // In the last case zed has index 12, behind eleven blank entries in group 0. Those must not
    // count as administrators, and the key U12 must be read with both digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One view serves the whole loop, so notices from the case before have to go. The asked
        // list keeps growing, which is why only its last element is checked.
        view.informed.clear();
        Open(c.accounts);
        Click(c.click);
        EXPECT_EQ(view.highlighted, c.click);
        EXPECT_EQ(view.removeOn, c.removable);
        EXPECT_TRUE(view.modifyOn);
        // Drops the leading U, so "U12" gives index 12. The name is taken before the request, to
        // be compared afterwards.
        const std::string name = g_UserDataEdit[std::stoul(std::string(c.click).substr(1))].sUser;
        // Goes straight to the logic, past the button. The question is asked in any case, and a
        // refusal comes only after the Yes.
        page.cmdUser_Click(UserPageLogic::kRemoveUser);
        EXPECT_EQ(view.asked.back(), UserPageLogic::kAskRemove);
        Answer(true);
        EXPECT_EQ(view.informed,
                  c.refused ? std::vector<int32_t>{UserPageLogic::kCannotRemove} : std::vector<int32_t>{});
        EXPECT_EQ(view.tree.Find(c.click) != nullptr, c.refused);
        EXPECT_EQ(g_UserDataEdit[std::stoul(std::string(c.click).substr(1))].sUser, c.refused ? name : "");
        // The selection is dropped after a refusal as well as after a removal, so both buttons go
        // off either way.
        EXPECT_FALSE(view.removeOn);
        EXPECT_FALSE(view.modifyOn);
    }
}

TEST_F(UserPageTest, AfterOneOfTwoAdministratorsGoesTheOtherIsProtected) {
    Open({{"alice", 0}, {"carol", 0}, {"bob", 3}});
    Click("U0");
    EXPECT_TRUE(view.removeOn);
    page.cmdUser_Click(UserPageLogic::kRemoveUser);
    Answer(true);
    // The count falls from 2 to 1 with the removal, and that makes carol, who was removable until
    // then, the one to keep.
    EXPECT_EQ(g_AdminUserCount, 1);
    Click("U1");
    EXPECT_FALSE(view.removeOn);
    EXPECT_TRUE(page.bSoleFirstGroupUser());
    page.cmdUser_Click(UserPageLogic::kRemoveUser);
    Answer(true);
    EXPECT_EQ(view.informed, std::vector<int32_t>{UserPageLogic::kCannotRemove});
    EXPECT_EQ(g_UserDataEdit[1].sUser, "carol");
}

TEST_F(UserPageTest, ANoOrAClickBesideAnAccountKeepsTheSelectionAndTheButtons) {
    Open({{"alice", 0}, {"bob", 3}, {"carol", 3}});
    Click("U2");
    // Keys that name no account: nothing, two groups, a U without a number, a number with a letter
    // behind it, an index past the end and a letter in place of the number. "U2x" must not pass as
    // U2, though that is the entry already selected.
    for (const char* beside : {"", "Group: ADMIN", "Group: G3", "U", "U2x", "U99", "Ux"}) {
        Click(beside);
        EXPECT_EQ(page.User_seled(), 2) << beside;
        EXPECT_TRUE(view.removeOn && view.modifyOn) << beside;
    }
    page.cmdUser_Click(UserPageLogic::kRemoveUser);
    Answer(false);
    EXPECT_EQ(g_UserDataEdit[2].sUser, "carol");
    EXPECT_EQ(g_UserDataEdit[2].bChanged, 0);
    EXPECT_TRUE(view.removeOn && view.modifyOn);
    // A group change repaints the groups alone.
    const int paints = view.groupPaints;
    page.cmdUser_Click(UserPageLogic::kModifyGroup);
    g_UserGroupEdit[3].iPower = 9;
    // The level was changed directly in the list, so the new text can only come from the repaint
    // that this callback triggers.
    view.groupClosed();
    EXPECT_EQ(view.groupPaints, paints + 1);
    EXPECT_EQ(view.groupGrid.rows[3].cells[1].text, "9");
    EXPECT_TRUE(view.removeOn && view.modifyOn);
}

TEST_F(UserPageTest, TheDialogsModesAndWhatTheyLeaveEnabled) {
    Open({{"alice", 0}, {"bob", 3}});
    // Modify opens entry 1 in change mode; closed without storing.
    Click("U1");
    page.cmdUser_Click(UserPageLogic::kModifyUser);
    EXPECT_EQ(view.dialogFor.back(), 1);
    EXPECT_EQ(g_EditUserIndex, 1);
    // 1 stands for changing an entry and 0 for adding one. The account dialog's name check depends
    // on it.
    EXPECT_EQ(iTmpchk, 1);
    // Even a dialog closed without storing ends the selection, so both buttons go off.
    view.userClosed(false);
    EXPECT_FALSE(view.removeOn || view.modifyOn);

    // Add right after: add mode again, so a taken name is refused.
    page.cmdUser_Click(UserPageLogic::kAddUser);
    EXPECT_EQ(view.dialogFor.back(), kNewUser);
    EXPECT_EQ(page.User_seled(), kNewUser);
    EXPECT_EQ(iTmpchk, 0);
    EXPECT_FALSE(SetUser_CheckName("bob"));
    // Does what the dialog does on OK, before the callback reports it. With no blank entry in the
    // list, the new account lands at index 2 and gets the key U2.
    SetUser_Modify({"dave", "$h", "", "", "", "", "", 2, ""});
    view.userClosed(true);
    EXPECT_NE(view.tree.Find("U2"), nullptr);
    EXPECT_EQ(view.userGrid.rows.size(), 3u);
    EXPECT_FALSE(view.removeOn || view.modifyOn);
}

}  // namespace
}  // namespace userpagelogictest

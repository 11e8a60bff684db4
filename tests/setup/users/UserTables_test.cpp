// The working account list's rules: counting, the name check in both
// modes, adding into the placeholder or at the end, removing in place, and
// the seven group names.
#include "setup/users/UserTables.h"

#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Module_GridProcess;

namespace {

class UserTablesTest : public testsupport::AppPathTest {
protected:
    // The lists as the loader leaves them for these accounts (none: one
    // blank entry), the saved list the same.
    static void Load(const std::vector<std::string>& names) {
        g_UserDataEdit.assign(names.empty() ? 1 : names.size(), UserDataItem{});
        for (size_t i = 0; i < names.size(); ++i) g_UserDataEdit[i].sUser = names[i];
        g_UserData = g_UserDataEdit;
    }
    static UserFields Fields(const std::string& name, int16_t group = 2) {
        return {name, "$hash", "Corp", "555", "a@x", "b@x", "0170", group, "/p.png"};
    }
};

TEST_F(UserTablesTest, AnEmptyTableTakesTheFirstAccountAtIndexZeroWithoutGrowing) {
    Load({});
    EXPECT_EQ(SetUser_TotalNum(), 0);
    g_EditUserIndex = kNewUser;
    EXPECT_EQ(SetUser_Modify(Fields("carol", 0)), 0);
    ASSERT_EQ(g_UserDataEdit.size(), 1u);
    EXPECT_EQ(g_UserData.size(), 1u);
    const UserDataItem& u = g_UserDataEdit[0];
    EXPECT_EQ(u.sUser, "carol");
    EXPECT_EQ(u.sPSWD, "$hash");
    EXPECT_EQ(u.sEmail[0], "a@x");
    EXPECT_EQ(u.sEmail[1], "b@x");
    EXPECT_EQ(u.sMobile, "0170");
    EXPECT_EQ(u.sPhoto, "/p.png");
    EXPECT_EQ(u.iGroup, 0);
    EXPECT_NE(u.bChanged, 0);
    EXPECT_EQ(u.bEnable, 0);
    EXPECT_EQ(g_EditUserIndex, kNewUser);
    EXPECT_EQ(SetUser_TotalNum(), 1);
}

TEST_F(UserTablesTest, ARemovedAccountStaysABlankAndANewOneIsAppendedWithItsSavedCounterpart) {
    Load({"alice", "bob", "carol"});
    g_UserDataEdit[1].bEnable = -1;
    SetUser_Delete(1);
    const UserDataItem& blank = g_UserDataEdit[1];
    EXPECT_TRUE(blank.sUser.empty() && blank.sPSWD.empty() && blank.sCorp.empty() && blank.sPhoto.empty() &&
                blank.sEmail[0].empty() && blank.sMobile.empty());
    EXPECT_EQ(blank.iGroup, 0);
    EXPECT_EQ(blank.bEnable, -1);
    EXPECT_NE(blank.bChanged, 0);

    g_EditUserIndex = kNewUser;
    SetUser_Modify(Fields("dave"));
    ASSERT_EQ(g_UserDataEdit.size(), 4u);
    EXPECT_EQ(g_UserDataEdit[3].sUser, "dave");
    EXPECT_EQ(g_UserData.size(), 4u);
    EXPECT_TRUE(g_UserDataEdit[1].sUser.empty());
    EXPECT_EQ(SetUser_TotalNum(), 3);

    // The only account of a one-entry list removed: the placeholder again.
    Load({"solo"});
    SetUser_Delete(0);
    EXPECT_EQ(SetUser_TotalNum(), 0);
    SetUser_Modify(Fields("next"));
    EXPECT_EQ(g_UserDataEdit.size(), 1u);
    EXPECT_EQ(g_UserDataEdit[0].sUser, "next");
}

TEST_F(UserTablesTest, ChangingAnAccountKeepsItsEnableSwitchAndAnIndexOutsideChangesNothing) {
    Load({"alice", "bob"});
    g_UserDataEdit[1].bEnable = -1;
    g_EditUserIndex = 1;
    SetUser_Modify(Fields("bob", 4));
    EXPECT_EQ(g_UserDataEdit[1].iGroup, 4);
    EXPECT_EQ(g_UserDataEdit[1].bEnable, -1);
    EXPECT_EQ(g_EditUserIndex, kNewUser);

    const auto before = g_UserDataEdit;
    g_EditUserIndex = 7;
    SetUser_Modify(Fields("ghost"));
    SetUser_Delete(-1);
    SetUser_Delete(2);
    EXPECT_EQ(g_UserDataEdit.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(g_UserDataEdit[i].sUser, before[i].sUser);
    EXPECT_EQ(g_EditUserIndex, kNewUser);
}

TEST_F(UserTablesTest, TheNameCheckInBothModes) {
    Load({"alice", "Bob", "", "Empty"});
    struct Case {
        int16_t mode;
        int16_t editing;
        const char* name;
        bool free;
    } const cases[] = {
        {0, kNewUser, "Bob", false},                                  // taken
        {0, kNewUser, "bob", true},                                   // letter case counts
        {0, kNewUser, "alice ", true},                                // whole texts
        {0, kNewUser, "Empty", false},                                // held, and no new account takes it
        {1, 1, "Bob", true},                                          // its own name
        {1, 1, "alice", false},                                       // another's
        {1, 1, "carol", true},         {1, kNewUser, "alice", true},  // no entry edited
    };
    for (const Case& c : cases) {
        iTmpchk = c.mode;
        g_EditUserIndex = c.editing;
        EXPECT_EQ(SetUser_CheckName(c.name), c.free) << "mode " << c.mode << " name '" << c.name << "'";
    }
    // Reserved even when no entry holds it.
    Load({"alice"});
    iTmpchk = 0;
    EXPECT_FALSE(SetUser_CheckName("Empty"));
    EXPECT_EQ((Load({"alice", "", "Empty"}), SetUser_TotalNum()), 2);
}

TEST_F(UserTablesTest, TheGroupNamesOnlyIntoSevenPlaces) {
    g_UserGroup.assign(7, UserGroupItem{});
    for (size_t g = 0; g < 7; ++g) g_UserGroup[g].sName = "G" + std::to_string(g);
    for (size_t size : {6u, 8u, 0u}) {
        std::vector<std::string> names(size, "keep");
        EXPECT_FALSE(MyGroup_GetList(names)) << size;
        EXPECT_EQ(names, std::vector<std::string>(size, "keep"));
    }
    std::vector<std::string> names(7);
    ASSERT_TRUE(MyGroup_GetList(names));
    EXPECT_EQ(names, (std::vector<std::string>{"G0", "G1", "G2", "G3", "G4", "G5", "G6"}));

    g_UserGroup.resize(3);  // a group table that did not load whole
    std::vector<std::string> few(7, "keep");
    EXPECT_FALSE(MyGroup_GetList(few));
    EXPECT_EQ(few, std::vector<std::string>(7, "keep"));
}

}  // namespace

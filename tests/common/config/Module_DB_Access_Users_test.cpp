#include "common/config/Module_DB_Access_Users.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {
constexpr const char* kUserSource = "Module_DB_Access - GetUser";
constexpr const char* kGroupSource = "Module_DB_Access - LoadGroup";
}  // namespace

TEST_F(ConfigDbTest, AnEmptyUserTableGivesOneBlankEntry) {
    g_Group0UserCount = 0;
    EXPECT_EQ(GetUser(), 0);
    ASSERT_EQ(g_UserData.size(), 1u);
    ASSERT_EQ(g_UserDataEdit.size(), 1u);
    EXPECT_TRUE(g_UserData[0].sUser.empty());
    EXPECT_EQ(g_Group0UserCount, 0);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, UsersLoadInTableOrderAndGroupZeroIsCounted) {
    Insert("UserData", {{"sUser", "ann"},
                        {"iGroup", int16_t{0}},
                        {"sMainEmail", "a@x"},
                        {"sSubEmail", "b@x"},
                        {"bEnable", -1},
                        {"sPhone", nullptr}});
    Insert("UserData", {{"sUser", "bob"}, {"iGroup", int16_t{2}}});
    Insert("UserData", {{"sUser", "cid"}, {"iGroup", nullptr}});
    EXPECT_EQ(GetUser(), 3);
    ASSERT_EQ(g_UserData.size(), 3u);
    EXPECT_EQ(g_UserData[0].sUser, "ann");
    EXPECT_EQ(g_UserData[0].sEmail[0], "a@x");
    EXPECT_EQ(g_UserData[0].sEmail[1], "b@x");
    EXPECT_EQ(g_UserData[0].bEnable, -1);
    EXPECT_EQ(g_UserData[0].sPhone, "");
    EXPECT_EQ(g_UserData[1].iGroup, 2);
    EXPECT_EQ(g_UserData[2].iGroup, 0) << "a null group is logged and stays 0";
    EXPECT_EQ(g_Group0UserCount, 2);
    ASSERT_EQ(g_UserDataEdit.size(), 3u);
    for (const auto& blank : g_UserDataEdit) EXPECT_TRUE(blank.sUser.empty());
    EXPECT_EQ(LogCount(kUserSource), 1u);
    EXPECT_EQ(LogCount(), 1u);
}

TEST_F(ConfigDbTest, PasswordsAreStoredAsHashesAndLegacyPlainOnesStillLogIn) {
    const auto hash = MakeUserPassword("s3cret");
    Insert("UserData", {{"sUser", "ann"}, {"sPSWD", hash}});
    Insert("UserData", {{"sUser", "old"}, {"sPSWD", "plain"}});
    Insert("UserData", {{"sUser", "ann"}, {"sPSWD", "other"}});
    db::Recordset raw;
    raw.OpenQuery(SharedConnection(), "SELECT sPSWD FROM UserData");
    raw.MoveFirst();
    EXPECT_EQ(raw.Field("sPSWD").ToText().find("s3cret"), std::string::npos);

    GetUser();
    EXPECT_EQ(FindLoginUser("ann", "s3cret"), 0);
    EXPECT_EQ(FindLoginUser("ann", "other"), -1) << "only the first account of a name counts";
    EXPECT_EQ(FindLoginUser("Ann", "s3cret"), -1);
    EXPECT_EQ(FindLoginUser("old", "plain"), 1);
    EXPECT_EQ(FindLoginUser("old", "Plain"), -1);
    EXPECT_EQ(FindLoginUser("nobody", ""), -1);
    EXPECT_TRUE(CheckUnlockPassword("ann", "other")) << "unlock: any entry of that name";
    EXPECT_FALSE(CheckUnlockPassword("ann", "wrong"));
}

TEST_F(ConfigDbTest, TheSevenTemplateGroupsLoadByPosition) {
    Exec("UPDATE UserGroup SET iID = 40 WHERE sName = 'Group 3'");
    EXPECT_EQ(LoadGroup(), 1);
    ASSERT_EQ(g_UserGroup.size(), 7u);
    ASSERT_EQ(g_UserGroupEdit.size(), 7u);
    EXPECT_EQ(g_UserGroup[0].sName, "Administrator");
    EXPECT_EQ(g_UserGroup[0].bSetupConfigEn, -1);
    EXPECT_EQ(g_UserGroup[0].iPower, 1);
    EXPECT_EQ(g_UserGroup[3].iID, 40);
    EXPECT_EQ(g_UserGroup[1].bSetupConfigEn, 0);
    for (const auto& g : g_UserGroup) EXPECT_EQ(g.bChanged, 0);
    EXPECT_TRUE(g_UserGroupEdit[0].sName.empty());
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, GroupReadFailuresAreLoggedAndAnEmptyGroupTableLeavesNoEntries) {
    Exec("UPDATE UserGroup SET sName = NULL, bPTZEn = NULL WHERE iID = 2");
    g_UserGroup.clear();
    EXPECT_EQ(LoadGroup(), 1);
    EXPECT_EQ(g_UserGroup[2].sName, "");
    EXPECT_EQ(g_UserGroup[2].bPTZEn, 0);
    EXPECT_EQ(g_UserGroup[3].sName, "Group 3");
    EXPECT_EQ(LogCount(kGroupSource), 2u);

    Exec("DELETE FROM UserGroup");
    EXPECT_EQ(LoadGroup(), 1);
    EXPECT_TRUE(g_UserGroup.empty());
    EXPECT_TRUE(g_UserGroupEdit.empty());
    EXPECT_EQ(LogCount(kGroupSource), 4u) << "sizing and the first row";
}

TEST_F(ConfigDbTest, UserTablesThatDoNotOpenLeaveTheListsAlone) {
    Exec("DROP TABLE UserData");
    Exec("DROP TABLE UserGroup");
    EXPECT_EQ(GetUser(), 0);
    EXPECT_EQ(LoadGroup(), 0);
    EXPECT_TRUE(g_UserData.empty());
    EXPECT_TRUE(g_UserGroup.empty());
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 2u);
}

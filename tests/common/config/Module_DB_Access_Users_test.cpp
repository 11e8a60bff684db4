/*
 * Checks how users and groups are loaded, matched at login and saved, against a real configuration
 * database. The loading tests put rows into the tables, call GetUser or LoadGroup, and look at the
 * shared lists, their edit twins and the log lines. The saving tests go the other way: they set up
 * g_UserData or mark entries of g_UserGroup, run the writers and read the tables back through SQL.
 * Return values are checked together with list sizes and log counts, since a return value alone
 * does not tell every outcome apart.
 */
#include "common/config/Module_DB_Access_Users.h"

#include "common/config/Module_DB_Access_UserRows.h"
#include "tests/common/config/ConfigDbTest.h"

#include <optional>
#include <string>
#include <vector>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {
// LogCount with a source text counts the lines of that source; with no argument it counts them
// all. Checking both shows that nothing else was logged.
constexpr const char* kUserSource = "Module_DB_Access - GetUser";
constexpr const char* kGroupSource = "Module_DB_Access - LoadGroup";
}  // namespace

// An empty table returns 0, as a table that does not open does. The difference is in the list:
// here it gets one blank entry and nothing is logged, there it stays empty and the failed open is
// logged.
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
    // The null iGroup gives the one log line expected below, while ann's null sPhone becomes an
    // empty text without one.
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
    // ann has group 0 and cid's null stayed 0, so both count; bob is in group 2.
    EXPECT_EQ(g_Group0UserCount, 2);
    // The edit list is sized to match the loaded one, but its entries stay blank: the users are
    // not copied into it.
    ASSERT_EQ(g_UserDataEdit.size(), 3u);
    for (const auto& blank : g_UserDataEdit) EXPECT_TRUE(blank.sUser.empty());
    EXPECT_EQ(LogCount(kUserSource), 1u);
    EXPECT_EQ(LogCount(), 1u);
}

TEST_F(ConfigDbTest, PasswordsAreStoredAsHashesAndLegacyPlainOnesStillLogIn) {
    const auto hash = MakeUserPassword("s3cret");
    Insert("UserData", {{"sUser", "ann"}, {"sPSWD", hash}});
    Insert("UserData", {{"sUser", "old"}, {"sPSWD", "plain"}});
    // A second account named ann, at index 2. Its password matches, yet login stops at the ann of
    // index 0 and refuses it, while the unlock check accepts it.
    Insert("UserData", {{"sUser", "ann"}, {"sPSWD", "other"}});
    db::Recordset raw;
    raw.OpenQuery(SharedConnection(), "SELECT sPSWD FROM UserData");
    raw.MoveFirst();
    EXPECT_EQ(raw.Field("sPSWD").ToText().find("s3cret"), std::string::npos);

    GetUser();
    // The result is the index into g_UserData, so 0 is a successful login and -1 means no match.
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
    // An iID far beyond the seven entries shows that the row's position, not its iID, picks the
    // entry: the group still lands at index 3.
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
    // Two nulls in one row give two log lines. The fields fall back to an empty text and 0, and
    // loading goes on with the next group.
    Exec("UPDATE UserGroup SET sName = NULL, bPTZEn = NULL WHERE iID = 2");
    g_UserGroup.clear();
    EXPECT_EQ(LoadGroup(), 1);
    EXPECT_EQ(g_UserGroup[2].sName, "");
    EXPECT_EQ(g_UserGroup[2].bPTZEn, 0);
    EXPECT_EQ(g_UserGroup[3].sName, "Group 3");
    EXPECT_EQ(LogCount(kGroupSource), 2u);

    Exec("DELETE FROM UserGroup");
    // A group table without rows still returns 1; 0 is kept for a table that does not open. The
    // log is not cleared in between, so the count rises from 2 to 4.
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

namespace {

// Saves of the user list on the real database: the UserData names before,
// the DefaultStart owners (with their iStartSplit: 4 for a row of before,
// 16 for a new default row) and the Pattern owners; "NULL" is a missing
// owner.
class UserWritersTest : public ConfigDbTest {
protected:
    using Names = std::vector<std::string>;

    // Lets the name lists of a case tell a null owner from an empty one.
    static db::Value Owner(const std::string& name) { return name == "NULL" ? db::Value() : db::Value(name); }
    void Fill(const Names& users, const Names& starts, const Names& patterns) {
        // The cases share one database, so the rows of the previous case must go before the new
        // ones are put in.
        for (const char* table : {"UserData", "DefaultStart", "Pattern"})
            Exec(std::string("DELETE FROM ") + table);
        for (const auto& u : users) Insert("UserData", {{"sUser", u}});
        for (const auto& o : starts)
            Insert("DefaultStart", {{"sOwner", Owner(o)}, {"iStartSplit", int16_t{4}}});
        for (const auto& o : patterns) Insert("Pattern", {{"sOwner", Owner(o)}, {"sName", "p"}});
    }
    static void SetUsers(const Names& names) {
        g_UserData.assign(names.size(), UserDataItem{});
        for (size_t i = 0; i < names.size(); ++i) g_UserData[i].sUser = names[i];
    }
    // DELUser and SaveUser in one transaction, as a save runs them.
    static bool SaveTogether() {
        try {
            // An exception in either step skips Commit, and leaving the scope then undoes what
            // DELUserWithin had already removed.
            Transaction transaction;
            DELUserWithin();
            SaveUserWithin();
            transaction.Commit();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    static Names Column(const std::string& sql) {
        Names values;
        db::RowReader rows(SharedConnection(), sql);
        while (rows.Step()) values.push_back(rows.Column(0).IsNull() ? "NULL" : rows.Column(0).ToText());
        return values;
    }
    static Names Users() { return Column("SELECT sUser FROM UserData ORDER BY rowid"); }
    // IFNULL is needed here because joining a null owner with || would make the whole text null
    // and lose the split number.
    static Names Starts() {
        return Column("SELECT IFNULL(sOwner, 'NULL') || ':' || iStartSplit FROM DefaultStart ORDER BY rowid");
    }
    static Names Patterns() { return Column("SELECT sOwner FROM Pattern ORDER BY rowid"); }
};

}  // namespace

TEST_F(UserWritersTest, ASaveKeepsTheRowsOfCurrentUsersAndTheBuiltInUserOnly) {
    struct Case {
        const char* what;
        Names users, starts, patterns;  // before
        Names saved;                    // g_UserData
        Names wantUsers, wantStarts, wantPatterns;
        // After a second save, when it differs from the first.
        std::optional<Names> nextStarts = std::nullopt, nextPatterns = std::nullopt;
    };
    // In the third case no user is stored at first, so the first save leaves old:4 and adds
    // ann:16. The second save finds ann stored and removes the rows of old. The rename case shows
    // that a new user gets a DefaultStart row but no Pattern row.
    const Case cases[] = {
        {"a removed user leaves a hole: its rows go",
         {"ann", "bob"},
         {"ann", "bob"},
         {"ann", "bob"},
         {"ann", ""},
         {"ann"},
         {"ann:4"},
         {"ann"}},
        {"a renamed user loses the old rows and gets a default row",
         {"ann", "bob"},
         {"ann", "bob"},
         {"bob"},
         {"ann", "rob"},
         {"ann", "rob"},
         {"ann:4", "rob:16"},
         {}},
        {"the first users of an empty table leave the rows of earlier owners",
         {},
         {"old"},
         {"old"},
         {"ann"},
         {"ann"},
         {"old:4", "ann:16"},
         {"old"},
         Names{"ann:16"},
         Names{}},
        {"the built-in user's rows stay; no owner, or an empty one, goes",
         {"ann"},
         {"Anonymous_Freeuser", "NULL", "", "ann"},
         {"NULL", "Anonymous_Freeuser", ""},
         {"", "ann"},
         {"ann"},
         {"Anonymous_Freeuser:4", "ann:4"},
         {"Anonymous_Freeuser"}},
        {"names are told apart by letter case", {"Bob"}, {"Bob"}, {"Bob"}, {"bob"}, {"bob"}, {"bob:16"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(c.users, c.starts, c.patterns);
        SetUsers(c.saved);
        ASSERT_TRUE(SaveTogether());
        EXPECT_EQ(Users(), c.wantUsers);
        EXPECT_EQ(Starts(), c.wantStarts);
        EXPECT_EQ(Patterns(), c.wantPatterns);
        // Saved again (the bool forms, one after the other): the rows of
        // the users stay as they are.
        ASSERT_TRUE(DELUser());
        ASSERT_TRUE(SaveUser());
        EXPECT_EQ(Users(), c.wantUsers);
        // Without a separate expectation the first result must hold again, so a second default row
        // for the same user would fail here.
        EXPECT_EQ(Starts(), c.nextStarts.value_or(c.wantStarts));
        EXPECT_EQ(Patterns(), c.nextPatterns.value_or(c.wantPatterns));
    }
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(UserWritersTest, AFailedSaveOfTheUsersLeavesEveryTableAsItWas) {
    Fill({"ann", "bob"}, {"ann", "bob"}, {"bob"});
    // Created after Fill, which inserts into DefaultStart itself. ann already has a row there; the
    // default row for rob is what the trigger refuses.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON DefaultStart BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    SetUsers({"ann", "rob"});
    EXPECT_FALSE(SaveTogether());
    EXPECT_EQ(Users(), (Names{"ann", "bob"}));
    EXPECT_EQ(Starts(), (Names{"ann:4", "bob:4"}));
    EXPECT_EQ(Patterns(), (Names{"bob"}));
    EXPECT_FALSE(SaveUser());
    EXPECT_EQ(Users(), (Names{"ann", "bob"}));
    // One line after two failures: the save inside SaveTogether passes its error on by exception,
    // and the bool form SaveUser logs it and returns false.
    EXPECT_EQ(LogCount("Module_DB_Access - SaveUser"), 1u);
    EXPECT_EQ(LogCount(), 1u);
}

TEST_F(UserWritersTest, AMarkedGroupWithoutItsRowStopsTheGroupSaveAndKeepsTheMarks) {
    ASSERT_EQ(LoadGroup(), 1);
    // Deleted after the load, so entry 6 is still in the list while its row is gone.
    Exec("DELETE FROM UserGroup WHERE iID = 6");
    g_UserGroup[2].sName = "Guards";
    g_UserGroup[2].bChanged = -1;
    g_UserGroup[6].bChanged = -1;
    EXPECT_FALSE(SaveGroup());
    // The save is all or nothing: group 2 has its row, yet its new name is not stored. Its mark
    // stays set, so a later save still knows what to write.
    EXPECT_EQ(g_UserGroup[2].bChanged, -1);
    EXPECT_EQ(g_UserGroup[6].bChanged, -1);
    EXPECT_EQ(Column("SELECT sName FROM UserGroup WHERE iID = 2"), Names{"Group 2"});
    EXPECT_EQ(LogCount("Module_DB_Access - SaveGroup"), 1u);

    // A group without a mark needs no row, so the missing one no longer stops the save. Group 2 is
    // now written from the mark it kept, and that mark is cleared.
    g_UserGroup[6].bChanged = 0;
    EXPECT_TRUE(SaveGroup());
    EXPECT_EQ(g_UserGroup[2].bChanged, 0);
    EXPECT_EQ(Column("SELECT sName || ':' || iID FROM UserGroup WHERE iID = 2"), Names{"Guards:2"});
}

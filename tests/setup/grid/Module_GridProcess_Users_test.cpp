// The user and group grids on lists filled by hand: rows without gaps, the
// group column and its unknown groups, the administrator count by position,
// the rights' marks, the hidden record right, and headers after a switch.
#include "setup/grid/Module_GridProcess.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridprocessuserstest {
namespace {

using namespace Module_GridProcess;
using paintertest::CharacterWindow;
using Texts = std::vector<std::string>;

using UserGridTest = paintertest::PainterTest;

// Columns are left to the code under test; only the outer size is given, as a page would give it.
GridSpec UsersSized() {
    GridSpec grid;
    grid.widthTwips = 12000;
    grid.heightTwips = 3000;
    return grid;
}

// Copies of function pointers, so the tests can use short names for the shared helpers.
constexpr auto Column = paintertest::ColumnTexts;

constexpr auto Headers = paintertest::HeaderTexts;

// A group's iID is its position plus 1, so the two cannot be confused unnoticed: a user with group
// 2 belongs to "Group2" at position 2, whose iID is 3. The name of the first group can be chosen
// to show that nothing depends on it.
std::vector<UserGroupItem> Groups(const char* first = "Admin") {
    std::vector<UserGroupItem> groups(7);
    for (size_t g = 0; g < 7; ++g) {
        groups[g].iID = static_cast<int16_t>(g + 1);
        groups[g].sName = g == 0 ? first : "Group" + std::to_string(g);
        groups[g].iPower = static_cast<int16_t>(g + 1);
    }
    return groups;
}

// The two mail addresses differ in their ending, so a swap of the mail columns would be seen.
UserDataItem User(const std::string& name, int16_t group) {
    UserDataItem u;
    u.sUser = name;
    u.iGroup = group;
    u.sCorp = name + " corp";
    u.sEmail = {name + "@one", name + "@two"};
    return u;
}

TEST_F(UserGridTest, AccountsFollowEachOtherAndTheAdministratorsAreCountedByPosition) {
    // The nameless entry sits in the middle to show that it leaves no empty row. "Empty" is an
    // ordinary account name and must not be taken for a free slot, and the name with markup must
    // reach the grid unchanged. Group 9 lies beyond the seven groups.
    const std::vector<UserDataItem> users = {User("alice", 0), UserDataItem{},        User("Empty", 2),
                                             User("bob", 0),   User("<b>x&y</b>", 5), User("ghost", 9)};
    GridSpec grid = UsersSized();
    User_Table_Set(grid);
    EXPECT_EQ(Headers(grid), (Texts{"Account", "Company", "Telephone", "Mail 1", "Mail 2", "Cell Phone",
                                    "Photo Path", "Group"}));
    for (const char* first : {"Admin", "Night shift"}) {
        // The value 99 is left over on purpose: each fill must set the count afresh and not add to
        // it. Alice and bob are in group 0, so it becomes 2, also when that group is not called
        // "Admin".
        g_Group0UserCount = 99;
        User_Table_Set_WithDB(grid, CharacterWindow(), users, Groups(first));
        // The second pass fills the same grid again, so rows that were appended rather than
        // replaced would show up here.
        EXPECT_EQ(Column(grid, 0), (Texts{"alice", "Empty", "bob", "<b>x&y</b>", "ghost"}));
        EXPECT_EQ(Column(grid, 7), (Texts{first, "Group2", first, "Group5", "?"}));
        EXPECT_EQ(g_Group0UserCount, 2) << first;
    }
    EXPECT_EQ(Column(grid, 3), (Texts{"alice@one", "Empty@one", "bob@one", "<b>x&y</b>@one", "ghost@one"}));
    EXPECT_EQ(grid.rows[0].cells[0].fore, GridSpec::Colour{});
    // The group cell has a text colour of its own, while the account cell has none set and keeps
    // the grid's.
    EXPECT_EQ(grid.rows[0].cells[7].fore, GridSpec::Colour::System(GridSpec::Colour::Kind::ButtonText));
    // Ghost's unknown group is logged once in each of the two fills.
    EXPECT_EQ(LogLines("belongs to group 9"), 2u);
    for (const GridSpec::Column& c : grid.columns) EXPECT_GT(c.twips, 0);

    // An empty table: the header alone, nobody counted.
    User_Table_Set_WithDB(grid, CharacterWindow(), {UserDataItem{}}, Groups());
    // The list is not empty; it holds one entry without a name, which is neither shown nor
    // counted.
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_EQ(g_Group0UserCount, 0);
}

TEST_F(UserGridTest, GroupsShowTheirLevelAndRightsButNeverTheRecordRight) {
    std::vector<UserGroupItem> groups = Groups();
    // Group 0 gets every right, group 2 only PTZ and group 3 only the record right. Group 3 must
    // therefore look the same as a group without rights.
    groups[0].bPlaybackEn = groups[0].bPTZEn = groups[0].bSetupConfigEn = groups[0].bAudiokEn = -1;
    groups[0].bRecordEn = groups[3].bRecordEn = -1;
    groups[2].bPTZEn = -1;
    groups[6].iPower = 15;
    GridSpec grid = UsersSized();
    Group_Table_Set(grid);
    EXPECT_EQ(Headers(grid), (Texts{"Group", "Video Power", "", "Playback", "PTZ", "Setup", "Audio"}));
    // The seven rows exist as soon as the grid is laid out; the fill then writes into them and
    // must not add more.
    EXPECT_EQ(grid.rows.size(), 7u);
    Group_Table_Set_WithDB(grid, CharacterWindow(), groups);
    ASSERT_EQ(grid.rows.size(), 7u);
    EXPECT_EQ(Column(grid, 0), (Texts{"Admin", "Group1", "Group2", "Group3", "Group4", "Group5", "Group6"}));
    EXPECT_EQ(Column(grid, 1), (Texts{"1", "2", "3", "4", "5", "6", "15"}));
    // The record right keeps column 2 with no header, no text and no width. The column has to
    // stay, because Playback, PTZ, Setup and Audio are found at positions 3 to 6.
    EXPECT_EQ(Column(grid, 2), Texts(7, ""));
    EXPECT_EQ(grid.columns[2].twips, 0);
    EXPECT_EQ(Column(grid, 3), (Texts{"O", "X", "X", "X", "X", "X", "X"}));
    EXPECT_EQ(Column(grid, 4), (Texts{"O", "X", "O", "X", "X", "X", "X"}));
    EXPECT_EQ(Column(grid, 6), (Texts{"O", "X", "X", "X", "X", "X", "X"}));
    EXPECT_EQ(grid.columns[0].align, GridSpec::Align::Left);
    EXPECT_EQ(grid.columns[4].align, GridSpec::Align::Centre);
    for (const GridSpec::Row& row : grid.rows) EXPECT_EQ(row.twips, GridSpec::kRowTwips);
}

TEST_F(UserGridTest, HeadersFollowTheLanguageEachTimeTheGridsAreLaidOut) {
    GridSpec users = UsersSized();
    GridSpec groups = UsersSized();
    Module_PublicFunction::SetLanguage(10);
    User_Table_Set(users);
    Group_Table_Set(groups);
    EXPECT_EQ(users.columns[0].header, Module_PublicFunction::GetLangText(416));
    EXPECT_EQ(groups.columns[1].header, Module_PublicFunction::GetLangText(429));
    Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    // The switch back to English alone leaves the old text standing, because headers are written
    // when a grid is laid out. Only the next layout call brings "Account" back.
    EXPECT_NE(users.columns[0].header, "Account");
    User_Table_Set(users);
    EXPECT_EQ(users.columns[0].header, "Account");
}

}  // namespace
}  // namespace gridprocessuserstest

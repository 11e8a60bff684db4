// The group dialog's rules: filling marks nothing, every click marks at
// once, the administrator group (position 0) is locked whatever its name,
// levels outside 1-15 show none.
#include "setup/users/GroupSettingLogic.h"

#include "common/config/Module_DB_Access_Users.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace groupsettinglogictest {
namespace {

using Logic = GroupSettingLogic;

// Runs GroupSettingLogic without a dialog, directly on the two global group lists. The fixture
// fills g_UserGroup, copies it to g_UserGroupEdit and only then calls Form_Load, which selects
// position 0. A test picks a group with CmbZelmSel_Click, changes it with ChkPermission_Click or
// CmbPower_Click and reads the outcome from g_UserGroupEdit, where AnyMarked looks for a nonzero
// bChanged.
class GroupSettingTest : public paintertest::PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        g_UserGroup.assign(7, UserGroupItem{});
        for (size_t g = 0; g < 7; ++g) {
            g_UserGroup[g].sName = "G" + std::to_string(g);
            // Gives each group its own level, from 2 for position 0 to 8 for position 6, so a
            // level shown for the wrong group is noticed.
            g_UserGroup[g].iPower = static_cast<int16_t>(g + 2);
        }
        // The name "admin" sits at position 3 and an ordinary name at position 0, so a lock that
        // went by the name would catch the wrong group.
        g_UserGroup[3].sName = "admin";
        g_UserGroup[0].sName = "Operators";
        g_UserGroup[2].bPTZEn = -1;
        g_UserGroupEdit = g_UserGroup;
        logic.Form_Load();
    }
    static bool AnyMarked() {
        for (const UserGroupItem& g : g_UserGroupEdit)
            if (g.bChanged != 0) return true;
        return false;
    }
    Logic logic;
};

TEST_F(GroupSettingTest, OpeningAndSwitchingGroupsMarkNothing) {
    EXPECT_EQ(logic.Levels().size(), 15u);
    EXPECT_EQ(logic.Levels().front(), "1");
    EXPECT_EQ(logic.Levels().back(), "15");
    EXPECT_EQ(logic.Groups().at(3), "admin");
    EXPECT_EQ(logic.GroupSelected(), 0);
    // The level box counts from 0 and the levels from 1: level 2 of group 0 is row 1, and level 4
    // of group 2 is row 3.
    EXPECT_EQ(logic.LevelSelected(), 1);
    logic.CmbZelmSel_Click(2);
    EXPECT_TRUE(logic.Ticked(Logic::kPTZ));
    EXPECT_FALSE(logic.Ticked(Logic::kPlayback));
    EXPECT_EQ(logic.LevelSelected(), 3);
    logic.CmbZelmSel_Click(0);
    EXPECT_FALSE(AnyMarked());
    EXPECT_TRUE(logic.Ready());
}

TEST_F(GroupSettingTest, EveryClickMarksAtOnceEvenWhenItEndsAsBefore) {
    logic.CmbZelmSel_Click(3);  // "admin" at position 3 is no administrator group
    ASSERT_TRUE(logic.Editable());
    logic.ChkPermission_Click(Logic::kAudio, true);
    logic.ChkPermission_Click(Logic::kAudio, false);
    EXPECT_EQ(g_UserGroupEdit[3].bAudiokEn, 0);
    EXPECT_NE(g_UserGroupEdit[3].bChanged, 0);

    logic.CmbZelmSel_Click(5);
    logic.ChkPermission_Click(Logic::kSetup, true);
    // Row 14 is the last of the fifteen and stores level 15.
    logic.CmbPower_Click(14);
    EXPECT_NE(g_UserGroupEdit[5].bSetupConfigEn, 0);
    EXPECT_EQ(g_UserGroupEdit[5].iPower, 15);
    // Leaves the group and comes back, so the level and the tick shown next are read again from
    // the edited list.
    logic.CmbZelmSel_Click(1);
    logic.CmbZelmSel_Click(5);
    EXPECT_EQ(logic.LevelSelected(), 14);
    EXPECT_TRUE(logic.Ticked(Logic::kSetup));
    EXPECT_EQ(g_UserGroupEdit[1].bChanged, 0);
    EXPECT_EQ(g_UserGroup[5].iPower, 7);  // the saved list untouched
}

TEST_F(GroupSettingTest, TheGroupAtPositionZeroIsLockedWhateverItsName) {
    EXPECT_FALSE(logic.Editable());
    logic.ChkPermission_Click(Logic::kPlayback, true);
    // Row 0 would store level 1; the level staying at 2 shows that the click was ignored.
    logic.CmbPower_Click(0);
    EXPECT_EQ(g_UserGroupEdit[0].bPlaybackEn, 0);
    EXPECT_EQ(g_UserGroupEdit[0].iPower, 2);
    EXPECT_FALSE(AnyMarked());
}

TEST_F(GroupSettingTest, ALevelOutsideOneToFifteenShowsNone) {
    // 0 and 16 are the nearest values outside the range. They are set after Form_Load, so
    // selecting a group has to read the list afresh.
    g_UserGroupEdit[4].iPower = 0;
    g_UserGroupEdit[5].iPower = 16;
    logic.CmbZelmSel_Click(4);
    EXPECT_EQ(logic.LevelSelected(), -1);
    logic.CmbZelmSel_Click(5);
    EXPECT_EQ(logic.LevelSelected(), -1);
    // One log line for each of the two groups selected.
    EXPECT_EQ(LogLines("has level"), 2u);
    EXPECT_FALSE(AnyMarked());

    // Without groups nothing is chosen and no click is stored.
    g_UserGroup.clear();
    g_UserGroupEdit.clear();
    Logic empty;
    empty.Form_Load();
    EXPECT_FALSE(empty.Ready());
    // With both lists empty there is no entry to write to, so these two calls must return without
    // indexing the lists.
    empty.ChkPermission_Click(Logic::kPTZ, true);
    empty.CmbPower_Click(3);
}

}  // namespace
}  // namespace groupsettinglogictest

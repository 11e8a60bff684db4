// The event handling page's rules on working copies filled by hand: which
// press switches which stored action, the refusal of a profile that is not
// set up, the triggers' marks, the trees' expansion and what is never
// touched.
#include "setup/event/EventTriggerLogic.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace eventtriggerlogictest {
namespace {

using Module_GridProcess::EventTriggerRows;
using Module_GridProcess::TriggerTrees;

struct RecordingView final : EventTriggerView {
    void DrawTrees(const TriggerTrees& trees) override {
        drawn = trees;
        ++draws;
    }
    void ShowMarks(const TriggerTrees& trees) override { marked = trees; }
    void Collapse(int16_t tree, const std::string& key) override { collapsed.emplace_back(tree, key); }
    void Inform(const std::string& text) override { informed.push_back(text); }
    void ShowPage() override { ++shown; }

    TriggerTrees drawn{};
    TriggerTrees marked{};
    int draws = 0;
    int shown = 0;
    std::vector<std::pair<int16_t, std::string>> collapsed;
    std::vector<std::string> informed;
};

// Every part of every profile set up.
ListenServerProfiles AllSetUp() {
    ListenServerProfiles profiles;
    for (int p = 1; p <= 3; ++p) {
        ListenServerInfo& info = profiles[p];
        info.sMailFrom = "station" + std::to_string(p) + "@site.test";
        info.sMailServer = "127.0.0.1";
        info.sFTPserverIP = "10.0.0." + std::to_string(p);
        info.sAlertIP = "10.0.1." + std::to_string(p);
        info.sWaringName = "Siren";
        info.sWarningPath = "/sounds/siren.wav";
    }
    return profiles;
}

// Rows with the attachment switches and the group fields set, as loaded.
EventTriggerRows LoadedRows() {
    EventTriggerRows rows{};
    for (size_t r = 0; r < rows.size(); ++r) {
        EventTriggerInfo& row = rows[r];
        row.ID = "G" + std::to_string(r);
        row.sGroup = "group " + std::to_string(r);
        row.Mail_File = -1;
        row.Mail_Pic = -1;
        row.FTP_Video = -1;
    }
    rows[8].Mail_1 = -1;
    rows[8].warning = 2;
    return rows;
}

class EventTriggerLogicTest : public paintertest::PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        logic.OpenEventHandlingConfigFrame();
    }
    // Presses the node with this key in the tree that holds it.
    void Press(const std::string& key) {
        const int16_t tree = key.front() == 'E' ? 1 : 0;
        logic.treeEventTrigger_MouseDown(tree, key);
    }
    bool Mark(const std::string& key) const {
        for (const TreeSpec& tree : logic.Trees())
            if (const TreeSpec::Node* node = tree.Find(key)) return node->checked;
        ADD_FAILURE() << "no node " << key;
        return false;
    }

    ListenServerProfiles profiles = AllSetUp();
    EventTriggerRows rows = LoadedRows();
    RecordingView view;
    EventTriggerLogic logic{view, rows, profiles};
};

TEST_F(EventTriggerLogicTest, APressSwitchesTheActionOnAndAgainOffStoringOnlyItsOwnField) {
    struct Case {
        const char* key;
        size_t row;
        int16_t EventTriggerInfo::*field;
        int16_t on;
    };
    const Case cases[] = {
        {"S1M1", 0, &EventTriggerInfo::Mail_1, -1},  {"S3F2", 2, &EventTriggerInfo::FTP_2, -1},
        {"S6A3", 5, &EventTriggerInfo::Alert_3, -1}, {"E1M2", 6, &EventTriggerInfo::Mail_2, -1},
        {"E2WS", 7, &EventTriggerInfo::warning, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const EventTriggerRows before = rows;
        Press(c.key);
        EXPECT_EQ(rows[c.row].*c.field, c.on);
        EXPECT_TRUE(Mark(c.key));
        EXPECT_EQ(view.marked, logic.Trees()) << "the widgets show the logic's marks";
        EXPECT_TRUE(Mark(std::string(c.key).substr(0, 2))) << "its trigger follows";
        EXPECT_NE(rows[c.row].bChanged, 0);
        EXPECT_EQ(rows[c.row].EventStart, 0) << "an action press leaves EventStart";

        Press(c.key);
        EXPECT_EQ(rows[c.row].*c.field, 0);
        EXPECT_FALSE(Mark(c.key));
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r == c.row) continue;
            EXPECT_EQ(rows[r].bChanged, before[r].bChanged) << "row " << r;
            EXPECT_EQ(rows[r].Mail_1, before[r].Mail_1) << "row " << r;
        }
    }
    EXPECT_TRUE(view.informed.empty());
}

TEST_F(EventTriggerLogicTest, TheTriggerIsMarkedWhileOneOfItsActionsIsOnAndItsPressOnlyRecordsTheMark) {
    Press("S2F1");
    Press("S2WS");
    EXPECT_TRUE(Mark("S2"));
    EXPECT_FALSE(Mark("S1")) << "another trigger keeps its mark";
    Press("S2F1");
    EXPECT_TRUE(Mark("S2")) << "the sound is still on";

    // A press on the trigger changes no mark; it copies its mark.
    const TriggerTrees marks = logic.Trees();
    rows[1].bChanged = 0;
    Press("S2");
    EXPECT_EQ(logic.Trees(), marks);
    EXPECT_EQ(rows[1].EventStart, -1);
    EXPECT_NE(rows[1].bChanged, 0);

    Press("S2WS");
    EXPECT_FALSE(Mark("S2")) << "the last action off";
    EXPECT_EQ(rows[1].EventStart, -1) << "only a press on the trigger sets it";
    Press("S2");
    EXPECT_EQ(rows[1].EventStart, 0);
    EXPECT_FALSE(Mark("S2"));
}

TEST_F(EventTriggerLogicTest, AnActionWhoseProfileIsNotSetUpIsRefusedOnceAndStoredOff) {
    struct Case {
        const char* key;
        size_t row;
        int16_t EventTriggerInfo::*field;
        std::string ListenServerInfo::*part;
        int profile;
        const char* value;
    };
    // Mail counts as set up by its sender, as the main client sends by it:
    // a mail server without a sender is not enough.
    const Case cases[] = {
        {"S1M2", 0, &EventTriggerInfo::Mail_2, &ListenServerInfo::sMailFrom, 2, ""},
        {"S4F3", 3, &EventTriggerInfo::FTP_3, &ListenServerInfo::sFTPserverIP, 3, "Empty"},
        {"E1A1", 6, &EventTriggerInfo::Alert_1, &ListenServerInfo::sAlertIP, 1, ""},
        {"E2WS", 7, &EventTriggerInfo::warning, &ListenServerInfo::sWarningPath, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        profiles = AllSetUp();
        profiles[c.profile].*c.part = c.value;
        rows[c.row].*c.field = c.field == &EventTriggerInfo::warning ? 1 : -1;
        rows[c.row].bChanged = 0;
        logic.OpenEventHandlingConfigFrame();
        ASSERT_TRUE(Mark(c.key)) << "loaded on";
        view.informed.clear();

        Press(c.key);
        EXPECT_EQ(view.informed, std::vector<std::string>{Module_PublicFunction::GetLangText(515)});
        EXPECT_EQ(rows[c.row].*c.field, 0);
        EXPECT_FALSE(Mark(c.key));
        EXPECT_NE(rows[c.row].bChanged, 0) << "a refused press still marks the row";
        Press(c.key);
        EXPECT_EQ(rows[c.row].*c.field, 0) << "never switched on";
    }
}

TEST_F(EventTriggerLogicTest, TheSoundOfAnotherProfileShowsOffAndAPressStoresProfileOnes) {
    rows[3].warning = 3;
    logic.OpenEventHandlingConfigFrame();
    EXPECT_FALSE(Mark("S4WS"));
    EXPECT_FALSE(Mark("S4"));
    EXPECT_EQ(rows[3].warning, 3) << "kept as loaded until pressed";
    Press("S4WS");
    EXPECT_EQ(rows[3].warning, 1);
    EXPECT_TRUE(Mark("S4"));
}

TEST_F(EventTriggerLogicTest, OpeningATriggerClosesTheOthersOfItsTreeOnly) {
    logic.treeEventTrigger_Expand(0, "S3");
    std::vector<std::pair<int16_t, std::string>> expected;
    for (const char* key : {"S1", "S2", "S4", "S5", "S6"}) expected.emplace_back(int16_t{0}, key);
    EXPECT_EQ(view.collapsed, expected);
    view.collapsed.clear();
    logic.treeEventTrigger_Expand(1, "E2");
    EXPECT_EQ(view.collapsed, (std::vector<std::pair<int16_t, std::string>>{{1, "E1"}}));
    view.collapsed.clear();
    logic.treeEventTrigger_Expand(0, "S3M1");
    EXPECT_TRUE(view.collapsed.empty()) << "only a trigger closes the others";

    // Reopening starts over: the first trigger of each tree open.
    logic.OpenEventHandlingConfigFrame();
    EXPECT_TRUE(view.drawn[0].Find("S1")->expanded);
    EXPECT_FALSE(view.drawn[0].Find("S3")->expanded);
    EXPECT_TRUE(view.drawn[1].Find("E1")->expanded);
}

TEST_F(EventTriggerLogicTest, UnsavedSwitchesShowAgainWhenThePageReopens) {
    Press("S5A2");
    Press("E1F1");
    logic.OpenEventHandlingConfigFrame();
    EXPECT_EQ(view.shown, 2);
    EXPECT_TRUE(view.drawn[0].Find("S5A2")->checked);
    EXPECT_TRUE(view.drawn[0].Find("S5")->checked);
    EXPECT_TRUE(view.drawn[1].Find("E1F1")->checked);
}

TEST_F(EventTriggerLogicTest, EveryActionOfEveryTriggerLeavesRowEightAndTheAttachmentsAlone) {
    const EventTriggerRows before = rows;
    for (const Module_GridProcess::TriggerNode& trigger : Module_GridProcess::TriggerNodes()) {
        for (const Module_GridProcess::TriggerAction& action : Module_GridProcess::TriggerActions()) {
            Press(std::string(trigger.key) + std::string(action.code));
        }
        Press(std::string(trigger.key));
    }
    for (size_t r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r].ID, before[r].ID);
        EXPECT_EQ(rows[r].sGroup, before[r].sGroup);
        EXPECT_EQ(rows[r].Mail_File, -1);
        EXPECT_EQ(rows[r].Mail_Pic, -1);
        EXPECT_EQ(rows[r].Mail_Video, 0);
        EXPECT_EQ(rows[r].FTP_File, 0);
        EXPECT_EQ(rows[r].FTP_Video, -1);
        EXPECT_EQ(rows[r].Mail_3, -1);
        EXPECT_EQ(rows[r].warning, 1);
        EXPECT_EQ(rows[r].EventStart, -1);
    }
    EXPECT_EQ(rows[8].Mail_1, -1);
    EXPECT_EQ(rows[8].warning, 2);
    EXPECT_EQ(rows[8].bChanged, 0);
}

TEST_F(EventTriggerLogicTest, APressBesideTheNodesOrOnAKeyOfNoKnownShapeChangesNothing) {
    struct Case {
        int16_t tree;
        const char* key;
        bool logged;
    };
    const Case cases[] = {
        {0, "", false},  {0, "S1M", true},  {0, "S1M1X", true},
        {0, "X9", true}, {1, "S1M1", true}, {2, "S1", true},
    };
    const EventTriggerRows before = rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const size_t lines = paintertest::CountOf(appPath_.LogText(), "\n");
        logic.treeEventTrigger_MouseDown(c.tree, c.key);
        EXPECT_EQ(paintertest::CountOf(appPath_.LogText(), "\n") > lines, c.logged);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].bChanged, before[r].bChanged) << r;
        EXPECT_EQ(rows[r].Mail_1, before[r].Mail_1) << r;
    }
    EXPECT_EQ(logic.Trees(), view.drawn) << "no mark moved";
}

TEST(EventTriggerSetUpTest, AProfileIsSetUpByItsKindsKeyFieldWithinTheThreeProfiles) {
    ListenServerProfiles profiles = AllSetUp();
    profiles[2].sMailFrom = "Empty";
    profiles[3].sWarningPath.clear();
    struct Case {
        int16_t kind;
        int16_t profile;
        bool setUp;
    };
    const Case cases[] = {
        {1, 1, true},  {1, 2, false}, {2, 3, true},  {3, 2, true},  {4, 1, true},
        {4, 3, false}, {0, 1, false}, {5, 1, false}, {1, 0, false}, {1, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventTriggerLogic::CheckListenSetup(c.kind, c.profile, profiles), c.setUp)
            << c.kind << "/" << c.profile;
}

}  // namespace
}  // namespace eventtriggerlogictest

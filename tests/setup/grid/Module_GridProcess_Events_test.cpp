// The event-handling page's trigger trees and the ticks of their triggers,
// on working copies filled by hand.
#include "setup/grid/Module_GridProcess.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/grid/PainterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gridprocesseventstest {
namespace {

using namespace Module_GridProcess;

using TriggerTreeTest = paintertest::PainterTest;

const std::vector<std::string> kActionCodes = {"M1", "M2", "M3", "F1", "F2", "F3", "A1", "A2", "A3", "WS"};

// The keys of the ticked nodes of a tree, in node order.
std::vector<std::string> Ticked(const TreeSpec& tree) {
    std::vector<std::string> keys;
    for (const TreeSpec::Node& node : tree.nodes) {
        if (node.checked) keys.push_back(node.key);
    }
    return keys;
}

TEST_F(TriggerTreeTest, EachTriggerIsFollowedByItsTenActionsWithTheFirstOfEachTreeOpen) {
    const TriggerTrees trees = RecTreeShow(EventTriggerRows{});
    ASSERT_EQ(trees[0].nodes.size(), 66u);
    ASSERT_EQ(trees[1].nodes.size(), 22u);
    const std::vector<std::vector<std::string>> triggers = {
        {"S1", "System Start/Stop"},         {"S2", "Modify Setting of System"},
        {"S3", "Modify Setting of NVR"},     {"S4", "Modify Setting of Intelligent detection"},
        {"S5", "Modify Setting of General"}, {"S6", "Modify Setting of Event"},
        {"E1", "Intelligent Detection"},     {"E2", "Sensor Detection"},
    };
    const std::vector<std::string> captions = {"Mail 1", "Mail 2", "Mail 3", "FTP 1", "FTP 2",
                                               "FTP 3",  "Msg 1",  "Msg 2",  "Msg 3", "Sound"};
    for (size_t t = 0; t < triggers.size(); ++t) {
        const TreeSpec& tree = trees[t < 6 ? 0 : 1];
        EXPECT_TRUE(tree.checkBoxes);
        const size_t at = (t < 6 ? t : t - 6) * 11;
        const TreeSpec::Node& trigger = tree.nodes[at];
        EXPECT_EQ(trigger.key, triggers[t][0]);
        EXPECT_EQ(trigger.text, triggers[t][1]);
        EXPECT_TRUE(trigger.parent.empty());
        EXPECT_EQ(trigger.expanded, at == 0) << trigger.key;
        for (size_t a = 0; a < kActionCodes.size(); ++a) {
            const TreeSpec::Node& leaf = tree.nodes[at + 1 + a];
            EXPECT_EQ(leaf.key, trigger.key + kActionCodes[a]);
            EXPECT_EQ(leaf.parent, trigger.key);
            EXPECT_EQ(leaf.text, captions[a]);
            EXPECT_EQ(leaf.picture, 0);
            EXPECT_FALSE(leaf.checked || leaf.expanded) << leaf.key;
        }
    }
}

TEST_F(TriggerTreeTest, TheActionsAreTickedFromTheirRowsAndTheTriggerWhenOneIs) {
    EventTriggerRows rows{};
    rows[2].Mail_2 = kFlagTrue;  // S3
    rows[2].FTP_3 = 1;           // any value but 0 is on
    rows[3].warning = 1;         // S4: profile 1's sound
    rows[4].warning = 2;         // S5: other profiles' sounds show off
    rows[5].warning = 3;
    rows[6].Alert_1 = kFlagTrue;  // E1
    rows[6].Alert_3 = kFlagTrue;
    // Switches that no node shows, and row 8, which belongs to no trigger.
    rows[0].EventStart = rows[0].Mail_File = rows[0].FTP_Video = kFlagTrue;
    rows[8].Mail_1 = rows[8].warning = 1;
    const TriggerTrees trees = RecTreeShow(rows);
    EXPECT_EQ(Ticked(trees[0]), (std::vector<std::string>{"S3", "S3M2", "S3F3", "S4", "S4WS"}));
    EXPECT_EQ(Ticked(trees[1]), (std::vector<std::string>{"E1", "E1A1", "E1A3"}));
    // Built again, the same trees.
    EXPECT_EQ(RecTreeShow(rows), trees);
}

TEST_F(TriggerTreeTest, TheTreesShowTheWorkingCopy) {
    g_EventTrigger[7].Mail_3 = kFlagTrue;  // saved, since switched off
    g_EventTriggerEdit[7].FTP_1 = kFlagTrue;
    const TriggerTrees trees = RecTreeShow();
    EXPECT_TRUE(Ticked(trees[0]).empty());
    EXPECT_EQ(Ticked(trees[1]), (std::vector<std::string>{"E2", "E2F1"}));
}

TEST_F(TriggerTreeTest, OnlyTheEightTriggerKeysHaveRowsAndAnyOtherKeyIsLogged) {
    const std::vector<std::pair<std::string, int16_t>> cases = {
        {"S1", 0}, {"S2", 1},    {"S3", 2},  {"S4", 3}, {"S5", 4},  {"S6", 5},  {"E1", 6},
        {"E2", 7}, {"S1M1", -1}, {"s1", -1}, {"", -1},  {"S7", -1}, {"E3", -1}, {" S1", -1},
    };
    size_t unknown = 0;
    for (const auto& [key, row] : cases) {
        EXPECT_EQ(sID2No(key), row) << key;
        if (row < 0) ++unknown;
    }
    EXPECT_EQ(LogLines("Module_GridProcess - sID2No"), unknown);
    // Every trigger's key names its own row, in the trees' order.
    const auto triggers = TriggerNodes();
    for (size_t row = 0; row < triggers.size(); ++row) EXPECT_EQ(sID2No(triggers[row].key), int16_t(row));
}

TEST_F(TriggerTreeTest, ATriggerIsTickedExactlyWhenOneOfItsActionsIsAndNoActionChanges) {
    struct Case {
        const char* what;
        std::string trigger;
        bool triggerBefore;
        std::vector<std::string> tickedActions;
        bool triggerAfter;
    } cases[] = {
        {"every action off, the trigger on", "S3", true, {}, false},
        {"the last action alone", "E2", false, {"WS"}, true},
        {"a ticked action, then unticked ones", "S1", false, {"M1"}, true},
        {"unticked actions, then a ticked one", "S6", false, {"A3"}, true},
        {"two apart", "E1", true, {"M2", "A1"}, true},
    };
    for (const Case& c : cases) {
        TriggerTrees trees = RecTreeShow(EventTriggerRows{});
        TreeSpec& tree = trees[c.trigger[0] == 'S' ? 0 : 1];
        tree.Find(c.trigger)->checked = c.triggerBefore;
        for (const std::string& code : c.tickedActions) tree.Find(c.trigger + code)->checked = true;
        // A neighbour on both sides stays as its actions say.
        const TriggerTrees before = trees;
        NodeValueCheck(trees);
        EXPECT_EQ(tree.Find(c.trigger)->checked, c.triggerAfter) << c.what;
        for (size_t t = 0; t < trees.size(); ++t) {
            for (size_t i = 0; i < trees[t].nodes.size(); ++i) {
                const TreeSpec::Node& node = trees[t].nodes[i];
                if (node.key == c.trigger) continue;
                EXPECT_EQ(node.checked, before[t].nodes[i].checked) << c.what << ": " << node.key;
            }
        }
    }
}

TEST_F(TriggerTreeTest, ANodeWithNeitherChildrenNorAParentIsPassedOverAndLogged) {
    TriggerTrees trees = RecTreeShow(EventTriggerRows{});
    trees[1].nodes.push_back({"stray", "", "Stray"});
    trees[1].nodes.back().checked = true;
    trees[0].Find("S2")->checked = true;
    NodeValueCheck(trees);
    EXPECT_FALSE(trees[0].Find("S2")->checked);
    EXPECT_TRUE(trees[1].Find("stray")->checked);
    EXPECT_EQ(LogLines("Module_GridProcess - NodeValueCheck"), 1u);
    EXPECT_EQ(LogLines("stray"), 1u);
}

}  // namespace
}  // namespace gridprocesseventstest

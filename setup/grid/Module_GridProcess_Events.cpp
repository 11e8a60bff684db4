// The event-handling page's painters: the trees of the system and recorder
// triggers with their actions, and the ticks of the triggers.
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/grid/PainterHelpers.h"

namespace Module_GridProcess {

namespace {

// The order is the rows' order; the keys are what the page's click handler
// and the saved rows are tied to.
constexpr TriggerNode kTriggers[] = {
    {"S1", 0, 448}, {"S2", 0, 449}, {"S3", 0, 450}, {"S4", 0, 451},
    {"S5", 0, 452}, {"S6", 0, 453}, {"E1", 1, 686}, {"E2", 1, 455},
};

constexpr TriggerAction kActions[] = {
    {"M1", 425, " 1", &EventTriggerInfo::Mail_1},  {"M2", 425, " 2", &EventTriggerInfo::Mail_2},
    {"M3", 425, " 3", &EventTriggerInfo::Mail_3},  {"F1", 426, " 1", &EventTriggerInfo::FTP_1},
    {"F2", 426, " 2", &EventTriggerInfo::FTP_2},   {"F3", 426, " 3", &EventTriggerInfo::FTP_3},
    {"A1", 427, " 1", &EventTriggerInfo::Alert_1}, {"A2", 427, " 2", &EventTriggerInfo::Alert_2},
    {"A3", 427, " 3", &EventTriggerInfo::Alert_3}, {"WS", 428, "", &EventTriggerInfo::warning},
};

// The sound plays profile 1's warning only; 2 and 3 are kept as stored but
// shown off.
constexpr int16_t kTriggerSoundOn = 1;

// The trigger's node and its ten actions, each ticked from its row.
void AddTrigger(TreeSpec& tree, const TriggerNode& trigger, const EventTriggerInfo& row,
                const std::string& source) {
    const std::string key(trigger.key);
    if (!PainterHelpers::AddNode(tree, {key, "", Module_PublicFunction::GetLangText(trigger.text)}, source))
        return;
    for (const TriggerAction& action : kActions) {
        TreeSpec::Node leaf{key + std::string(action.code), key, ActionCaption(action)};
        leaf.checked = ActionOn(row, action);
        PainterHelpers::AddNode(tree, std::move(leaf), source);
    }
}

}  // namespace

std::span<const TriggerNode> TriggerNodes() {
    return kTriggers;
}

std::span<const TriggerAction> TriggerActions() {
    return kActions;
}

bool ActionOn(const EventTriggerInfo& row, const TriggerAction& action) {
    const int16_t value = row.*action.field;
    if (action.field == &EventTriggerInfo::warning) return value == kTriggerSoundOn;
    return value != 0;
}

std::string ActionCaption(const TriggerAction& action) {
    return Module_PublicFunction::GetLangText(action.text) + std::string(action.suffix);
}

int16_t sID2No(std::string_view key) {
    for (size_t row = 0; row < std::size(kTriggers); ++row) {
        if (kTriggers[row].key == key) return static_cast<int16_t>(row);
    }
    Module_Log::LogError(PainterHelpers::Source("sID2No"),
                         "no trigger with the key \"" + std::string(key) + "\"");
    return -1;
}

TriggerTrees RecTreeShow(const EventTriggerRows& rows) {
    const std::string source = PainterHelpers::Source("RecTreeShow");
    TriggerTrees trees;
    for (TreeSpec& tree : trees) tree.checkBoxes = true;
    for (size_t row = 0; row < std::size(kTriggers); ++row) {
        const TriggerNode& trigger = kTriggers[row];
        TreeSpec& tree = trees[static_cast<size_t>(trigger.tree)];
        const bool first = tree.nodes.empty();
        AddTrigger(tree, trigger, rows[row], source);
        // The first trigger of each tree opens; the others stay closed.
        if (first && !tree.nodes.empty()) tree.nodes.front().expanded = true;
    }
    NodeValueCheck(trees);
    return trees;
}

void NodeValueCheck(TriggerTrees& trees) {
    const std::string source = PainterHelpers::Source("NodeValueCheck");
    // Set once an action of the current trigger is ticked; a node with
    // children starts the next trigger. Not reset between the trees: each
    // starts with a trigger.
    bool anyTicked = false;
    for (TreeSpec& tree : trees) {
        for (size_t i = 0; i < tree.nodes.size(); ++i) {
            if (tree.HasChildren(i)) {
                anyTicked = false;
                continue;
            }
            const TreeSpec::Node& leaf = tree.nodes[i];
            TreeSpec::Node* parent = leaf.parent.empty() ? nullptr : tree.Find(leaf.parent);
            if (parent == nullptr) {
                Module_Log::LogError(source, "the node " + leaf.key + " has neither children nor a parent");
                continue;
            }
            if (leaf.checked) {
                parent->checked = true;
                anyTicked = true;
            } else if (!anyTicked) {
                parent->checked = false;
            }
        }
    }
}

}  // namespace Module_GridProcess

#include "setup/event/EventTriggerLogic.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <exception>

namespace {

using Module_GridProcess::TriggerAction;
using Module_GridProcess::TriggerTrees;

constexpr const char* kTriggerMouseDownSource = "Form_Initial - treeEventTrigger_MouseDown";
constexpr const char* kTriggerExpandSource = "Form_Initial - treeEventTrigger_Expand";

// A trigger's key, and the trigger key and action code of an action's.
constexpr size_t kTriggerKeyLength = 2;
constexpr size_t kActionKeyLength = 4;

// The profile an action goes through, by its code; the sound is always
// profile 1's.
struct TriggerActionProfile {
    std::string_view code;
    int16_t kind;
    int16_t profile;
};
constexpr TriggerActionProfile kTriggerActionProfiles[] = {
    {"M1", EventTriggerLogic::kMail, 1},  {"M2", EventTriggerLogic::kMail, 2},
    {"M3", EventTriggerLogic::kMail, 3},  {"F1", EventTriggerLogic::kFtp, 1},
    {"F2", EventTriggerLogic::kFtp, 2},   {"F3", EventTriggerLogic::kFtp, 3},
    {"A1", EventTriggerLogic::kAlert, 1}, {"A2", EventTriggerLogic::kAlert, 2},
    {"A3", EventTriggerLogic::kAlert, 3}, {"WS", EventTriggerLogic::kWarningSound, 1},
};

// The stored forms of a switch: True is -1; the sound names profile 1.
constexpr int16_t kTriggerSwitchOn = -1;
constexpr int16_t kTriggerSoundStored = 1;
constexpr int16_t kTriggerRowChanged = -1;

const TriggerAction* TriggerActionOf(std::string_view code) {
    for (const TriggerAction& action : Module_GridProcess::TriggerActions())
        if (action.code == code) return &action;
    return nullptr;
}

const TriggerActionProfile* TriggerProfileOf(std::string_view code) {
    for (const TriggerActionProfile& p : kTriggerActionProfiles)
        if (p.code == code) return &p;
    return nullptr;
}

void StoreTriggerSwitch(EventTriggerInfo& row, const TriggerAction& action, bool on) {
    const bool sound = action.field == &EventTriggerInfo::warning;
    row.*action.field = on ? (sound ? kTriggerSoundStored : kTriggerSwitchOn) : int16_t{0};
}

}  // namespace

EventTriggerLogic::EventTriggerLogic(EventTriggerView& view, Module_GridProcess::EventTriggerRows& rows,
                                     const ListenServerProfiles& profiles)
    : view_(view), rows_(rows), profiles_(profiles) {}

void EventTriggerLogic::OpenEventHandlingConfigFrame() {
    try {
        trees_ = Module_GridProcess::RecTreeShow(rows_);
        view_.DrawTrees(trees_);
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Initial - OpenEventHandlingConfigFrame", e.what());
    }
    view_.ShowPage();
}

bool EventTriggerLogic::CheckListenSetup(int16_t kind, int16_t profile,
                                         const ListenServerProfiles& profiles) {
    if (profile < 1 || profile > ListenServerProfiles::size()) return false;
    const ListenServerInfo& p = profiles[profile];
    switch (kind) {
        case kMail:
            return Module_DB_Access::ProfilePartSetUp(p.sMailFrom);
        case kFtp:
            return Module_DB_Access::ProfilePartSetUp(p.sFTPserverIP);
        case kAlert:
            return Module_DB_Access::ProfilePartSetUp(p.sAlertIP);
        case kWarningSound:
            return Module_DB_Access::ProfilePartSetUp(p.sWarningPath);
        default:
            return false;
    }
}

void EventTriggerLogic::treeEventTrigger_MouseDown(int16_t index, const std::string& key) {
    if (key.empty()) return;
    try {
        if (index < 0 || static_cast<size_t>(index) >= trees_.size()) {
            Module_Log::LogError(kTriggerMouseDownSource, "there is no tree " + std::to_string(index));
            return;
        }
        if (key.size() != kTriggerKeyLength && key.size() != kActionKeyLength) {
            Module_Log::LogError(kTriggerMouseDownSource, "a node key of no known shape: \"" + key + "\"");
            return;
        }
        TreeSpec::Node* node = trees_[static_cast<size_t>(index)].Find(key);
        const int16_t r = Module_GridProcess::sID2No(std::string_view(key).substr(0, kTriggerKeyLength));
        if (node == nullptr || r < 0) {
            if (node == nullptr)
                Module_Log::LogError(kTriggerMouseDownSource, "no node " + key + " in its tree");
            return;
        }
        EventTriggerInfo& row = rows_[static_cast<size_t>(r)];
        if (key.size() == kTriggerKeyLength) {
            // The trigger's own mark follows its actions; a press only
            // records it.
            row.EventStart = node->checked ? kTriggerSwitchOn : int16_t{0};
        } else {
            ClickAction(row, *node, std::string_view(key).substr(kTriggerKeyLength));
        }
        row.bChanged = kTriggerRowChanged;
        Module_GridProcess::NodeValueCheck(trees_);
        view_.ShowMarks(trees_);
    } catch (const std::exception& e) {
        Module_Log::LogError(kTriggerMouseDownSource, e.what());
    }
}

void EventTriggerLogic::ClickAction(EventTriggerInfo& row, TreeSpec::Node& node, std::string_view code) {
    const TriggerAction* action = TriggerActionOf(code);
    const TriggerActionProfile* profile = TriggerProfileOf(code);
    if (action == nullptr || profile == nullptr) {
        Module_Log::LogError(kTriggerMouseDownSource,
                             "no action with the code \"" + std::string(code) + "\"");
        return;
    }
    if (!CheckListenSetup(profile->kind, profile->profile, profiles_)) {
        node.checked = false;
        StoreTriggerSwitch(row, *action, false);
        view_.Inform(Module_PublicFunction::GetLangText(kNotSetUpText));
        return;
    }
    node.checked = !node.checked;
    StoreTriggerSwitch(row, *action, node.checked);
}

void EventTriggerLogic::treeEventTrigger_Expand(int16_t index, const std::string& key) {
    if (key.size() != kTriggerKeyLength) return;
    if (index < 0 || static_cast<size_t>(index) >= trees_.size()) {
        Module_Log::LogError(kTriggerExpandSource, "there is no tree " + std::to_string(index));
        return;
    }
    TreeSpec& tree = trees_[static_cast<size_t>(index)];
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        TreeSpec::Node& node = tree.nodes[i];
        if (node.key == key) {
            node.expanded = true;
        } else if (tree.HasChildren(i)) {
            node.expanded = false;
            view_.Collapse(index, node.key);
        }
    }
}

// Page 11 of the setup window, the event handling page: two trees with
// check boxes, the six system triggers and the two recorder triggers, each
// with its ten actions (mail, FTP and alert through profile 1, 2 or 3, and
// the warning sound). The operator switches an action on or off with any
// mouse button on its text or its box; the page alone sets every mark, so
// the tree control's own toggles (the space key among them) never change a
// mark or a row. A trigger's mark always shows whether one of its actions
// is on. An action whose profile is not set up is refused with a message
// and stored off. Every press on a node marks its row changed; the setup's
// save writes the marked rows.
//
// The page edits the working copy of the event rows (g_EventTriggerEdit)
// and reads the working copy of the profiles (g_ListenServerEdit); rows 8
// and the attachment switches of every row are never touched. Everything
// runs on the user-interface thread.
#pragma once

#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "setup/grid/Module_GridProcess.h"

#include <cstdint>
#include <string>

// What the page's widgets do for the logic.
class EventTriggerView {
public:
    virtual ~EventTriggerView() = default;
    // Both trees rebuilt from nothing as their tree shapes say.
    virtual void DrawTrees(const Module_GridProcess::TriggerTrees& trees) = 0;
    // Every node's check mark as the tree shapes say; nothing else changes.
    virtual void ShowMarks(const Module_GridProcess::TriggerTrees& trees) = 0;
    // The node with this key of tree `tree` closed.
    virtual void Collapse(int16_t tree, const std::string& key) = 0;
    // An information box owned by the window; returns at once.
    virtual void Inform(const std::string& text) = 0;
    // The page's frame shown alone.
    virtual void ShowPage() = 0;
};

class EventTriggerLogic {
public:
    static constexpr int16_t kPage = 11;
    // "Not yet set of Event Action config!"
    static constexpr int32_t kNotSetUpText = 515;
    // The kinds of the set-up test.
    enum SetUpKind : int16_t { kMail = 1, kFtp = 2, kAlert = 3, kWarningSound = 4 };

    explicit EventTriggerLogic(EventTriggerView& view,
                               Module_GridProcess::EventTriggerRows& rows = g_EventTriggerEdit,
                               const ListenServerProfiles& profiles = g_ListenServerEdit);

    // Rebuilds both trees from the working rows (the first trigger of each
    // tree open) and shows the page.
    void OpenEventHandlingConfigFrame();

    // A press of any mouse button on the node with `key` of tree `index`
    // (0 the system triggers, 1 the recorder triggers); an empty key is a
    // press beside every node and does nothing.
    //  - a trigger ("S1"): its mark is copied into EventStart, no mark
    //    changes;
    //  - an action ("S1M2"): set up, its mark is inverted and stored (the
    //    sound as 1 or 0); not set up, text 515 is shown and it is stored
    //    off. Then every trigger's mark follows its actions.
    // Either way the row is marked changed. A key of another shape, or of no
    // trigger, changes nothing (logged).
    void treeEventTrigger_MouseDown(int16_t index, const std::string& key);

    // A node of tree `index` was opened: when it is a trigger, every other
    // trigger of that tree closes; the other tree stays as it is.
    void treeEventTrigger_Expand(int16_t index, const std::string& key);

    // True when profile `profile` (1..3) is set up for `kind`: its mail
    // sender, FTP server address, alert address or, for the warning sound,
    // its sound file holds a value (not empty, not "Empty"). False for a
    // kind or profile outside those.
    static bool CheckListenSetup(int16_t kind, int16_t profile,
                                 const ListenServerProfiles& profiles = g_ListenServerEdit);

    // The trees as the page last drew or marked them.
    const Module_GridProcess::TriggerTrees& Trees() const { return trees_; }

private:
    void ClickAction(EventTriggerInfo& row, TreeSpec::Node& node, std::string_view code);

    EventTriggerView& view_;
    Module_GridProcess::EventTriggerRows& rows_;
    const ListenServerProfiles& profiles_;
    Module_GridProcess::TriggerTrees trees_{};
};

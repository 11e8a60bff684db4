// Page 11's frame, the event handling page: the title and, side by side,
// the system triggers' tree (left) and the recorder triggers' tree, each in
// a frame of its own. Its rules are EventTriggerLogic's: a press of any
// button on a node's box or text goes to the logic, which sets every mark;
// the trees' items are not checkable by the control itself, so neither a
// click on a box nor the space key toggles one behind the logic's back.
// Install puts it into slot 11 of the setup window with its opener.
#pragma once

#include "setup/event/EventTriggerLogic.h"

#include <QFrame>

#include <array>

class Form_Initial;
class QGroupBox;
class QLabel;
class QTreeWidget;

class Form_EventHandlingPage final : public QFrame, private EventTriggerView {
    Q_OBJECT
public:
    static Form_EventHandlingPage& Install(Form_Initial& window);
    // The page installed in window; null when there is none.
    static Form_EventHandlingPage* Of(Form_Initial& window);

    EventTriggerLogic& logic() { return logic_; }
    // 0 the system triggers, 1 the recorder triggers.
    QTreeWidget* treeEventTrigger(int index) const { return trees_[static_cast<size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    explicit Form_EventHandlingPage(Form_Initial& window);

    // EventTriggerView
    void DrawTrees(const Module_GridProcess::TriggerTrees& trees) override;
    void ShowMarks(const Module_GridProcess::TriggerTrees& trees) override;
    void Collapse(int16_t tree, const std::string& key) override;
    void Inform(const std::string& text) override;
    void ShowPage() override;

    Form_Initial& window_;
    EventTriggerLogic logic_;
    QLabel* title_ = nullptr;
    std::array<QGroupBox*, 2> frames_{};
    std::array<QTreeWidget*, 2> trees_{};
    bool drawing_ = false;
};

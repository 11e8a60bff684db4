#include "setup/event/Form_EventHandlingPage.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupDialog.h"
#include "setup/ui/TreeSpecView.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using SetupDialog::Rect;

struct TriggerTreeControls {
    const char* frame;
    const char* caption;
    int left;
};
// The system triggers at the left.
constexpr TriggerTreeControls kTriggerTreeControls[2] = {
    {"frameRecEvent(0)", "Caption:446", 120},
    {"frameSysEvent(0)", "Caption:447", 5040},
};

}  // namespace

Form_EventHandlingPage::Form_EventHandlingPage(Form_Initial& window)
    : window_(window), logic_(static_cast<EventTriggerView&>(*this)) {
    resize(Rect(0, 0, 9975, 9600).size());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("lbTitle(8)"));
    title_->setGeometry(Rect(120, 60, 6000, 360));
    title_->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:309"));
    for (int i = 0; i < 2; ++i) {
        const TriggerTreeControls& c = kTriggerTreeControls[i];
        auto* frame = new QGroupBox(this);
        frame->setObjectName(QString::fromLatin1(c.frame));
        frame->setGeometry(Rect(c.left, 480, 4800, 8900));
        frame->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(c.caption));
        auto* tree = new QTreeWidget(frame);
        tree->setObjectName(QStringLiteral("treeEventTrigger(%1)").arg(i));
        tree->setGeometry(Rect(90, 300, 4620, 8500));
        tree->setHeaderHidden(true);
        tree->viewport()->installEventFilter(this);
        connect(tree, &QTreeWidget::itemExpanded, this, [this, i](QTreeWidgetItem* item) {
            if (!drawing_)
                logic_.treeEventTrigger_Expand(static_cast<int16_t>(i), TreeSpecView::ItemKey(item));
        });
        frames_[static_cast<size_t>(i)] = frame;
        trees_[static_cast<size_t>(i)] = tree;
    }
}

Form_EventHandlingPage& Form_EventHandlingPage::Install(Form_Initial& window) {
    auto* page = new Form_EventHandlingPage(window);
    window.SetPage(EventTriggerLogic::kPage, page);
    window.SetOpener(EventTriggerLogic::kPage, [page] { page->logic_.OpenEventHandlingConfigFrame(); });
    return *page;
}

Form_EventHandlingPage* Form_EventHandlingPage::Of(Form_Initial& window) {
    return qobject_cast<Form_EventHandlingPage*>(window.Frame_Setting(EventTriggerLogic::kPage));
}

bool Form_EventHandlingPage::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::MouseButtonPress) return QFrame::eventFilter(watched, e);
    for (size_t i = 0; i < trees_.size(); ++i) {
        QTreeWidget* tree = trees_[i];
        if (watched != tree->viewport()) continue;
        const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
        QTreeWidgetItem* item = tree->itemAt(at);
        // The expander left of a node opens or closes it and is no press
        // on the node.
        if (item != nullptr && at.x() < tree->visualItemRect(item).left()) item = nullptr;
        logic_.treeEventTrigger_MouseDown(static_cast<int16_t>(i), TreeSpecView::ItemKey(item));
    }
    return QFrame::eventFilter(watched, e);
}

void Form_EventHandlingPage::DrawTrees(const Module_GridProcess::TriggerTrees& trees) {
    drawing_ = true;
    for (size_t i = 0; i < trees_.size(); ++i) {
        QTreeWidget* tree = trees_[i];
        TreeSpecView::DrawTree(tree, trees[i]);
        // The boxes show the logic's marks; the control never toggles them.
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
            (*it)->setFlags((*it)->flags() & ~Qt::ItemIsUserCheckable);
    }
    // The last trigger of each tree in view, the first one open.
    for (const char* key : {"S6", "E2"}) {
        for (QTreeWidget* tree : trees_)
            if (QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key)) tree->scrollToItem(item);
    }
    drawing_ = false;
}

void Form_EventHandlingPage::ShowMarks(const Module_GridProcess::TriggerTrees& trees) {
    for (size_t i = 0; i < trees_.size(); ++i) {
        QTreeWidget* tree = trees_[i];
        const QSignalBlocker quiet(tree);
        for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
            const TreeSpec::Node* node = trees[i].Find(TreeSpecView::ItemKey(*it));
            if (node != nullptr) (*it)->setCheckState(0, node->checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

void Form_EventHandlingPage::Collapse(int16_t tree, const std::string& key) {
    if (tree < 0 || static_cast<size_t>(tree) >= trees_.size()) return;
    if (QTreeWidgetItem* item = TreeSpecView::FindItem(trees_[static_cast<size_t>(tree)], key))
        item->setExpanded(false);
}

void Form_EventHandlingPage::Inform(const std::string& text) {
    FlowPrompts::Ask(&window_, text, g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
}

void Form_EventHandlingPage::ShowPage() {
    window_.LoadFrame(EventTriggerLogic::kPage);
}

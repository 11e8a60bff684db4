#include "setup/ui/TreeSpecView.h"

#include "common/runtime/Module_Log.h"

#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <vector>

namespace TreeSpecView {

namespace {

// A view measures a node's lines without the width they have (it asks its
// delegate with no width at all): this delegate gives it the node's width,
// its column's less the node's indentation.
class WrappingDelegate final : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {
        // A column that changes its width changes the nodes' lines.
        connect(tree->header(), &QHeaderView::sectionResized, this, [this] { emit sizeHintChanged({}); });
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem placed = option;
        int width = tree_->columnWidth(index.column());
        if (index.column() == tree_->header()->logicalIndex(tree_->treePosition())) {
            int depth = tree_->rootIsDecorated() ? 1 : 0;
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
            width -= depth * tree_->indentation();
        }
        if (width > 0) placed.rect = QRect(0, 0, width, option.fontMetrics.height());
        return QStyledItemDelegate::sizeHint(placed, index);
    }

private:
    QTreeView* tree_;
};

}  // namespace

void WrapNodeTexts(QTreeWidget* tree) {
    tree->setWordWrap(true);
    tree->setItemDelegate(new WrappingDelegate(tree));
}

void DrawTree(QTreeWidget* tree, const TreeSpec& spec, const GridSpecView::PictureSource& pictures) {
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    tree->clear();
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    QHash<QString, QTreeWidgetItem*> items;
    std::vector<QTreeWidgetItem*> expanded;
    for (const TreeSpec::Node& node : spec.nodes) {
        const QString key = QString::fromStdString(node.key);
        QTreeWidgetItem* parent = nullptr;
        if (!node.parent.empty()) {
            parent = items.value(QString::fromStdString(node.parent));
            if (parent == nullptr) {
                // A TreeSpec edited by hand past TreeSpec::Add: the node is left out.
                Module_Log::LogError("TreeSpecView - DrawTree",
                                     "no parent " + node.parent + " for " + node.key);
                continue;
            }
        }
        if (node.key.empty() || items.contains(key)) {
            Module_Log::LogError("TreeSpecView - DrawTree", "a second node with the key " + node.key);
            continue;
        }
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, QString::fromStdString(node.text));
        item->setData(0, kKeyRole, key);
        item->setData(0, kOrderRole, static_cast<int>(items.size()));
        // A view starts a drag only from nodes that may be dragged; whether
        // it drags at all is the view's own setting.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                       (spec.checkBoxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
        if (spec.checkBoxes) item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
        if (node.picture != 0) {
            item->setData(0, kPictureRole, node.picture);
            const QPixmap picture = pictures ? pictures(node.picture) : QPixmap();
            if (!picture.isNull()) item->setIcon(0, QIcon(picture));
        }
        if (node.expanded) expanded.push_back(item);
        items.insert(key, item);
    }
    // Once every child is in place.
    for (QTreeWidgetItem* item : expanded) item->setExpanded(true);
    tree->setUpdatesEnabled(updates);
}

TreeSpec ReadTree(const QTreeWidget* tree) {
    std::vector<const QTreeWidgetItem*> drawn;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it)
        drawn.push_back(*it);
    // A parent is drawn before its children, but a later child of an early
    // node comes after the nodes drawn meanwhile.
    std::stable_sort(drawn.begin(), drawn.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return a->data(0, kOrderRole).toInt() < b->data(0, kOrderRole).toInt();
    });
    TreeSpec spec;
    for (const QTreeWidgetItem* item : drawn) {
        TreeSpec::Node node;
        node.key = ItemKey(item);
        node.parent = item->parent() != nullptr ? ItemKey(item->parent()) : std::string();
        node.text = item->text(0).toStdString();
        node.picture = static_cast<int16_t>(item->data(0, kPictureRole).toInt());
        node.checked = item->data(0, Qt::CheckStateRole).isValid() && item->checkState(0) == Qt::Checked;
        node.expanded = item->isExpanded();
        spec.checkBoxes = spec.checkBoxes || (item->flags() & Qt::ItemIsUserCheckable);
        spec.nodes.push_back(std::move(node));
    }
    return spec;
}

std::string ItemKey(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kKeyRole).toString().toStdString() : std::string();
}

QTreeWidgetItem* FindItem(const QTreeWidget* tree, const std::string& key) {
    const QString wanted = QString::fromStdString(key);
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it != nullptr; ++it) {
        if ((*it)->data(0, kKeyRole).toString() == wanted) return *it;
    }
    return nullptr;
}

}  // namespace TreeSpecView

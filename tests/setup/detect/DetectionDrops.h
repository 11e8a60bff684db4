// What the detection page's end-to-end tests do with the mouse: drag a
// channel's node of the device tree onto a list, or a list's row back onto
// the tree, as the operator does; and tell which message boxes are up.
#pragma once

#include "setup/ui/TreeSpecView.h"
#include "tests/support/MouseDrag.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <string>

namespace detecttest {

// Drags what lies at `rect` of `from` onto the middle of `onto`.
inline ::testing::AssertionResult DragOnto(QAbstractItemView* from, const QRect& rect,
                                           QAbstractItemView* onto, const std::string& what) {
    if (!from->viewport()->rect().contains(rect.center()))
        return ::testing::AssertionFailure() << what << " is not in sight";
    return testsupport::DropsWithMouse(from->viewport(), rect.center(), onto->viewport(),
                                       onto->viewport()->rect().center())
           << " (" << what << ")";
}

// Drags the node with this key from the tree onto the middle of the list
// (scrolled to first, as the operator scrolls to it).
inline ::testing::AssertionResult DragNode(QTreeWidget* tree, const std::string& key,
                                           QAbstractItemView* onto) {
    QTreeWidgetItem* node = TreeSpecView::FindItem(tree, key);
    if (node == nullptr) return ::testing::AssertionFailure() << "no node " << key;
    tree->scrollToItem(node);
    return DragOnto(tree, tree->visualItemRect(node), onto, "node " + key);
}

// Drags the list's row, held by its cell in `column`, onto the middle of the tree.
inline ::testing::AssertionResult DragRow(QTableWidget* list, int row, int column, QTreeWidget* onto) {
    if (row < 0 || row >= list->rowCount()) return ::testing::AssertionFailure() << "no row " << row;
    const QModelIndex cell = list->model()->index(row, column);
    list->scrollTo(cell);
    return DragOnto(list, list->visualRect(cell), onto, "row " + std::to_string(row));
}

// The texts of the message boxes up, for a failure's report.
inline std::string Boxes() {
    std::string out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            out += box->text().toStdString() + "\n";
    return out;
}

}  // namespace detecttest

// Drags onto the console's widgets for its tests: the operator's drags with
// the mouse (tests/support/MouseDrag.h) between the tree, the walls' cells
// and merged pictures and the event lists, and a foreign program's drag,
// delivered as the platform does: enter, move and drop at one point.
#pragma once

#include "client/wall/ConsoleLogic.h"
#include "tests/support/MouseDrag.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>

namespace walltest {

// A drag of `format` data, as another program makes one, that enters `on`,
// moves to `at` and drops there.
inline void DragOntoConsole(QWidget* on, QPoint at, const char* format, const std::string& bytes) {
    QMimeData data;
    data.setData(QString::fromLatin1(format), QByteArray::fromStdString(bytes));
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(on, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(on, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(on, &drop);
}

inline QPoint WallCellCentre(QTableWidget* grid, int r, int c) {
    return grid->visualItemRect(grid->item(r, c)).center();
}

// The item of the console tree's node with this key, found by its text.
inline QTreeWidgetItem* ConsoleNode(QTreeWidget* tree, const std::string& key) {
    QString text;
    for (const mainviewer::TreeNode& n : wall::ConsoleTreeNodes())
        if (n.key == key) text = QString::fromStdString(n.text);
    for (QTreeWidgetItemIterator it(tree); *it != nullptr && !text.isEmpty(); ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

// The middle of a node of the tree, the nodes above it opened and the
// tree scrolled to it, as the operator finds it.
inline QPoint NodeCentre(QTreeWidget* tree, QTreeWidgetItem* node) {
    for (QTreeWidgetItem* up = node->parent(); up != nullptr; up = up->parent()) up->setExpanded(true);
    tree->scrollToItem(node);
    return tree->visualItemRect(node).center();
}

// A node of the tree dragged with the mouse onto `at` of `onto`.
inline ::testing::AssertionResult DragNode(QTreeWidget* tree, QTreeWidgetItem* node, QWidget* onto,
                                           QPoint at) {
    if (node == nullptr) return ::testing::AssertionFailure() << "no such node";
    return testsupport::DropsWithMouse(tree->viewport(), NodeCentre(tree, node), onto, at)
           << " (node " << node->text(0).toStdString() << ")";
}

// Cell r, c of a wall's grid dragged with the mouse onto `at` of `onto`.
inline ::testing::AssertionResult DragCell(QTableWidget* grid, int r, int c, QWidget* onto, QPoint at) {
    return testsupport::DropsWithMouse(grid->viewport(), WallCellCentre(grid, r, c), onto, at)
           << " (cell " << r << "," << c << ")";
}

}  // namespace walltest

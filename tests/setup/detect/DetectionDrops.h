// What the detection page's end-to-end tests do by hand: end a drag on a
// list or the tree, and tell which message boxes are up.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>

#include <string>

namespace detecttest {

// Drops data onto the middle of a view, as a drag from another control ends
// there; the data is deleted afterwards.
inline void Drop(QAbstractItemView* onto, QMimeData* data) {
    ASSERT_NE(data, nullptr);
    const QPoint at = onto->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(onto->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << onto->objectName().toStdString();
    QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(onto->viewport(), &drop);
    delete data;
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

// Drags onto the console's widgets for its end-to-end tests, as the
// platform delivers them: enter, move and drop at one point.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTableWidget>

#include <string>

namespace walltest {

// A drag of our `format` data that enters `on`, moves to `at` and drops there.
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

}  // namespace walltest

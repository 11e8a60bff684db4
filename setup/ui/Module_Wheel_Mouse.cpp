#include "setup/ui/Module_Wheel_Mouse.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace Module_Wheel_Mouse {

namespace {

constexpr const char* kFilterName = "Module_Wheel_Mouse";

class WheelFilter final : public QObject {
public:
    explicit WheelFilter(QTableView* grid) : QObject(grid), grid_(grid) { setObjectName(kFilterName); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || watched != grid_->viewport()) return false;
        const int distance = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const QAbstractItemModel* model = grid_->model();
        // A sideways turn, or a grid of its header alone, is the grid's own.
        if (distance == 0 || model == nullptr || model->rowCount() < 1) return false;
        event->accept();
        const int top = grid_->rowAt(0);
        if (top < 0) return true;
        if (distance < 0) {
            ScrollTo(top + 1);
        } else if (top > 0) {
            ScrollTo(top - 1);
        }
        return true;
    }

private:
    // Makes row the top row, as far as the scroll bar goes.
    void ScrollTo(int row) {
        if (row >= grid_->model()->rowCount()) return;
        QScrollBar* bar = grid_->verticalScrollBar();
        if (grid_->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            bar->setValue(row);
        } else {
            bar->setValue(bar->value() + grid_->rowViewportPosition(row));
        }
    }

    QTableView* grid_;
};

WheelFilter* FilterOf(const QTableView* grid) {
    return grid->findChild<WheelFilter*>(QString::fromLatin1(kFilterName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void HookMouseWheel(QTableView* grid) {
    if (grid == nullptr || FilterOf(grid) != nullptr) return;
    grid->viewport()->installEventFilter(new WheelFilter(grid));
}

void UnhookMouseWheel(QTableView* grid) {
    if (grid == nullptr) return;
    delete FilterOf(grid);
}

bool IsHooked(const QTableView* grid) {
    return grid != nullptr && FilterOf(grid) != nullptr;
}

}  // namespace Module_Wheel_Mouse

// Wheel scrolling of a setup grid, with synthetic wheel events offscreen.
#include "setup/ui/Module_Wheel_Mouse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "setup/ui/GridSpecView.h"

namespace {

class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(300, 200);
        auto* layout = new QVBoxLayout(&window_);
        grid_ = new QTableWidget(&window_);
        layout->addWidget(grid_);
        window_.show();
    }

    void Rows(int count) {
        GridSpec spec;
        spec.columns = {{"Item", 900}};
        for (int r = 0; r < count; ++r) spec.AddRow().cells[0].text = std::to_string(r + 1);
        GridSpecView::DrawGrid(grid_, spec);
        // The view lays its rows out later.
        QApplication::processEvents();
    }

    // One turn of the wheel over the grid; false when the grid let it go on
    // to the window.
    bool Turn(int distance) {
        const QPointF at(10, 10);
        QWheelEvent event(at, grid_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, distance), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A new event starts out accepted. Clearing that first means a true result comes from the
        // handling of the turn.
        event.setAccepted(false);
        QApplication::sendEvent(grid_->viewport(), &event);
        return event.isAccepted();
    }

    // The row at the viewport's top edge, counted from 0; a grid without rows gives -1.
    int TopRow() const { return grid_->rowAt(0); }

    QWidget window_;
    QTableWidget* grid_ = nullptr;
};

TEST_F(WheelTest, EachTurnMovesOneRowWhateverItsDistanceAndNotAboveTheFirst) {
    Rows(30);
    Module_Wheel_Mouse::HookMouseWheel(grid_);
    // Hooking twice must not double the step: the three turns below have to end on row 3, not row
    // 6.
    Module_Wheel_Mouse::HookMouseWheel(grid_);
    ASSERT_EQ(TopRow(), 0);
    // An eighth of a notch, one notch and three notches each move a single row, so just the sign
    // of the distance counts.
    for (const int distance : {-120, -15, -360}) EXPECT_TRUE(Turn(distance));
    EXPECT_EQ(TopRow(), 3) << "three turns down: the fourth row on top";
    // Three turns lead back to row 0, and the other two must leave it there.
    for (int i = 0; i < 5; ++i) Turn(120);
    EXPECT_EQ(TopRow(), 0);
}

TEST_F(WheelTest, AGridOfItsHeaderAloneScrollsNothingAndTheTurnGoesOn) {
    Rows(0);
    Module_Wheel_Mouse::HookMouseWheel(grid_);
    EXPECT_FALSE(Turn(-120));
    EXPECT_FALSE(Turn(120));
}

TEST_F(WheelTest, UnhookGivesTheGridItsOwnScrollingBack) {
    Rows(30);
    Module_Wheel_Mouse::HookMouseWheel(grid_);
    Module_Wheel_Mouse::UnhookMouseWheel(grid_);
    // A second unhook of the same grid has to change nothing.
    Module_Wheel_Mouse::UnhookMouseWheel(grid_);
    EXPECT_FALSE(Module_Wheel_Mouse::IsHooked(grid_));
    Turn(-120);
    // With the hook gone, a notch of 120 moves as many rows as Qt's wheel setting says, instead of
    // one.
    EXPECT_EQ(TopRow(), QApplication::wheelScrollLines());
}

}  // namespace

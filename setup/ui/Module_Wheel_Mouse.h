// Mouse-wheel scrolling of the setup window's grids: one row per turn of the
// wheel, whatever the distance the turn reports, upwards no further than the
// first row, and nothing on a grid without rows. Each grid that asks for it
// gets its own filter on its viewport, so any number of grids scroll this
// way at once and a grid's window never has its events taken over.
#pragma once

class QTableView;

namespace Module_Wheel_Mouse {

// Makes the wheel scroll grid by rows; asking again changes nothing.
void HookMouseWheel(QTableView* grid);
// Gives grid its own wheel scrolling back; nothing when it has none.
void UnhookMouseWheel(QTableView* grid);
bool IsHooked(const QTableView* grid);

}  // namespace Module_Wheel_Mouse

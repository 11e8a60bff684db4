// The user and group grids drawn into table widgets: the users page and the
// general page (14) lay theirs out and fill them from the working lists with
// the same painters (Module_GridProcess::User_Table_Set ...). Filling the
// user grid recounts g_AdminUserCount.
#pragma once

class QTableWidget;

namespace UserGridsView {

// The grid named "Grid_UserList(n)" laid out and filled anew.
void PaintUserGrid(QTableWidget* grid);
// The grid named "MSFlex_Group(n)" laid out and filled anew.
void PaintGroupGrid(QTableWidget* grid);

}  // namespace UserGridsView

#include "setup/ui/UserGridsView.h"

#include "setup/grid/Module_GridProcess.h"
#include "setup/ui/GridSpecView.h"

#include <QTableWidget>

namespace UserGridsView {

void PaintUserGrid(QTableWidget* grid) {
    if (grid == nullptr) return;
    GridSpec spec = GridSpecView::NewSpec(grid);
    Module_GridProcess::User_Table_Set(spec);
    Module_GridProcess::User_Table_Set_WithDB(spec, GridSpecView::MeasuringWindow(grid));
    GridSpecView::DrawGrid(grid, spec);
}

void PaintGroupGrid(QTableWidget* grid) {
    if (grid == nullptr) return;
    GridSpec spec = GridSpecView::NewSpec(grid);
    Module_GridProcess::Group_Table_Set(spec);
    Module_GridProcess::Group_Table_Set_WithDB(spec, GridSpecView::MeasuringWindow(grid));
    GridSpecView::DrawGrid(grid, spec);
}

}  // namespace UserGridsView

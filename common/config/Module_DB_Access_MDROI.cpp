/*
 * Loads and writes the motion grids through one list of columns, so that loading, saving a single
 * grid and rewriting the whole table use the same fields. Loading reads through the shared
 * recordset into g_MDROI and gives g_MDROIEdit the same length; the rewrite takes its rows from
 * g_MDROI, while a single save takes the grid it is handed. Each write has a Within form holding
 * the work and a bool form that runs it in a transaction of its own.
 */
#include "common/config/Module_DB_Access_MDROI.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

std::vector<MDROIInfo> g_MDROI;
std::vector<MDROIInfo> g_MDROIEdit;

namespace {
const StateReset::Group kMDROIReset([] {
    StateReset::Renew(g_MDROI);
    StateReset::Renew(g_MDROIEdit);
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;

// SN is left out: the loader does not keep it, and the writers supply it themselves, from the
// argument or from the list position.
const FieldColumn<MDROIInfo> kMdRoiColumns[] = {
    Column("iZelm", K::Int16, &MDROIInfo::iZelm),     Column("iCH", K::Int16, &MDROIInfo::iCH),
    Column("iCol", K::Int16, &MDROIInfo::iCol),       Column("iRow", K::Int16, &MDROIInfo::iRow),
    Column("iMD_Sen", K::Int16, &MDROIInfo::iMD_Sen), Column("sROI", K::TextNotNull, &MDROIInfo::sROI),
};

}  // namespace

TableLayout MDROILayout() {
    TableLayout layout{"MDROI", {"SN"}};  // SN orders the rows; the loader takes them in table order
    AddColumnNames(layout.columns, kMdRoiColumns);
    return layout;
}

void SaveMD_ROIWithin(int sn, const MDROIInfo& grid) {
    SaveFieldsWithin("MDROI", {{"SN", static_cast<int16_t>(sn)}}, grid, kMdRoiColumns);
}

bool SaveMD_ROI(int sn, const MDROIInfo& grid) {
    return WriteInTransaction("Module_DB_Access - SaveMD_ROI", [&] { SaveMD_ROIWithin(sn, grid); });
}

void CleanMDROIWithin() {
    ReplaceRowsWithin("MDROI", {}, {});
}

bool CleanMDROI() {
    return WriteInTransaction("Module_DB_Access - CleanMDROI", [] { CleanMDROIWithin(); });
}

void SetROISetWithin() {
    std::vector<ColumnValues> rows;
    for (size_t i = 0; i < g_MDROI.size(); ++i) {
        // This also drops the empty-list placeholder (iCH -1), so saving an unused list leaves the
        // table empty instead of storing a row for channel -1.
        if (g_MDROI[i].iCH < 0) continue;
        ColumnValues& row = rows.emplace_back(ColumnValues{{"SN", static_cast<int16_t>(i + 1)}});
        WriteFields(row, g_MDROI[i], kMdRoiColumns);
    }
    ReplaceRowsWithin("MDROI", {}, std::move(rows));
}

bool SetROISet() {
    if (!WriteInTransaction("Module_DB_Access - SetROISet", [] { SetROISetWithin(); })) return false;
    for (auto& grid : g_MDROIEdit) grid.bChanged = 0;
    return true;
}

void Get_NewMD_ROI() {
    if (OpenRecset("MDROI") == 0) return;
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, "Module_DB_Access - Get_NewMD_ROI");
    int32_t count = 0;
    read.Try([&] { count = rs.RecordCount(); });
    if (count == 0) {
        MakePlaceholderList(g_MDROI, g_MDROIEdit);
        return;
    }
    // Both lists get their full length before any row is read, so an index into one also fits the
    // other.
    g_MDROI.assign(static_cast<size_t>(count), MDROIInfo{});
    g_MDROIEdit.assign(static_cast<size_t>(count), MDROIInfo{});
    read.Try([&] { rs.MoveFirst(); });
    for (int32_t i = 0; i < count; ++i) {
        ReadFields(read, g_MDROI[static_cast<size_t>(i)], kMdRoiColumns);
        if (!rs.AtEnd()) read.Try([&] { rs.MoveNext(); });
    }
}

}  // namespace Module_DB_Access

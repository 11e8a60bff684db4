/*
 * Carries the detection settings, object-loss regions and trip-wire lines between their database
 * tables and the globals below. Constant column arrays drive loading, saving and the table layouts
 * alike. A load turns a row's Channel id into recorder and channel slots by searching g_ZelmInfo,
 * so the recorders must be loaded first; a save turns the slots back into ids. The savers build
 * their rows in memory, then replace a table's contents, either in a transaction of their own or,
 * in the Within forms, in the caller's.
 */
#include "common/config/Module_DB_Access_Detect.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

#include <iterator>
#include <span>
#include <string>
#include <utility>

std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm> g_DetectSetting;
std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm> g_DetectSettingEdit;
std::vector<ObjectLossROIInfo> g_ObjectLossROI;
std::vector<ObjectLossROIInfo> g_ObjectLossROIEdit;
std::vector<TripwireLineInfo> g_TripwireLine;
std::vector<TripwireLineInfo> g_TripwireLineEdit;

namespace {
// A global added above needs its own line in this group, or it keeps its old contents when the
// others are renewed.
const StateReset::Group kDetectReset([] {
    StateReset::Renew(g_DetectSetting);
    StateReset::Renew(g_DetectSettingEdit);
    StateReset::Renew(g_ObjectLossROI);
    StateReset::Renew(g_ObjectLossROIEdit);
    StateReset::Renew(g_TripwireLine);
    StateReset::Renew(g_TripwireLineEdit);
});
}  // namespace

namespace Module_DB_Access {

namespace {

using K = ColumnKind;
using DetectInfo = DetectSettingInfo;
using R = ObjectLossROIInfo;
using L = TripwireLineInfo;

// The columns of a settings table but its key Channel: enable, then
// Sensitivity.
using SettingColumns = std::array<ChannelColumn<DetectInfo>, 2>;

// One settings table: its name, its columns, and the sensitivity a channel has until a row gives
// another. A channel without a row therefore ends up disabled at resetSensitivity.
struct DetectKind {
    const char* table;
    SettingColumns columns;
    int16_t resetSensitivity;
};

// GetEventInfo reaches the columns by position, so enable must stay at index 0 and Sensitivity at
// index 1; swapped, the reset would write 50 into the flags.
const DetectKind kKinds[] = {
    {"MaliciousAttackSettings",
     {Channel("enable", K::Flag, &DetectInfo::bMaliciousAttackEnable),
      Channel("Sensitivity", K::Int16, &DetectInfo::iMaliciousAttackSensitivity)},
     50},
    {"ObjectLossSettings",
     {Channel("enable", K::Flag, &DetectInfo::bObjectLossEnable),
      Channel("Sensitivity", K::Int16, &DetectInfo::iObjectLossSensitivity)},
     50},
    {"TripwireSettings",
     {Channel("enable", K::Flag, &DetectInfo::bTripwireEnable),
      Channel("Sensitivity", K::Int16, &DetectInfo::iTripwireSensitivity)},
     80},
};

// The columns of a region table but its key Channel; an empty coordinate
// is 0 without a log line. TripwireLine adds Direction.
const FieldColumn<R> kRegionColumns[] = {
    Column("ID", K::Int16, &R::ID),
    Column("Height", K::Int32OrNull, &R::Height),
    Column("Width", K::Int32OrNull, &R::Width),
    Column("LeftTopX", K::Int32OrNull, &R::LeftTopX),
    Column("LeftTopY", K::Int32OrNull, &R::LeftTopY),
    Column("RightBottomX", K::Int32OrNull, &R::RightBottomX),
    Column("RightBottomY", K::Int32OrNull, &R::RightBottomY),
};
// Direction belongs to the derived struct, so it cannot stand among kRegionColumns, whose member
// pointers are those of ObjectLossROIInfo.
const FieldColumn<L> kLineColumns[] = {
    Column<L>("Direction", K::Int32OrNull, &L::Direction),
};

// The extra columns of a region table's own record.
std::span<const FieldColumn<R>> ExtraColumns(const R*) {
    // The pointer argument serves overload choice alone and is not read. It lets the templates
    // below ask for extra columns without knowing which struct they handle.
    return {};
}
std::span<const FieldColumn<L>> ExtraColumns(const L*) {
    return kLineColumns;
}

// The row's Channel; NULL matches no channel (nothing to log).
bool RowChannel(const ColumnReader& read, int32_t& id) {
    // On false, `id` keeps the caller's value, so callers must test the result before using it.
    const db::Value* value = read.Raw("Channel");
    if (value == nullptr || value->IsNull()) return false;
    return read.Try([&] { id = value->ToInt32(); });
}

// Loads one region table into `list` and its edit copy.
template <typename Info>
bool LoadRegions(const char* table, const char* source, std::vector<Info>& list, std::vector<Info>& edit) {
    if (OpenRecset(table) == 0) return false;
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, source);
    int32_t count = 0;
    read.Try([&] { count = rs.RecordCount(); });
    if (count == 0) {
        MakePlaceholderList(list, edit);
        return true;
    }
    // Fresh entries start with iZelm and iCH at 0. A row whose channel matches no recorder keeps
    // those zeros, but its coordinates are still read, so the list stays one entry per row.
    list.assign(static_cast<size_t>(count), Info{});
    edit.assign(static_cast<size_t>(count), Info{});
    read.Try([&] { rs.MoveFirst(); });
    for (int32_t i = 0; i < count; ++i) {
        Info& entry = list[static_cast<size_t>(i)];
        int32_t id = 0;
        if (RowChannel(read, id)) {
            for (int r = 0; r < kMaxZelm; ++r) {
                const auto& z = g_ZelmInfo[static_cast<size_t>(r)];
                if (z.sZelm_IP.empty()) continue;
                const int c = FindIntelligentChannel(z, id);
                if (c < 0) continue;
                // Slots count from 0 and the stored numbers from 1: a match at r = 2, c = 4 gives
                // iZelm 3 and iCH 5. SaveRegionsWithin takes the 1 off again.
                entry.iZelm = static_cast<int16_t>(r + 1);  // a later recorder overwrites
                entry.iCH = static_cast<int16_t>(c + 1);
            }
        }
        // The cast gives ReadFields the base type that kRegionColumns is written for, so trip-wire
        // lines share the region columns; the next call adds what the derived type has beyond
        // them.
        ReadFields(read, static_cast<R&>(entry), kRegionColumns);
        ReadFields(read, entry, ExtraColumns(&entry));
        entry.bChanged = 0;
        if (!rs.AtEnd()) read.Try([&] { rs.MoveNext(); });
    }
    return true;
}

}  // namespace

int FindIntelligentChannel(const ZelmInfo& zelm, int32_t id) {
    // Channels outside the detection list hold -1 themselves, so without this test a row with id
    // -1 would match the first of them.
    if (id == -1) return -1;
    for (int c = 0; c < kMaxChannel; ++c) {
        if (zelm.lSub_CH_IntelligentID[static_cast<size_t>(c)] == id) return c;
    }
    return -1;
}

bool GetEventInfo() {
    // The reset comes before any table is opened. A table that then fails to open leaves its kind
    // at the defaults, such as trip-wire off at 80, instead of values from an earlier load.
    // bChanged is not among the columns and stays as it is.
    for (auto& d : g_DetectSetting) {
        for (const auto& kind : kKinds) {
            (d.*kind.columns[0].i16).fill(0);
            (d.*kind.columns[1].i16).fill(kind.resetSensitivity);
        }
    }
    bool allRead = true;
    // The kinds are read independently: a failure makes the result false, but the remaining tables
    // are still loaded.
    for (const auto& kind : kKinds) {
        if (OpenRecset(kind.table) == 0) {
            allRead = false;
            continue;
        }
        // Set as the last step inside the Try below, so the row loop is reached only after the
        // query has opened and the pointer is valid.
        db::Recordset* rs = nullptr;
        const ColumnReader read(SharedRecordset(), "Module_DB_Access - GetEventInfo");
        if (!read.Try([&] {
                OpenQuery(std::string("Select * From ") + kind.table + " ORDER BY Channel ASC");
                rs = &SharedRecordset();
            })) {
            allRead = false;
            continue;
        }
        for (int32_t i = 0; i < rs->RecordCount(); ++i) {
            read.Try([&] { rs->MoveTo(i); });
            int32_t id = 0;
            if (!RowChannel(read, id)) continue;
            // The search goes on after a match, so one row reaches each recorder that has the id.
            // If two rows carry the same id, the one read later overwrites the earlier.
            for (int r = 0; r < kMaxZelm; ++r) {
                const auto& z = g_ZelmInfo[static_cast<size_t>(r)];
                if (z.sZelm_IP.empty()) continue;
                const int c = FindIntelligentChannel(z, id);
                if (c < 0) continue;
                ReadElements(read, g_DetectSetting[static_cast<size_t>(r)], static_cast<size_t>(c),
                             kind.columns);
            }
        }
    }
    // The last table's recordset is still open here, and the shared recordset must not be left on
    // it. A failing close also turns the result to false.
    try {
        if (SharedRecordset().IsOpen()) SharedRecordset().Close();
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - GetEventInfo", e.what());
        allRead = false;
    }
    return allRead;
}

bool GetOBLossROI() {
    return LoadRegions("ObjectLossROI", "Module_DB_Access - GetOBLossROI", g_ObjectLossROI,
                       g_ObjectLossROIEdit);
}

bool GetTripWireROI() {
    return LoadRegions("TripwireLine", "Module_DB_Access - GetTripWireROI", g_TripwireLine,
                       g_TripwireLineEdit);
}

void SetEventInfoWithin() {
    // The rows of all three tables are collected before the first table is replaced.
    std::vector<std::vector<ColumnValues>> tables(std::size(kKinds));
    for (size_t k = 0; k < std::size(kKinds); ++k) {
        for (size_t r = 0; r < g_ZelmInfo.size(); ++r) {
            for (size_t c = 0; c < static_cast<size_t>(kMaxChannel); ++c) {
                // One mark covers all three kinds: a marked channel gets a row in each table, even
                // where its enable flag is 0. An unmarked channel gets none, and since the tables
                // are replaced whole, its old row disappears and the next load gives it the
                // defaults.
                if (g_ZelmInfoEdit[r].bEventSet[c] == 0) continue;
                ColumnValues& row =
                    tables[k].emplace_back(ColumnValues{{"Channel", g_ZelmInfo[r].lSub_CH_IntelligentID[c]}});
                WriteElements(row, g_DetectSetting[r], c, kKinds[k].columns);
            }
        }
    }
    for (size_t k = 0; k < std::size(kKinds); ++k) ReplaceRowsWithin(kKinds[k].table, {}, tables[k]);
}

bool SetEventInfo() {
    if (!WriteInTransaction("Module_DB_Access - SetEventInfo", [] { SetEventInfoWithin(); })) return false;
    // The list holds pointers because an initializer list of the arrays themselves would copy
    // them, and the marks would be cleared in the copies.
    for (auto* settings : {&g_DetectSetting, &g_DetectSettingEdit}) {
        for (auto& d : *settings) d.bChanged.fill(0);
    }
    return true;
}

namespace {

// Replaces the rows of a region table by the entries of `list` with a
// channel (iCH above 0), keyed by the channel's intelligent-detection id.
template <typename Info>
void SaveRegionsWithin(const char* table, const char* source, const std::vector<Info>& list) {
    std::vector<ColumnValues> rows;
    for (const Info& entry : list) {
        // Leaves out, without a log line, both the placeholder (-1) and entries whose channel was
        // not found on loading (0). As the table is replaced whole, the rows of unmatched entries
        // go with the next save.
        if (entry.iCH <= 0) continue;
        // Must come before the indexing below. The lower bound of iCH is already settled by the
        // test above; an entry with iZelm 0 and iCH 5 is caught here and logged.
        if (entry.iZelm < 1 || entry.iZelm > kMaxZelm || entry.iCH > kMaxChannel) {
            LogDbError(source, "No channel for recorder " + std::to_string(entry.iZelm) + " channel " +
                                   std::to_string(entry.iCH) + ": out of range");
            continue;
        }
        const ZelmInfo& z = g_ZelmInfo[static_cast<size_t>(entry.iZelm - 1)];
        ColumnValues& row = rows.emplace_back(
            ColumnValues{{"Channel", z.lSub_CH_IntelligentID[static_cast<size_t>(entry.iCH - 1)]}});
        WriteFields(row, static_cast<const R&>(entry), kRegionColumns);
        WriteFields(row, entry, ExtraColumns(&entry));
    }
    ReplaceRowsWithin(table, {}, rows);
}

// SaveRegionsWithin in a transaction of its own; then clears the marks of
// the list and of its edit copy.
template <typename Info>
bool SaveRegions(const char* table, const char* source, std::vector<Info>& list, std::vector<Info>& edit) {
    if (!WriteInTransaction(source, [&] { SaveRegionsWithin(table, source, list); })) return false;
    // Loading gives both lists the same length, but they are separate globals that other code can
    // resize, hence the bound test on `edit`.
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].bChanged = 0;
        if (i < edit.size()) edit[i].bChanged = 0;
    }
    return true;
}

// Takes the names from the array that loading and saving use, so a column added to kRegionColumns
// shows up in all three. Channel is named by hand because that array leaves the key out.
TableLayout RegionLayout(const char* table, std::span<const char* const> extra) {
    TableLayout layout{table, {"Channel"}};
    AddColumnNames(layout.columns, kRegionColumns);
    layout.columns.insert(layout.columns.end(), extra.begin(), extra.end());
    return layout;
}

}  // namespace

// Skipped entries are logged under SetOBLossROI even when a larger transaction calls this form
// directly.
void SetOBLossROIWithin() {
    SaveRegionsWithin("ObjectLossROI", "Module_DB_Access - SetOBLossROI", g_ObjectLossROI);
}

void SetTripWireROIWithin() {
    SaveRegionsWithin("TripwireLine", "Module_DB_Access - SetTripWireROI", g_TripwireLine);
}

bool SetOBLossROI() {
    return SaveRegions("ObjectLossROI", "Module_DB_Access - SetOBLossROI", g_ObjectLossROI,
                       g_ObjectLossROIEdit);
}

bool SetTripWireROI() {
    return SaveRegions("TripwireLine", "Module_DB_Access - SetTripWireROI", g_TripwireLine,
                       g_TripwireLineEdit);
}

// Replacing by an empty row list empties the table. g_ObjectLossROI is not touched, so a later
// SetOBLossROI writes its regions back.
void CleanEventDBWithin() {
    ReplaceRowsWithin("ObjectLossROI", {}, {});
}

// As with the regions, g_TripwireLine keeps its entries and a later save would store them again.
void CleanTripWireROIWithin() {
    ReplaceRowsWithin("TripwireLine", {}, {});
}

bool CleanEventDB() {
    return WriteInTransaction("Module_DB_Access - CleanEventDB", [] { CleanEventDBWithin(); });
}

bool CleanTripWireROI() {
    return WriteInTransaction("Module_DB_Access - CleanTripWireROI", [] { CleanTripWireROIWithin(); });
}

// Gives five layouts: the three settings tables in the order of kKinds, then the two region
// tables.
std::vector<TableLayout> DetectLayouts() {
    std::vector<TableLayout> layouts;
    for (const auto& kind : kKinds) {
        TableLayout layout{kind.table, {"Channel"}};
        AddColumnNames(layout.columns, kind.columns);
        layouts.push_back(std::move(layout));
    }
    layouts.push_back(RegionLayout("ObjectLossROI", {}));
    // Collected from kLineColumns so that the trip-wire layout follows that array.
    std::vector<const char*> line;
    for (const auto& c : kLineColumns) line.push_back(c.name);
    layouts.push_back(RegionLayout("TripwireLine", line));
    return layouts;
}

}  // namespace Module_DB_Access

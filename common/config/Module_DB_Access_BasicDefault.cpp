/*
 * Moves the system defaults between table BasicDefault and g_BasicDefault through one column
 * table, kColumns, which the loader, the writer and the layout share. Loading walks the shared
 * recordset column by column, and a column that fails leaves its field alone, so values of an
 * earlier load can remain. Saving finds the row again by sBrand and updates it by rowid, so a
 * brand changed in memory after the load no longer leads back to the same row.
 */
#include "common/config/Module_DB_Access_BasicDefault.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/StateReset.h"

#include <sstream>
#include <vector>

BasicDefaultInfo g_BasicDefault;

namespace {
const StateReset::Group kBasicDefaultReset([] { StateReset::Renew(g_BasicDefault); });
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kBasicDefaultSource = "Module_DB_Access - GetBasicDefault";
using K = ColumnKind;
using B = BasicDefaultInfo;

// Every column, in reading order.
const FieldColumn<B> kColumns[] = {
    Column("iAlertPort", K::Int32, &B::iAlertPort),
    Column("sBrand", K::Text, &B::sBrand),
    Column("iDBCount", K::Int16, &B::iDBCount),
    Column("sDBVer", K::TextNotNull, &B::sDBVer),
    Column("iHttpPort", K::Int32, &B::iHttpPort),
    Column("iLangCount", K::Int16, &B::iLangCount),
    Column("iLanguage", K::Int16, &B::iLanguage),
    Column("iPollingTime", K::Int16, &B::iPollingTime),
    Column("bRecycle", K::Flag, &B::bRecycle),
    Column("iRTSPPort", K::Int32, &B::iRTSPPort),
    Column("bStartup", K::Flag, &B::bStartup),
    Column("bStartupToHide", K::Flag, &B::bStartupToHide),
    Column("sSystemIP", K::Text, &B::sSystemIP),
    Column("sSystemName", K::Text, &B::sSystemName),
    Column("lReserveSpace", K::Int32, &B::lReserveSpace),
    Column("iResolutionSum", K::Int16, &B::iResolutionSum),
    Column("iPreAlarmTime", K::Int16, &B::iPreAlarmTime),
    Column("iPostAlarmTime", K::Int16, &B::iPostAlarmTime),
    Column("sCpu", K::Text, &B::sCpu),
    Column("iSyncTime", K::Int16, &B::iSyncTime),
    Column("iVideoWallStyle", K::Int16, &B::iVideoWallStyle),
    Column("iSnapCount", K::Int16, &B::iSnapCount),
};

}  // namespace

// Splits the version at its dots and looks at the fourth part only: "1.0.0.2205" yields "22" and
// gives true, "1.0.0.1500" yields "15" and gives false.
bool HasVideoWallStyle(const std::string& sDBVer) {
    std::vector<std::string> parts;
    std::stringstream in(sDBVer);
    for (std::string part; std::getline(in, part, '.');) parts.push_back(part);
    // "1.2.3" has three parts and an empty version has none; both count as having the column. The
    // test also keeps parts[3] inside the vector.
    if (parts.size() < 4) return true;
    try {
        // substr takes what is there when the part is shorter than two characters, so "9" is read
        // as 9 and gives false.
        return db::TextToInt16(parts[3].substr(0, 2)) >= 22;
    } catch (const std::exception&) {
        return true;
    }
}

int16_t GetBasicDefault() {
    if (OpenRecset("BasicDefault") == 0) {
        try {
            SharedRecordset().Close();
        } catch (const std::exception& e) {
            LogDbError(kBasicDefaultSource, e.what());
        }
        return 0;
    }
    auto& rs = SharedRecordset();
    const ColumnReader read(rs, kBasicDefaultSource);
    auto& d = g_BasicDefault;
    // The result is not looked at: the column reads go on even when the move fails.
    read.Try([&] { rs.MoveFirst(); });
    for (const auto& c : kColumns) {
        // Older structures have no iVideoWallStyle (sDBVer is read before it).
        if (c.i16 == &B::iVideoWallStyle && !HasVideoWallStyle(d.sDBVer)) continue;
        // g_Language follows only a successful read, so a failed iLanguage leaves both values as
        // they were. For columns bound to other field types c.i16 is null and matches nothing.
        if (ReadColumn(read, c.name, c.kind, FieldOf(d, c)) && c.i16 == &B::iLanguage)
            g_Language = d.iLanguage;
    }
    // Placed after the loop so that it also covers a failed read that left the name empty.
    if (d.sSystemName.empty()) d.sSystemName = Module_Log::kAppTitle;
    d.bChanged = 0;
    try {
        rs.Close();
    } catch (const std::exception& e) {
        // The fields are already filled here, so a result of 0 does not mean that g_BasicDefault
        // is unchanged.
        LogDbError(kBasicDefaultSource, e.what());
        return 0;
    }
    return 1;
}

void SaveMyDefaultWithin() {
    // The row the settings were loaded from; a NULL sBrand counts as empty.
    db::Value rowId;
    {
        // The inner block destroys the reader before UpdateRow runs; rowId is declared outside
        // because it has to outlive it.
        db::RowReader rows(
            OpenConnection(),
            "SELECT rowid FROM BasicDefault WHERE IFNULL(sBrand, '') = ? ORDER BY rowid LIMIT 1",
            {g_BasicDefault.sBrand});
        if (!rows.Step()) throw db::Error("No row of BasicDefault has the brand of the settings");
        rowId = rows.Column(0);
    }
    ColumnValues row;
    // sBrand is the search key and stays as stored, so a NULL brand is not turned into an empty
    // text.
    WriteFields(row, g_BasicDefault, kColumns,
                [](std::string_view name) { return name != "sBrand" && name != "iResolutionSum"; });
    UpdateRow("BasicDefault", rowId, row);
}

bool SaveMyDefault() {
    return WriteInTransaction("Module_DB_Access - SaveMyDefault", [] { SaveMyDefaultWithin(); });
}

TableLayout BasicDefaultLayout() {
    TableLayout layout{"BasicDefault", {}};
    AddColumnNames(layout.columns, kColumns);
    return layout;
}

}  // namespace Module_DB_Access

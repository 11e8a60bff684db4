#include "common/config/Module_DB_Access_FullscreenSEQ.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

#include <set>
#include <span>
#include <tuple>

namespace Module_DB_Access {

namespace {

using K = ColumnKind;
using S = FullscreenSEQInfo;

// The column tables of the three kinds, in reading order: the common
// columns, the split (by channel only), the kind's own list.
const FieldColumn<S> kByChannelColumns[] = {
    Column("ID", K::Int16, &S::ID),
    Column("UserName", K::Text, &S::UserName),
    Column("FullscreenID", K::Int16, &S::FullscreenID),
    Column("DurationTime", K::Int16, &S::DurationTime),
    Column("DisplayMode", K::Int16, &S::DisplayMode),
    Column("ChannelList", K::Text, &S::ChannelList),
    Column("DisplayAll", K::Flag, &S::DisplayAll),
};
const FieldColumn<S> kByNVRColumns[] = {
    Column("ID", K::Int16, &S::ID),
    Column("UserName", K::Text, &S::UserName),
    Column("FullscreenID", K::Int16, &S::FullscreenID),
    Column("DurationTime", K::Int16, &S::DurationTime),
    Column("NVRList", K::Text, &S::NVRList),
    Column("DisplayAll", K::Flag, &S::DisplayAll),
};
const FieldColumn<S> kByPatternColumns[] = {
    Column("ID", K::Int16, &S::ID),
    Column("UserName", K::Text, &S::UserName),
    Column("FullscreenID", K::Int16, &S::FullscreenID),
    Column("DurationTime", K::Int16, &S::DurationTime),
    Column("PatternList", K::Text, &S::PatternList),
    Column("DisplayAll", K::Flag, &S::DisplayAll),
};

// One kind of sequence: its table, its column table and its list field.
struct SEQKind {
    const char* table;
    std::span<const FieldColumn<S>> columns;
    std::string FullscreenSEQInfo::*list;
    const char* loader;
    const char* saver;
};

const SEQKind kByChannel{"FullscreenSEQByChannel", kByChannelColumns, &S::ChannelList,
                         "GetMyFullscreenSEQByCH", "SaveFullscreenSEQByCH"};
const SEQKind kByNVR{"FullscreenSEQByNVR", kByNVRColumns, &S::NVRList, "GetMyFullscreenSEQByNVR",
                     "SaveFullscreenSEQByNVR"};
const SEQKind kByPattern{"FullscreenSEQPattern", kByPatternColumns, &S::PatternList,
                         "GetMyFullscreenSEQByPattern", "SaveFullscreenSEQByPattern"};

TableLayout LayoutOf(const SEQKind& kind) {
    TableLayout layout{kind.table, {}};
    AddColumnNames(layout.columns, kind.columns);
    return layout;
}

// The sequences whose last load stopped at a bad row (table, user,
// window): the record lacks what followed it, so a save of it would replace
// the stored row by a partial or empty one.
std::set<std::tuple<std::string, std::string, int16_t>> s_incomplete;
const StateReset::Group kFullscreenSEQReset([] { StateReset::Renew(s_incomplete); });

bool Load(const SEQKind& kind, const std::string& UserName, int16_t FullscreenID, FullscreenSEQInfo& Info) {
    if (OpenRecset(kind.table) == 0) return false;
    const auto key = std::make_tuple(std::string(kind.table), UserName, FullscreenID);
    s_incomplete.erase(key);
    try {
        OpenQuery(std::string("SELECT * FROM ") + kind.table +
                      " WHERE UserName = ? AND FullscreenID = ? ORDER BY rowid",
                  {UserName, FullscreenID});
        Info.ID = -1;
        auto& rs = SharedRecordset();
        if (rs.RecordCount() == 0) {
            const FullscreenSEQInfo defaults = DefaultFullscreenSEQ(UserName, FullscreenID);
            Info.ID = defaults.ID;
            Info.UserName = defaults.UserName;
            Info.FullscreenID = defaults.FullscreenID;
            Info.DurationTime = defaults.DurationTime;
            Info.DisplayMode = defaults.DisplayMode;
            Info.*kind.list = std::string();
            Info.DisplayAll = defaults.DisplayAll;
        } else {
            rs.MoveFirst();
            ReadFieldsOrThrow(rs, Info, kind.columns);
        }
        rs.Close();
        return true;
    } catch (const std::exception& e) {
        s_incomplete.insert(key);
        LogDbError(ProcedureSource(kind.loader), e.what());
        return false;
    }
}

int16_t Save(const SEQKind& kind, const std::string& UserName, const FullscreenSEQInfo& Info) {
    if (s_incomplete.count(std::make_tuple(std::string(kind.table), UserName, Info.FullscreenID)) != 0) {
        LogDbError(ProcedureSource(kind.saver), "The sequence was not all read; it was left as it is");
        return 0;
    }
    if (OpenRecset(kind.table) == 0) return 0;
    try {
        SharedRecordset().Close();
        Transaction transaction;
        OpenConnection().Execute(
            std::string("DELETE FROM ") + kind.table + " WHERE UserName = ? AND FullscreenID = ?",
            {UserName, Info.FullscreenID});
        int16_t result = -1;
        if (Info.ID >= 0) {
            ColumnValues row;
            WriteFields(row, Info, kind.columns);
            InsertRow(kind.table, row);
            result = 1;
        }
        transaction.Commit();
        return result;
    } catch (const std::exception& e) {
        LogDbError(ProcedureSource(kind.saver), e.what());
        return 0;
    }
}

}  // namespace

std::vector<TableLayout> FullscreenSEQLayouts() {
    return {LayoutOf(kByChannel), LayoutOf(kByNVR), LayoutOf(kByPattern)};
}

FullscreenSEQInfo DefaultFullscreenSEQ(const std::string& UserName, int16_t FullscreenID) {
    FullscreenSEQInfo info;
    info.ID = 1;
    info.UserName = UserName;
    info.FullscreenID = FullscreenID;
    info.DurationTime = 15;
    info.DisplayMode = 16;
    info.DisplayAll = 0;
    return info;
}

bool GetMyFullscreenSEQByCH(const std::string& UserName, int16_t FullscreenID, SEQByCHInfo& Info) {
    return Load(kByChannel, UserName, FullscreenID, Info);
}
bool GetMyFullscreenSEQByNVR(const std::string& UserName, int16_t FullscreenID, SEQByNVRInfo& Info) {
    return Load(kByNVR, UserName, FullscreenID, Info);
}
bool GetMyFullscreenSEQByPattern(const std::string& UserName, int16_t FullscreenID, SEQByPatternInfo& Info) {
    return Load(kByPattern, UserName, FullscreenID, Info);
}

int16_t SaveFullscreenSEQByCH(const std::string& UserName, const SEQByCHInfo& Info) {
    return Save(kByChannel, UserName, Info);
}
int16_t SaveFullscreenSEQByNVR(const std::string& UserName, const SEQByNVRInfo& Info) {
    return Save(kByNVR, UserName, Info);
}
int16_t SaveFullscreenSEQByPattern(const std::string& UserName, const SEQByPatternInfo& Info) {
    return Save(kByPattern, UserName, Info);
}

}  // namespace Module_DB_Access

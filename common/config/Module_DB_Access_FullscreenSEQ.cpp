#include "common/config/Module_DB_Access_FullscreenSEQ.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/StateReset.h"

#include <set>
#include <tuple>

namespace Module_DB_Access {

namespace {

// One kind of sequence: its table, its list column and field, and whether
// it stores DisplayMode.
struct SEQKind {
    const char* table;
    const char* listColumn;
    std::string FullscreenSEQInfo::*list;
    bool hasDisplayMode;
    const char* loader;
    const char* saver;
};

const SEQKind kByChannel{"FullscreenSEQByChannel",        "ChannelList",
                         &FullscreenSEQInfo::ChannelList, true,
                         "GetMyFullscreenSEQByCH",        "SaveFullscreenSEQByCH"};
const SEQKind kByNVR{"FullscreenSEQByNVR",        "NVRList",
                     &FullscreenSEQInfo::NVRList, false,
                     "GetMyFullscreenSEQByNVR",   "SaveFullscreenSEQByNVR"};
const SEQKind kByPattern{"FullscreenSEQPattern",          "PatternList",
                         &FullscreenSEQInfo::PatternList, false,
                         "GetMyFullscreenSEQByPattern",   "SaveFullscreenSEQByPattern"};

// The sequences whose last load stopped at a bad row (table, user,
// window): the record lacks what followed it, so a save of it would replace
// the stored row by a partial or empty one.
std::set<std::tuple<std::string, std::string, int16_t>> s_incomplete;
const StateReset::Group kStateReset([] { StateReset::Renew(s_incomplete); });

std::string Source(const char* operation) {
    return std::string("Module_DB_Access - ") + operation;
}

void Load(const SEQKind& kind, const std::string& UserName, int16_t FullscreenID, FullscreenSEQInfo& Info) {
    if (OpenRecset(kind.table) == 0) return;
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
            Info.ID = rs.Field("ID").ToInt16();
            Info.UserName = rs.Field("UserName").ToText();
            Info.FullscreenID = rs.Field("FullscreenID").ToInt16();
            Info.DurationTime = rs.Field("DurationTime").ToInt16();
            if (kind.hasDisplayMode) Info.DisplayMode = rs.Field("DisplayMode").ToInt16();
            Info.*kind.list = rs.Field(kind.listColumn).ToText();
            Info.DisplayAll = rs.Field("DisplayAll").ToFlag();
        }
        rs.Close();
    } catch (const std::exception& e) {
        s_incomplete.insert(key);
        LogDbError(Source(kind.loader), e.what());
    }
}

int16_t Save(const SEQKind& kind, const std::string& UserName, const FullscreenSEQInfo& Info) {
    if (s_incomplete.count(std::make_tuple(std::string(kind.table), UserName, Info.FullscreenID)) != 0) {
        LogDbError(Source(kind.saver), "The sequence was not all read; it was left as it is");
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
            ColumnValues row{{"ID", Info.ID},
                             {"UserName", Info.UserName},
                             {"FullscreenID", Info.FullscreenID},
                             {"DurationTime", Info.DurationTime}};
            if (kind.hasDisplayMode) row.emplace_back("DisplayMode", Info.DisplayMode);
            row.emplace_back(kind.listColumn, Info.*kind.list);
            row.emplace_back("DisplayAll", db::Value::Flag(Info.DisplayAll != 0));
            InsertRow(kind.table, row);
            result = 1;
        }
        transaction.Commit();
        return result;
    } catch (const std::exception& e) {
        LogDbError(Source(kind.saver), e.what());
        return 0;
    }
}

}  // namespace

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

void GetMyFullscreenSEQByCH(const std::string& UserName, int16_t FullscreenID, SEQByCHInfo& Info) {
    Load(kByChannel, UserName, FullscreenID, Info);
}
void GetMyFullscreenSEQByNVR(const std::string& UserName, int16_t FullscreenID, SEQByNVRInfo& Info) {
    Load(kByNVR, UserName, FullscreenID, Info);
}
void GetMyFullscreenSEQByPattern(const std::string& UserName, int16_t FullscreenID, SEQByPatternInfo& Info) {
    Load(kByPattern, UserName, FullscreenID, Info);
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

#include "common/config/Module_DB_Access_SystemLog.h"

#include "common/config/Module_DB_Access.h"
#include "common/runtime/StateReset.h"

#include <climits>
#include <string_view>

std::vector<SystemLogItem> g_SystemLogList;
std::vector<std::string> g_SystemLogUserList;

namespace {
// The list before the last one that found rows: the next reading fills it
// in place (its texts keep their storage) and trades it for the list.
std::vector<SystemLogItem> s_spareList;
const StateReset::Group kSystemLogReset([] {
    StateReset::Renew(g_SystemLogList);
    StateReset::Renew(g_SystemLogUserList);
    StateReset::Renew(s_spareList);
});
}  // namespace

namespace Module_DB_Access {

int32_t SaveSystemLog(int32_t TimeStamp, const std::string& User, const std::string& Description) {
    try {
        OpenConnection().Execute("INSERT INTO SystemLog (TimeStamp, \"User\", Description) VALUES (?, ?, ?)",
                                 {TimeStamp, User, Description});
        return 1;
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - SaveSystemLog", e.what());
        return 0;
    }
}

namespace {

// Column `index` of the current row into `field`: a text as it is, anything
// else the loaders' way (NULL as the empty text).
void ReadText(const db::RowReader& rows, const ColumnReader& read, int index, std::string_view name,
              std::string& field) {
    std::string_view text;
    if (rows.Text(index, text))
        field.assign(text);
    else
        read.Text(name, field);
}

}  // namespace

int32_t GetSystemLog(const std::string& User, int32_t FromTime, int32_t ToTime) {
    constexpr const char* kSource = "Module_DB_Access - GetSystemLog";
    // Newest first; rows of one second in the order they were added, the
    // last first. Either index gives this order as it is read.
    // The rows that share the second of the last one listed come too: the
    // list never cuts a second in two.
    std::string where = " FROM SystemLog WHERE TimeStamp >= ? AND TimeStamp <= ?";
    std::vector<db::Value> params{FromTime, ToTime};
    if (!User.empty()) {
        where += " AND \"User\" = ? COLLATE NOCASE";
        params.emplace_back(User);
    }
    const std::vector<db::Value> inner = params;
    params.insert(params.end(), inner.begin(), inner.end());
    params.emplace_back(FromTime);
    const std::string sql = "SELECT TimeStamp, \"User\", Description" + where +
                            " AND TimeStamp >= COALESCE((SELECT TimeStamp" + where +
                            " ORDER BY TimeStamp DESC, rowid DESC LIMIT 1 OFFSET " +
                            std::to_string(kSystemLogRows - 1) + "), ?) ORDER BY TimeStamp DESC, rowid DESC";
    try {
        SharedRecordset().Close();
        db::RowReader rows(OpenConnection(), sql, params);
        const ColumnReader read(rows, kSource);
        std::vector<SystemLogItem>& list = s_spareList;
        size_t count = 0;
        while (rows.Step()) {
            if (count == list.size()) list.emplace_back();
            SystemLogItem& item = list[count];
            int64_t time = 0;
            if (rows.Integer(0, time) && time >= INT32_MIN && time <= INT32_MAX) {
                item.TimeStamp = static_cast<int32_t>(time);
            } else if (!read.Int32("TimeStamp", item.TimeStamp)) {
                continue;
            }
            ReadText(rows, read, 1, "User", item.User);
            ReadText(rows, read, 2, "Description", item.Description);
            ++count;
        }
        if (count == 0) return 0;
        list.resize(count);
        g_SystemLogList.swap(list);
        return g_SystemLogList.back().TimeStamp;
    } catch (const std::exception& e) {
        LogDbError(kSource, e.what());
        return 0;
    }
}

int32_t GetSystemLogUser() {
    constexpr const char* kSource = "Module_DB_Access - GetSystemLogUser";
    // One step of the user index per name: from each name to the first row
    // of the next one (letter case ignored), as the earliest of its rows
    // spells it.
    constexpr const char* kNames =
        "WITH RECURSIVE Names(Name) AS ("
        " SELECT (SELECT \"User\" FROM SystemLog WHERE \"User\" IS NOT NULL"
        " ORDER BY \"User\" COLLATE NOCASE, TimeStamp, rowid LIMIT 1)"
        " UNION ALL"
        " SELECT (SELECT \"User\" FROM SystemLog WHERE \"User\" > Name COLLATE NOCASE"
        " ORDER BY \"User\" COLLATE NOCASE, TimeStamp, rowid LIMIT 1)"
        " FROM Names WHERE Name IS NOT NULL)"
        " SELECT Name FROM Names WHERE Name IS NOT NULL";
    try {
        SharedRecordset().Close();
        db::RowReader rows(OpenConnection(), kNames);
        const ColumnReader read(rows, kSource);
        std::vector<std::string> names;
        while (rows.Step()) ReadText(rows, read, 0, "Name", names.emplace_back());
        if (names.empty()) return 0;
        g_SystemLogUserList = std::move(names);
        return 1;
    } catch (const std::exception& e) {
        LogDbError(kSource, e.what());
        return 0;
    }
}

}  // namespace Module_DB_Access

// The system log, table SystemLog: one row per operator action or system
// happening worth keeping (a window opened, an event action with a log
// entry, the program started or closed). Rows are only added; the setup
// program's log page reads them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of SystemLog as the log page shows it.
struct SystemLogItem {
    int32_t TimeStamp = 0;  // seconds since 1970 UTC
    std::string User;
    std::string Description;
};

// The rows of the last GetSystemLog that found some, newest first.
extern std::vector<SystemLogItem> g_SystemLogList;
// The user names of the last GetSystemLogUser that found some, each once.
extern std::vector<std::string> g_SystemLogUserList;

namespace Module_DB_Access {

// The rows GetSystemLog returns at most, besides those sharing the second
// of the last.
inline constexpr int kSystemLogRows = 500;

// Adds one row: TimeStamp (seconds since 1970 UTC), the user and the
// entry's text. 1 when the row was stored; 0 when nothing was written (the
// failure is logged under "Module_DB_Access - SaveSystemLog").
int32_t SaveSystemLog(int32_t TimeStamp, const std::string& User, const std::string& Description);

// Puts the newest kSystemLogRows rows whose TimeStamp lies in [FromTime,
// ToTime] (both included), and the further rows of the second of the last
// of them, into g_SystemLogList, newest first; with a User,
// only the rows of that user, letter case ignored. Returns the TimeStamp of
// the last (oldest) row listed; 0 when no row matched (or the query
// failed, logged under "Module_DB_Access - GetSystemLog"), and the list
// then stays as it was. A row whose time cannot be read is logged and left
// out. A row stamped 0 itself is listed, but its result reads as none.
int32_t GetSystemLog(const std::string& User, int32_t FromTime, int32_t ToTime);

// Puts every user name of SystemLog into g_SystemLogUserList, once per name
// whatever its letter case (spelled as in the earliest of its rows), in
// order of the names, letter case ignored. 1 when names were read; 0 when the table holds no row (the
// list stays, nothing is logged) or the query failed (logged under
// "Module_DB_Access - GetSystemLogUser").
int32_t GetSystemLogUser();

}  // namespace Module_DB_Access

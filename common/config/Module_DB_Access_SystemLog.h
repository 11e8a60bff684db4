// The system log, table SystemLog: one row per operator action or system
// happening worth keeping (a window opened, an event action with a log
// entry, the program started or closed). Rows are only added.
#pragma once

#include <cstdint>
#include <string>

namespace Module_DB_Access {

// Adds one row: TimeStamp (seconds since 1970 UTC), the user and the
// entry's text. 1 when the row was stored; 0 when nothing was written (the
// failure is logged under "Module_DB_Access - SaveSystemLog").
int32_t SaveSystemLog(int32_t TimeStamp, const std::string& User, const std::string& Description);

}  // namespace Module_DB_Access

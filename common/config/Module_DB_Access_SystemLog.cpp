#include "common/config/Module_DB_Access_SystemLog.h"

#include "common/config/Module_DB_Access.h"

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

}  // namespace Module_DB_Access

// The database upgrade: converts a database of an older structure version
// into the current one (see Module_DB_Access::kDatabaseVersion).
#pragma once

namespace Module_DB_Access {

// Started by the start-up when the loaded sDBVer differs from the current
// version. Not yet built: it does nothing, so an older database is used as
// it is.
void UpdateDatabase();

}  // namespace Module_DB_Access

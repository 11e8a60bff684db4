// The start-up's database steps, the same in both programs: open the
// configuration database (replacing it from the template when it is missing
// or is not a database), load the system defaults and start the upgrade when
// the structure version differs.
#pragma once

#include <cstdint>

namespace Module_DB_Access {
class UpgradeProgress;
}

namespace StartupDatabase {

// Opens Database.mdb with Module_DB_Access::InitialDB. When that fails:
//   - no file, or a file that is not a database (empty, damaged): a damaged
//     file is first moved aside as "Database.mdb.damaged-<YYYYMMDD-HHMMSS>"
//     (logged), then the template Database.mdb.tmp is copied into place and
//     InitialDB runs once more;
//   - a wrong password or a lock held by another program: logged, and the
//     file is left untouched.
// Returns the result of the last InitialDB. Failures are logged under
// "StartupDatabase - OpenDatabase".
int16_t OpenDatabase();

// OpenDatabase, then Module_DB_Access::GetBasicDefault; when the loaded
// sDBVer differs from the current version, Module_DB_Access::UpdateDatabase
// runs with `progress` as its window, carrying the data over when the
// stored version is the older one. Returns the result of GetBasicDefault
// (0 when the database could not be opened). *upgradeResult (when given)
// receives the upgrade's result, or 1 when no upgrade was needed, or -1 for a
// database of a newer version (left untouched): the main client does not go
// on when it is negative.
int16_t OpenConfiguration(Module_DB_Access::UpgradeProgress* progress = nullptr,
                          int32_t* upgradeResult = nullptr);

}  // namespace StartupDatabase

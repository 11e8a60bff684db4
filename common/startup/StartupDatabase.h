// The start-up's database steps, the same in both programs: open the
// configuration database (replacing it from the template when it is missing
// or is not a database), load the system defaults and start the upgrade when
// the structure version differs.
#pragma once

#include <cstdint>
#include <string>

namespace Module_DB_Access {
class UpgradeProgress;
}

namespace StartupDatabase {

// Why the last OpenDatabase or OpenConfiguration could not give the program
// its database (kNone when it could).
enum class Failure {
    kNone,
    kCannotOpen,         // the file cannot be opened (or made from the template)
    kLocked,             // another program holds it locked
    kWrongPassword,      // the database password does not open it
    kNewerVersion,       // a newer program's database
    kUpgradeFailed,      // the upgrade failed or another one did not end in time
    kReadOnly,           // Database.mdb is read-only
    kFolderNotWritable,  // the installation folder cannot be written
};
Failure LastFailure();

// The file name a damaged database was moved to by the last OpenDatabase
// (or OpenConfiguration), so the operator can be told; empty when none was.
std::string DamagedKeptAs();

// The report the operator is shown for `failure`, in the program's language
// (the system's language while the system defaults were not read): what
// happened, then that the program ends and where its log is.
std::string FailureReport(Failure failure);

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

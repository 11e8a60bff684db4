// The database upgrade: turns a Database.mdb of an older structure version
// into one of the current version (Module_DB_Access::kDatabaseVersion).
//
// The old file is never changed. A new file is built from the template
// Database.mdb.tmp as Database_Convert.mdb, filled from the old file by
// clsDBConvert, and put in place by a rename; the old file is kept beside it
// as "<local seconds since 1970>.Database.mdb". At every moment the folder
// holds a Database.mdb that opens with all its data: while the upgrade runs
// and after a failed one it is the old file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace Module_DB_Access {

// What the upgrade shows while it runs. The program's window layer gives an
// implementation (the progress window); without one nothing is shown.
class UpgradeProgress {
public:
    virtual ~UpgradeProgress() = default;
    // Shows the window with its title (the bar cycles on its own timer).
    virtual void Show(const std::string& title) = 0;
    // Lets the user interface handle its pending events once.
    virtual void ProcessEvents() = 0;
    // Closes the window.
    virtual void Close() = 0;
};

// Orders two structure versions part by part ("1.0.0.4" < "1.0.0.32"): the
// parts between the dots are compared by their leading number, then by the
// text after it; a version that is the beginning of the other sorts first,
// and an empty version before any other. <0, 0 or >0.
int CompareDatabaseVersions(const std::string& a, const std::string& b);

// Whether a database of stored version `sDBVer` needs the upgrade (its
// version sorts before the current one; "1.0.0.032" is the current
// version), and whether its data is carried over (the same test). A file of
// a newer version than the program's is never upgraded nor replaced
// (IsNewerVersion): the program does not start on it.
bool NeedsUpgrade(const std::string& sDBVer);
bool IsFullConversion(const std::string& sDBVer);
bool IsNewerVersion(const std::string& sDBVer);

std::filesystem::path ConvertFile();  // .../Database/Database_Convert.mdb

// One upgrade at a time among the programs of an installation: an exclusive
// lock on the file "Database_Upgrade.lock" beside the database, waited for
// up to UpgradeLockWait(). Held() tells whether it was taken; it is
// released when the object goes.
class UpgradeLock {
public:
    UpgradeLock();
    // Waits at most `wait` (0: takes it only when free).
    explicit UpgradeLock(std::chrono::milliseconds wait);
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;
    bool Held() const { return held_; }
    static std::filesystem::path File();

private:
    int fd_ = -1;
    bool held_ = false;
};

// How long the upgrade waits for another program's write to the old file
// to end before it gives up (10 s); tests shorten it.
std::chrono::milliseconds& UpgradeLockWait();
// The backup name of the old file for a moment given as seconds since 1970
// counted on the local clock: "<seconds>.Database.mdb".
std::string BackupFileName(int64_t localSeconds);

// Removes the working file of an upgrade that did not end (the program was
// killed), with the engine's journal and a partial template copy beside it,
// unless another program's upgrade holds the lock. The start runs it before
// anything else: the file holds a copy of the configuration, secrets
// included, and may be large.
void RemoveStaleConvertFile();

// Why the last UpdateDatabase failed (its log line), empty after success.
std::string LastUpgradeError();

// Upgrades Database.mdb from the template; the shared connection is closed
// meanwhile. With fullConversion the old file's rows are carried over (see
// clsDBConvert); without it the new file holds the template's rows and the
// old file's recording-index tables, empty. Afterwards the shared connection
// is open again and the system defaults are reloaded (a language of 99 is
// taken as 1).
// Result: 1 the new file is in place; 0 the progress window failed and
// nothing was done; -1 a later step failed or a stop was asked
// (ShutdownRequest, seen within a table's copy too): Database.mdb is still
// the old file, unchanged, Database_Convert.mdb and its journal are
// removed, and the shared connection is open on the old file again when it
// opens. Failures are logged under "Module_DB_Access - UpdateDatabase"
// with their cause (a full disk fails the upgrade at once); a stop as
// "... stopped on request ...".
int32_t UpdateDatabase(bool fullConversion, UpgradeProgress* progress = nullptr);

}  // namespace Module_DB_Access

#include "common/config/Module_DB_Access_Upgrade.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/clsDBConvert.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/ShutdownRequest.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"
#include "platform/rt/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace Module_DB_Access {

namespace {

constexpr const char* kUpgradeSource = "Module_DB_Access - UpdateDatabase";
constexpr int32_t kTitleText = 16;  // "Update Database ..."

// One part of a version between dots: its leading number (-1 without one)
// and the text after it.
std::tuple<long long, std::string> VersionPart(const std::string& part) {
    size_t digits = 0;
    while (digits < part.size() && digits < 18 && std::isdigit(static_cast<unsigned char>(part[digits])))
        ++digits;
    const long long number = digits == 0 ? -1 : std::stoll(part.substr(0, digits));
    return {number, part.substr(digits)};
}

std::vector<std::string> VersionParts(const std::string& version) {
    std::vector<std::string> parts;
    if (version.empty()) return parts;
    size_t begin = 0;
    for (size_t dot; (dot = version.find('.', begin)) != std::string::npos; begin = dot + 1) {
        parts.push_back(version.substr(begin, dot - begin));
    }
    parts.push_back(version.substr(begin));
    return parts;
}

constexpr const char* kStoppedOnRequest =
    "The upgrade was stopped on request; the old file is unchanged and the next start upgrades it";

// The program is asked to end: the upgrade stops at once (inside a table's
// copy too) and leaves the old file as it was; the next start upgrades it.
void StopWhenAsked() {
    if (ShutdownRequest::IsSet()) throw std::runtime_error(kStoppedOnRequest);
}

// Why the last upgrade failed, for the report on screen.
std::string s_lastError;

fs::path FreeBackupPath(int64_t localSeconds) {
    fs::path backup = DatabaseFolder() / BackupFileName(localSeconds);
    // Two upgrades within one second: the second backup gets a counter.
    for (int n = 2; fs::exists(backup); ++n) {
        backup =
            DatabaseFolder() / (std::to_string(localSeconds) + "-" + std::to_string(n) + ".Database.mdb");
    }
    return backup;
}

// Keeps the old file under the backup name while Database.mdb stays in
// place: a second name for the same file, or a copy where the file system
// has no second names.
void KeepBackup(const fs::path& backup) {
    std::error_code linkError;
    fs::create_hard_link(DatabaseFile(), backup, linkError);
    if (linkError) fs::copy_file(DatabaseFile(), backup, fs::copy_options::none);
}

void Check(int32_t result, const char* step, const clsDBConvert& convert) {
    if (result != 1) {
        if (convert.Stopped()) throw std::runtime_error(kStoppedOnRequest);
        throw std::runtime_error(
            std::string(step) + " failed: " +
            (convert.LastError().empty() ? "(" + std::to_string(result) + ")" : convert.LastError()));
    }
    StopWhenAsked();
}

// The working file of an upgrade and what the engine and the copy keep
// beside it.
void RemoveConvertFile() {
    std::error_code ignored;
    fs::remove(ConvertFile(), ignored);
    auto partial = ConvertFile();
    partial += ".new";
    fs::remove(partial, ignored);
    RemoveStaleCompanions(ConvertFile());
}

void TakeOutOfWriteAheadLog(db::Connection& connection) {
    const auto deadline = std::chrono::steady_clock::now() + UpgradeLockWait();
    for (;;) {
        std::string failure;
        try {
            db::Recordset mode;
            mode.OpenQuery(connection, "PRAGMA journal_mode = DELETE");
            if (mode.RecordCount() > 0 && mode.Field("journal_mode").ToText() == "delete") return;
            failure = "the journal mode stays " + mode.Field("journal_mode").ToText();
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("Another program is using the database: " + failure);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ReloadDefaults() {
    GetBasicDefault();
    if (g_Language == 99) g_Language = 1;
}

}  // namespace

int CompareDatabaseVersions(const std::string& a, const std::string& b) {
    const auto pa = VersionParts(a);
    const auto pb = VersionParts(b);
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        const auto x = VersionPart(pa[i]);
        const auto y = VersionPart(pb[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (pa.size() == pb.size()) return 0;
    return pa.size() < pb.size() ? -1 : 1;
}

bool NeedsUpgrade(const std::string& sDBVer) {
    return CompareDatabaseVersions(sDBVer, kDatabaseVersion) < 0;
}

bool IsNewerVersion(const std::string& sDBVer) {
    return CompareDatabaseVersions(sDBVer, kDatabaseVersion) > 0;
}

bool IsFullConversion(const std::string& sDBVer) {
    return CompareDatabaseVersions(sDBVer, kDatabaseVersion) < 0;
}

fs::path ConvertFile() {
    return DatabaseFolder() / "Database_Convert.mdb";
}

namespace {
constexpr std::chrono::milliseconds kUpgradeLockWait{10'000};
std::chrono::milliseconds s_upgradeLockWait = kUpgradeLockWait;
const StateReset::Group kUpgradeReset([] {
    s_upgradeLockWait = kUpgradeLockWait;
    s_lastError.clear();
});
}  // namespace

std::chrono::milliseconds& UpgradeLockWait() {
    return s_upgradeLockWait;
}

fs::path UpgradeLock::File() {
    return DatabaseFolder() / "Database_Upgrade.lock";
}

UpgradeLock::UpgradeLock() : UpgradeLock(UpgradeLockWait()) {}

UpgradeLock::UpgradeLock(std::chrono::milliseconds wait) {
    rt::MakeFolders(DatabaseFolder());
    fd_ = ::open(File().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // The other program's upgrade is a real process at work: its end is
    // waited for on the steady clock, in short steps.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!(held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK &&
           std::chrono::steady_clock::now() < deadline && !ShutdownRequest::IsSet()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

UpgradeLock::~UpgradeLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::string LastUpgradeError() {
    return s_lastError;
}

void RemoveStaleConvertFile() {
    std::error_code ec;
    auto journal = ConvertFile();
    journal += "-journal";
    auto partial = ConvertFile();
    partial += ".new";
    if (!fs::exists(ConvertFile(), ec) && !fs::exists(journal, ec) && !fs::exists(partial, ec)) return;
    // Another program's upgrade at work holds the lock: its file is no
    // leftover.
    const UpgradeLock lock(std::chrono::milliseconds(0));
    if (!lock.Held()) return;
    RemoveConvertFile();
    LogDbError(kUpgradeSource, "The working file of an upgrade that did not end was removed");
}

std::string BackupFileName(int64_t localSeconds) {
    return std::to_string(localSeconds) + ".Database.mdb";
}

int32_t UpdateDatabase(bool fullConversion, UpgradeProgress* progress) {
    s_lastError.clear();
    try {
        if (progress != nullptr) progress->Show(Module_PublicFunction::GetLangText(kTitleText));
    } catch (const std::exception& e) {
        s_lastError = e.what();
        LogDbError(kUpgradeSource, e.what());
        return 0;
    }
    auto closeProgress = [progress] {
        try {
            if (progress != nullptr) progress->Close();
        } catch (const std::exception& e) {
            LogDbError(kUpgradeSource, e.what());
        }
    };

    bool closed = false;
    try {
        CloseDB();
        closed = true;

        const fs::path oldFile = DatabaseFile();
        const fs::path newFile = ConvertFile();
        // No other program writes the old file while it is copied: a commit
        // made meanwhile would land only in the backup. A writer already at
        // work is waited for, within a bound; then the upgrade gives up.
        db::Connection writerLock;
        writerLock.SetBusyTimeout(UpgradeLockWait());
        std::string lockError;
        if (writerLock.Open(oldFile, DatabasePassword(), &lockError) != db::OpenStatus::kOpen)
            throw std::runtime_error(lockError);
        // The old file leaves the write-ahead log first: a log left under
        // its name would be read into the new file once that takes the name.
        // That needs the file to itself; another program that holds it open
        // is waited for, within the same bound.
        TakeOutOfWriteAheadLog(writerLock);
        try {
            writerLock.ExecuteScript("BEGIN IMMEDIATE");
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("Another program is writing the database: ") + e.what());
        }
        StopWhenAsked();
        CopyPrivately(TemplateFile(), newFile);

        // Every step must succeed: a file that lacks part of the old data
        // never replaces the old one.
        clsDBConvert convert(
            [progress] {
                if (progress != nullptr) progress->ProcessEvents();
            },
            [] { return ShutdownRequest::IsSet(); });
        Check(convert.CopyTable_RecData(oldFile, newFile), "Making the recording-index tables", convert);
        if (fullConversion) {
            Check(convert.ConvertDB(oldFile, newFile), "Copying the tables", convert);
            Check(convert.CheckNoFinishedNVRTable(newFile), "Making the unfinished recording-index tables",
                  convert);
            Check(convert.CopyRecDataToNoFinished(newFile), "Moving the unfinished recording-index rows",
                  convert);
        }

        // The old file keeps a second name first, then the new file takes
        // Database.mdb in one step: the folder always holds a Database.mdb.
        const int64_t localSeconds = rt::GetClock().Now().sec + modTimeZone::GetTimeDifference();
        const fs::path backup = FreeBackupPath(localSeconds);
        KeepBackup(backup);
        try {
            fs::rename(newFile, oldFile);
        } catch (const std::exception&) {
            // Database.mdb stays the old file, which goes on changing: a
            // second name of it would be no backup.
            std::error_code ignored;
            fs::remove(backup, ignored);
            throw;
        }

        if (InitialDB() == 0) throw std::runtime_error("The converted database does not open");
        ReloadDefaults();
        closeProgress();
        return 1;
    } catch (const std::exception& e) {
        // The log may sit on the disk that just filled up: the line then
        // goes to standard error, and the cause to the report on screen.
        s_lastError = e.what();
        LogDbError(kUpgradeSource, e.what());
    }
    // The half-made file holds a copy of the configuration, secrets
    // included: it does not stay behind, nor does its journal.
    if (closed) RemoveConvertFile();
    // Unless the rename was done, Database.mdb is still the old file: open
    // it again so that the program can go on with its data.
    if (closed && InitialDB() != 0) ReloadDefaults();
    closeProgress();
    return closed ? -1 : 0;
}

}  // namespace Module_DB_Access

#include "common/startup/StartupDatabase.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Upgrade.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/ShutdownRequest.h"
#include "common/runtime/StateReset.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <ctime>
#include <filesystem>

namespace StartupDatabase {

namespace {

constexpr const char* kOpenDatabaseSource = "StartupDatabase - OpenDatabase";

Failure s_failure = Failure::kNone;
std::string s_damagedKeptAs;
// Whether the system defaults were read, and with them the program's
// language; before that the language is the system's.
bool s_languageRead = false;
const StateReset::Group kStartupDatabaseReset([] {
    s_failure = Failure::kNone;
    s_damagedKeptAs.clear();
    s_languageRead = false;
});

Failure FailureOf(db::OpenStatus status) {
    switch (status) {
        case db::OpenStatus::kLocked:
            return Failure::kLocked;
        case db::OpenStatus::kWrongKey:
            return Failure::kWrongPassword;
        default:
            return Failure::kCannotOpen;
    }
}

bool IsPermissionError(const std::error_code& ec) {
    return ec == std::errc::permission_denied || ec == std::errc::read_only_file_system ||
           ec == std::errc::operation_not_permitted;
}

// What keeps this process from writing an existing database: the file
// itself, or its folder, where the engine makes its journal and log files
// beside it. Asked of the system for this user (owner, group, others,
// access lists, read-only mounts, immutable files), not read off the mode
// bits. Empty when nothing does, or when there is no file yet.
std::string ReadOnlyPart(const std::filesystem::path& file) {
    if (::access(file.c_str(), F_OK) != 0) return {};
    if (::access(file.c_str(), W_OK) != 0) return std::string("the file: ") + std::strerror(errno);
    const auto folder = file.parent_path();
    if (::access(folder.c_str(), W_OK) != 0) return std::string("its folder: ") + std::strerror(errno);
    return {};
}

std::filesystem::path DamagedName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    auto target = file;
    target += std::string(".damaged-") + stamp;
    for (int n = 2; std::filesystem::exists(target); ++n) {
        target = file;
        target += std::string(".damaged-") + stamp + "-" + std::to_string(n);
    }
    return target;
}

}  // namespace

Failure LastFailure() {
    return s_failure;
}

std::string DamagedKeptAs() {
    return s_damagedKeptAs;
}

std::string FailureReport(Failure failure) {
    int32_t text = 778;
    switch (failure) {
        case Failure::kLocked:
            text = 779;
            break;
        case Failure::kWrongPassword:
            text = 780;
            break;
        case Failure::kNewerVersion:
            text = 781;
            break;
        case Failure::kUpgradeFailed:
            text = 782;
            break;
        case Failure::kReadOnly:
            text = 783;
            break;
        case Failure::kFolderNotWritable:
            text = 784;
            break;
        default:
            break;
    }
    // The cause of a failed upgrade is shown too: the log that holds it may
    // be on the disk that filled up.
    std::string cause;
    if (failure == Failure::kUpgradeFailed && !Module_DB_Access::LastUpgradeError().empty())
        cause = "\n" + Module_DB_Access::LastUpgradeError();
    const int16_t language = g_Language;
    if (!s_languageRead || language < 1 || language > Module_PublicFunction::kLanguageCount)
        g_Language = Module_PublicFunction::GetOsLang();
    const std::string report = Module_PublicFunction::GetLangText(text) + cause + "\n\n" +
                               Module_PublicFunction::GetLangText(785) + "\n" +
                               (std::filesystem::path(g_AppPath) / "log").string();
    g_Language = language;
    return report;
}

int16_t OpenDatabase() {
    namespace fs = std::filesystem;
    s_failure = Failure::kNone;
    s_damagedKeptAs.clear();
    // What a killed upgrade left goes first: it holds a copy of the
    // configuration and may fill the disk the start needs.
    Module_DB_Access::RemoveStaleConvertFile();
    if (::access(g_AppPath.c_str(), W_OK) != 0 && errno != ENOENT) {
        Module_DB_Access::LogDbError(kOpenDatabaseSource,
                                     "The installation folder " + g_AppPath + " cannot be written");
        s_failure = Failure::kFolderNotWritable;
        return 0;
    }
    if (const std::string readOnly = ReadOnlyPart(Module_DB_Access::DatabaseFile()); !readOnly.empty()) {
        // The engine would open a file it may not write read-only, in
        // silence, and every save would fail later: say so now instead.
        Module_DB_Access::LogDbError(kOpenDatabaseSource,
                                     "The database " + Module_DB_Access::DatabaseFile().string() +
                                         " is read-only (" + readOnly + "); it was not opened");
        s_failure = Failure::kReadOnly;
        return 0;
    }
    if (Module_DB_Access::InitialDB() != 0) return 1;
    const auto status = Module_DB_Access::LastOpenStatus();
    const auto file = Module_DB_Access::DatabaseFile();
    if (status != db::OpenStatus::kMissing && status != db::OpenStatus::kNotADatabase) {
        // Never overwrite a database we merely cannot open now.
        Module_DB_Access::LogDbError(kOpenDatabaseSource, std::string("The database was left as it is: ") +
                                                              db::OpenStatusText(status));
        s_failure = FailureOf(status);
        return 0;
    }
    try {
        if (status == db::OpenStatus::kNotADatabase) {
            const auto aside = DamagedName(file);
            Module_DB_Access::MoveDatabaseFile(file, aside);
            s_damagedKeptAs = aside.filename().string();
            Module_DB_Access::LogDbError(kOpenDatabaseSource, "The damaged database was kept as " +
                                                                  aside.filename().string() +
                                                                  " and is replaced by the template");
        }
        Module_Log::CreateFolderLevels(file.parent_path().string());
        // A new installation folder away from the programs takes its
        // template from beside them.
        const auto shipped = Module_DB_Access::ShippedTemplateFile();
        std::error_code ec;
        if (!fs::exists(Module_DB_Access::TemplateFile(), ec) && !shipped.empty() && fs::exists(shipped, ec))
            Module_DB_Access::CopyPrivately(shipped, Module_DB_Access::TemplateFile());
        Module_DB_Access::RemoveStaleCompanions(file);
        Module_DB_Access::CopyPrivately(Module_DB_Access::TemplateFile(), file);
    } catch (const fs::filesystem_error& e) {
        Module_DB_Access::LogDbError(kOpenDatabaseSource, e.what());
        if (IsPermissionError(e.code())) s_failure = Failure::kFolderNotWritable;
    } catch (const std::exception& e) {
        Module_DB_Access::LogDbError(kOpenDatabaseSource, e.what());
    }
    const int16_t opened = Module_DB_Access::InitialDB();
    if (opened == 0 && s_failure == Failure::kNone) s_failure = FailureOf(Module_DB_Access::LastOpenStatus());
    if (opened != 0) s_failure = Failure::kNone;
    return opened;
}

int16_t OpenConfiguration(Module_DB_Access::UpgradeProgress* progress, int32_t* upgradeResult) {
    if (upgradeResult != nullptr) *upgradeResult = 1;
    s_languageRead = false;
    if (OpenDatabase() == 0) return 0;
    const int16_t result = Module_DB_Access::GetBasicDefault();
    s_languageRead = result != 0;
    const std::string version = g_BasicDefault.sDBVer;
    if (Module_DB_Access::IsNewerVersion(version)) {
        // A newer program's database: neither upgraded nor replaced, and
        // the main client does not start on it.
        Module_DB_Access::LogDbError(
            kOpenDatabaseSource, "The database is of version " + version + ", newer than this program's " +
                                     Module_DB_Access::kDatabaseVersion + "; it was left as it is");
        if (upgradeResult != nullptr) *upgradeResult = -1;
        s_failure = Failure::kNewerVersion;
        return result;
    }
    if (Module_DB_Access::NeedsUpgrade(version)) {
        if (ShutdownRequest::IsSet()) {
            // Asked to end before the upgrade began: the next start does it.
            if (upgradeResult != nullptr) *upgradeResult = -1;
            return result;
        }
        // Both programs started on an older file: one upgrades, the other
        // waits for it and then opens the upgraded file. The upgrade needs
        // the old file to itself, so the waiting one lets go of it.
        Module_DB_Access::CloseDB();
        const Module_DB_Access::UpgradeLock lock;
        if (!lock.Held()) {
            Module_DB_Access::LogDbError(kOpenDatabaseSource,
                                         "Another program's upgrade of the database did not end in time");
            if (upgradeResult != nullptr) *upgradeResult = -1;
            s_failure = Failure::kUpgradeFailed;
            return result;
        }
        if (Module_DB_Access::InitialDB() == 0) {
            if (upgradeResult != nullptr) *upgradeResult = -1;
            s_failure = FailureOf(Module_DB_Access::LastOpenStatus());
            return 0;
        }
        const int16_t reread = Module_DB_Access::GetBasicDefault();
        const std::string current = g_BasicDefault.sDBVer;
        if (!Module_DB_Access::NeedsUpgrade(current)) return reread;
        const int32_t upgraded =
            Module_DB_Access::UpdateDatabase(Module_DB_Access::IsFullConversion(current), progress);
        if (upgradeResult != nullptr) *upgradeResult = upgraded;
        if (upgraded != 1 && !ShutdownRequest::IsSet()) s_failure = Failure::kUpgradeFailed;
    }
    return result;
}

}  // namespace StartupDatabase

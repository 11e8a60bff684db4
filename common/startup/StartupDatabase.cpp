#include "common/startup/StartupDatabase.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Upgrade.h"
#include "common/runtime/Module_Log.h"

#include <ctime>
#include <filesystem>

namespace StartupDatabase {

namespace {

constexpr const char* kSource = "StartupDatabase - OpenDatabase";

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

int16_t OpenDatabase() {
    namespace fs = std::filesystem;
    {
        // The engine would open a file it may not write read-only, in
        // silence, and every save would fail later: say so now instead.
        std::error_code ec;
        const auto perms = fs::status(Module_DB_Access::DatabaseFile(), ec).permissions();
        if (!ec && (perms & fs::perms::owner_write) == fs::perms::none) {
            Module_DB_Access::LogDbError(kSource, "The database " +
                                                      Module_DB_Access::DatabaseFile().string() +
                                                      " is read-only; it was not opened");
            return 0;
        }
    }
    if (Module_DB_Access::InitialDB() != 0) return 1;
    const auto status = Module_DB_Access::LastOpenStatus();
    const auto file = Module_DB_Access::DatabaseFile();
    if (status != db::OpenStatus::kMissing && status != db::OpenStatus::kNotADatabase) {
        // Never overwrite a database we merely cannot open now.
        Module_DB_Access::LogDbError(
            kSource, std::string("The database was left as it is: ") + db::OpenStatusText(status));
        return 0;
    }
    try {
        if (status == db::OpenStatus::kNotADatabase) {
            const auto aside = DamagedName(file);
            fs::rename(file, aside);
            Module_DB_Access::LogDbError(kSource, "The damaged database was kept as " +
                                                      aside.filename().string() +
                                                      " and is replaced by the template");
        }
        fs::create_directories(file.parent_path());
        Module_DB_Access::CopyPrivately(Module_DB_Access::TemplateFile(), file);
    } catch (const std::exception& e) {
        Module_DB_Access::LogDbError(kSource, e.what());
    }
    return Module_DB_Access::InitialDB();
}

int16_t OpenConfiguration(Module_DB_Access::UpgradeProgress* progress, int32_t* upgradeResult) {
    if (upgradeResult != nullptr) *upgradeResult = 1;
    if (OpenDatabase() == 0) return 0;
    const int16_t result = Module_DB_Access::GetBasicDefault();
    const std::string version = g_BasicDefault.sDBVer;
    if (Module_DB_Access::IsNewerVersion(version)) {
        // A newer program's database: neither upgraded nor replaced, and
        // the main client does not start on it.
        Module_DB_Access::LogDbError(
            kSource, "The database is of version " + version + ", newer than this program's " +
                         Module_DB_Access::kDatabaseVersion + "; it was left as it is");
        if (upgradeResult != nullptr) *upgradeResult = -1;
        return result;
    }
    if (Module_DB_Access::NeedsUpgrade(version)) {
        // Both programs started on an older file: one upgrades, the other
        // waits for it and then opens the upgraded file.
        const Module_DB_Access::UpgradeLock lock;
        if (!lock.Held()) {
            Module_DB_Access::LogDbError(kSource,
                                         "Another program's upgrade of the database did not end in time");
            if (upgradeResult != nullptr) *upgradeResult = -1;
            return result;
        }
        Module_DB_Access::CloseDB();
        if (Module_DB_Access::InitialDB() == 0) {
            if (upgradeResult != nullptr) *upgradeResult = -1;
            return 0;
        }
        const int16_t reread = Module_DB_Access::GetBasicDefault();
        const std::string current = g_BasicDefault.sDBVer;
        if (!Module_DB_Access::NeedsUpgrade(current)) return reread;
        const int32_t upgraded =
            Module_DB_Access::UpdateDatabase(Module_DB_Access::IsFullConversion(current), progress);
        if (upgradeResult != nullptr) *upgradeResult = upgraded;
    }
    return result;
}

}  // namespace StartupDatabase

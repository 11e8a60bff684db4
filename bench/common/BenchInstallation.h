// A throw-away installation folder for the database benchmarks: g_AppPath
// points at it and its Database.mdb is a copy of the template the build made
// for the development installation (bench/ and bin/ are siblings in the
// build folder), opened through Module_DB_Access. A kept installation lives
// in a folder of its own choosing that stays after the run, so a database
// that takes minutes to fill is filled once and reused.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"

#include <cstdlib>
#include <filesystem>

namespace bench {

struct BenchInstallation {
    std::filesystem::path folder;
    bool kept = false;

    BenchInstallation() {
        char pattern[] = "/tmp/caddow-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        Open();
    }
    // Opens the installation in `keptFolder` (made from the template when it
    // has no database yet); the folder stays.
    explicit BenchInstallation(std::filesystem::path keptFolder) : folder(std::move(keptFolder)), kept(true) {
        Open();
    }
    ~BenchInstallation() {
        Module_DB_Access::ReleaseDBObject();
        if (kept) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    BenchInstallation(const BenchInstallation&) = delete;
    BenchInstallation& operator=(const BenchInstallation&) = delete;

    static std::filesystem::path Template() {
        return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
               "Database" / "Database.mdb.tmp";
    }
    // Starts the database again from the template.
    void Renew() {
        Module_DB_Access::ReleaseDBObject();
        std::filesystem::remove(Module_DB_Access::DatabaseFile());
        Module_DB_Access::RemoveStaleCompanions(Module_DB_Access::DatabaseFile());
        Open();
    }

private:
    void Open() {
        g_AppPath = folder.string();
        std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
        if (!std::filesystem::exists(Module_DB_Access::DatabaseFile()))
            std::filesystem::copy_file(Template(), Module_DB_Access::DatabaseFile());
        if (Module_DB_Access::InitialDB() == 0) std::abort();
    }
};

}  // namespace bench

// A throw-away installation folder for the database benchmarks: g_AppPath
// points at it and its Database.mdb is a copy of the template the build made
// for the development installation (bench/ and bin/ are siblings in the
// build folder), opened through Module_DB_Access.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"

#include <cstdlib>
#include <filesystem>

namespace bench {

struct BenchInstallation {
    std::filesystem::path folder;
    BenchInstallation() {
        char pattern[] = "/tmp/caddow-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        g_AppPath = folder.string();
        std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
        const auto built = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                           "bin" / "Database" / "Database.mdb.tmp";
        std::filesystem::copy_file(built, Module_DB_Access::DatabaseFile());
        if (Module_DB_Access::InitialDB() == 0) std::abort();
    }
    ~BenchInstallation() {
        Module_DB_Access::ReleaseDBObject();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    BenchInstallation(const BenchInstallation&) = delete;
    BenchInstallation& operator=(const BenchInstallation&) = delete;
};

}  // namespace bench

// A fresh installation folder for a database benchmark, holding a copy of
// the template the build made, opened as the programs open it.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/startup/AppGlobals.h"

#include <cstdlib>
#include <filesystem>

namespace benchsupport {

// Points g_AppPath at a new folder under /tmp, copies the template there as
// Database.mdb and opens it (aborts when it cannot). The caller removes the
// folder.
inline std::filesystem::path OpenBenchDatabase() {
    char pattern[] = "/tmp/caddow-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    g_AppPath = folder.string();
    std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
    // The template the build made for the development installation
    // (bench/ and bin/ are siblings in the build folder).
    const auto built = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" /
                       "Database" / "Database.mdb.tmp";
    std::filesystem::copy_file(built, Module_DB_Access::DatabaseFile());
    if (Module_DB_Access::InitialDB() == 0) std::abort();
    return folder;
}

}  // namespace benchsupport

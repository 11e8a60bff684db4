// What the programs keep under the installation folder (logs, snapshots,
// pictures) is made the user's alone; a folder the user chose elsewhere
// follows the umask.
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "core/BMP_WriteFile24.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::FileMode;

// Under umask 022 new folders would get 0755 and new files 0644, so 0700 and 0600 can only come
// from modes that the code sets itself.
TEST(PrivateInstallation, LogsSnapshotsAndPicturesAreTheUsersAloneExportsElsewhereFollowTheUmask) {
    const mode_t old = ::umask(022);
    testsupport::TempAppPath app;
    const fs::path root = app.path();
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "alice", "Obj - Proc", "started");
    EXPECT_EQ(FileMode(root / "log"), 0700);
    // With an empty folder the loop below would check nothing and still pass.
    ASSERT_FALSE(fs::is_empty(root / "log"));
    for (const auto& e : fs::recursive_directory_iterator(root / "log")) {
        SCOPED_TRACE(e.path().string());
        EXPECT_EQ(FileMode(e.path()), e.is_directory() ? 0700 : 0600);
    }

    // 4 by 2 pixels of 3 bytes each. A row is 12 bytes, a multiple of 4, so it needs no padding in
    // a BMP.
    const std::vector<uint8_t> pixels(4 * 2 * 3, 0x80);
    Module_PublicFunction::CheckDir((root / "Snapshot" / "2025-03-30").string() + "/");
    // CheckDir creates both levels, and the parent must be private too.
    EXPECT_EQ(FileMode(root / "Snapshot"), 0700);
    EXPECT_EQ(FileMode(root / "Snapshot" / "2025-03-30"), 0700);
    ASSERT_EQ(BMP_WriteFile24(4, 2, root / "Snapshot" / "2025-03-30" / "CH01.bmp", pixels.data()), 0);
    EXPECT_EQ(FileMode(root / "Snapshot" / "2025-03-30" / "CH01.bmp"), 0600);

    // The process number keeps parallel runs apart, and the removal clears what an earlier process
    // with the same number may have left.
    const fs::path chosen = fs::temp_directory_path() / ("chosen-export-" + std::to_string(::getpid()));
    fs::remove_all(chosen);
    Module_PublicFunction::CheckDir((chosen / "day").string() + "/");
    ASSERT_EQ(BMP_WriteFile24(4, 2, chosen / "day" / "CH01.bmp", pixels.data()), 0);
    EXPECT_EQ(FileMode(chosen / "day"), 0755);
    EXPECT_EQ(FileMode(chosen / "day" / "CH01.bmp"), 0644);
    fs::remove_all(chosen);
    ::umask(old);
}

}  // namespace

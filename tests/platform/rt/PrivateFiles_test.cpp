#include "platform/rt/PrivateFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

using testsupport::FileMode;

// A root and a folder beside it with a name it begins with, under a usual
// umask; the root source is restored at the end.
struct Rig {
    Rig() : base(fs::temp_directory_path() / ("privatefiles-" + std::to_string(::getpid()))) {
        fs::remove_all(base);
        fs::create_directories(base / "inst");
        old = ::umask(022);
        rt::SetPrivateRoot([this] { return base / "inst"; });
    }
    ~Rig() {
        rt::SetPrivateRoot({});
        ::umask(old);
        fs::remove_all(base);
    }
    fs::path base;
    mode_t old = 0;
};

// Under the root folders are 0700 and files 0600; beside it (also a folder
// whose name begins with the root's) the umask decides.
TEST(PrivateFiles, TheRootsContentsAreTheUsersAloneAndTheRestFollowsTheUmask) {
    Rig rig;
    struct Case {
        const char* where;
        fs::path folder;
        mode_t folderMode, fileMode;
    };
    const Case cases[] = {
        {"under the root", rig.base / "inst" / "Snapshot" / "2025", 0700, 0600},
        {"beside it", rig.base / "exports" / "day", 0755, 0644},
        {"a name the root's begins", rig.base / "inst2" / "day", 0755, 0644},
        {"through a dot-dot", rig.base / "inst" / ".." / "other", 0755, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(rt::MakeFolders(c.folder));
        EXPECT_EQ(FileMode(c.folder), c.folderMode);
        EXPECT_EQ(FileMode(c.folder.parent_path()), c.folderMode) << "every level made";
        std::FILE* f = rt::CreateFile(c.folder / "a.bmp");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fputs("BM", f), 1);
        std::fclose(f);
        EXPECT_EQ(FileMode(c.folder / "a.bmp"), c.fileMode);
        EXPECT_EQ(fs::file_size(c.folder / "a.bmp"), 2u);
    }
    EXPECT_EQ(FileMode(rig.base / "inst"), 0755) << "the root itself is left as it is";
    // Appending keeps what is there; a file made before keeps its mode.
    std::FILE* f = rt::CreateFile(rig.base / "inst" / "Snapshot" / "2025" / "a.bmp", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ(fs::file_size(rig.base / "inst" / "Snapshot" / "2025" / "a.bmp"), 3u);

    rt::SetPrivateRoot([] { return fs::path(); });
    ASSERT_TRUE(rt::MakeFolders(rig.base / "inst" / "log"));
    EXPECT_EQ(FileMode(rig.base / "inst" / "log"), 0755) << "no root: nothing is private";
    EXPECT_FALSE(rt::MakeFolders(rig.base / "inst" / "Snapshot" / "2025" / "a.bmp" / "sub"));
}

}  // namespace

// The engine's system services on the real file system, the calling
// thread's nice value and an injected clock.
#include "player/engine/SYS.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/rt/Clock.h"

namespace {

namespace fs = std::filesystem;

TEST(SYS, MakeDirMakesOneLevel) {
    const fs::path root = fs::temp_directory_path() / ("sys-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    EXPECT_EQ(SYS_MakeDir(root.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(SYS_MakeDir(root.c_str()), -1);  // exists
    EXPECT_EQ(SYS_MakeDir((root / "a" / "b").c_str()), -1);
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(SYS_MakeDir(""), -1);
    EXPECT_EQ(SYS_MakeDir(nullptr), -1);
    fs::remove_all(root);
}

TEST(SYS, DiskSpaceOfAFolderAndOfNoPath) {
    uint64_t total = 0, free = 0;
    ASSERT_EQ(SYS_GetDiskFreeSpace(fs::temp_directory_path().c_str(), &total, &free), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    const fs::space_info space = fs::space(fs::temp_directory_path());
    EXPECT_EQ(total, space.capacity);

    total = free = 7;
    EXPECT_EQ(SYS_GetDiskFreeSpace("/no/such/folder", &total, &free), -1);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(free, 0u);
    total = free = 7;
    EXPECT_EQ(SYS_GetDiskFreeSpace(nullptr, &total, &free), -1);
    EXPECT_EQ(total + free, 0u);
}

// On a thread of its own, so the test's main thread keeps its priority.
TEST(SYS, ThreadPriorityIsTheCallingThreadsNiceValue) {
    std::thread([] {
        const auto self = static_cast<id_t>(::gettid());
        const int before = ::getpriority(PRIO_PROCESS, self);
        EXPECT_EQ(SYS_SetThreadPriority(SYS_PRIORITY_UNCHANGED), 0);
        EXPECT_EQ(::getpriority(PRIO_PROCESS, self), before);
        const int lower = before < 19 ? before + 1 : 19;
        EXPECT_EQ(SYS_SetThreadPriority(lower), 0);
        EXPECT_EQ(::getpriority(PRIO_PROCESS, self), lower);
        EXPECT_EQ(SYS_SetThreadPriority(lower), 0);  // already so
        EXPECT_EQ(SYS_SetThreadPriority(40), 0);     // the lowest
        EXPECT_EQ(::getpriority(PRIO_PROCESS, self), 19);
        // Back up needs a privilege a test does not have as an ordinary user.
        if (::geteuid() != 0) {
            EXPECT_EQ(SYS_SetThreadPriority(before), -1);
            EXPECT_EQ(::getpriority(PRIO_PROCESS, self), 19);
        }
    }).join();
}

TEST(SYS, ElapsedSinceABase) {
    rt::ManualClock clock({1'700'000'100, 250});
    rt::SetClock(&clock);
    SYS_TimePair t;
    SYS_ElapsedSince(&t, 1'700'000'000);
    EXPECT_EQ(t.sec, 100u);
    EXPECT_EQ(t.msec, 250u);
    // Before the base: the milliseconds alone.
    clock.SetNow({1'699'999'000, 900});
    SYS_ElapsedSince(&t, 1'700'000'000);
    EXPECT_EQ(t.sec, 100u);
    EXPECT_EQ(t.msec, 900u);
    SYS_ElapsedSince(nullptr, 0);
    rt::SetClock(nullptr);
}

}  // namespace

/*
 * Checks that a lock belongs to one program file in one installation folder, and that it passes on
 * when its holder releases it or dies. Rivals are played by further lock objects in the same
 * process and by a forked child. Every path lies under g_AppPath, so the cases work on real files
 * there.
 */
#include "common/startup/InstanceLock.h"

#include "common/runtime/AppGlobals.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using State = InstanceLock::State;

TEST(InstanceLock, OneHolderPerProgramAndInstallationFolderUntilItLetsGo) {
    InstanceLock first(InstanceLock::kMainClientFile);
    InstanceLock second(InstanceLock::kMainClientFile);
    const auto other = std::filesystem::path(g_AppPath) / "other";
    EXPECT_EQ(first.Take(g_AppPath), State::kHeld);
    // A refused Take leaves the object usable: the same second object asks again after
    // first.Release() and then succeeds.
    EXPECT_EQ(second.Take(g_AppPath), State::kOtherOwner);
    EXPECT_FALSE(second.Held());
    {
        InstanceLock elsewhere(InstanceLock::kMainClientFile);
        EXPECT_EQ(elsewhere.Take(other), State::kHeld) << "another installation folder has its own";
        InstanceLock setup(InstanceLock::kSetupFile);
        EXPECT_EQ(setup.Take(g_AppPath), State::kHeld) << "the other program has a lock of its own";
        InstanceLock secondSetup(InstanceLock::kSetupFile);
        EXPECT_EQ(secondSetup.Take(g_AppPath), State::kOtherOwner);
    }
    first.Release();
    EXPECT_EQ(second.Take(g_AppPath), State::kHeld);
}

TEST(InstanceLock, TheLockOfAProgramThatWasKilledIsTakenOver) {
    // The other program: a child that locks the file the way the lock does
    // (system calls only, as suits a child of a threaded process).
    InstanceLock mine(InstanceLock::kSetupFile);
    // The path is worked out before the fork, so the child needs no allocation and only reads a
    // finished string.
    const std::string file = mine.File(g_AppPath).string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const char taken = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &taken, 1);
        ::pause();
        ::_exit(0);
    }
    char taken = 0;
    // This read blocks until the child has tried its lock. Without it Take could run first and
    // win.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    EXPECT_EQ(mine.Take(g_AppPath), State::kOtherOwner);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The file outlives its holder, so its mere presence must not count as a lock.
    EXPECT_TRUE(std::filesystem::exists(mine.File(g_AppPath)));
    EXPECT_EQ(mine.Take(g_AppPath), State::kHeld);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(InstanceLock, AFolderThatCannotBeMadeHoldsNoLock) {
    const auto file = std::filesystem::path(g_AppPath) / "occupied";
    std::ofstream(file) << "a file where a folder should be";
    InstanceLock lock(InstanceLock::kMainClientFile);
    EXPECT_EQ(lock.Take(file / "Caddow"), State::kUnavailable);
}

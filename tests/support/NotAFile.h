// What a copied folder or a hostile stick may hold where a reader expects a
// file: a named pipe (an open for reading waits for a writer for ever), a
// link to /dev/zero (a read never ends) and a folder. Readers' tests put
// each in a file's place and check that it is refused at once.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

enum class NotAFile { Pipe, ZeroDeviceLink, Folder };
inline constexpr NotAFile kNotFiles[] = {NotAFile::Pipe, NotAFile::ZeroDeviceLink, NotAFile::Folder};

inline const char* NameOf(NotAFile kind) {
    switch (kind) {
        case NotAFile::Pipe:
            return "a named pipe";
        case NotAFile::ZeroDeviceLink:
            return "a link to /dev/zero";
        case NotAFile::Folder:
            return "a folder";
    }
    return "?";
}

namespace detail {
inline std::mutex& PipesLock() {
    static std::mutex m;
    return m;
}
inline std::vector<std::filesystem::path>& Pipes() {
    static std::vector<std::filesystem::path> pipes;
    return pipes;
}
}  // namespace detail

// Puts `kind` where `path` is (whatever stood there goes).
inline void MakeNotAFile(const std::filesystem::path& path, NotAFile kind) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    switch (kind) {
        case NotAFile::Pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            {
                std::lock_guard lock(detail::PipesLock());
                detail::Pipes().push_back(path);
            }
            break;
        case NotAFile::ZeroDeviceLink:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case NotAFile::Folder:
            std::filesystem::create_directories(path);
            break;
    }
}

// Runs `attempt` on a thread of its own: success when it returns within a
// second. A reader still waiting in the open of a pipe made above is then
// released (a writer comes and goes), so the test goes on and fails.
inline ::testing::AssertionResult ReturnsWithin1s(std::function<void()> attempt) {
    struct Run {
        std::function<void()> attempt;
        std::atomic<bool> done{false};
    };
    auto run = std::make_shared<Run>();
    run->attempt = std::move(attempt);
    std::thread worker([run] {
        run->attempt();
        run->done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!run->done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (run->done) {
        worker.join();
        return ::testing::AssertionSuccess();
    }
    {
        std::lock_guard lock(detail::PipesLock());
        for (const auto& pipe : detail::Pipes()) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        }
    }
    const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!run->done && std::chrono::steady_clock::now() < grace)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (run->done)
        worker.join();
    else
        worker.detach();  // reads for ever: the run keeps what it needs alive
    return ::testing::AssertionFailure() << "still waiting after a second";
}

}  // namespace testsupport

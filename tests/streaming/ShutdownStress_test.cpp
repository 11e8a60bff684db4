// The streaming control's shutdown under the faults that once made it hang:
// 64 live links, the recorder killed (SIGKILL) and started again five
// times, and the control shut down right after the last restart, while its
// links are reconnecting. Shutdown is documented to end within 3 s; past
// that a watchdog writes every thread's stack and the run fails.
//
// The suite runs it once; CADDOW_STRESS_RUNS=<n> repeats the whole run n
// times in one process (a hang was seen about once in six runs).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "streaming/Dravik.h"
#include "tests/streaming/StackWatchdog.h"
#include "tests/support/ProgramRunner.h"

extern char** environ;

namespace streamtest {
namespace {

using namespace std::chrono_literals;

constexpr int kLinks = 64;
constexpr int kRestarts = 5;

// The simulated recorder as a program of its own, so that a kill is a real
// one: its sockets vanish with the process, mid-stream.
class RecorderProcess {
public:
    explicit RecorderProcess(int channels) {
        m_conf = std::filesystem::temp_directory_path() / ("stress-" + std::to_string(::getpid()) + ".conf");
        m_channels = channels;
    }
    ~RecorderProcess() {
        Kill();
        std::error_code ec;
        std::filesystem::remove(m_conf, ec);
    }

    // Starts it on `port` (0: a free one, which Port() then gives); false
    // when it did not say "ready" within 10 s.
    bool Start(uint16_t port) {
        std::ofstream conf(m_conf);
        conf << "[recorder]\nname stress\naddress 127.0.0.2\nvtc_port " << port << "\n"
             << "account admin test-pass\n";
        for (int c = 1; c <= m_channels; ++c) conf << "channel " << c << " h264-176x144.clip\n";
        conf.close();
        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string program = testsupport::BuiltProgram("SimRecorder");
        const std::string confPath = m_conf.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(confPath.c_str()), nullptr};
        const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            m_pid = -1;
            return false;
        }
        std::string out;
        const auto end = std::chrono::steady_clock::now() + 10s;
        char buf[256];
        while (out.find("ready\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        std::smatch m;
        if (!std::regex_search(out, m, std::regex(R"(session 127\.0\.0\.2:(\d+))"))) return false;
        m_port = static_cast<uint16_t>(std::stoi(m[1]));
        return out.find("ready\n") != std::string::npos;
    }
    void Kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    uint16_t Port() const { return m_port; }

private:
    std::filesystem::path m_conf;
    int m_channels = 0;
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

// Lets the UI loop and the control's tick run for about `span`.
void LetRun(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(5ms);
    }
}

int Runs() {
    const char* runs = std::getenv("CADDOW_STRESS_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 1;
}

TEST(StreamingShutdown, SixtyFourLiveLinksEndWithinTheBoundRightAfterRecorderRestarts) {
    rt::SetClock(nullptr);  // time runs on its own, as in the programs
    RecorderProcess recorder(kLinks);
    ASSERT_TRUE(recorder.Start(0));
    const uint16_t port = recorder.Port();
    for (int run = 1; run <= Runs(); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        dravik::DravikServices services;
        services.linkSlots = kLinks;
        auto control = std::make_unique<dravik::Dravik>(services);
        std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
        for (int c = 1; c <= kLinks; ++c) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            tiles.back()->resize(88, 72);
            ASSERT_EQ(control->ConnectVideo(c, tiles.back().get(), "127.0.0.2", 80, port, "admin",
                                            "test-pass", c, 0, 0),
                      1);
        }
        auto showing = [&] {
            int n = 0;
            for (const auto& t : tiles) n += t->PicturesTaken() > 0;
            return n;
        };
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (showing() < kLinks && std::chrono::steady_clock::now() < end) LetRun(100ms);
        EXPECT_EQ(showing(), kLinks) << "every link streams before the faults";

        // Repeated runs vary how far the links got between the faults and
        // when the end comes, so that each phase of a reconnect is met.
        const auto between = std::chrono::milliseconds(run == 1 ? 400 : 100 + run * 73 % 500);
        const auto last = std::chrono::milliseconds(run == 1 ? 50 : run * 151 % 1000);
        for (int restart = 1; restart <= kRestarts; ++restart) {
            recorder.Kill();
            ASSERT_TRUE(recorder.Start(port)) << "restart " << restart;
            LetRun(restart < kRestarts ? between : last);
        }

        // Right after the last restart, every link in some state of its
        // reconnect: the whole control goes, as the main client's unload does.
        StackWatchdog watchdog(3s);
        const auto before = std::chrono::steady_clock::now();
        control->StopAllVideo();
        control->Shutdown();
        control.reset();
        const auto took = std::chrono::steady_clock::now() - before;
        watchdog.Disarm();
        EXPECT_FALSE(watchdog.Fired())
            << "Shutdown took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms; the stacks are above";
        tiles.clear();
    }
}

}  // namespace
}  // namespace streamtest

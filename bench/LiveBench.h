// What the live-video benchmarks share: the SimRecorder program beside a
// benchmark, in a process of its own so its sending is counted on neither
// side of a comparison (one recorder on 127.0.0.2 whose channels 1 to N
// show the given clips, names in the clip folder or paths, and which takes
// further configuration lines (recordings, for example); stopped with
// SIGTERM and waited for on destruction; Pause and Resume stop and continue
// the whole process), the offscreen application, the measured span and the
// resident memory.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "bench/RunClips.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace benchrec {

// The application of the whole run, offscreen unless told otherwise.
inline void App(const char* program) {
    static int argc = 1;
    static std::string name = program;
    static char* argv[] = {name.data(), nullptr};
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}

inline long ResidentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Runs the event loop for `span`, never less: Qt's default (coarse) timer
// may end a span up to a twentieth early, and a row counting the pictures
// of a span against its length would read them as missing.
inline void RunEvents(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The measured span of the live rows: 3 s, or CADDOW_BENCH_LIVE_SECONDS
// (longer spans for profiling).
inline std::chrono::milliseconds LiveSpan() {
    const char* env = std::getenv("CADDOW_BENCH_LIVE_SECONDS");
    return std::chrono::seconds(env ? std::max(1, std::atoi(env)) : 3);
}

class RecorderProcess {
public:
    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "bench-pass";

    bool Start(const std::vector<std::string>& clips, const std::string& extra = {}) {
        const std::string program = BuildProgram("SimRecorder", "CADDOW_SIMRECORDER");
        m_config = (std::filesystem::temp_directory_path() /
                    ("bench-simrec-" + std::to_string(::getpid()) + ".conf"))
                       .string();
        {
            std::ofstream conf(m_config);
            conf << "[recorder]\nname bench\naddress 127.0.0.2\nvtc_port 0\nhttp_port off\nsessions 256\n"
                 << "account " << kUser << " " << kPassword << "\n";
            for (size_t c = 0; c < clips.size(); ++c) conf << "channel " << c + 1 << " " << clips[c] << "\n";
            conf << extra;
        }
        int out[2];
        if (::pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::string arg0 = program, arg1 = m_config;
        char* argv[] = {arg0.data(), arg1.data(), nullptr};
        const int r = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (r != 0) {
            m_pid = 0;
            ::close(out[0]);
            return false;
        }
        // "bench session 127.0.0.2:<port>", then "ready".
        m_out = ::fdopen(out[0], "r");
        char line[256];
        while (m_out && std::fgets(line, sizeof line, m_out)) {
            const std::string text = line;
            if (text.rfind("ready", 0) == 0) return m_port != 0;
            const auto colon = text.rfind(':');
            if (text.find(" session ") != std::string::npos && colon != std::string::npos)
                m_port = uint16_t(std::atoi(text.c_str() + colon + 1));
        }
        return false;
    }
    uint16_t Port() const { return m_port; }
    void Pause() const {
        if (m_pid > 0) ::kill(m_pid, SIGSTOP);
    }
    void Resume() const {
        if (m_pid > 0) ::kill(m_pid, SIGCONT);
    }
    ~RecorderProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::kill(m_pid, SIGCONT);  // a paused recorder takes the signal once resumed
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        if (m_out) std::fclose(m_out);
        if (!m_config.empty()) std::filesystem::remove(m_config);
    }

private:
    pid_t m_pid = 0;
    FILE* m_out = nullptr;
    uint16_t m_port = 0;
    std::string m_config;
};

}  // namespace benchrec

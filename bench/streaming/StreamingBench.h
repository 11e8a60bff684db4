// What the streaming benchmarks share: the application object of the run,
// and the simulated recorder as a program of its own beside a benchmark, so
// that its sending is counted on neither side of a comparison.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/testclips/TestClip.h"

extern char** environ;

namespace benchrec {

// One offscreen application for the whole run.
inline void App() {
    static int argc = 1;
    static char name[] = "bench_streaming";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}

// The SimRecorder program beside a benchmark, serving `count` channels of
// a clip (the 320 x 240 one unless named: a file of the clip folder, or a
// path) and the configuration lines `extra` (recordings, for example);
// stopped (SIGTERM, then waited for) on destruction.
class RecorderProcess {
public:
    bool Start(int count, const std::string& extra = {},
               const std::string& clip = testclips::kClipH264Large) {
        const auto exe = std::filesystem::read_symlink("/proc/self/exe");
        const char* given = std::getenv("CADDOW_SIMRECORDER");
        const std::string program =
            given ? given : (exe.parent_path().parent_path() / "bin/SimRecorder").string();
        m_config = (std::filesystem::temp_directory_path() /
                    ("bench-simrec-" + std::to_string(::getpid()) + ".conf"))
                       .string();
        {
            std::ofstream conf(m_config);
            conf << "[recorder]\nname bench\naddress 127.0.0.2\nvtc_port 0\nhttp_port off\nsessions 256\n"
                 << "account admin bench-pass\n";
            for (int c = 1; c <= count; ++c) conf << "channel " << c << " " << clip << "\n";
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
    // Stops and resumes the recorder's sending (the whole process).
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

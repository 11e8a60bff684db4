// The program SimRecorder started from the command line with the committed
// sample configuration (its fixed ports swapped for free ones).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/ProgramRunner.h"
#include "tests/tools/simrec/SimClient.h"

// Runs SimRecorder as a child process and judges it from outside, by its output lines, by logins
// to its session port and by how it ends after a signal. Program writes the configuration to a
// file, spawns the child and holds its output in out, which ReadUntil extends and searches;
// LoginStatus then uses a port found in that text. Order matters: "ready" has to be seen before
// the port is read, and "reloaded" before changed faults are expected. The child gets this
// process's environment through environ.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Reads the child's output until a line equal to `until` (bounded).
bool ReadUntil(int fd, const std::string& until, std::string& out, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buf[512];
    while (std::chrono::steady_clock::now() < end) {
        // The whole text so far is searched, so a line that arrived with an earlier read counts at
        // once. The newline belongs to the search, so a word cut off between two reads does not
        // match early.
        if (out.find(until + "\n") != std::string::npos) return true;
        pollfd p{fd, POLLIN, 0};
        // The short wait lets the loop look at its deadline about every 50 ms even when the child
        // prints nothing.
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return out.find(until + "\n") != std::string::npos;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return false;
}

// The program started on a configuration text, its standard output read
// through a pipe.
struct Program {
    explicit Program(const std::string& conf) {
        // The process id separates test processes running at the same time, the counter the
        // programs within one process.
        path = std::filesystem::temp_directory_path() /
               ("simrec-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".conf");
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the child starts.
        std::ofstream(path) << conf;
        int pipeFds[2];
        EXPECT_EQ(::pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        const std::string program = testsupport::BuiltProgram("SimRecorder");
        const std::string confPath = path.string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(confPath.c_str()), nullptr};
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        // This process has closed its own write end, so once the child is gone a read returns 0
        // and ReadUntil stops before its limit.
        fd = pipeFds[0];
    }
    // Ends it with SIGTERM; true when it said "stopped" and ended with 0.
    bool Stop() {
        ::kill(pid, SIGTERM);
        const bool said = ReadUntil(fd, "stopped", out, 10000ms);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + 10s;
        pid_t done = 0;
        // With WNOHANG, waitpid gives 0 while the child still runs, so done is still 0 after the
        // loop just when the 10 s ran out.
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        // The killed child is waited for so that no zombie stays. done remains 0, which makes Stop
        // return false.
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        // Keeps the destructor from signalling a process id that is already reaped and may belong
        // to another process.
        pid = -1;
        return said && done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~Program() {
        // Reached with a live child when a failed ASSERT left the test before its own Stop.
        if (pid > 0) Stop();
        ::close(fd);
        std::filesystem::remove(path);
    }
    static inline int count = 0;
    std::filesystem::path path;
    pid_t pid = -1;
    int fd = -1;
    std::string out;
};

// The status of a login with the sample's test account.
uint32_t LoginStatus(const std::string& address, uint16_t port, const std::string& password) {
    simtest::SimClient client;
    vtc::RequestConnect r{};
    vtc::CopyField(r.host, sizeof r.host, address);
    vtc::CopyField(r.user, sizeof r.user, "admin");
    vtc::CopyField(r.password, sizeof r.password, password);
    r.port = port;
    client.module.Post(client.Transport(), vtc::VTC_MSG_REQUEST_CONNECT, r);
    std::vector<uint8_t> p;
    // No answer gets a value of its own, apart from 0 for accepted and 32 for refused.
    if (!client.module.Wait(vtc::VTC_EVT_CONNECT_RESPONSE, &p)) return 0xFFFFFFFFu;
    return vtctest::As<vtc::ConnectResponse>(p).status;
}

// Port 0 lets the system choose a free one, so "vtc_port 5000" becomes "vtc_port 0" and the real
// number has to be read from the program's output.
std::string SampleWithFreePorts() {
    std::ifstream in(CADDOW_SOURCE_DIR "/tools/simrec/simrec.conf");
    std::stringstream text;
    text << in.rdbuf();
    return std::regex_replace(text.str(), std::regex(R"((vtc_port|http_port) \d+)"), "$1 0");
}

TEST(SimRecorderProgram, PrintsItsAddressesServesAndEndsOnSigterm) {
    Program program(SampleWithFreePorts());
    const bool ready = ReadUntil(program.fd, "ready", program.out, 10000ms);
    EXPECT_TRUE(ready) << program.out;
    std::smatch m;
    // The matches in m point into this string, so it has to be a named one that lives as long as
    // they are used.
    const std::string firstLine = program.out.substr(0, program.out.find('\n'));
    const bool printed = std::regex_match(
        firstLine, m, std::regex(R"(vorn-a session (127\.0\.0\.2):(\d+) http 127\.0\.0\.2:(\d+))"));
    EXPECT_TRUE(printed) << program.out;
    EXPECT_NE(program.out.find("vorn-b session 127.0.0.3:"), std::string::npos) << program.out;
    // It serves: a login with the sample's test account is accepted.
    if (ready && printed) {
        EXPECT_EQ(LoginStatus(m[1], static_cast<uint16_t>(std::stoi(m[2])), "test-admin"), 0u);
    }
    EXPECT_TRUE(program.Stop()) << program.out;
}

// SIGHUP reads the file again: a fault turned off in it is off in the running recorder.
TEST(SimRecorderProgram, ASighupSwitchesTheFaultsTheFileNowGives) {
    const std::string conf = "[recorder]\nname r\naddress 127.0.0.4\naccount admin test-admin\n";
    Program program(conf + "refuse_logins on\n");
    ASSERT_TRUE(ReadUntil(program.fd, "ready", program.out, 10000ms)) << program.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(program.out, m, std::regex(R"(r session 127\.0\.0\.4:(\d+))")))
        << program.out;
    // Converted now because m points into program.out, which the ReadUntil for "reloaded" appends
    // to.
    const auto port = static_cast<uint16_t>(std::stoi(m[1]));
    EXPECT_EQ(LoginStatus("127.0.0.4", port, "test-admin"), 32u);

    // Rewrites the file without the refuse_logins line; leaving the line out is what turns the
    // fault off. The stream is closed again before the signal goes out.
    std::ofstream(program.path) << conf;
    ::kill(program.pid, SIGHUP);
    // The signal is handled at some later moment, so a login tried before this line could still be
    // refused.
    ASSERT_TRUE(ReadUntil(program.fd, "reloaded", program.out, 10000ms)) << program.out;
    // The port from before the reload still answers, so the reload has not moved the recorder.
    EXPECT_EQ(LoginStatus("127.0.0.4", port, "test-admin"), 0u);
    EXPECT_TRUE(program.Stop()) << program.out;
}

}  // namespace

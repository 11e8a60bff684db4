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

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Reads the child's output until a line equal to `until` (bounded).
bool ReadUntil(int fd, const std::string& until, std::string& out, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buf[512];
    while (std::chrono::steady_clock::now() < end) {
        if (out.find(until + "\n") != std::string::npos) return true;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return out.find(until + "\n") != std::string::npos;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return false;
}

TEST(SimRecorderProgram, PrintsItsAddressesServesAndEndsOnSigterm) {
    std::ifstream in(CADDOW_SOURCE_DIR "/tools/simrec/simrec.conf");
    std::stringstream text;
    text << in.rdbuf();
    std::string conf = std::regex_replace(text.str(), std::regex(R"((vtc_port|http_port) \d+)"), "$1 0");
    const auto path =
        std::filesystem::temp_directory_path() / ("simrec-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(path) << conf;

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string program = testsupport::BuiltProgram("SimRecorder");
    const std::string confPath = path.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(confPath.c_str()), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    std::string out;
    const bool ready = ReadUntil(pipeFds[0], "ready", out, 10000ms);
    EXPECT_TRUE(ready) << out;
    std::smatch m;
    const std::string firstLine = out.substr(0, out.find('\n'));
    const bool printed = std::regex_match(
        firstLine, m, std::regex(R"(vorn-a session (127\.0\.0\.2):(\d+) http 127\.0\.0\.2:(\d+))"));
    EXPECT_TRUE(printed) << out;
    EXPECT_NE(out.find("vorn-b session 127.0.0.3:"), std::string::npos) << out;

    if (ready && printed) {
        // It serves: a login with the sample's test account is accepted.
        simrec::RecorderSetup setup;
        setup.address = m[1];
        setup.vtcPort = static_cast<uint16_t>(std::stoi(m[2]));
        simtest::SimClient client;
        vtc::RequestConnect r{};
        vtc::CopyField(r.host, sizeof r.host, setup.address);
        vtc::CopyField(r.user, sizeof r.user, "admin");
        vtc::CopyField(r.password, sizeof r.password, "test-admin");
        r.port = setup.vtcPort;
        client.module.Post(client.Transport(), vtc::VTC_MSG_REQUEST_CONNECT, r);
        std::vector<uint8_t> p;
        ASSERT_TRUE(client.module.Wait(vtc::VTC_EVT_CONNECT_RESPONSE, &p));
        EXPECT_EQ(vtctest::As<vtc::ConnectResponse>(p).status, 0u);
    }

    ::kill(pid, SIGTERM);
    EXPECT_TRUE(ReadUntil(pipeFds[0], "stopped", out, 10000ms)) << out;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + 10s;
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(done, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(pipeFds[0]);
    std::filesystem::remove(path);
}

}  // namespace

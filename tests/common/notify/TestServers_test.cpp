// The test mail and FTP servers (tests/peers) live no longer than the test
// that started them: they end on SIGTERM, and by themselves when that test
// dies without stopping them (a crash, a sanitizer's report), so that no
// server is left behind holding the test's output open.
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// True once process `pid` has ended: gone, or a zombie not yet reaped.
bool Ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto name = line.rfind(')');
    return name == std::string::npos || name + 2 >= line.size() || line[name + 2] == 'Z' ||
           line[name + 2] == 'X';
}

bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!Ended(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(TestServers, EndOnSigtermAndWithTheTestThatStartedThem) {
    testsupport::TempDir out;
    for (const char* script : {"smtp_server.py", "ftp_server.py"}) {
        for (const bool testDies : {false, true}) {
            SCOPED_TRACE(std::string(script) + (testDies ? ": the test dies" : ": SIGTERM"));
            // A shell stands for the test: it starts the server as the tests
            // do (SIGTERM blocked, its own process id handed over), prints
            // the server's process id, and the server then prints its port.
            testsupport::ChildProgram test(
                "/bin/sh",
                {"-c", "CADDOW_PEER_PARENT=$$ /usr/bin/python3 -B \"$0\" \"$1\" & echo $!; wait",
                 std::string(CADDOW_SOURCE_DIR) + "/tests/peers/" + script, out.path().string()},
                {}, {}, true);
            const auto pid = test.ReadLine(10s);
            ASSERT_TRUE(pid.has_value());
            const pid_t server = std::stoi(*pid);
            const auto port = test.ReadLine(10s);
            ASSERT_TRUE(port.has_value() && port->rfind("port ", 0) == 0) << port.value_or("no line");
            if (testDies)
                test.Signal(SIGKILL);
            else
                ::kill(server, SIGTERM);
            EXPECT_TRUE(EndsWithin(server, 10s));
            if (!Ended(server)) ::kill(server, SIGKILL);
        }
    }
}

}  // namespace

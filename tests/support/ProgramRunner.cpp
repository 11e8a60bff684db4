/*
 * Runs programs under test as child processes and turns what they do into values a test can check.
 * The ChildProgram constructor spawns the process and keeps its process id and, on request, the
 * read end of a pipe on its standard output. ReadLine, Signal and Wait then work on those two, and
 * a process id of -1 means there is no child left to signal or reap. PeerServer builds on this to
 * learn a script's port from its first line, and ExpectCleanQuitOnSignal to check a program's
 * exit.
 */
#include "tests/support/ProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <thread>

extern char** environ;

namespace testsupport {

std::string BuiltProgram(const std::string& name) {
    return std::string(CADDOW_BIN_DIR) + "/" + name;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, const std::string& stderrFile,
                           bool readStdout) {
    std::vector<std::string> envStrings;
    // Inherited variables that `env` also names are left out here, so each overridden name reaches
    // the child once, with the new value.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const auto name = entry.substr(0, entry.find('='));
        if (env.find(name) == env.end()) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers are taken only after envStrings is complete: a later push_back could move the
    // strings and leave them dangling.
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGHUP);
    posix_spawnattr_setsigmask(&attr, &blocked);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out[2] = {-1, -1};
    // Both ends close on exec, but the copy that dup2 makes on the child's standard output does
    // not carry that flag and stays open.
    if (readStdout && ::pipe2(out, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
        stdout_ = out[0];
    }
    if (posix_spawn(&pid_, program.c_str(), &files, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
    // While this process held the write end, ReadLine would never see the end of the output after
    // the child exits.
    if (out[1] >= 0) ::close(out[1]);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
}

// A child not yet reaped by Wait is killed and then waited for, so it leaves no zombie behind.
ChildProgram::~ChildProgram() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
}

// Text read past the first line end stays in pending_ for the next call. If "a\nb\nc" arrives in
// one read, two calls return "a" and "b" without reading again; "c" is returned only once its line
// end arrives.
std::optional<std::string> ChildProgram::ReadLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (stdout_ >= 0) {
        // Looked for before the time is checked, so a line already buffered is returned even with
        // a limit of zero.
        const auto eol = pending_.find('\n');
        if (eol != std::string::npos) {
            std::string line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{stdout_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the remaining time is worked
        // out afresh and ends the loop once used up.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

PeerServer::PeerServer(const std::string& script, const std::vector<std::string>& args)
    : child_(
          "/usr/bin/python3",
          [&] {
              // Debian's own Python: the one on PATH may lack the server
              // modules. It writes no byte code into the source tree.
              std::vector<std::string> all{"-B", std::string(CADDOW_SOURCE_DIR) + "/tests/peers/" + script};
              all.insert(all.end(), args.begin(), args.end());
              return all;
          }(),
          // The server ends when this process does (tests/peers/peer_life.py).
          {{"CADDOW_PEER_PARENT", std::to_string(::getpid())}}, {}, true) {
    // Blocks construction until the server reports, for 10 seconds at most; port_ stays 0 if the
    // line is missing or begins otherwise. "port 8080" gives 8080, the text from position 5 on.
    const auto line = child_.ReadLine(std::chrono::seconds(10));
    if (line && line->rfind("port ", 0) == 0) port_ = static_cast<uint16_t>(std::stoi(line->substr(5)));
}

void ChildProgram::Signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
}

// Polls every 10 ms without blocking and looks at the child before the deadline, so a limit of
// zero still collects one that has already ended. The result is the raw wait status, to be read
// with WIFEXITED and its kin.
std::optional<int> ChildProgram::Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // Once reaped, the number may go to another process, so it is forgotten before Signal
            // or the destructor could use it.
            pid_ = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return std::nullopt;
}

}  // namespace testsupport

#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

namespace testsupport {

void ExpectCleanQuitOnSignal(const std::string& name, int sig) {
    // Declared before the child, so it is destroyed after it: the program is gone before its
    // folder is removed.
    TempDir home;
    ChildProgram child(BuiltProgram(name), {},
                       {{"QT_QPA_PLATFORM", "offscreen"}, {"CADDOW_HOME", home.path().string()}});
    ASSERT_TRUE(child.started()) << "could not start " << BuiltProgram(name);
    child.Signal(sig);
    const auto status = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << name << " did not quit";
    // Checked first because the exit code below has a meaning only for a child that exited by
    // itself.
    ASSERT_TRUE(WIFEXITED(*status)) << name << " ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace testsupport

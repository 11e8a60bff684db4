// Starts one of the built programs as a child process for end-to-end tests.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Path of a program built into the development installation folder.
std::string BuiltProgram(const std::string& name);

class ChildProgram {
public:
    // Starts `program` with `args` and the extra environment `env` added to
    // this process's own. SIGTERM, SIGINT and SIGHUP start blocked in the
    // child, so a signal sent at once waits until the program has installed
    // its handler and unblocked them. With `stderrFile` the child's
    // standard error goes into that file; with `readStdout` its standard
    // output comes to ReadLine.
    ChildProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& stderrFile = {},
                 bool readStdout = false);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void Signal(int sig);

    // The next line the child writes to its standard output (without its
    // line end), or nothing when none comes within `limit` or the output
    // ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit);

    // Waits for the child to end. Returns its wait status, or nothing when
    // it is still running after `limit` (the child is then killed).
    std::optional<int> Wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string pending_;
};

// A test server (tests/peers/<script>) run by the system's Python on
// 127.0.0.1: started with `args`, its port read from the "port N" line it
// prints, stopped by its process id when destroyed, and by the system when
// this process ends without destroying it.
class PeerServer {
public:
    PeerServer(const std::string& script, const std::vector<std::string>& args);
    // 0 when the server did not start or print its port within 10 s.
    uint16_t port() const { return port_; }

private:
    ChildProgram child_;
    uint16_t port_ = 0;
};

}  // namespace testsupport

namespace testsupport {

// Starts the built program `name` offscreen in a fresh installation folder,
// sends it `sig` at once and expects it to end by itself with exit code 0.
void ExpectCleanQuitOnSignal(const std::string& name, int sig);

}  // namespace testsupport

// Starts one of the built programs as a child process for end-to-end tests.
#pragma once

#include <sys/types.h>
#include <chrono>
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
    // standard error goes into that file.
    ChildProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env, const std::string& stderrFile = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int sig);

    // Waits for the child to end. Returns its wait status, or nothing when
    // it is still running after `limit` (the child is then killed).
    std::optional<int> Wait(std::chrono::milliseconds limit);

private:
    pid_t pid_ = -1;
};

}  // namespace testsupport

namespace testsupport {

// Starts the built program `name` offscreen in a fresh installation folder,
// sends it `sig` at once and expects it to end by itself with exit code 0.
void ExpectCleanQuitOnSignal(const std::string& name, int sig);

}  // namespace testsupport

// The main client's start, measured from outside on the program as built:
//   BM_FirstPaint   on the demo installation (MakeDemoInstallation: its two
//                   simulated recorders, no operator account, the main
//                   viewer opened at the start), under Xvfb when it is
//                   installed, else offscreen: for each of the two windows
//                   the user sees, by its name, the time from starting the
//                   process to its first paint and the resident memory then
//                   (VmRSS, with its anonymous, file and shared parts);
//                   beside, a bare Qt Widgets program showing an empty main
//                   window under the same display, the floor of what Qt
//                   itself costs; the two start in turn, pass by pass
//     /cpus:0       wherever the system puts the programs
//     /cpus:2       both kept on two processors (CADDOW_BENCH_STARTUP_CPUS,
//                   by default two near the top of the machine's, e.g.
//                   12,13 on 15, where other work is less likely)
//   BM_StartSteps   each start step's time and the resident memory after
//                   it (bench_start_steps runs the steps in a fresh process
//                   each pass), on 16 recorders of 64 channels, offscreen
// Medians of the passes. Counters of BM_FirstPaint:
//   Form_Loading_ms, Form_Loading_MB          the start-up window
//   Form_MainViewer_ms, Form_MainViewer_MB    the main viewer, opened by the
//                                             start-up's last step
//   <window>_anon_MB, _file_MB, _shm_MB       where the memory is then
//   cpu_s           the client's processor time at the main viewer's paint
//   bare_ms, bare_MB  the bare window's paint and memory
//   loading_of_bare the start-up window's time over the bare's
//   x11             1 under Xvfb, 0 offscreen
// The paints are reported by first_paint_probe, loaded into both programs
// (LD_PRELOAD): the first flush of each window to the screen.
#include "bench/RunClips.h"
#include "bench/Spawn.h"
#include "bench/common/BenchInstallation.h"
#include "bench/startup/programs/ResidentKb.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path BenchFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The installation of 16 recorders of 64 channels the steps run in, made
// once per run.
struct Installation {
    bench::BenchInstallation folder;
    Installation() {
        folder.AddRecorders(Module_DB_Access::kMaxZelm, Module_DB_Access::kMaxChannel);
        Module_DB_Access::ReleaseDBObject();
    }
};

Installation& Shared() {
    static Installation installation;
    return installation;
}

// The demo installation the windows are timed on, made once per run by the
// build's MakeDemoInstallation; empty when it could not be made.
const fs::path& Demo() {
    static const struct Folder {
        fs::path parent, home;
        Folder() {
            char pattern[] = "/tmp/caddow-startup-XXXXXX";
            if (!::mkdtemp(pattern)) return;
            parent = pattern;
            const std::string command = benchrec::BuildProgram("MakeDemoInstallation", "CADDOW_MAKEDEMO") +
                                        " --clips camera " + (parent / "home").string() + " > /dev/null";
            if (std::system(command.c_str()) == 0) home = parent / "home";
        }
        ~Folder() {
            std::error_code ec;
            if (!parent.empty()) fs::remove_all(parent, ec);
        }
    } folder;
    return folder.home;
}

// Reads one line from `fd` within `limitMs`; empty when none came. What
// came after the line stays in `rest`.
std::string ReadLine(int fd, int limitMs, std::string& rest) {
    const int64_t deadline = NowNs() + int64_t(limitMs) * 1000000;
    while (rest.find('\n') == std::string::npos) {
        const int64_t left = (deadline - NowNs()) / 1000000;
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return {};
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return {};
        rest.append(buf, static_cast<size_t>(n));
    }
    const size_t end = rest.find('\n');
    std::string line = rest.substr(0, end);
    rest.erase(0, end + 1);
    return line;
}

// The X server of a run when Xvfb is installed: its display name, else
// empty (the programs then run offscreen).
class XServer {
public:
    XServer() {
        const char* xvfb = "/usr/bin/Xvfb";
        int fds[2];
        if (::access(xvfb, X_OK) != 0 || pipe2(fds, O_CLOEXEC) != 0) return;
        m_pid = benchspawn::Spawn(
            xvfb, {"-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {}, {{3, fds[1]}});
        close(fds[1]);
        std::string rest;
        const std::string number = m_pid > 0 ? ReadLine(fds[0], 20000, rest) : std::string();
        close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~XServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The processors of a two-processor row: CADDOW_BENCH_STARTUP_CPUS ("12,13"),
// else the two below the machine's last (the last often takes the system's
// own work), else the first two.
cpu_set_t TwoProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (const char* list = std::getenv("CADDOW_BENCH_STARTUP_CPUS")) {
        std::istringstream cpus(list);
        for (std::string cpu; std::getline(cpus, cpu, ',');)
            if (!cpu.empty()) CPU_SET(std::atoi(cpu.c_str()), &set);
        return set;
    }
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    const long first = n >= 4 ? n - 3 : 0;
    CPU_SET(static_cast<int>(first), &set);
    CPU_SET(static_cast<int>(first + 1), &set);
    return set;
}

std::string ListOf(const cpu_set_t& set) {
    std::string list;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) list += (list.empty() ? "" : ",") + std::to_string(c);
    return list;
}

// A program started with the given environment and the probe's descriptor
// as 3 (or closed), standard output to `out` (or nowhere), on the
// processors `cpus` when given (the child takes this thread's set).
class Child {
public:
    Child(const fs::path& program, const std::map<std::string, std::string>& env, int report, int out,
          const cpu_set_t* cpus = nullptr) {
        std::map<int, int> fds;
        if (report >= 0) fds[3] = report;
        cpu_set_t before;
        const bool pinned = cpus != nullptr && sched_getaffinity(0, sizeof before, &before) == 0 &&
                            sched_setaffinity(0, sizeof *cpus, cpus) == 0;
        start = NowNs();
        pid = benchspawn::Spawn(program.string(), {}, env, fds, out);
        if (pinned) sched_setaffinity(0, sizeof before, &before);
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Processor time of the whole process so far, in seconds.
    double CpuSeconds() const { return benchspawn::ProcessCpuSeconds(pid); }

    pid_t pid = -1;
    int64_t start = 0;
};

// A window's first paint as the probe reported it.
struct Paint {
    double ms = 0;
    Resident kb;
};

struct Start {
    std::map<std::string, Paint> windows;  // by the window's name
    double cpuSeconds = 0;                 // when the last window asked for painted
};

// Starts `program` with the probe and waits, at most 30 s, until every
// window of `names` has painted; nothing when one did not.
std::optional<Start> StartOnce(const fs::path& program, const std::vector<std::string>& names,
                               const std::map<std::string, std::string>& env, const cpu_set_t* cpus) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    std::map<std::string, std::string> withProbe = env;
    withProbe["LD_PRELOAD"] = (BenchFolder() / "libfirst_paint_probe.so").string();
    withProbe["CADDOW_FIRST_PAINT_FD"] = "3";
    Start result;
    {
        Child child(program, withProbe, fds[1], -1, cpus);
        close(fds[1]);
        std::string rest;
        const int64_t deadline = NowNs() + 30'000'000'000LL;
        auto missing = [&] {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& n) { return !result.windows.count(n); });
        };
        while (child.pid > 0 && missing()) {
            const int limit = static_cast<int>((deadline - NowNs()) / 1000000);
            const std::string line = ReadLine(fds[0], limit, rest);
            long long paintedAt = 0;
            Paint paint;
            char name[128] = {};
            if (std::sscanf(line.c_str(), "%lld %ld %ld %ld %ld %127s", &paintedAt, &paint.kb.total,
                            &paint.kb.anonymous, &paint.kb.file, &paint.kb.shared, name) != 6)
                break;
            paint.ms = static_cast<double>(paintedAt - child.start) / 1e6;
            result.windows.emplace(name, paint);
        }
        result.cpuSeconds = child.CpuSeconds();
        if (child.pid <= 0 || missing()) result.windows.clear();
    }
    close(fds[0]);
    if (result.windows.empty()) return std::nullopt;
    return result;
}

double Mb(long kb) {
    return static_cast<double>(kb) / 1024;
}

void BM_FirstPaint(benchmark::State& state) {
    const fs::path& home = Demo();
    if (home.empty()) {
        state.SkipWithError("the demo installation was not made");
        return;
    }
    const XServer x;
    std::map<std::string, std::string> env{{"CADDOW_HOME", home.string()}};
    if (!x.Display().empty()) {
        env["DISPLAY"] = x.Display();
        env["QT_QPA_PLATFORM"] = "xcb";
    } else {
        env["QT_QPA_PLATFORM"] = "offscreen";
    }
    const cpu_set_t two = TwoProcessors();
    const cpu_set_t* cpus = state.range(0) == 2 ? &two : nullptr;
    if (cpus) state.SetLabel("cpus " + ListOf(two));

    const fs::path ours = benchrec::BuildProgram("Feltmark", "CADDOW_FELTMARK");
    const fs::path bare = BenchFolder() / "bench_bare_window";
    const std::vector<std::string> windows{"Form_Loading", "Form_MainViewer"};
    std::map<std::string, std::vector<double>> values;
    auto keep = [&](const std::string& prefix, const Paint& p) {
        values[prefix + "_ms"].push_back(p.ms);
        values[prefix + "_MB"].push_back(Mb(p.kb.total));
        values[prefix + "_anon_MB"].push_back(Mb(p.kb.anonymous));
        values[prefix + "_file_MB"].push_back(Mb(p.kb.file));
        values[prefix + "_shm_MB"].push_back(Mb(p.kb.shared));
    };
    bool oursFirst = true;
    for (auto _ : state) {
        std::optional<Start> a, b;
        if (oursFirst) {
            a = StartOnce(ours, windows, env, cpus);
            b = StartOnce(bare, {"QMainWindow"}, env, cpus);
        } else {
            b = StartOnce(bare, {"QMainWindow"}, env, cpus);
            a = StartOnce(ours, windows, env, cpus);
        }
        oursFirst = !oursFirst;
        if (!a || !b) {
            state.SkipWithError("a program did not paint its windows within 30 s");
            return;
        }
        for (const auto& name : windows) keep(name, a->windows.at(name));
        values["cpu_s"].push_back(a->cpuSeconds);
        const Paint& plain = b->windows.at("QMainWindow");
        values["bare_ms"].push_back(plain.ms);
        values["bare_MB"].push_back(Mb(plain.kb.total));
        state.SetIterationTime(a->windows.at("Form_MainViewer").ms / 1000);
    }
    for (const auto& [name, v] : values) state.counters[name] = Median(v);
    state.counters["loading_of_bare"] = Median(values["Form_Loading_ms"]) / Median(values["bare_ms"]);
    state.counters["x11"] = x.Display().empty() ? 0 : 1;
}
BENCHMARK(BM_FirstPaint)
    ->ArgName("cpus")
    ->Arg(0)
    ->Arg(2)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartSteps(benchmark::State& state) {
    Shared();
    const fs::path program = BenchFolder() / "bench_start_steps";
    std::map<std::string, std::vector<double>> ms, kb;
    std::vector<std::string> order;
    for (auto _ : state) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) break;
        std::string output;
        const int64_t t0 = NowNs();
        {
            Child child(program,
                        {{"CADDOW_HOME", Shared().folder.folder.string()},
                         {"QT_QPA_PLATFORM", "offscreen"},
                         {"CADDOW_SPAWN_NS", std::to_string(NowNs())}},
                        -1, fds[1]);
            close(fds[1]);
            char buf[4096];
            for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
                output.append(buf, static_cast<size_t>(n));
            waitpid(child.pid, nullptr, 0);
            child.pid = -1;
        }
        close(fds[0]);
        state.SetIterationTime(static_cast<double>(NowNs() - t0) / 1e9);
        std::istringstream lines(output);
        std::string step;
        double stepMs = 0;
        long stepKb = 0;
        while (std::getline(lines, step, '\t') && lines >> stepMs >> stepKb) {
            lines.ignore(1);
            if (!ms.count(step)) order.push_back(step);
            ms[step].push_back(stepMs);
            kb[step].push_back(static_cast<double>(stepKb));
        }
    }
    if (order.empty()) {
        state.SkipWithError("the steps program printed nothing");
        return;
    }
    for (const auto& step : order) {
        state.counters[step + "_ms"] = Median(ms[step]);
        state.counters[step + "_MB"] = Median(kb[step]) / 1024;
    }
}
BENCHMARK(BM_StartSteps)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

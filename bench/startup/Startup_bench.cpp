// The main client's start, measured from outside on the program as built,
// in an installation with 16 recorders of 64 channels configured, offscreen:
//   BM_FirstPaint   time from starting the process to its first painted
//                   window, and its resident memory then and one second
//                   later, beside a bare Qt Widgets program showing the same
//                   empty main window; the two start in turn, pass by pass
//   BM_StartSteps   each start step's time and the resident memory after
//                   it (bench_start_steps runs the steps in a fresh process
//                   each pass)
// Medians of the passes; run it pinned as the goal is stated, e.g.
//   taskset -c 0,1 build/bench/bench_startup
// The first paint is reported by first_paint_probe, loaded into both
// programs (LD_PRELOAD): their first flush of a window to the screen.
#include "bench/Spawn.h"
#include "bench/common/BenchInstallation.h"
#include "bench/startup/programs/ResidentKb.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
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

// The installation both programs start in, made once per run.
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

// A program started with the installation and the offscreen platform;
// descriptor 3 is the write end of `report` (or closed), standard output
// goes to `out` (or nowhere).
class Child {
public:
    Child(const fs::path& program, const std::map<std::string, std::string>& extra, int report, int out) {
        std::map<std::string, std::string> env{{"CADDOW_HOME", Shared().folder.folder.string()},
                                               {"QT_QPA_PLATFORM", "offscreen"}};
        for (const auto& [name, value] : extra) env[name] = value;
        std::map<int, int> fds;
        if (report >= 0) fds[3] = report;
        start = NowNs();
        pid = benchspawn::Spawn(program.string(), {}, env, fds, out);
    }
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid = -1;
    int64_t start = 0;
};

// Reads one line from `fd` within `limitMs`; empty when none came.
std::string ReadLine(int fd, int limitMs) {
    std::string line;
    const int64_t deadline = NowNs() + int64_t(limitMs) * 1000000;
    while (line.find('\n') == std::string::npos) {
        const int64_t left = (deadline - NowNs()) / 1000000;
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return {};
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return {};
        line.append(buf, static_cast<size_t>(n));
    }
    return line;
}

struct FirstPaint {
    bool ok = false;
    double ms = 0;
    double paintMb = 0;
    double settledMb = 0;
};

// Starts `program` with the probe and waits for its first paint; with
// `settle` the resident memory is read again a second later.
FirstPaint StartOnce(const fs::path& program, bool settle) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    FirstPaint result;
    {
        Child child(program,
                    {{"LD_PRELOAD", (BenchFolder() / "libfirst_paint_probe.so").string()},
                     {"CADDOW_FIRST_PAINT_FD", "3"}},
                    fds[1], -1);
        close(fds[1]);
        long long paintedAt = 0;
        long kb = 0;
        const std::string line = ReadLine(fds[0], 30000);
        if (child.pid > 0 && std::sscanf(line.c_str(), "%lld %ld", &paintedAt, &kb) == 2) {
            result.ok = true;
            result.ms = static_cast<double>(paintedAt - child.start) / 1e6;
            result.paintMb = static_cast<double>(kb) / 1024;
            if (settle) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                result.settledMb = static_cast<double>(ResidentKb(
                                       ("/proc/" + std::to_string(child.pid) + "/status").c_str())) /
                                   1024;
            }
        }
    }
    close(fds[0]);
    return result;
}

void BM_FirstPaint(benchmark::State& state) {
    Shared();
    const fs::path ours = BenchFolder().parent_path() / "bin" / "Feltmark";
    const fs::path bare = BenchFolder() / "bench_bare_window";
    std::vector<double> ms, bareMs, mb, bareMb, settled;
    bool oursFirst = true;
    for (auto _ : state) {
        FirstPaint a, b;
        if (oursFirst) {
            a = StartOnce(ours, true);
            b = StartOnce(bare, false);
        } else {
            b = StartOnce(bare, false);
            a = StartOnce(ours, true);
        }
        oursFirst = !oursFirst;
        if (!a.ok || !b.ok) {
            state.SkipWithError("a program did not paint its window within 30 s");
            return;
        }
        ms.push_back(a.ms);
        mb.push_back(a.paintMb);
        settled.push_back(a.settledMb);
        bareMs.push_back(b.ms);
        bareMb.push_back(b.paintMb);
        state.SetIterationTime(a.ms / 1000);
    }
    state.counters["paint_ms"] = Median(ms);
    state.counters["bare_ms"] = Median(bareMs);
    state.counters["ratio"] = Median(ms) / Median(bareMs);
    state.counters["rss_MB"] = Median(mb);
    state.counters["bare_rss_MB"] = Median(bareMb);
    state.counters["rss_1s_MB"] = Median(settled);
}
BENCHMARK(BM_FirstPaint)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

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
            Child child(program, {{"CADDOW_SPAWN_NS", std::to_string(NowNs())}}, -1, fds[1]);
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

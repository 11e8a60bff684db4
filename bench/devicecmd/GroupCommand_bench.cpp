// Group commands per second and CPU per command: 64 asynchronous reads of
// one group (a template request, a labelled reply, the group script) in
// parallel against the fake device, completed through the host's tick. Its
// counterpart is the transmit batch of the same size in
// CTamblet2Ctrl_bench.cpp: the same device, one plain request each. The CPU
// figure is the whole process's (the fake device included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace {

using tamblet::CTamblet2Ctrl;

struct GroupCounter : tamblet::ITamblet2Events {
    void GroupCommandReceive(int32_t h, int32_t, int32_t status) override {
        ++done;
        failed += status != tamblet::kTbSuccess;
        ctrl->ReleaseHandleID(0, h);
    }
    void TransmitCommandReceive(int32_t, int32_t) override {}
    CTamblet2Ctrl* ctrl = nullptr;
    int done = 0;
    int failed = 0;
};

// A brand of one group with one parameter, placed through the profile path.
std::filesystem::path WriteBrandTexts() {
    auto dir = std::filesystem::temp_directory_path() / "caddow-bench-brands";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "brand19.form.txt") << "ZAVIO 19 1 /get.cgi?<p> 0 0 0 0 1 2 Video 1 Codec 0 255 255 "
                                               "codec 1 1 1 [<p>=<v>(n)] 0 0 255 255 0 {}{}{}";
    std::ofstream(dir / "brand19.group.txt") << "1 2 1 4 0 [0] 0 1 100 0 0 0 1 1 0";
    std::ofstream(dir / "brand19.model.txt") << "0 0";
    return dir;
}

void BM_AsyncGroupCommandBatch(benchmark::State& state) {
    tamblet::CGI_SetDiagnostics(false);
    const int batch = static_cast<int>(state.range(0));
    fakehttp::FakeHttpDevice device;
    device.AddRoute({"GET", "/get.cgi", 200, {}, "codec=h264\n"});
    device.Start();
    CTamblet2Ctrl ctrl;
    GroupCounter sink;
    sink.ctrl = &ctrl;
    ctrl.SetEventSink(&sink);
    const auto brands = WriteBrandTexts();
    ctrl.SetProfilePath(brands.string());
    ctrl.InitCGI();
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        sink.done = 0;
        for (int i = 0; i < batch; ++i)
            ctrl.GetCGIGroupCommand("127.0.0.1", device.Port(), "u", "p", 19, 2, 0, 0, 1);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sink.done < batch && std::chrono::steady_clock::now() < until) {
            ctrl.Tick();
            if (sink.done < batch) std::this_thread::yield();
        }
        if (sink.done < batch || sink.failed) {
            state.SkipWithError("group commands did not complete");
            break;
        }
    }
    const double commands = static_cast<double>(state.iterations()) * batch;
    state.SetItemsProcessed(static_cast<int64_t>(commands));
    if (commands > 0)
        state.counters["cpu_us_per_command"] =
            1e6 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC / commands;
    ctrl.DestroyCGI();
    std::filesystem::remove_all(brands);
}
BENCHMARK(BM_AsyncGroupCommandBatch)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

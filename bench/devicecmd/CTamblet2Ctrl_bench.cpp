// Requests per second of the device command control against the fake device
// on loopback: one blocking general request at a time (each on its own
// connection, as the engine makes them), and batches of asynchronous XML
// commands completed through the host's tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "tools/fakehttp/FakeHttpDevice.h"

namespace {

using tamblet::CTamblet2Ctrl;

struct Counter : tamblet::ITamblet2Events {
    void GroupCommandReceive(int32_t, int32_t, int32_t) override {}
    void TransmitCommandReceive(int32_t h, int32_t) override {
        ++done;
        ctrl->ReleaseHandleID(1, h);
    }
    CTamblet2Ctrl* ctrl = nullptr;
    int done = 0;
};

void BM_BlockingGeneralCGI(benchmark::State& state) {
    tamblet::CGI_SetDiagnostics(false);
    fakehttp::FakeHttpDevice device;
    device.SetCredentials("admin", "pw");
    device.AddRoute({"GET", "/", 200, {}, "OK"});
    device.Start();
    CTamblet2Ctrl ctrl;
    ctrl.InitCGI();
    for (auto _ : state) {
        int32_t h = ctrl.GeneralCGI("127.0.0.1", device.Port(), "admin", "pw", 1, "/cgi-bin/status.cgi", "",
                                    "", 1, 0);
        if (h < 0) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(ctrl.GetGeneralCGIReturn(h));
        ctrl.ReleaseHandleID(1, h);
    }
    state.SetItemsProcessed(state.iterations());
    ctrl.DestroyCGI();
}
BENCHMARK(BM_BlockingGeneralCGI)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The host drains one completion per tick; here the tick runs back to back.
void BM_AsyncXmlCommandBatch(benchmark::State& state) {
    tamblet::CGI_SetDiagnostics(false);
    const int batch = static_cast<int>(state.range(0));
    fakehttp::FakeHttpDevice device;
    device.AddRoute({"POST", "/xmlcmd.cgi?", 200, {}, "<RESPONSE TYPE=\"1\" ID=\"5\" RET=\"0\"/>"});
    device.Start();
    CTamblet2Ctrl ctrl;
    Counter sink;
    sink.ctrl = &ctrl;
    ctrl.SetEventSink(&sink);
    ctrl.InitCGI();
    for (auto _ : state) {
        sink.done = 0;
        for (int i = 0; i < batch; ++i)
            ctrl.GetCGITransmitCommand("127.0.0.1", device.Port(), "u", "p", 1,
                                       "type=action&xml=<CMD ID=\"5\"/>", 0, 1);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (sink.done < batch && std::chrono::steady_clock::now() < until) {
            ctrl.Tick();
            if (sink.done < batch) std::this_thread::yield();
        }
        if (sink.done < batch) {
            state.SkipWithError("requests did not complete");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
    ctrl.DestroyCGI();
}
BENCHMARK(BM_AsyncXmlCommandBatch)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// One message hop through the module message framework beside the same hop
// through a bare mutex-and-condition-variable queue: a 64-byte payload
// bounced between two threads (two hops per iteration), and a send followed
// by a receive on one thread (the framework's own cost, no thread switch).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "core/MCT.h"

namespace {

constexpr uint16_t kPing = 0x1901;
constexpr uint16_t kPong = 0x1907;
constexpr std::size_t kPayload = 64;

void Echo(MctWorkerContext* c) {
    uint8_t buf[kPayload];
    for (;;) {
        uint16_t len = sizeof buf, from = 0;
        const uint16_t id = MCT_WaitMessage(c->module, &from, buf, &len, 0);
        if (id == MCT_MSG_QUIT || id == 0) return;
        while (MCT_SendMessage(c->module, kPong, 0, from, 0, 0, buf, len) != MCT_OK) {
        }
    }
}

void BM_MctHopBetweenThreads(benchmark::State& state) {
    MCT_Create();
    MctWorkerContext* echo = nullptr;
    MCT_CreateModuleThread(&echo, sizeof(MctWorkerContext), Echo);
    echo->thread->Resume();
    const uint16_t me = MCT_RegisterModule(1, 0, 0);
    uint8_t payload[kPayload] = {1, 2, 3};
    for (auto _ : state) {
        MCT_SendMessage(me, kPing, 0, echo->module, 0, 0, payload, kPayload);
        uint16_t len = kPayload;
        benchmark::DoNotOptimize(MCT_WaitMessage(me, nullptr, payload, &len, 0));
    }
    state.SetItemsProcessed(state.iterations() * 2);  // hops
    MCT_UnregisterModule(me);
    MCT_DestroyModuleThread(echo);
    MCT_Destroy();
}
BENCHMARK(BM_MctHopBetweenThreads)->UseRealTime();

// The bare queue: one mutex and one condition variable per direction.
struct BareQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::vector<uint8_t>> items;

    void Push(const uint8_t* data, std::size_t n) {
        {
            std::lock_guard lk(m);
            items.emplace_back(data, data + n);
        }
        cv.notify_one();
    }
    std::vector<uint8_t> Pop() {
        std::unique_lock lk(m);
        cv.wait(lk, [this] { return !items.empty(); });
        auto v = std::move(items.front());
        items.pop_front();
        return v;
    }
};

void BM_CondVarHopBetweenThreads(benchmark::State& state) {
    BareQueue ping, pong;
    std::thread echo([&] {
        for (;;) {
            auto v = ping.Pop();
            if (v.empty()) return;
            pong.Push(v.data(), v.size());
        }
    });
    uint8_t payload[kPayload] = {1, 2, 3};
    for (auto _ : state) {
        ping.Push(payload, kPayload);
        auto v = pong.Pop();
        std::memcpy(payload, v.data(), v.size());
        benchmark::DoNotOptimize(payload);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    ping.Push(nullptr, 0);
    echo.join();
}
BENCHMARK(BM_CondVarHopBetweenThreads)->UseRealTime();

void BM_MctHopSameThread(benchmark::State& state) {
    MCT_Create();
    const uint16_t me = MCT_RegisterModule(1, 0, 0);
    uint8_t payload[kPayload] = {1, 2, 3};
    for (auto _ : state) {
        MCT_SendMessage(me, kPing, 0, me, 0, 0, payload, kPayload);
        uint16_t len = kPayload;
        benchmark::DoNotOptimize(MCT_ReceiveMessage(me, &len, nullptr, payload));
    }
    state.SetItemsProcessed(state.iterations());
    MCT_Destroy();
}
BENCHMARK(BM_MctHopSameThread);

void BM_CondVarHopSameThread(benchmark::State& state) {
    BareQueue q;
    uint8_t payload[kPayload] = {1, 2, 3};
    for (auto _ : state) {
        q.Push(payload, kPayload);
        auto v = q.Pop();
        std::memcpy(payload, v.data(), v.size());
        benchmark::DoNotOptimize(payload);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CondVarHopSameThread);

}  // namespace

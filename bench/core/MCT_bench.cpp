// One message hop through the module message framework beside the same hop
// through a bare mutex-and-condition-variable queue: a 64-byte payload
// bounced between two threads (two hops per iteration), and a send followed
// by a receive on one thread (the framework's own cost, no thread switch).
//
// BM_HopSideBySide/<busy> takes the ratio in one run: blocks of round trips
// through the framework and through the bare queue, one after the other,
// while <busy> threads of this process spin beside them (0: quiet; 8: every
// processor of the machine taken, the case where a sender that gives its
// processor away waits a turn of the run queue). Reported: each side's
// microseconds per round trip over the whole run, the ratio of the totals,
// and the median of the blocks' ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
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

// A module thread echoing every message back to its sender, and the
// module that sends to it.
struct MctEcho {
    MctWorkerContext* echo = nullptr;
    uint16_t me = 0;
    MctEcho() {
        MCT_Create();
        MCT_CreateModuleThread(&echo, sizeof(MctWorkerContext), Echo);
        echo->thread->Resume();
        me = MCT_RegisterModule(1, 0, 0);
    }
    ~MctEcho() {
        MCT_UnregisterModule(me);
        MCT_DestroyModuleThread(echo);
        MCT_Destroy();
    }
    void RoundTrip(uint8_t* payload) {
        MCT_SendMessage(me, kPing, 0, echo->module, 0, 0, payload, kPayload);
        uint16_t len = kPayload;
        benchmark::DoNotOptimize(MCT_WaitMessage(me, nullptr, payload, &len, 0));
    }
};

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

// A thread echoing through two bare queues.
struct BareEcho {
    BareQueue ping, pong;
    std::thread echo{[this] {
        for (;;) {
            auto v = ping.Pop();
            if (v.empty()) return;
            pong.Push(v.data(), v.size());
        }
    }};
    ~BareEcho() {
        ping.Push(nullptr, 0);
        echo.join();
    }
    void RoundTrip(uint8_t* payload) {
        ping.Push(payload, kPayload);
        auto v = pong.Pop();
        std::memcpy(payload, v.data(), v.size());
        benchmark::DoNotOptimize(payload);
    }
};

template <class Echoing>
void BM_HopBetweenThreads(benchmark::State& state) {
    Echoing e;
    uint8_t payload[kPayload] = {1, 2, 3};
    for (auto _ : state) e.RoundTrip(payload);
    state.SetItemsProcessed(state.iterations() * 2);  // hops
}
BENCHMARK(BM_HopBetweenThreads<MctEcho>)->Name("BM_MctHopBetweenThreads")->UseRealTime();
BENCHMARK(BM_HopBetweenThreads<BareEcho>)->Name("BM_CondVarHopBetweenThreads")->UseRealTime();

// Threads that spin until told to stop: load beside the measured hops.
class BusyThreads {
public:
    explicit BusyThreads(int n) {
        for (int i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                volatile uint64_t x = 0;
                while (!m_stop.load(std::memory_order_relaxed)) x = x + 1;
            });
    }
    ~BusyThreads() {
        m_stop = true;
        for (auto& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

void BM_HopSideBySide(benchmark::State& state) {
    constexpr int kBlock = 500;  // round trips per block and side
    BusyThreads busy(int(state.range(0)));
    MctEcho mct;
    BareEcho bare;
    uint8_t payload[kPayload] = {1, 2, 3};
    using Clock = std::chrono::steady_clock;
    double mctTotal = 0, bareTotal = 0;
    int64_t trips = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) mct.RoundTrip(payload);
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) bare.RoundTrip(payload);
        const auto t2 = Clock::now();
        const double m = std::chrono::duration<double>(t1 - t0).count();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        mctTotal += m;
        bareTotal += b;
        trips += kBlock;
        if (b > 0) ratios.push_back(m / b);
        state.SetIterationTime(m + b);
    }
    if (trips == 0 || ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["mct_us_per_round_trip"] = mctTotal / double(trips) * 1e6;
    state.counters["condvar_us_per_round_trip"] = bareTotal / double(trips) * 1e6;
    state.counters["ratio_total"] = mctTotal / bareTotal;
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_worst_block"] = ratios.back();
}
BENCHMARK(BM_HopSideBySide)->Arg(0)->Arg(8)->ArgNames({"busy"})->UseManualTime()->Iterations(40);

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

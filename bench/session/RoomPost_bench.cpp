// What one "room again" message costs the thread that posts it: a media
// cache's 4-byte message to the transport's module, served by its pump on an
// I/O loop that its own thread polls, beside the plain form of the same
// hand-over.
//
//   BM_RoomPost: each round the loop's thread has served the last message
//     and gone back to its wait (the receiver waits for room, its loop
//     sleeps), then the benchmark's thread posts one message as the caches
//     do (MCT_SendMessage to the module) and times that call alone.
//     "ours_ns" is the call's median time, "bare_ns" the plain side's: the 4
//     bytes appended to a vector under a mutex and the loop's thread, asleep
//     in epoll_wait on an eventfd, woken by a write to it (the least a
//     hand-over to a sleeping poll thread takes: a lock round and one
//     system call); "ratio" ours over bare, "ours_mean_ns" and
//     "bare_mean_ns" the means (the wake-up's system call varies much with
//     the machine's load). The two sides take turns, a round each, so both
//     see the same load.
//   "served" is 1 when every message reached the loop's thread in order.
#include <benchmark/benchmark.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MPM.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VtcModulePump.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the poller is left after serving before the next post, so that
// it is back in its wait.
constexpr auto kSettle = 40us;

void SpinFor(std::chrono::nanoseconds d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end) {
    }
}

// Ours: the framework's module served by a pump on a polled loop.
struct Ours {
    Ours() {
        // A bound socket, as the transport's loop has its links: the loop
        // then waits in its epoll call, which a post must wake.
        socket.Bind("127.0.0.1", 0);
        socket.ReceiveFrom(datagram, sizeof datagram, [](rt::Status, std::size_t, const rt::Endpoint&) {});
        MCT_Create();
        module = MCT_RegisterModule(10, 0, 0);
        pump = std::make_unique<vtc::ModulePump>(loop, module, 64,
                                                 [this](uint16_t id, uint16_t, std::span<const uint8_t> p) {
                                                     uint32_t v = 0;
                                                     if (id == MPM_MSG_VIDEO_ROOM && p.size() == sizeof v)
                                                         std::memcpy(&v, p.data(), sizeof v);
                                                     if (v != served.load(std::memory_order_relaxed) + 1)
                                                         inOrder = false;
                                                     served.store(v, std::memory_order_release);
                                                 });
        pump->Start();
        poller = std::thread([this] {
            while (!stop.load()) loop.PollOne(1s);
        });
    }
    ~Ours() {
        stop = true;
        loop.Wake();
        poller.join();
        socket.Close();
        pump.reset();
        MCT_UnregisterModule(module);
        MCT_Destroy();
    }
    void Post(uint32_t v) { MCT_SendMessage(module, MPM_MSG_VIDEO_ROOM, 0, module, 0, 0, &v, sizeof v); }

    rt::IoLoop loop;
    rt::UdpSocket socket{loop};
    char datagram[16];
    uint16_t module = 0;
    std::unique_ptr<vtc::ModulePump> pump;
    std::atomic<uint32_t> served{0};
    std::atomic<bool> stop{false};
    bool inOrder = true;
    std::thread poller;
};

// The plain form: a vector under a mutex, a poll thread asleep in
// epoll_wait on an eventfd, woken by a write when it said it waits.
struct Bare {
    Bare() {
        epoll = epoll_create1(EPOLL_CLOEXEC);
        event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event ev{};
        ev.events = EPOLLIN;
        epoll_ctl(epoll, EPOLL_CTL_ADD, event, &ev);
        poller = std::thread([this] {
            std::vector<uint32_t> batch;
            for (;;) {
                {
                    std::lock_guard lk(mutex);
                    batch.swap(queue);
                    if (batch.empty()) waits = true;
                }
                for (uint32_t v : batch) {
                    if (v != served.load(std::memory_order_relaxed) + 1) inOrder = false;
                    served.store(v, std::memory_order_release);
                }
                if (stop.load()) return;
                if (!batch.empty()) {
                    batch.clear();
                    continue;  // looks again before it waits
                }
                epoll_event got{};
                if (epoll_wait(epoll, &got, 1, 1000) == 1) {
                    uint64_t n = 0;
                    if (read(event, &n, sizeof n) < 0) n = 0;
                }
            }
        });
    }
    ~Bare() {
        stop = true;
        Post(served.load() + 1);
        poller.join();
        close(event);
        close(epoll);
    }
    void Post(uint32_t v) {
        bool wake;
        {
            std::lock_guard lk(mutex);
            queue.push_back(v);
            wake = waits;
            waits = false;
        }
        if (wake) {
            const uint64_t one = 1;
            if (write(event, &one, sizeof one) < 0) return;
        }
    }

    int epoll = -1, event = -1;
    std::mutex mutex;
    std::vector<uint32_t> queue;  // under mutex
    bool waits = false;           // under mutex
    std::atomic<uint32_t> served{0};
    std::atomic<bool> stop{false};
    bool inOrder = true;
    std::thread poller;
};

// One round: the poller settled in its wait, one post timed, then waited
// for until served. → the post's time (ns).
template <class Side>
double TimedPost(Side& side, uint32_t v) {
    SpinFor(kSettle);
    const auto t0 = Clock::now();
    side.Post(v);
    const auto t1 = Clock::now();
    const auto give = Clock::now() + 1s;
    while (side.served.load(std::memory_order_acquire) != v && Clock::now() < give) {
    }
    return std::chrono::duration<double, std::nano>(t1 - t0).count();
}

void BM_RoomPost(benchmark::State& state) {
    Ours ours;
    Bare bare;
    // The clock's own cost, taken off both sides.
    double clockNs = 1e9;
    for (int i = 0; i < 1000; ++i) {
        const auto t0 = Clock::now();
        const auto t1 = Clock::now();
        clockNs = std::min(clockNs, std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    std::vector<double> oursNs, bareNs;
    uint32_t v = 0;
    for (auto _ : state) {
        ++v;
        oursNs.push_back(TimedPost(ours, v) - clockNs);
        bareNs.push_back(TimedPost(bare, v) - clockNs);
    }
    auto median = [](std::vector<double> x) {
        std::nth_element(x.begin(), x.begin() + x.size() / 2, x.end());
        return x.empty() ? 0.0 : x[x.size() / 2];
    };
    auto mean = [](const std::vector<double>& x) {
        return x.empty() ? 0.0 : std::accumulate(x.begin(), x.end(), 0.0) / double(x.size());
    };
    state.counters["ours_ns"] = median(oursNs);
    state.counters["bare_ns"] = median(bareNs);
    state.counters["ratio"] = median(bareNs) > 0 ? median(oursNs) / median(bareNs) : 0;
    state.counters["ours_mean_ns"] = mean(oursNs);
    state.counters["bare_mean_ns"] = mean(bareNs);
    state.counters["served"] = ours.inOrder && bare.inOrder && ours.served == v && bare.served == v ? 1 : 0;
}
BENCHMARK(BM_RoomPost)->Iterations(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

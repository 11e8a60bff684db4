// CPU time of the engine thread for one search answered by 256 devices
// (HUNT replies, each with its own address), beside its bare counterpart:
// a plain thread that receives the same 256 datagrams with recvfrom, parses
// them with the same row parse and keeps them by address in a vector.
// Reported: engine and bare CPU microseconds per search and their ratio.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "discovery/SearchEngine.h"
#include "platform/rt/Clock.h"
#include "tools/fakelan/FakeLan.h"

namespace {

using namespace std::chrono_literals;
using veskor::SearchDeviceRecord;

constexpr int kDevices = 256;
// Both sides depend on this index: the engine's plan enables only this row, and the bare receiver
// calls the same row's parse.
constexpr std::size_t kHuntRow = 4;

std::vector<std::string> HuntReplies() {
    std::vector<std::string> replies;
    for (int i = 0; i < kDevices; ++i) {
        std::string r(71, '\0');
        r.replace(0, 5, "IPCam");
        r[10] = 10, r[11] = 1, r[12] = static_cast<char>(i / 250), r[13] = static_cast<char>(i % 250 + 1);
        r.replace(50, 2, "80");
        replies.push_back(r);
    }
    return replies;
}

// Counts the calling thread only, so both readings must be taken on the thread being measured;
// time blocked in recvfrom adds nothing.
int64_t ThreadCpuNs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// The engine: one search per iteration, all rows but HUNT off the plan.
double EngineSearchCpuUs(rt::ManualClock& clock) {
    fakelan::FakeLan lan;
    fakelan::Responder device;
    device.port = fakelan::FreeUdpPort();
    device.match = "PCEdit";
    device.replies = HuntReplies();
    device.gap = 20us;
    device.answers = 1;
    lan.Add(device);
    if (!lan.Start()) return -1;
    auto plan = veskor::DefaultNetworkPlan();
    // Switch every row off first; the assignment to hunt below ends in true and turns that one row
    // on again.
    for (auto& route : plan.rows) route.enabled = false;
    plan.ssdp.enabled = false;
    auto& hunt = plan.rows[kHuntRow];
    hunt = {"127.0.0.1", veskor::kBroadcastGroup, 0, 0, device.port, true};
    veskor::SEARCH_SetNetworkPlan(plan);

    veskor::SEARCH_Settle();
    veskor::SEARCH_Settle();
    auto before = veskor::SEARCH_EngineCpuTime();
    // The callback passes a uint16_t, so -1 can only mean that it never ran.
    std::atomic<int> total{-1};
    veskor::SearchKey key = nullptr;
    veskor::SEARCH_Start(
        &key, 1, [&](veskor::SearchKey, uint16_t t, uint16_t, uint16_t) { total = t; }, 1);
    // The wait for replies is limited by real time; the manual clock is stepped only afterwards.
    auto end = std::chrono::steady_clock::now() + 5s;
    while (veskor::SEARCH_DatagramsReceived() < kDevices && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
    }
    clock.Advance(1s);
    veskor::SEARCH_Settle();
    veskor::SEARCH_Settle();
    auto after = veskor::SEARCH_EngineCpuTime();
    veskor::SEARCH_Stop(key);
    // Any total other than 256 returns -1, which the caller turns into a skipped run instead of
    // averaging a partial search.
    if (total != kDevices) return -1;
    return std::chrono::duration<double, std::micro>(after - before).count();
}

// The bare counterpart: the same datagrams, received and parsed on a plain thread.
double BareCpuUs() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays zero, so bind picks a free one; getsockname writes it back into a, which then
    // serves as the destination for sendto.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Stays -1 if recvfrom fails, because the receiver then returns before storing a time.
    double us = -1;
    std::thread receiver([&] {
        int64_t start = ThreadCpuNs();
        std::vector<SearchDeviceRecord> found;
        uint8_t buffer[1500];
        while (found.size() < kDevices) {
            sockaddr_in from{};
            socklen_t fl = sizeof from;
            ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fl);
            if (n < 0) return;
            SearchDeviceRecord r{};
            if (veskor::ProbeRowAt(kHuntRow).parse(buffer, static_cast<std::size_t>(n), &r) != 0) continue;
            bool known = false;
            // A linear search by address: 256 distinct replies cost 0 + 1 + ... + 255 = 32640
            // comparisons, all part of the measured time.
            for (const auto& f : found) known = known || std::strncmp(f.address, r.address, 16) == 0;
            if (!known) found.push_back(r);
        }
        us = (ThreadCpuNs() - start) / 1000.0;
    });
    int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    for (const auto& reply : HuntReplies()) {
        ::sendto(out, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The same spacing as device.gap on the engine side. The sender's own work stays out of
        // the figure, since the receiver reads its own thread's clock.
        std::this_thread::sleep_for(20us);
    }
    // Join before reading us and closing fd, as the receiver uses both until it ends.
    receiver.join();
    ::close(out);
    ::close(fd);
    return us;
}

void BM_SearchAnsweredBy256Devices(benchmark::State& state) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    veskor::SEARCH_Create();
    double engine = 0, bare = 0;
    int64_t n = 0;
    for (auto _ : state) {
        double e = EngineSearchCpuUs(clock);
        double b = BareCpuUs();
        if (e < 0 || b < 0) {
            state.SkipWithError("a device was not heard");
            // Leaves the loop rather than the function, so the teardown below still runs.
            break;
        }
        engine += e;
        bare += b;
        ++n;
    }
    // The engine goes before the clock is reset, since clock is a local of this function.
    veskor::SEARCH_Destroy();
    veskor::SEARCH_SetNetworkPlan(veskor::DefaultNetworkPlan());
    rt::SetClock(nullptr);
    if (n > 0) {
        state.counters["engine_cpu_us"] = engine / n;
        state.counters["bare_cpu_us"] = bare / n;
        state.counters["ratio"] = bare > 0 ? engine / bare : 0;
    }
}
BENCHMARK(BM_SearchAnsweredBy256Devices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

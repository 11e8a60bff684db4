// Deriving a database file's key from its password (db::DeriveCipherKey:
// the engine's derivation, 64,000 rounds of PBKDF2-HMAC-SHA1) beside the
// plain library's PBKDF2 of the same password and salt, which is what the
// engine runs when it is given the password, pass by pass in the same run.
// Medians (ms) of the wall time and of the process's processor time (ours
// derives on two threads: both counted), and the ratios of the wall times
// and of the processor times.
#include "platform/db/CipherKey.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

double NowMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The wall and processor time of one call of `work`.
template <typename Work>
void Time(Work&& work, std::vector<double>& wall, std::vector<double>& cpu) {
    const double w = NowMs(CLOCK_MONOTONIC);
    const double c = NowMs(CLOCK_PROCESS_CPUTIME_ID);
    work();
    cpu.push_back(NowMs(CLOCK_PROCESS_CPUTIME_ID) - c);
    wall.push_back(NowMs(CLOCK_MONOTONIC) - w);
}

void BM_DeriveCipherKey(benchmark::State& state) {
    const std::string password = "50394162";
    db::CipherSalt salt{};
    for (size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<uint8_t>(i * 29 + 7);
    std::vector<double> wall, cpu, bareWall, bareCpu;
    for (auto _ : state) {
        db::CipherKey ours{};
        db::CipherKey bare{};
        Time([&] { ours = db::DeriveCipherKey(password, salt); }, wall, cpu);
        Time(
            [&] {
                PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                                       static_cast<int>(salt.size()), db::kCipherKdfRounds,
                                       static_cast<int>(bare.size()), bare.data());
            },
            bareWall, bareCpu);
        if (ours != bare) state.SkipWithError("the keys differ");
        state.SetIterationTime(wall.back() / 1000);
    }
    state.counters["wall_ms"] = Median(wall);
    state.counters["cpu_ms"] = Median(cpu);
    state.counters["bare_wall_ms"] = Median(bareWall);
    state.counters["bare_cpu_ms"] = Median(bareCpu);
    state.counters["wall_ratio"] = Median(wall) / Median(bareWall);
    state.counters["cpu_ratio"] = Median(cpu) / Median(bareCpu);
}
BENCHMARK(BM_DeriveCipherKey)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

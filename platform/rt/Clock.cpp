#include "platform/rt/Clock.h"

#include "platform/rt/IoLoop.h"

#include <time.h>
#include <atomic>
#include <random>

namespace rt {

std::chrono::microseconds SystemClock::Monotonic() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

TimeOfDay SystemClock::Now() const {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return {us / 1'000'000, static_cast<int32_t>((us % 1'000'000) / 1000)};
}

ManualClock::ManualClock(TimeOfDay start) : m_wallUs(start.sec * 1'000'000 + start.msec * 1000) {}

std::chrono::microseconds ManualClock::Monotonic() const {
    std::lock_guard lk(m_m);
    return m_mono;
}

TimeOfDay ManualClock::Now() const {
    std::lock_guard lk(m_m);
    return {m_wallUs / 1'000'000, static_cast<int32_t>((m_wallUs % 1'000'000) / 1000)};
}

void ManualClock::Advance(std::chrono::microseconds d) {
    {
        std::lock_guard lk(m_m);
        m_mono += d;
        m_wallUs += d.count();
    }
    // Loops waiting for a timer on this clock look again.
    WakeAllLoops();
}

void ManualClock::SetNow(TimeOfDay t) {
    std::lock_guard lk(m_m);
    m_wallUs = t.sec * 1'000'000 + t.msec * 1000;
}

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

std::mutex g_randomMutex;
RandomSource g_randomSource;
}  // namespace

Clock& GetClock() noexcept {
    return *g_clock.load(std::memory_order_acquire);
}

void SetClock(Clock* clock) noexcept {
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}

std::tm LocalTime(int64_t sec) noexcept {
    std::tm tm{};
    time_t t = static_cast<time_t>(sec);
    localtime_r(&t, &tm);
    return tm;
}

uint32_t RandomU32() {
    std::lock_guard lk(g_randomMutex);
    if (g_randomSource) return g_randomSource();
    static std::mt19937 gen{std::random_device{}()};
    return static_cast<uint32_t>(gen());
}

void SetRandomSource(RandomSource source) {
    std::lock_guard lk(g_randomMutex);
    g_randomSource = std::move(source);
}

}  // namespace rt

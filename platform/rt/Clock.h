// Time and random numbers of the component runtime, injectable for tests.
//
// Code reads time only through rt::GetClock() (or a Clock it was handed) and
// draws random numbers only through rt::RandomU32(), so a test can install a
// ManualClock that it steps and a fixed random source instead of sleeping or
// guessing.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>

namespace rt {

// Wall-clock time: seconds since 1970-01-01 UTC and the milliseconds of
// that second.
struct TimeOfDay {
    int64_t sec = 0;
    int32_t msec = 0;
};

// From `now` until a millisecond past the turn of `second`, so that a waiter
// woken then sees the second begun; zero or less when it has begun already.
inline std::chrono::milliseconds UntilPastTurnOf(const TimeOfDay& now, int64_t second) {
    return std::chrono::milliseconds((second - now.sec) * 1000 - now.msec + 1);
}

class Clock {
public:
    virtual ~Clock() = default;
    // A monotonic counter for elapsed time and deadlines (never goes back).
    virtual std::chrono::microseconds Monotonic() const = 0;
    // The time of day (UTC).
    virtual TimeOfDay Now() const = 0;
    // Whether the clock may move without time passing (a test's clock,
    // stepped by hand): nothing wakes a waiter when it moves, so a wait for
    // one of its deadlines looks again at intervals instead of sleeping until
    // the deadline. Only the system clock answers false.
    virtual bool Stepped() const { return true; }
};

class SystemClock final : public Clock {
public:
    std::chrono::microseconds Monotonic() const override;
    TimeOfDay Now() const override;
    bool Stepped() const override { return false; }
};

// A clock that moves only when told to. Thread-safe.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimeOfDay start = {1'700'000'000, 0});
    std::chrono::microseconds Monotonic() const override;
    TimeOfDay Now() const override;
    // Moves both the monotonic counter and the time of day forward.
    void Advance(std::chrono::microseconds d);
    // Sets the time of day alone (the monotonic counter is unaffected).
    void SetNow(TimeOfDay t);

private:
    mutable std::mutex m_m;
    std::chrono::microseconds m_mono{1'000'000};
    int64_t m_wallUs;
};

// The process-wide clock: the system clock unless a test installed another.
// SetClock(nullptr) restores the system clock. The clock must outlive its use.
Clock& GetClock() noexcept;
void SetClock(Clock* clock) noexcept;

// Local broken-down time of a UTC second (thread-safe).
std::tm LocalTime(int64_t sec) noexcept;

// Random numbers. The default source is a generator seeded from the system's
// entropy; SetRandomSource installs another (nullptr restores the default).
using RandomSource = std::function<uint32_t()>;
uint32_t RandomU32();
void SetRandomSource(RandomSource source);

}  // namespace rt

// A wait bounded by the injected clock (rt::GetClock()): a test steps the
// clock past the bound instead of sleeping it away. The condition is
// looked at again at least every 20 ms of real time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/rt/Clock.h"

// → true when `done` held before `limit` passed on the clock.
template <class Lock, class Pred>
bool WaitOnClock(std::condition_variable_any& cv, Lock& lock, std::chrono::microseconds limit, Pred done) {
    const auto deadline = rt::GetClock().Monotonic() + limit;
    while (!done()) {
        if (rt::GetClock().Monotonic() >= deadline) return done();
        cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

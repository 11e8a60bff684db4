// A process clock for tests whose time of day the test decides.
#pragma once

#include "platform/rt/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

namespace testsupport {

// While it lives, rt::GetClock() tells the seconds `seconds` returns at each
// call (a test usually hands a lambda reading one of its members); the
// monotonic counter follows the same seconds. The system clock returns when
// it is destroyed or when Set({}) is called.
class TestClock final : public rt::Clock {
public:
    TestClock() = default;
    explicit TestClock(std::function<int64_t()> seconds) { Set(std::move(seconds)); }
    ~TestClock() override { rt::SetClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Set(std::function<int64_t()> seconds) {
        seconds_ = std::move(seconds);
        rt::SetClock(seconds_ ? this : nullptr);
    }
    void SetFixed(int64_t seconds) {
        Set([seconds] { return seconds; });
    }

    std::chrono::microseconds Monotonic() const override { return std::chrono::seconds(seconds_()); }
    rt::TimeOfDay Now() const override { return {seconds_(), 0}; }

private:
    std::function<int64_t()> seconds_;
};

}  // namespace testsupport

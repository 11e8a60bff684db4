// A process clock for end-to-end tests: the system clock, ahead by what
// the test adds, so dwell times pass without waiting for them.
#pragma once

#include "platform/rt/Clock.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdint>

namespace testsupport {

class AheadClock final : public rt::Clock {
public:
    std::chrono::microseconds Monotonic() const override {
        return m_system.Monotonic() + std::chrono::microseconds(m_ahead.load());
    }
    rt::TimeOfDay Now() const override {
        rt::TimeOfDay t = m_system.Now();
        t.sec += m_ahead.load() / 1'000'000;
        return t;
    }
    void Add(std::chrono::seconds s) { m_ahead += std::chrono::microseconds(s).count(); }
    // Puts the clock ahead by `s` a second at a time, with the event loop
    // running between: the streams' pictures keep coming at every step, so
    // no tile takes the jump for a picture that stopped.
    void Pass(std::chrono::seconds s) {
        for (auto k = 0; k < s.count(); ++k) {
            Add(std::chrono::seconds(1));
            QTest::qWait(60);
        }
    }

private:
    rt::SystemClock m_system;
    std::atomic<int64_t> m_ahead{0};
};

}  // namespace testsupport

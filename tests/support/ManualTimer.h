// A repeating timer that a test fires by hand.
#pragma once

#include "common/runtime/clsEventCtrl.h"

#include <functional>
#include <utility>

namespace testsupport {

class ManualTimer final : public ITimerControl {
public:
    void Start(int intervalMs, std::function<void()> onTick) override {
        interval = intervalMs;
        tick = std::move(onTick);
        running = true;
    }
    void Stop() override { running = false; }
    bool Enabled() const override { return running; }
    // One tick, as the event loop would run it while the timer runs.
    void Fire() {
        if (running && tick) tick();
    }

    int interval = 0;
    bool running = false;
    std::function<void()> tick;
};

}  // namespace testsupport

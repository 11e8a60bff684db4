// Helpers for the media pipeline's tests: bounded waits on real threads.
#pragma once

#include <chrono>
#include <thread>

namespace mediatest {

using namespace std::chrono_literals;

// Polls `p` until it holds or `limit` (real time) passed.
template <class Pred>
bool Eventually(Pred p, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (p()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return p();
}

}  // namespace mediatest

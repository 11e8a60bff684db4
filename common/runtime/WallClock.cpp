/*
 * Gives the time in whole seconds from a replaceable function or, while none is set, from the
 * system clock.
 */
#include "common/runtime/WallClock.h"

#include <chrono>
#include <utility>

namespace WallClock {

namespace {

// The function-local static is constructed on first use, even during static initialisation.
std::function<std::int64_t()>& Source() {
    static std::function<std::int64_t()> source;
    return source;
}

}  // namespace

std::int64_t NowSeconds() {
    if (const auto& source = Source()) return source();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetSource(std::function<std::int64_t()> source) {
    Source() = std::move(source);
}

}  // namespace WallClock

#include "common/runtime/ShutdownRequest.h"

#include "common/runtime/StateReset.h"

#include <atomic>

namespace ShutdownRequest {

namespace {
std::atomic<bool> s_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
const StateReset::Group kShutdownRequestReset([] { s_requested = false; });
}  // namespace

void Set() noexcept {
    s_requested.store(true, std::memory_order_relaxed);
}

bool IsSet() noexcept {
    return s_requested.load(std::memory_order_relaxed);
}

}  // namespace ShutdownRequest

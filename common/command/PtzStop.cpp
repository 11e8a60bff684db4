/*
 * Holds the shared movement flags and gives StateReset a function zeroing them.
 */
#include "common/command/PtzStop.h"

#include "common/runtime/StateReset.h"

std::array<int16_t, 4> g_PTZMoveFlag{};

namespace {
const StateReset::Group kPtzStopReset([] { g_PTZMoveFlag.fill(0); });
}  // namespace

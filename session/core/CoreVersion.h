// The shared core of the components: message framework, trace log, memory
// pools, frame caches and XML helpers.
#pragma once

namespace kestrun_core {

// Version of the core's message layout; components built against different
// layouts must not exchange messages.
inline constexpr int kMessageLayoutVersion = 1;

}  // namespace kestrun_core

// The wall clock every date and time text of the runtime is taken from.
// Tests replace its source so that log names and time stamps are fixed.
#pragma once

#include <cstdint>
#include <functional>

namespace WallClock {

// Seconds since 1970-01-01 00:00:00 UTC, now.
std::int64_t NowSeconds();

// Replaces the source of NowSeconds; an empty function restores the system
// clock. Meant for tests, which set it before the code under test runs.
void SetSource(std::function<std::int64_t()> source);

}  // namespace WallClock

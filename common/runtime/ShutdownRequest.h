// A request to end the program (SIGTERM, SIGINT or SIGHUP), remembered from
// the moment it arrives: long start-up steps such as the database upgrade
// look at it between their parts and stop, and the start-up then ends the
// program instead of going on to its windows.
#pragma once

namespace ShutdownRequest {

// Async-signal-safe: the signal handler calls it.
void Set() noexcept;
bool IsSet() noexcept;

}  // namespace ShutdownRequest

// Host names of recorders turned into dotted IPv4 addresses. Nothing is
// cached: every call asks the system's resolver afresh.
#pragma once

#include <cstdint>
#include <string>

namespace Module_GetIpbyName {

// The dotted form of the host's first IPv4 address; "" when the name does
// not resolve. A dotted address resolves to itself. Blocks until the
// resolver answers (bounded by the resolver's own time-outs).
std::string GetIPByHostName(const std::string& HostName);

// The resolver needs no start or shut-down here; these remain for callers
// that bracket look-ups with them. WinsockStartup is always true.
bool WinsockStartup();
void WinsockCleanup();

uint8_t LowByte(uint32_t Value);
uint8_t HighByte(uint32_t Value);

}  // namespace Module_GetIpbyName

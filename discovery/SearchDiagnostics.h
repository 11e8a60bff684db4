// Diagnostic lines of the discovery engine (failed sockets, odd replies).
// Many carry what a device on the network answered, so they go to the trace
// log (core/LOG.h, off unless set up), never to standard output.
// SEARCH_SetDiagnostics(false) silences them altogether.
#pragma once

namespace veskor {

void SEARCH_SetDiagnostics(bool on) noexcept;
void Diagnostic(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

}  // namespace veskor

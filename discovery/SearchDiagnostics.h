// Diagnostic lines of the discovery engine (failed sockets, odd replies):
// written to standard output while diagnostics are on (the default); tests
// and benchmarks turn them off.
#pragma once

namespace veskor {

void SEARCH_SetDiagnostics(bool on) noexcept;
void Diagnostic(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

}  // namespace veskor

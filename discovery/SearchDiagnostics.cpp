#include "discovery/SearchDiagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace veskor {

namespace {
std::atomic<bool> g_on{true};
}

void SEARCH_SetDiagnostics(bool on) noexcept {
    g_on = on;
}

void Diagnostic(const char* format, ...) noexcept {
    if (!g_on) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

}  // namespace veskor

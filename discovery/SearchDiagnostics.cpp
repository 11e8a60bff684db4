#include "discovery/SearchDiagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/LOG.h"

namespace veskor {

namespace {
std::atomic<bool> g_on{true};
}

void SEARCH_SetDiagnostics(bool on) noexcept {
    g_on = on;
}

void Diagnostic(const char* format, ...) noexcept {
    if (!g_on) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::size_t n = std::char_traits<char>::length(line);
    if (n && line[n - 1] == '\n') line[n - 1] = '\0';  // the log ends its lines itself
    LOG_Print("[VESKOR] %s", line);
}

}  // namespace veskor

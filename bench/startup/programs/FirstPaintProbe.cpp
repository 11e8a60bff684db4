// Loaded into a program with LD_PRELOAD by the start-up benchmark: reports
// the moment the program first shows a painted window, which is its first
// flush of a window's backing store to the screen, so the program is
// measured as it is built, whatever its start-up does before.
//
// The report is one line, "<monotonic clock in ns> <resident kB>\n",
// written to the descriptor that CADDOW_FIRST_PAINT_FD names. The call is
// passed on to the library's own function first.
#include "bench/startup/programs/ResidentKb.h"

#include <QBackingStore>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Report() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = std::getenv("CADDOW_FIRST_PAINT_FD");
    if (!fd) return;
    char line[64];
    const int n =
        std::snprintf(line, sizeof line, "%lld %ld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, ResidentKb());
    if (n > 0 && write(std::atoi(fd), line, static_cast<size_t>(n)) < 0) std::perror("first paint probe");
}

}  // namespace

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real =
        reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    if (real) real(this, region, window, offset);
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) Report();
}

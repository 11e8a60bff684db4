#include "platform/rt/StackTrim.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace rt {

namespace {

// The start of the mapping that holds `at` (the main thread's stack is
// mapped only as far down as it ever went, above what its attributes give).
uintptr_t MappingStart(uintptr_t at) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return 0;
    uintptr_t found = 0;
    unsigned long lo = 0, hi = 0;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        if (std::sscanf(line, "%lx-%lx", &lo, &hi) == 2 && lo <= at && at < hi) {
            found = lo;
            break;
        }
    }
    std::fclose(maps);
    return found;
}

}  // namespace

std::size_t TrimStackBelow(std::size_t keep) {
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    volatile char here = 0;
    const auto frame = reinterpret_cast<uintptr_t>(&here);
    if (frame < keep) return 0;
    const uintptr_t to = (frame - keep) & ~(page - 1);
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    void* addr = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &addr, &size) == 0;
    pthread_attr_destroy(&attr);
    const auto low = reinterpret_cast<uintptr_t>(addr);
    if (!known || frame < low || frame >= low + size) return 0;
    uintptr_t from = (low + page - 1) & ~(page - 1);
    if (from >= to) return 0;
    if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) return to - from;
    if (errno != ENOMEM) return 0;
    // Part of the range is not mapped: from the mapping's own start.
    from = MappingStart(frame);
    if (from == 0 || from >= to) return 0;
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0 ? to - from : 0;
}

}  // namespace rt

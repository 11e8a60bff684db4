/*
 * Thin wrappers over POSIX calls and the runtime clock that keep no state between calls. The calls
 * that can fail turn errno into a plain -1, and only the priority call writes it to the log.
 */
#include "player/engine/SYS.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "core/LOG.h"
#include "platform/rt/Clock.h"
#include "platform/rt/PrivateFiles.h"

int SYS_MakeDir(const char* path) {
    if (!path || !*path) return -1;
    return ::mkdir(path, rt::NewFolderMode(path)) == 0 ? 0 : -1;
}

int SYS_GetDiskFreeSpace(const char* path, uint64_t* totalBytes, uint64_t* freeBytes) {
    struct statvfs fs {};
    const bool ok = path && ::statvfs(path, &fs) == 0;
    // statvfs counts blocks in f_frsize units, so both totals are multiplied by that and not by
    // f_bsize.
    const uint64_t unit = ok ? fs.f_frsize : 0;
    if (totalBytes) *totalBytes = ok ? uint64_t{fs.f_blocks} * unit : 0;
    if (freeBytes) *freeBytes = ok ? uint64_t{fs.f_bavail} * unit : 0;
    return ok ? 0 : -1;
}

int SYS_SetThreadPriority(int priority) {
    if (priority == SYS_PRIORITY_UNCHANGED) return 0;
    const int nice = priority < -20 ? -20 : priority > 19 ? 19 : priority;
    // On Linux a nice value belongs to a thread: the target is the caller's
    // thread id, not the process.
    const auto self = static_cast<id_t>(::gettid());
    // getpriority may return -1 as a real nice value, so only a cleared errno tells that from a
    // failure.
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, self);
    if (errno == 0 && now == nice) {
        LOG_Print("Already in mode\n");
        return 0;
    }
    if (::setpriority(PRIO_PROCESS, self, nice) != 0) {
        LOG_Print("Failed to enter mode (%d)\n", errno);
        return -1;
    }
    return 0;
}

void SYS_ElapsedSince(SYS_TimePair* out, uint32_t baseSeconds) {
    if (!out) return;
    const rt::TimeOfDay now = rt::GetClock().Now();
    // Without this test a clock behind the base would wrap to a huge unsigned count.
    if (now.sec >= int64_t{baseSeconds}) out->sec = static_cast<uint32_t>(now.sec - baseSeconds);
    out->msec = static_cast<uint32_t>(now.msec);
}

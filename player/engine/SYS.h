// Small system services of the media-database engine: directories, disk
// space, the calling thread's priority and elapsed time. Any thread.
#pragma once

#include <cstdint>

// Creates one directory (its parent must exist): 0, or -1 when it cannot be
// made (it exists already, no parent, no right).
int SYS_MakeDir(const char* path);

// Size of the file system holding the path and the bytes free for the
// caller (what an unprivileged writer may still use): 0, or -1 with both
// outputs set to 0 when the path cannot be queried.
int SYS_GetDiskFreeSpace(const char* path, uint64_t* totalBytes, uint64_t* freeBytes);

// The priority value that leaves the thread as it is.
inline constexpr int SYS_PRIORITY_UNCHANGED = -256;

// Sets the calling thread's nice value (-20 highest .. 19 lowest; values
// beyond are taken as the nearest end). 0 when set or already in force, -1
// when refused (raising a thread's priority needs a privilege). A refusal
// is only traced.
int SYS_SetThreadPriority(int priority);

// A time pair in the engine's order: the milliseconds of the second first,
// then seconds.
struct SYS_TimePair {
    uint32_t msec = 0;
    uint32_t sec = 0;
};

// Reads the runtime's time of day: `out->sec` = seconds since `baseSeconds`
// (left as it was when the clock reads earlier than the base) and
// `out->msec` = the milliseconds of the current second.
void SYS_ElapsedSince(SYS_TimePair* out, uint32_t baseSeconds);

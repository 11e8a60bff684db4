// Resident memory of a process, in kB, from its status file; -1 when it
// cannot be read. Shared by the start-up benchmark and its programs (the
// probe among them, so plain C calls only).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long ResidentKb(const char* statusFile = "/proc/self/status") {
    std::FILE* f = std::fopen(statusFile, "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kb;
}

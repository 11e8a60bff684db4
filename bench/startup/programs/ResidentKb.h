// Resident memory of a process, in kB, from its status file; -1 when it
// cannot be read. Shared by the start-up benchmark and its programs (the
// probe among them, so plain C calls only).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The whole and its parts: anonymous (heap, stacks, pools), files mapped
// (code and data of the program and its libraries, fonts) and shared memory
// (window surfaces shared with the X server).
struct Resident {
    long total = -1, anonymous = -1, file = -1, shared = -1;
};

inline Resident ResidentNow(const char* statusFile = "/proc/self/status") {
    Resident r;
    std::FILE* f = std::fopen(statusFile, "r");
    if (!f) return r;
    char line[256];
    const struct {
        const char* key;
        long Resident::*field;
    } keys[] = {{"VmRSS:", &Resident::total},
                {"RssAnon:", &Resident::anonymous},
                {"RssFile:", &Resident::file},
                {"RssShmem:", &Resident::shared}};
    while (std::fgets(line, sizeof line, f))
        for (const auto& k : keys)
            if (std::strncmp(line, k.key, std::strlen(k.key)) == 0)
                r.*k.field = std::strtol(line + std::strlen(k.key), nullptr, 10);
    std::fclose(f);
    return r;
}

inline long ResidentKb(const char* statusFile = "/proc/self/status") {
    return ResidentNow(statusFile).total;
}

#include "core/LOG.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/rt/Clock.h"
#include "platform/rt/PrivateFiles.h"

namespace {

struct TraceState {
    std::recursive_mutex lock;  // one writer at a time; LOG_Print switches under it
    bool haveSettings = false;
    LogSettings settings;
    LogFileRecord a, b;
    LogFileRecord* current = nullptr;
    int64_t stampSecond = -1;
    char stamp[64] = {};
};

TraceState& T() {
    static TraceState* t = new TraceState;
    return *t;
}

thread_local int t_level = 0;
thread_local const char* t_file = nullptr;
thread_local int t_line = 0;

const char* LevelName(int level) {
    switch (level) {
        case 1:
            return "***[Emergency] ";
        case 2:
            return "***[Alert]     ";
        case 3:
            return "***[Critical]  ";
        case 4:
            return "***[Error]     ";
        case 5:
            return "[Warning] ";
        default:
            return " ";
    }
}

int OpenRecord(TraceState& t, LogFileRecord* r, const char* mode) {
    if (r->file) return 0;
    // Trace logs go to the installation's log folder: written as the
    // user's alone there.
    const bool writes = mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a'));
    r->file = writes ? rt::CreateFile(r->path, mode) : std::fopen(r->path.c_str(), mode);
    if (!r->file) return -2;
    std::fseek(r->file, 0, SEEK_END);
    long len = std::ftell(r->file);
    r->size = len > 0 ? static_cast<uint32_t>(len) : 0;
    if (!t.current) t.current = r;
    return 0;
}

void CloseRecord(TraceState& t, LogFileRecord* r) {
    if (r->file) std::fclose(r->file);
    r->file = nullptr;
    r->size = 0;
    if (t.current == r) t.current = nullptr;
}

}  // namespace

void LOG_Setup(const LogSettings* settings) {
    TraceState& t = T();
    std::lock_guard lk(t.lock);
    CloseRecord(t, &t.a);
    CloseRecord(t, &t.b);
    t.haveSettings = settings != nullptr;
    t.settings = settings ? *settings : LogSettings{};
    t.a.path = t.settings.pathA;
    t.a.maxSize = t.settings.maxSizeA;
    t.b.path = t.settings.pathB;
    t.b.maxSize = t.settings.maxSizeB;
}

LogFileRecord* LOG_RecordA() {
    return &T().a;
}
LogFileRecord* LOG_RecordB() {
    return &T().b;
}

int LOG_Open(LogFileRecord* record, const char* mode) {
    TraceState& t = T();
    std::lock_guard lk(t.lock);
    if (!t.haveSettings || t.settings.enabled != 1) return -1;
    if (record) return OpenRecord(t, record, mode);
    int open = 0;
    for (LogFileRecord* r : {&t.a, &t.b})
        if (OpenRecord(t, r, mode) == 0) ++open;
    return open - 2;
}

void LOG_Close(LogFileRecord* record) {
    TraceState& t = T();
    std::lock_guard lk(t.lock);
    if (record) {
        CloseRecord(t, record);
        return;
    }
    CloseRecord(t, &t.a);
    CloseRecord(t, &t.b);
}

void LOG_Switch(LogFileRecord* current, LogFileRecord* other) {
    TraceState& t = T();
    std::lock_guard lk(t.lock);
    if (!current || !other || !current->file || !other->file) return;
    const bool append = other->size < other->maxSize;
    CloseRecord(t, other);
    if (OpenRecord(t, other, append ? "ab+" : "wb+") == 0) t.current = other;
}

void LOG_SetLevel(int level) {
    t_level = level;
}

void LOG_SetSource(const char* file, int line) {
    t_file = file;
    t_line = line;
}

void LOG_Print(const char* format, ...) {
    TraceState& t = T();
    const int level = t_level;
    t_level = 0;
    std::lock_guard lk(t.lock);
    LogFileRecord* r = t.current;
    if (!r || !r->file || !format) return;

    const rt::TimeOfDay now = rt::GetClock().Now();
    if (now.sec != t.stampSecond) {
        const std::tm tm = rt::LocalTime(now.sec);
        std::snprintf(t.stamp, sizeof t.stamp, "%d/%d/%d %d:%d:%d.", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        t.stampSecond = now.sec;
    }
    char message[256];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(message, sizeof message, format, ap);
    va_end(ap);

    const int n = std::fprintf(r->file, "%s%s%ld %s%s", LevelName(level), t.stamp,
                               static_cast<long>(now.msec), message, t.settings.lineEnd.c_str());
    if (n > 0) r->size += static_cast<uint32_t>(n);
    std::fflush(r->file);
    if (r->size >= r->maxSize) LOG_Switch(r, r == &t.a ? &t.b : &t.a);
}

const char* LOG_FileName(const char* path) {
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

char* StrToLower(char* text) {
    if (!text) return nullptr;
    for (char* p = text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return text;
}

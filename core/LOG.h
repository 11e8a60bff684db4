// The trace log of the session component's modules.
//
// Modules write developer trace lines with LOG_Print. Nothing in the
// component opens a trace file, so by default every call returns at once;
// a build or a test that wants traces sets them up with LOG_Setup and
// LOG_Open. Two files then alternate: when the current one reaches its
// maximum size the writer switches to the other, which is emptied first if
// it too had reached its maximum.
//
// Line format: level name, local time stamp "Y/M/D h:m:s.", milliseconds,
// a blank, the message (at most 255 characters), the line end.
//
// The level and source of the next line are per thread: a caller sets them
// just before its LOG_Print and they stay with that line whatever other
// threads write meanwhile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct LogFileRecord {
    std::string path;
    std::FILE* file = nullptr;
    uint32_t maxSize = 0;
    uint32_t size = 0;  // bytes in the file
};

struct LogSettings {
    int enabled = 0;  // files are opened only when 1
    std::string pathA;
    std::string pathB;
    uint32_t maxSizeA = 1024 * 1024;
    uint32_t maxSizeB = 1024 * 1024;
    std::string lineEnd = "\n";
};

// Level used by the component's own trace lines.
inline constexpr int LOG_LEVEL_TRACE = 8;

// Takes the settings (copied) and the two file records' paths and sizes from
// them; nullptr closes both files and forgets the settings.
void LOG_Setup(const LogSettings* settings);
LogFileRecord* LOG_RecordA();
LogFileRecord* LOG_RecordB();

// With a record: 0 when it is or was opened in `mode` (positioned at its
// end, size = the file's length), -2 when the file cannot be opened.
// Without one: opens every record not yet open and returns the number of open
// records minus 2. -1 when there are no settings or they are not enabled.
// The first record opened becomes the current one.
int LOG_Open(LogFileRecord* record, const char* mode);
// Closes that record's file, or every record's file, and resets the size;
// closing the current record leaves no current record.
void LOG_Close(LogFileRecord* record);
// When both have open files: closes `other`, reopens it appending ("ab+")
// while its size is below its maximum, else emptied ("wb+"), and makes it
// the current record.
void LOG_Switch(LogFileRecord* current, LogFileRecord* other);

// Level (1 emergency ... 5 warning; others print a blank) and source of the
// calling thread's next line. The level goes back to 0 after each line.
void LOG_SetLevel(int level);
void LOG_SetSource(const char* file, int line);

void LOG_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The part of a path after its last "/" or "\"; the whole path without one.
const char* LOG_FileName(const char* path);
// Changes A-Z to a-z in place and returns the text; nullptr for none.
char* StrToLower(char* text);

// The trace call of modules whose lines serve only as step labels: discards
// its arguments.
inline void LogDiscard(const char*, ...) {}

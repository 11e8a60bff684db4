// The texts a camera answers with, read into records: the status table, the
// event list, the preset list and the lines of a search by time. Every
// reader is bounded: it reads at most `length` bytes (and stops at a zero),
// keeps to its tables' sizes and skips what does not have its fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kCameraStatusChannels = 16;

struct CameraStatusTable {
    std::array<int, kCameraStatusChannels> status{}, bitrate{}, fps{};
};
// Lines split at "\n", counted from 1: line 2 the status values, line 12
// the bit rates, line 13 the frame rates; each a comma list of at most 16
// decimal values (missing values are 0).
CameraStatusTable ParseCameraStatus(const char* text, std::size_t length);

struct CameraEvent {
    std::string channel, type, index, time;
};
// The first line is skipped; the second is a comma list of items
// "channel:type:index:time:". At most `count` items are read; an item
// without all four fields (each ended by ':') is skipped.
std::vector<CameraEvent> ParseCameraEvents(const char* text, std::size_t length, int count);

struct CameraPreset {
    std::string id, name;
};
// Comma list of "id:name" items; an item without ':' is skipped.
std::vector<CameraPreset> ParseCameraPresets(const std::string& text);

struct CameraRecordedLine {
    int channel = 0;
    int64_t begin = 0, end = 0;  // seconds since 1970, UTC
    std::string range;           // empty when the line has none
};
// Lines end with "\r\n"; the first is skipped; each further line holds
// channel, begin year, month, day, hour, minute, second, end year ... second
// and a range text, separated by ':'. A line with fewer than the 13 numbers
// ends the list; at most `maxLines` lines are read.
std::vector<CameraRecordedLine> ParseCameraRecordedLines(const char* text, std::size_t length, int maxLines);

// Seconds since 1970 of a UTC date and time (proleptic Gregorian calendar).
int64_t CameraUtcSeconds(int year, int month, int day, int hour, int minute, int second);
// "%04d:%02d:%02d:%02d:%02d:%02d" of a UTC time.
std::string CameraTimeText(int64_t seconds);

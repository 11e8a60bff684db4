// The AVI maker: turns the video frames of receive caches into AVI export
// files, one output slot per channel, all written by one thread
// (AVIMaker_MainThread) through the AVI file writer (AviFile.h).
//
// A slot reads its cache as a second reader; the owner sets an output
// (folder, name, size limit) and optionally an end time, and learns the end
// of the output from exactly one end notice (below) sent to its message
// module with the 4-byte user value as payload. AVIMaker_Finish ends an
// output and keeps its files; AVIMaker_Release of a slot still writing
// deletes them.
//
// Free space: more than 10 MiB must be free in the output folder, read
// before the first write into it and then once its outputs together wrote
// a quarter of what lay above those 10 MiB at the last reading (at most
// 4 MiB), or once the reading is older than a second.
//
// Audio: each audio buffer's format is read from the buffer itself (its
// codec word and frame tag header) and written after the video frame taken
// before it; the AAC configuration is remembered from the buffers that
// carry it. Sound of a codec the file cannot store is left out; the
// pictures go on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "session/media/AviFile.h"

// End notices.
inline constexpr uint16_t AVIMAKER_ENDED = 0x1F01;           // ended normally, file complete
inline constexpr uint16_t AVIMAKER_REFUSED = 0x1F02;         // a write was refused (an earlier frame)
inline constexpr uint16_t AVIMAKER_SIZE_REACHED = 0x1F03;    // size limit where a split is refused
inline constexpr uint16_t AVIMAKER_CANNOT_OPEN = 0x1F04;     // a split file could not be opened
inline constexpr uint16_t AVIMAKER_FORMAT_CHANGED = 0x1F05;  // format change where a split is refused
inline constexpr uint16_t AVIMAKER_WRITE_FAILED = 0x1F06;    // a write or the close failed (files kept)
inline constexpr uint16_t AVIMAKER_NO_FILE = 0x1F07;         // ended before any file was created
inline constexpr uint16_t AVIMAKER_DISK_FULL = 0x1F08;       // 10 MiB or less free (file closed, kept)
inline constexpr uint16_t AVIMAKER_DURATION_REACHED = 0x1F09;

// Not an end: the cache's writer moved the slot's reader on to the next key
// frame (the disk is slower than the stream); payload the user value and
// the number of such moves since the last notice (4 bytes each).
inline constexpr uint16_t AVIMAKER_SKIPPED = 0x1F0A;

inline constexpr uint64_t AVIMAKER_MIN_FREE_BYTES = 10ull * 1024 * 1024;

// Reference counted; the first call's slot count holds. Needs the media
// pools (MPM_InitMemPoolMedia) of the caches it will read.
int AVIMaker_Init(int slots);
int AVIMaker_Shutdown();

// Takes a slot reading cache `cacheId` (reader priority 1 waits for the
// maker; 2, writer priority, moves a maker that falls behind on to the next
// key frame, never holding back the cache's writer) → slot, or -1.
int AVIMaker_Open(int cacheId, uint16_t ownerModule, uint32_t user, int orientation = 1);
int AVIMaker_SetEndTime(int slot, uint32_t seconds, uint32_t milliseconds);
// What the output's information chunk carries (before AVIMaker_SetOutput).
int AVIMaker_SetInformation(int slot, const AviFileInformation& information);
// Sets the output and starts it: 0, or -1 for a slot not in use. A size
// limit of 0 or above 2^31 bytes becomes 2^31.
int AVIMaker_SetOutput(int slot, const char* folder, const char* name, uint64_t sizeLimit);
int AVIMaker_Finish(int slot);
int AVIMaker_GetLastFrameTime(int slot, uint32_t* seconds, uint32_t* milliseconds);
int AVIMaker_Release(int slot);

// The free bytes of a folder for the caller, false when they cannot be
// read (default: the file system's count). Tests hand in a fuller disk.
using AviMakerFreeSpace = std::function<bool(const std::string& folder, uint64_t* freeBytes)>;
void AVIMaker_SetFreeSpaceProbe(AviMakerFreeSpace probe);

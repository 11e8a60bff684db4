// The AVI file writer's table of outputs: each entry one export output (a
// first file and its split files) written through the shared AVI export
// writer (player/engine/AviExportFile.h), addressed by its index.
//
// Results are the writer's (AVI_WRITTEN, AVI_DROPPED, AVI_REFUSED, ...).
// Split files are numbered from 1 ("%s%s_%d.avi"). Any thread may call; an
// entry's writes are serialised by the writer, the table by its own lock.
#pragma once

#include <cstdint>

#include "player/engine/AviExportFile.h"

// Flags of AviFile_Create: end the output instead of splitting it.
inline constexpr unsigned AVIFILE_REFUSE_FORMAT_SPLIT = AVI_END_ON_FORMAT;
inline constexpr unsigned AVIFILE_REFUSE_SIZE_SPLIT = AVI_END_ON_SIZE;
inline constexpr unsigned AVIFILE_REFUSE_DURATION_SPLIT = AVI_END_ON_DURATION;

// What the information chunk carries and how a followed stream is split;
// an entry created without it carries zone 0, summer 0 and no digest.
struct AviFileInformation {
    uint16_t timeZone = 0;
    uint16_t summerTime = 0;
    bool digest = false;
    bool splitOnTimeJump = false;
    // Index entries a file of the output is expected to take (a copy of a
    // known time range): its index is sized for them at once instead of
    // growing in a dozen steps. 0 when not known.
    uint32_t expectedEntries = 0;
};

// Reference counted; the first call's count of entries holds (10 when 0).
int AviFile_Init(int count);
// The last call closes every output still open.
int AviFile_Shutdown();

// Opens "<folder><name>.avi" (three attempts 500 ms apart) → entry index;
// -1 when width or height is 0, the codec is not 257, 259, 260 or -1, or no
// entry is free; -3 when the file cannot be created. The picture size of
// the file is read from its key frames.
int AviFile_Create(const char* folder, const char* name, int codec, int frameRate, int width, int height,
                   uint64_t sizeLimit, uint32_t durationLimit, unsigned flags,
                   const AviFileInformation* information = nullptr);
int AviFile_WriteVideo(int index, const uint8_t* data, uint32_t length, int key, int codec, int width,
                       int height, uint32_t seconds, uint32_t milliseconds);
int AviFile_WriteAudio(const uint8_t* data, int index, uint32_t length, int codec, int channels,
                       int sampleRate, int bitsPerSample, const uint8_t* config, uint32_t configLength);
// Finishes the output and frees the entry: 0, -1 for a free entry, -5 when
// the index or header could not be written (the file is closed at its last
// whole chunk all the same). An output that already ended is only freed.
int AviFile_Close(int index);
// Ends the output, deletes every file it created and frees the entry.
int AviFile_Abort(int index);
// No more fillers in this output.
int AviFile_StopFill(int index);

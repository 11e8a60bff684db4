// The writer of AVI export files (layout in AviLayout.h): one output of one
// recorded channel, as one file or, after splits, a first file "%s%s.avi"
// and further files "%s%s_%d.avi" numbered from 1.
//
// The writer reads the picture size from each key frame, drops everything
// until the first key frame of a file, fills gaps in the frame sequence at
// the nominal 30 frames a second with empty frames, stores audio in the
// layout its format needs, and at close appends "idx1" and writes the
// header into the 370 bytes kept free at the start. With the digest on,
// the file's MD5 is computed while it is written and stored in its
// AviTagChunk.
//
// Nothing written is lost: room for the index and the header is reserved
// past the last chunk as the file grows, and a write that fails (a full
// disk, a file size limit) cuts the file back to its last whole chunk and
// closes it with index, header and digest. Every file of an output stays
// unless the output is aborted.
//
// Threads: the write calls, Close and Abort are serialised by the writer's
// lock; StopFill may be called from any thread at any time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/engine/AviLayout.h"

// Results of the write calls.
inline constexpr int AVI_WRITTEN = 0;            // written (or, GSM, held for its pair)
inline constexpr int AVI_DROPPED = 1;            // not written: no key frame yet, or no size readable
inline constexpr int AVI_REFUSED = -1;           // bad arguments, an earlier frame, a format not storable
inline constexpr int AVI_FORMAT_CHANGED = -2;    // a format change ended the output (AVI_END_ON_FORMAT)
inline constexpr int AVI_CANNOT_OPEN = -3;       // a file could not be created; the output has ended
inline constexpr int AVI_SIZE_REACHED = -4;      // the size limit ended the output (AVI_END_ON_SIZE)
inline constexpr int AVI_WRITE_FAILED = -5;      // a write failed; the output has ended
inline constexpr int AVI_DURATION_REACHED = -7;  // the duration limit ended the output

// Causes that end the output instead of starting a further file.
inline constexpr unsigned AVI_END_ON_FORMAT = 1;
inline constexpr unsigned AVI_END_ON_SIZE = 2;
inline constexpr unsigned AVI_END_ON_DURATION = 4;

struct AviExportOptions {
    std::string folder;  // pasted in front of the name as given (ends with '/')
    std::string name;
    uint64_t sizeLimit = AVI_MAX_FILE_SIZE;  // at most AVI_MAX_FILE_SIZE
    uint32_t durationLimit = 0;              // seconds a file may span; 0: none
    unsigned endOn = 0;                      // AVI_END_ON_*
    uint16_t timeZone = 0;
    uint16_t summerTime = 0;
    bool digest = false;
    // A recording that follows a stream rather than an export of a time
    // range: a jump of the stamps backwards (a seek) or more than
    // AVI_MAX_GAP_MS forward (a gap) starts the next file instead of being
    // refused or filled.
    bool splitOnTimeJump = false;
    // Index entries each file is expected to take (0: not known), so that
    // its index is sized at once; more still fit.
    uint32_t expectedEntries = 0;
    // Waits between the three attempts to create a file (500 ms apart);
    // tests hand in one that returns at once.
    std::function<void(std::chrono::milliseconds)> retryWait;
    // Writes `n` bytes at `offset` of the file `fd`: the bytes written, or -1
    // with errno (default pwrite). Tests hand in a disk that fills up.
    std::function<long(int fd, const uint8_t* data, size_t n, uint64_t offset)> write;
};

// A file holds at most this many index entries (8 MiB of index); the next
// key frame then starts the next file.
inline constexpr size_t AVI_MAX_INDEX_ENTRIES = 512 * 1024;
inline constexpr int64_t AVI_MAX_GAP_MS = 10'000;

class AviExportFile {
public:
    explicit AviExportFile(AviExportOptions options);
    // Closes the output when still open.
    ~AviExportFile();
    AviExportFile(const AviExportFile&) = delete;
    AviExportFile& operator=(const AviExportFile&) = delete;

    // Creates the first file: AVI_WRITTEN or AVI_CANNOT_OPEN.
    int Create();

    // One coded frame of MediaCodecId 257, 259 or 260 and its stamp.
    int WriteVideo(const uint8_t* data, uint32_t length, bool key, uint16_t codec, uint32_t seconds,
                   uint32_t milliseconds);
    // One audio frame (GSM: one or more 33-byte frames). `config` is the
    // AAC audio specific configuration (its first 2 bytes are stored).
    int WriteAudio(const uint8_t* data, uint32_t length, uint16_t codec, uint16_t channels,
                   uint32_t sampleRate, uint16_t bitsPerSample, const uint8_t* config = nullptr,
                   uint32_t configLength = 0);

    // Finishes the open file: AVI_WRITTEN, AVI_REFUSED when none is open,
    // AVI_WRITE_FAILED when the index or header could not be written.
    int Close();
    // Ends the output and deletes every file it created.
    void Abort();
    // No more fillers are written into this output.
    void StopFill();

    bool IsOpen() const;
    // Every file this output created, in order.
    std::vector<std::string> Files() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

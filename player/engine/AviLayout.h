// The fixed layout of an AVI export file, shared by its writer, its reader
// and the consistency check.
//
// One video stream and at most one audio stream in a RIFF AVI file whose
// header occupies the first 370 bytes (written last, when the file is
// closed): the header list at 12, the audio stream list at 212 when there is
// audio, a "JUNK" chunk carrying AviTagChunk, and the movi list at 358 with
// its first media chunk at 370. Every video frame chunk ("00dc") is followed,
// outside the chunk, by an 8-byte stamp (32-bit seconds since 1970 UTC,
// 32-bit milliseconds); a "00dc" of size 0 is a filler marking one frame
// period without a picture, with no stamp. "idx1" follows the movi list.
// All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline constexpr uint32_t AVI_HEADER_LIST_OFFSET = 12;
inline constexpr uint32_t AVI_HEADER_LIST_BYTES = 200;  // offsets 12 to 211
inline constexpr uint32_t AVI_AUDIO_LIST_OFFSET = 212;
inline constexpr uint32_t AVI_AUDIO_LIST_BYTES = 102;  // offsets 212 to 313, extra bytes behind
inline constexpr uint32_t AVI_MOVI_LIST_OFFSET = 358;
inline constexpr uint32_t AVI_MOVI_CODE_OFFSET = 366;
inline constexpr uint32_t AVI_FIRST_CHUNK_OFFSET = 370;
inline constexpr uint32_t AVI_STAMP_BYTES = 8;
inline constexpr uint32_t AVI_INDEX_ENTRY_BYTES = 16;
inline constexpr uint32_t AVI_NOMINAL_FRAME_RATE = 30;
inline constexpr uint32_t AVI_KEY_FRAME_FLAG = 0x10;
inline constexpr uint64_t AVI_MAX_FILE_SIZE = 0x80000000ull;

// Offsets a reader relies on inside the header.
inline constexpr uint32_t AVI_TOTAL_FRAMES_OFFSET = 48;
inline constexpr uint32_t AVI_WIDTH_OFFSET = 64;
inline constexpr uint32_t AVI_HEIGHT_OFFSET = 68;
inline constexpr uint32_t AVI_FRAME_RATE_OFFSET = 132;
inline constexpr uint32_t AVI_COMPRESSION_OFFSET = 188;
inline constexpr uint32_t AVI_AUDIO_EXTRA_SIZE_OFFSET = 312;

// The "JUNK" payload: tag, zone, summer flag, digest flag and the digest as
// 24 Base64 characters; the digest field lies 18 bytes behind "JUNK".
inline constexpr uint32_t AVI_TAG_DIGEST_FIELD = 18;  // from the start of "JUNK"
inline constexpr uint32_t AVI_TAG_DIGEST_CHARS = 24;
inline constexpr uint32_t AVI_TAG_MIN_DIGEST_PAYLOAD = 34;  // a payload that can hold the digest

struct AviTagChunk {
    uint16_t timeZone = 0;    // the recorder's time-zone index (51-zone numbering)
    uint16_t summerTime = 0;  // the recorder's summer-time flag, 0 or 1
    uint16_t digestFlag = 0;  // non-zero: the file carries a digest
    char digest[AVI_TAG_DIGEST_CHARS] = {};
};

// Four-character codes as the little-endian word they are stored as.
constexpr uint32_t AviFourCc(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

inline uint32_t AviGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t AviGet16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline void AviPut32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void AviPut16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The video four-character code of a MediaCodecId (257 "MJPG", 259 "XVID",
// 260 "H264"), 0 for any other; and back (0 for an unknown code).
uint32_t AviVideoFourCc(uint16_t codec);
uint16_t AviVideoCodecOf(uint32_t fourCc);

// How the writer stores one recorder audio codec.
enum class AviAudioPacking : uint8_t {
    AsReceived,
    G726Repack,     // first code word moved from the low to the high bits
    DropAacHeader,  // the first 9 bytes of every frame are not stored
    GsmPairs,       // two 33-byte frames in one 65-byte block
};
struct AviAudioFormat {
    uint16_t formatTag = 0;  // 0: the codec cannot be stored
    uint16_t extraBytes = 0;
    AviAudioPacking packing = AviAudioPacking::AsReceived;
};
AviAudioFormat AviAudioFormatOf(uint16_t codec);
// The MediaCodecId a player hands the audio of a file on with (G.726 by its
// bits per sample), 0 for a tag it cannot play.
uint16_t AviAudioCodecOfTag(uint16_t formatTag, uint16_t bitsPerSample);

// The file names of an export: "%s%s.avi" for the first file, "%s%s_%d.avi"
// for each further one (number from 1). The folder is pasted as given.
std::string AviExportFileName(const std::string& folder, const std::string& name, int number);

// Walks the top-level chunks of the first `length` bytes of a file (from 12,
// behind "RIFF", size, "AVI ") and gives the offset of the first chunk with
// `id` (for "LIST": the first list of type `listType`), or -1. Only chunks
// whose header lies inside the bytes are seen.
long AviFindTopChunk(const uint8_t* bytes, size_t length, uint32_t id, uint32_t listType = 0);

// Re-packs G.726 code words of `bits` (2 to 5) from first-code-word-in-the-
// low-bits to first-code-word-in-the-high-bits, in place, each code word
// keeping its own bit order (groups of `bits` bytes hold 8 code words; a
// short last group is re-packed as if padded with zero bytes). AviUnpackG726
// is the reverse.
void AviRepackG726(uint8_t* data, size_t length, int bits);
void AviUnpackG726(uint8_t* data, size_t length, int bits);

// GSM 06.10: two 33-byte frames as one 65-byte block of format 0x31 (the
// bit packing of the WAV49 layout), and a block back into its two frames.
inline constexpr size_t AVI_GSM_FRAME_BYTES = 33;
inline constexpr size_t AVI_GSM_BLOCK_BYTES = 65;
void AviGsmPackPair(const uint8_t* first, const uint8_t* second, uint8_t* block);
void AviGsmSplitBlock(const uint8_t* block, uint8_t* first, uint8_t* second);

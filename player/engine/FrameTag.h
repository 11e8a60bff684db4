// Frame tag header: a small tagged header in front of an audio frame that
// carries the frame's format with it (codec, channels, sample rate, bits,
// codec configuration). A media buffer whose codec is FRAME_TAG_CODEC
// begins with one; the real codec is the header's value.
//
// Wire layout (little-endian): "BRNT", 16-bit N (= header length - 6),
// 16-bit value, then items of type (1 byte), length (1 byte), value. The
// frame's payload starts right behind the header, at the header length.
#pragma once

#include <cstddef>
#include <cstdint>

// Codec of a media buffer that begins with a frame tag header.
inline constexpr int FRAME_TAG_CODEC = 254;

// Item types and the lengths they must have.
inline constexpr uint8_t FRAME_TAG_CHANNELS = 1;     // 2 bytes
inline constexpr uint8_t FRAME_TAG_SAMPLE_RATE = 2;  // 4 bytes
inline constexpr uint8_t FRAME_TAG_BITS = 3;         // 2 bytes
inline constexpr uint8_t FRAME_TAG_PARAM_A = 4;      // 1 byte
inline constexpr uint8_t FRAME_TAG_PARAM_B = 5;      // 1 byte
inline constexpr uint8_t FRAME_TAG_CONFIG = 6;       // 4 bytes, zero-padded

// The parsed form; every field is -1 when its item is absent. The two
// parameters are one byte on the wire; they are held wider so that a
// parameter of 255 stays apart from "absent".
struct FrameTagItems {
    int16_t value = -1;         // MediaCodecId of the audio
    int32_t headerLength = -1;  // total bytes, tag, length and value included
    int32_t sampleRate = -1;
    int16_t channels = -1;
    int16_t bitsPerSample = -1;
    int16_t paramA = -1;
    int16_t paramB = -1;
    int16_t configLength = -1;        // compose: 0 to 4 bytes; parse: the item's length (4)
    const uint8_t* config = nullptr;  // compose: the bytes; parse: points into the parsed data
};

// Writes the header for the fields that are not -1, items in type order,
// and sets items.headerLength. -1 when the capacity is below 8 or below
// what the next item needs (the header is then only partly written), or
// when a configuration is longer than 4 bytes or missing.
int ComposeFrameTagHeader(FrameTagItems& items, uint8_t* buffer, size_t capacity);

// Reads a header from the `length` bytes at `data`. 0 with `items` filled;
// -1 when the data does not begin with "BRNT" (a raw frame); -2 when the
// header is malformed: shorter than 8 bytes, N reaching past `length`, an
// item running past N, or an item of types 1 to 6 with another length.
// Unknown item types are skipped by their length.
int ParseFrameTagHeader(FrameTagItems& items, const uint8_t* data, size_t length);

// The recorded picture of a channel at a time, as a recorder hands it over
// on its video port: what the workstation fetches as the picture of an
// event that the recorder itself did not send one for.
//
// The workstation sends a session command (class 0, code 41) whose data is
// the command block below; the recorder answers the command with the reply
// block and, when it found a picture, announces one block transfer
// (classes 9 to 11) tagged with the command's tag, holding the picture
// block: one coded key frame (the one at or before the asked time) and its
// time. Every integer is little-endian.
//
//   command (16 bytes): u32 0xA003, u32 time (UTC seconds), u16 channel id,
//     u16 tag (the transfer's tag), u32 0
//   reply (16 bytes): u32 result (0 the block follows, 1 no recording at
//     that time, 2 unknown channel), u32 frame seconds, u16 frame
//     milliseconds, u16 tag, u32 length of the block that follows
//   picture block: a 24-byte header, u32 0x43495052 ("RPIC"), u16 header
//     length (24), u16 codec (MEDIA_CODEC_*), u32 frame seconds, u16 frame
//     milliseconds, u16 channel id, u16 width, u16 height (as the recorder
//     knows them; the decoder has the last word), u32 frame length; then the
//     coded frame, exactly that long and nothing after it.
//
// The parsers read only the bytes they are given and refuse what does not
// hold together; a block is never larger than RECORDED_PICTURE_MAX_BLOCK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t RECORDED_PICTURE_COMMAND = 0xA003;
inline constexpr std::size_t RECORDED_PICTURE_COMMAND_LENGTH = 16;
inline constexpr std::size_t RECORDED_PICTURE_REPLY_LENGTH = 16;
inline constexpr uint32_t RECORDED_PICTURE_MAGIC = 0x43495052;
inline constexpr std::size_t RECORDED_PICTURE_HEADER_LENGTH = 24;
// The largest picture block a workstation takes (8 MiB).
inline constexpr uint32_t RECORDED_PICTURE_MAX_BLOCK = 8u << 20;

enum RecordedPictureResult : uint32_t {
    RECORDED_PICTURE_FOUND = 0,
    RECORDED_PICTURE_NONE = 1,             // no recording at that time
    RECORDED_PICTURE_UNKNOWN_CHANNEL = 2,  // the recorder has no such channel
};

struct RecordedPictureCommand {
    uint32_t time = 0;  // UTC seconds
    uint16_t channel = 0;
    uint16_t tag = 0;
};

struct RecordedPictureReply {
    uint32_t result = RECORDED_PICTURE_NONE;
    uint32_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t tag = 0;
    uint32_t blockLength = 0;
};

struct RecordedPictureBlock {
    uint16_t codec = 0;  // MEDIA_CODEC_JPEG, _MPEG4 or _H264
    uint32_t seconds = 0;
    uint16_t milliseconds = 0;
    uint16_t channel = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    const uint8_t* frame = nullptr;  // into the parsed bytes
    uint32_t frameLength = 0;
};

void RecordedPictureComposeCommand(const RecordedPictureCommand& c,
                                   uint8_t out[RECORDED_PICTURE_COMMAND_LENGTH]);
// False for anything but a whole command block (at least 16 bytes, the
// command word first).
bool RecordedPictureParseCommand(const uint8_t* data, std::size_t length, RecordedPictureCommand* out);

void RecordedPictureComposeReply(const RecordedPictureReply& r, uint8_t out[RECORDED_PICTURE_REPLY_LENGTH]);
// False when fewer than 16 bytes are given.
bool RecordedPictureParseReply(const uint8_t* data, std::size_t length, RecordedPictureReply* out);

// The header and the frame as one block (`frame`, `frameLength` of the
// record are the frame to copy).
std::vector<uint8_t> RecordedPictureComposeBlock(const RecordedPictureBlock& b);
// False unless the bytes are one whole block: its magic and header length,
// a known codec, milliseconds below 1000, a frame of at least one byte
// ending exactly where the bytes end, at most RECORDED_PICTURE_MAX_BLOCK in
// all. On success `out->frame` points into `data`.
bool RecordedPictureParseBlock(const uint8_t* data, std::size_t length, RecordedPictureBlock* out);

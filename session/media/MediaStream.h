// What a recorder's media stream carries through the media pools, and the
// stream command that asks a recorder for one.
//
// The media words of frames and blocks are named in core/MediaWords.h; the
// helpers below read and set them.
//
// The stream command (0xA001) goes to the recorder as the data of a session
// command (0x1903); the recorder answers with a reply block whose fields sit
// at fixed offsets of the client's command answer (0x1908), as laid out by
// MediaStreamReply below.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/MPM.h"
#include "core/MediaWords.h"

inline uint32_t MediaFrameSeconds(const VideoFrameRecord* f) {
    return f->mediaWord[MPM_FRAME_WORD_SECONDS];
}
inline uint32_t MediaFrameMilliseconds(const VideoFrameRecord* f) {
    return f->mediaWord[MPM_FRAME_WORD_MILLIS];
}
inline uint16_t MediaFrameChannel(const VideoFrameRecord* f) {
    return static_cast<uint16_t>(f->mediaWord[MPM_FRAME_WORD_CHANNEL]);
}
inline uint16_t MediaFrameCodec(const VideoFrameRecord* f) {
    return f->firstBlock ? static_cast<uint16_t>(f->firstBlock->mediaWord[MPM_BLOCK_WORD_CODEC]) : 0;
}
inline void MediaFrameSetInfo(VideoFrameRecord* f, uint32_t seconds, uint32_t milliseconds,
                              uint16_t channel) {
    f->mediaWord[MPM_FRAME_WORD_SECONDS] = seconds;
    f->mediaWord[MPM_FRAME_WORD_MILLIS] = milliseconds;
    f->mediaWord[MPM_FRAME_WORD_CHANNEL] = channel;
}

// The frame type of a frame that depends on others; a key frame is
// MPM_KEY_FRAME (1).
inline constexpr uint8_t MEDIA_FRAME_OTHER = 17;

// ---------------------------------------------------------------- stream command 0xA001

inline constexpr uint32_t MEDIA_STREAM_COMMAND = 0xA001;
inline constexpr uint32_t MEDIA_STREAM_PLAYBACK = 1;  // a playback group's channel
inline constexpr uint32_t MEDIA_STREAM_LIVE = 2;
inline constexpr uint16_t MEDIA_STREAM_COMMAND_LENGTH = 20;

// The command block (little-endian, 20 bytes).
struct MediaStreamCommand {
    uint32_t command;  // MEDIA_STREAM_COMMAND
    uint32_t type;     // MEDIA_STREAM_LIVE or MEDIA_STREAM_PLAYBACK
    uint32_t group;    // 0 live
    uint32_t userData;
    uint16_t channel;
    uint16_t reserved;
};
static_assert(sizeof(MediaStreamCommand) == 20);

// The recorder's reply block (16 bytes, little-endian): u32 result, u32
// group, u32 user data, u16 memory id, u16 channel. The command answer
// (0x1908) carries it from byte 16, so its fields sit at 16 (result), 20
// (group), 24 (user data), 28 (memory id) and 30 (channel) of the answer.
inline constexpr uint16_t MEDIA_STREAM_REPLY_LENGTH = 16;
inline constexpr std::size_t MEDIA_STREAM_ANSWER_DATA = 16;  // where the reply block sits in 0x1908

struct MediaStreamReply {
    uint32_t result = 0;  // 0 accepted
    uint32_t group = 0;
    uint32_t userData = 0;
    uint16_t memoryId = 0;  // the recorder's stream object (its registered channel)
    uint16_t channel = 0;
};
static_assert(sizeof(MediaStreamReply) == MEDIA_STREAM_REPLY_LENGTH);

inline bool MediaStreamParseCommand(const uint8_t* data, uint32_t length, MediaStreamCommand* out) {
    if (length < 18) return false;
    MediaStreamCommand c{};
    std::memcpy(&c, data, length < sizeof c ? length : sizeof c);
    if (c.command != MEDIA_STREAM_COMMAND) return false;
    *out = c;
    return true;
}

inline void MediaStreamComposeReply(const MediaStreamReply& r, uint8_t out[MEDIA_STREAM_REPLY_LENGTH]) {
    std::memcpy(out, &r.result, 4);
    std::memcpy(out + 4, &r.group, 4);
    std::memcpy(out + 8, &r.userData, 4);
    std::memcpy(out + 12, &r.memoryId, 2);
    std::memcpy(out + 14, &r.channel, 2);
}

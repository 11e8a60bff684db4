// What the media words of the media pools' units carry (MPM.h), as every
// writer of a media cache sets them and every reader reads them. The memory
// channels carry a video frame's words 0 to 7 and its first block's word 0
// across the network, so a recorder and the workstation agree through them.
#pragma once

#include <cstdint>

// Video frame record (VideoFrameRecord::mediaWord).
inline constexpr int MPM_FRAME_WORD_SECONDS = 0;  // frame time: seconds since 1970-01-01 UTC
inline constexpr int MPM_FRAME_WORD_MILLIS = 1;   // and its milliseconds (0-999)
inline constexpr int MPM_FRAME_WORD_CHANNEL = 2;  // the recorder channel (1 and up)
inline constexpr int MPM_FRAME_WORD_CODEC = 3;    // the codec, as the first block's word
inline constexpr int MPM_FRAME_WORD_WIDTH = 4;    // picture size when the writer knows it, else 0
inline constexpr int MPM_FRAME_WORD_HEIGHT = 5;

// Video and audio blocks (MediaBlock::mediaWord).
inline constexpr int MPM_BLOCK_WORD_CODEC = 0;  // the codec of the block's data
// An audio unit's first block: the time of its first sample, on its
// writer's clock (a recorder's stream: UTC, as its video frames), when the
// writer knows it. Sent across the network with the unit.
inline constexpr int MPM_AUDIO_WORD_SECONDS = 1;
inline constexpr int MPM_AUDIO_WORD_MILLIS = 2;

// The codec numbering the recorders, the session component and the player
// share (a block's codec word): video below, audio 128 to 159.
using MediaCodecId = uint32_t;
inline constexpr MediaCodecId MEDIA_CODEC_JPEG = 257;
inline constexpr MediaCodecId MEDIA_CODEC_MPEG4 = 259;
inline constexpr MediaCodecId MEDIA_CODEC_H264 = 260;

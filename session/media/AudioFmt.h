// Audio format records of the recorders and their playback codecs.
//
// Kept to what the session control core and the media frame tunnel use so
// far: reference-counted start and stop (the first start creates, later
// starts only count, the last stop destroys) and the bookkeeping of slots,
// servers and links.
#pragma once

#include <cstdint>

// The recorders' audio format record (40 bytes).
struct AudioFormat {
    uint32_t codec;
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t bitsPerSample;
    uint32_t blockSize;
    uint32_t bitRate;
    uint32_t reserved[4];
};
static_assert(sizeof(AudioFormat) == 40);
inline constexpr uint32_t kAudioCodecPcmu = 129;
inline constexpr uint32_t kAudioCodecPcma = 130;
// Maps recorder codec ids to the codec used for playback.
void AudioFmt_MapCodec(AudioFormat* format);
// Fills a missing sample rate, block size and bits per sample.
void AudioFmt_FillDefaults(AudioFormat* format);

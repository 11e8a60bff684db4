// The audio vocabulary of the session component: codec names to codec ids,
// the recorders' own codec ids mapped to those the talk-back encoders
// serve, per-codec format defaults, the PCM bytes that make one packet, and
// the sample encoders and decoders (the engine's, player/engine/AudioSample).
#pragma once

#include <cstdint>

#include "player/engine/AudioSample.h"

// The recorders' audio format record (40 bytes); `blockSize` is the number
// of encoded bytes per packet.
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

// "PCMU" → 129 ... "GSM" → 150; -1 for any other text (case counts).
int AudioFmt_FromName(const char* name);
// Rewrites a recorder's own codec id to the one the talk-back encoders
// serve (with the packet size and bits it implies); other ids stay.
void AudioFmt_MapCodec(AudioFormat* format);
// Fills channel count, sample rate and bits per sample where they are 0:
// 0, or -1 for ids outside 128..157 (nothing changed).
int AudioFmt_FillDefaults(AudioFormat* format);
// The 16-bit PCM bytes that encode into one packet of `packetBytes`; 0 for
// codecs without a sample encoder.
int AudioFmt_PcmBytes(int packetBytes, int codec);

// The format of one audio buffer of the media pools (codec id, rate,
// channels, bits, where its payload starts and, for AAC, the codec
// configuration): 0, or -1 for a buffer kind it does not know.
int AudioFmt_FromFrame(AudioFrameFormat* format, const AudioBuffer& buffer);

// Encodes 16-bit mono PCM (see AudioSampleEncode): bytes written.
int Audio_EncodeSamples(SampleEncoderState* state, int outputCapacity, uint8_t* output, int codec,
                        const uint8_t** input, int* inputBytes, int channelMode);
// Decodes to 16-bit PCM (see AudioSampleDecode); 144 and 148 are MS ADPCM
// blocks in channel mode 2 only: PCM bytes written.
int Audio_DecodeSamples(int outputCapacity, SampleDecoderState* state, uint8_t* output, int codec,
                        const uint8_t** input, int* inputBytes, int channelMode);

// Audio sample decoders: the recorders' narrow-band codecs to 16-bit linear
// PCM (little-endian, channels interleaved), and the format of one audio
// buffer of the media pools (codec, rate, channels, where its payload
// starts).
//
// Served here: G.711 mu-law and A-law, G.726 at 40, 32, 24 and 16 kbit/s in
// both bit packings, IMA ADPCM (blocks, and headerless mono), MS ADPCM
// blocks and plain PCM. AAC, MPEG audio layer 2 and GSM go through the codec
// glue (COD.h); for AAC only its header is read here.
//
// A decoder never writes past the room it is given; input that does not fit
// stays for the next call, which resumes at the next unread byte.
#pragma once

#include <cstdint>

// Audio codec ids (MediaCodecId) the decoders and the audio output know.
inline constexpr int AUDIO_CODEC_MULAW = 129;
inline constexpr int AUDIO_CODEC_ALAW = 130;
inline constexpr int AUDIO_CODEC_G726_40 = 133;  // low bits first
inline constexpr int AUDIO_CODEC_G726_32 = 134;
inline constexpr int AUDIO_CODEC_G726_24 = 135;
inline constexpr int AUDIO_CODEC_G726_16 = 136;
inline constexpr int AUDIO_CODEC_AAC = 138;
inline constexpr int AUDIO_CODEC_ADPCM_40 = 139;  // high bits first
inline constexpr int AUDIO_CODEC_ADPCM_32 = 140;
inline constexpr int AUDIO_CODEC_ADPCM_24 = 141;
inline constexpr int AUDIO_CODEC_ADPCM_16 = 142;
inline constexpr int AUDIO_CODEC_IMA_ADPCM = 143;
inline constexpr int AUDIO_CODEC_MS_ADPCM_RAW = 144;
inline constexpr int AUDIO_CODEC_PCM = 145;
inline constexpr int AUDIO_CODEC_MPA = 146;
inline constexpr int AUDIO_CODEC_MS_ADPCM = 148;
inline constexpr int AUDIO_CODEC_GSM = 150;
inline constexpr int AUDIO_CODEC_AAC_B = 151;
inline constexpr int AUDIO_CODEC_IMA_HEADERLESS = 155;  // mono IMA, low nibble first (talk-back)
inline constexpr int AUDIO_CODEC_MPA_B = 156;
inline constexpr int AUDIO_CODEC_IMA_RAW = 159;  // headerless mono IMA ADPCM

// Input block size of MS ADPCM, whatever the channel count.
inline constexpr int MS_ADPCM_BLOCK_BYTES = 256;

// One audio buffer of the media pools: its bytes and its kind (a codec id
// of 128 to 159, or 254 when it begins with a frame tag header).
struct AudioBuffer {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    int kind = 0;
};

struct AudioFrameFormat {
    int32_t codec = 0;
    int32_t sampleRate = 0;
    uint16_t headerLength = 0;  // bytes before the payload
    uint16_t channels = 0;
    uint16_t payloadLength = 0;
    uint16_t bits = 0;  // bits per coded sample
    uint8_t flags[2] = {0, 0};
    uint8_t tagged = 0;         // 1 when the format came from a frame tag header
    int16_t configLength = -1;  // -1: no codec configuration
    uint8_t config[16] = {};    // all 0xFF when there is none (set by the parse)
};

// The per-stream decoder state, reset when a stream starts and carried from
// buffer to buffer.
struct SampleDecoderState {
    // ITU-T G.726 decoder, shared by every rate and packing.
    int32_t yl = 34816;
    int16_t yu = 544;
    int16_t dms = 0, dml = 0, ap = 0;
    int16_t a[2] = {0, 0};
    int16_t b[6] = {0, 0, 0, 0, 0, 0};
    int16_t pk[2] = {0, 0};
    int16_t dq[6] = {32, 32, 32, 32, 32, 32};
    int16_t sr[2] = {32, 32};
    int16_t td = 0;
    // Headerless IMA ADPCM.
    int16_t imaPredictor = 0;
    uint8_t imaIndex = 0;
    // Block codecs: input bytes of the current block not read yet (0: the
    // next input begins with a block header), and each channel's state.
    int32_t blockLeft = 0;
    int32_t blockSamples = 0;  // samples per channel still to come from this block
    struct Channel {
        int32_t predictor = 0, index = 0;  // IMA
        int32_t sample1 = 0, sample2 = 0;  // MS
        int32_t delta = 0, coeff1 = 0, coeff2 = 0;
    } channel[2];
};

// A codec's usual channel count, bits per coded sample and rate (all 0 for
// ids without them; AAC only says 1 bit, its rate comes with the stream).
struct AudioCodecDefaultsOf {
    uint16_t channels, bits;
    int32_t rate;
};
AudioCodecDefaultsOf AudioCodecDefaults(int codec);

// Fills `format` from the buffer: 0, or -1 when the kind is neither 128-159
// nor 254, or a tagged buffer's header cannot be read (the caller drops it).
int AudioFrameParse(const AudioBuffer& buffer, AudioFrameFormat& format);

// Decodes from `*input` (`*inputLeft` bytes) into `output` (room `outputRoom`
// bytes), advancing both input words by what was consumed; returns the
// output bytes written. Codecs without a decoder here write and consume
// nothing.
int AudioSampleDecode(uint8_t* output, int outputRoom, int codec, const uint8_t** input, int* inputLeft,
                      int channels, SampleDecoderState& state);

// Whether AudioSampleDecode serves this codec at this channel count.
bool AudioSampleDecodes(int codec, int channels);

// The encoders keep the same G.726 and IMA state as the decoders.
using SampleEncoderState = SampleDecoderState;

// Encodes 16-bit mono samples from `*input` (`*inputLeft` bytes) into
// `output`, never past `outputRoom` bytes, advancing both input words by
// what was consumed; returns the bytes written. G.711, G.726 at every rate
// in both packings (147 as 134), PCM; in channel mode 2 one two-channel IMA
// (143) or MS ADPCM (144) block per call, the mono input in both channels;
// in channel mode 1 headerless IMA (155). A group's short tail is padded
// with its last sample. Anything else writes and consumes nothing.
int AudioSampleEncode(uint8_t* output, int outputRoom, int codec, const uint8_t** input, int* inputLeft,
                      int channelMode, SampleEncoderState& state);
bool AudioSampleEncodes(int codec, int channelMode);

// An ADTS frame header → the two-byte AAC LC configuration, rate and
// channels; -1 without the sync word or with a frequency index above 12
// (the outputs are then left alone).
int AacParseAdts(const uint8_t* buffer, uint32_t length, uint8_t config[2], int32_t* rate,
                 uint16_t* channels);
// Two configuration bytes → rate and channels; -1 for a frequency index
// above 12.
int AacParseConfig(const uint8_t config[2], int32_t* rate, uint16_t* channels);

// Single-sample expansions (G.711).
int16_t AudioMulawToLinear(uint8_t code);
int16_t AudioAlawToLinear(uint8_t code);

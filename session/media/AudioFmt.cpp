#include "session/media/AudioFmt.h"

#include <cstring>

namespace {

struct AudioFmtName {
    const char* name;
    int id;
};

constexpr AudioFmtName kAudioFmtNames[] = {
    {"PCMU", 129},     {"PCMA", 130},     {"G722", 131},     {"G723", 132},     {"G726_40", 133},
    {"G726_32", 134},  {"G726_24", 135},  {"G726_16", 136},  {"G729", 137},     {"AAC", 138},
    {"ADPCM_40", 139}, {"ADPCM_32", 140}, {"ADPCM_24", 141}, {"ADPCM_16", 142}, {"IMA_ADPCM", 143},
    {"MS_ADPCM", 144}, {"PCM", 145},      {"MPA", 146},      {"GSM", 150},
};

}  // namespace

int AudioFmt_FromName(const char* name) {
    if (!name) return -1;
    for (const AudioFmtName& n : kAudioFmtNames)
        if (std::strcmp(n.name, name) == 0) return n.id;
    return -1;
}

int AudioFmt_FromFrame(AudioFrameFormat* format, const AudioBuffer& buffer) {
    if (!format) return -1;
    return AudioFrameParse(buffer, *format);
}

void AudioFmt_MapCodec(AudioFormat* format) {
    if (!format) return;
    auto set = [format](uint32_t codec, uint32_t packet, uint32_t bits) {
        format->codec = codec;
        format->blockSize = packet;
        format->bitsPerSample = bits;
    };
    switch (format->codec) {
        case 147:
            format->codec = 134;
            break;
        case 148:
            format->codec = 144;
            break;
        case 149:
        case 152:
        case 153:
        case 154:
            set(140, 80, 4);
            break;
        case 151:
            set(134, 1000, 4);
            format->sampleRate = 8000;
            break;
        case 156:
            set(155, 2048, 4);
            break;
        case 157:
            set(150, 33, 0);
            break;
        default:
            break;
    }
}

int AudioFmt_FillDefaults(AudioFormat* format) {
    if (!format || format->codec < 128 || format->codec > 157) return -1;
    const AudioCodecDefaultsOf d = AudioCodecDefaults(static_cast<int>(format->codec));
    if (!format->channels) format->channels = d.channels;
    if (!format->sampleRate) format->sampleRate = static_cast<uint32_t>(d.rate);
    if (!format->bitsPerSample) format->bitsPerSample = d.bits;
    return 0;
}

int AudioFmt_PcmBytes(int packetBytes, int codec) {
    const int n = packetBytes;
    switch (codec) {
        case 129:
        case 130:
            return 2 * n;
        case 133:
        case 139:
            return 16 * n / 5;
        case 134:
        case 140:
        case 155:
            return 4 * n;
        case 135:
        case 141:
            return 16 * n / 3;
        case 136:
        case 142:
            return 8 * n;
        // Blocks smaller than their header carry no samples at all.
        case 143:
            return n > 7 ? 2 * n - 14 : 0;
        case 144:
            return n > 12 ? 2 * n - 24 : 0;
        case 145:
            return n;
        case 150:
            return 320;
        default:
            return 0;
    }
}

int Audio_EncodeSamples(SampleEncoderState* state, int outputCapacity, uint8_t* output, int codec,
                        const uint8_t** input, int* inputBytes, int channelMode) {
    if (!state) return 0;
    return AudioSampleEncode(output, outputCapacity, codec, input, inputBytes, channelMode, *state);
}

int Audio_DecodeSamples(int outputCapacity, SampleDecoderState* state, uint8_t* output, int codec,
                        const uint8_t** input, int* inputBytes, int channelMode) {
    if (!state) return 0;
    if (codec == AUDIO_CODEC_MS_ADPCM_RAW || codec == AUDIO_CODEC_MS_ADPCM) {
        if (channelMode != 2) return 0;
        codec = AUDIO_CODEC_MS_ADPCM;
    }
    return AudioSampleDecode(output, outputCapacity, codec, input, inputBytes, channelMode, *state);
}

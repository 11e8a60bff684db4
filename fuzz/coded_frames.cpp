// Coded frames from a recorder through the codec glue as a decode worker
// takes them: the picture size read from a key frame's headers (taken only
// when the decoders can give such a picture), a block of exactly the size
// asked for, the decode converted to the size a reader wants (or the source
// size) and, when the picture does not fit, one more try with the size the
// glue asks for. Nothing may be written past a block: the library's
// converters are not instrumented, so a guard region behind each block is
// checked after each decode.
//
// Audio frames go through the glue's audio decoders (AAC, MPEG audio, GSM)
// into a block with a guard behind it, and through our sample decoders
// (the frame's format parsed as a tagged or plain buffer) with a small
// room, which they must keep to.
//
// Input: codec (byte: 0-2 video, 3-5 audio), options (byte: bit 0 a wanted
// size, bit 1 a live decoder, bit 2 stand-alone pictures; for audio the
// sample decoders' codec is 128 + options % 32, or a tagged buffer when bit 5
// of the size byte is set), wanted width and height (a byte each, 2 to 257;
// for audio the width is the sample decoders' room, then two bytes of AAC
// configuration), then frames, each a
// 16-bit little-endian length and its bytes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/MediaWords.h"
#include "fuzz/FuzzInput.h"
#include "player/engine/AudioSample.h"
#include "player/engine/COD.h"
#include "player/engine/FrameTag.h"
#include "player/engine/VideoPictureSize.h"

namespace {

// Pictures above this stay out of the run (the harness's memory, not a
// limit of the system).
constexpr uint64_t kMaxBlock = 32u << 20;
constexpr std::size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xEE;

struct CodecPair {
    uint32_t media;
    uint16_t decoder;
};
constexpr CodecPair kCodecs[] = {{MEDIA_CODEC_JPEG, COD_VIDEO_JPEG},
                                 {MEDIA_CODEC_MPEG4, COD_VIDEO_MPEG4},
                                 {MEDIA_CODEC_H264, COD_VIDEO_H264}};

constexpr uint16_t kAudioCodecs[] = {COD_AUDIO_AAC, COD_AUDIO_MPA, COD_AUDIO_GSM};
constexpr int kAudioRoom = 64 * 1024;

void AudioFrames(fuzz::Input& in, uint16_t type, uint8_t options, int room, bool tagged) {
    // An AAC decoder gets a configuration of two bytes from the input.
    const std::string_view config = in.Take(2);
    const int16_t slot = COD_OpenAudioDecoder(type, reinterpret_cast<const uint8_t*>(config.data()),
                                              static_cast<int>(config.size()));
    std::vector<uint8_t> out(kAudioRoom + kGuard);
    SampleDecoderState state;
    AudioFrameFormat format;
    while (in.Left() >= 2) {
        const std::size_t length = in.Byte() | static_cast<std::size_t>(in.Byte()) << 8;
        const std::string_view bytes = in.Take(length);
        const std::vector<uint8_t> frame(bytes.begin(), bytes.end());
        if (slot >= 0) {
            std::fill(out.begin() + kAudioRoom, out.end(), kGuardByte);
            int produced = kAudioRoom, rate = 0, channels = 0;
            COD_DecodeAudio(slot, frame.data(), static_cast<int>(frame.size()), out.data(), &produced, &rate,
                            &channels);
            FUZZ_CHECK(produced >= 0 && produced <= kAudioRoom && produced % 2 == 0);
            for (int i = kAudioRoom; i < static_cast<int>(out.size()); ++i) FUZZ_CHECK(out[i] == kGuardByte);
        }
        const AudioBuffer buffer{frame.data(), static_cast<uint32_t>(frame.size()),
                                 tagged ? FRAME_TAG_CODEC : 128 + options % 32};
        if (AudioFrameParse(buffer, format) != 0) continue;
        FUZZ_CHECK(format.headerLength + format.payloadLength <= frame.size());
        const uint8_t* at = frame.data() + format.headerLength;
        int left = format.payloadLength;
        for (int pass = 0; pass < 4096 && left > 0; ++pass) {
            std::fill(out.begin() + room, out.begin() + room + static_cast<int>(kGuard), kGuardByte);
            const int before = left;
            const int n =
                AudioSampleDecode(out.data(), room, format.codec, &at, &left, format.channels, state);
            FUZZ_CHECK(n >= 0 && n <= room && left >= 0 && left <= before);
            for (std::size_t i = 0; i < kGuard; ++i) FUZZ_CHECK(out[room + i] == kGuardByte);
            if (n == 0 && left == before) break;
        }
    }
    if (slot >= 0) COD_CloseVideoDecoder(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const int started = COD_Init(4);
    (void)started;
    fuzz::Input in(data, size);
    const uint8_t kind = in.Byte() % 6;
    if (kind >= 3) {
        const uint8_t options = in.Byte();
        const int room = 1 + in.Byte() * 16;
        const bool tagged = (in.Byte() & 0x20) != 0;
        AudioFrames(in, kAudioCodecs[kind - 3], options, room, tagged);
        return 0;
    }
    const CodecPair codec = kCodecs[kind];
    const uint8_t options = in.Byte();
    const int wantW = 2 + in.Byte(), wantH = 2 + in.Byte();
    const bool scaled = (options & 1) != 0;
    const int16_t slot = COD_OpenVideoDecoder(codec.decoder, (options & 2) != 0);
    FUZZ_CHECK(slot >= 0);
    int width = 0, height = 0;
    std::vector<uint8_t> block;
    while (in.Left() >= 2) {
        const std::size_t length = in.Byte() | static_cast<std::size_t>(in.Byte()) << 8;
        const std::string_view bytes = in.Take(length);
        const std::vector<uint8_t> frame(bytes.begin(), bytes.end());
        int w = 0, h = 0;
        Video_GetPictureSize(frame.data(), static_cast<uint32_t>(frame.size()),
                             static_cast<uint16_t>(codec.media), &w, &h);
        if (w <= 32768 && h <= 32768 && COD_PictureSizeAllowed(w, h)) {
            width = w;
            height = h;
        }
        uint64_t need =
            scaled ? uint64_t(wantW) * uint64_t(wantH) * 3 : uint64_t(width) * uint64_t(height) * 3;
        if (need == 0) continue;  // no size yet: the worker waits for a key frame
        for (int attempt = 0; attempt < 2 && need <= kMaxBlock; ++attempt) {
            // One block for the run, grown as needed; only its guard is
            // filled anew (filling megabytes per frame made runs slow).
            block.resize(need + kGuard);
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(need), block.end(), kGuardByte);
            int outSize = static_cast<int>(need), ow = 0, oh = 0, sw = 0, sh = 0;
            const int r = COD_DecodeVideoScaled(slot, frame.data(), static_cast<int>(frame.size()),
                                                block.data(), &outSize, &ow, &oh, (options & 4) ? 1 : 0,
                                                scaled ? wantW : 0, scaled ? wantH : 0, &sw, &sh);
            for (std::size_t i = need; i < block.size(); ++i) FUZZ_CHECK(block[i] == kGuardByte);
            if (r == COD_OUTPUT_TOO_SMALL) {
                FUZZ_CHECK(static_cast<uint64_t>(outSize) > need);
                need = static_cast<uint64_t>(outSize);
                if (!scaled) {
                    width = ow;
                    height = oh;
                }
                continue;
            }
            if (r == COD_DECODED) {
                FUZZ_CHECK(ow > 0 && oh > 0 && uint64_t(ow) * uint64_t(oh) * 3 <= need);
                if (scaled) FUZZ_CHECK(ow == wantW && oh == wantH);
                if (!scaled && sw > 0 && sh > 0) {
                    width = sw;
                    height = sh;
                }
            }
            break;
        }
    }
    COD_CloseVideoDecoder(slot);
    return 0;
}

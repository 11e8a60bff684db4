// Coded frames from a recorder through the codec glue as a decode worker
// takes them: the picture size read from a key frame's headers (taken only
// when the decoders can give such a picture), a block of exactly the size
// asked for, the decode converted to the size a reader wants (or the source
// size) and, when the picture does not fit, one more try with the size the
// glue asks for. Nothing may be written past a block: the library's
// converters are not instrumented, so a guard region behind each block is
// checked after each decode.
//
// Input: codec (byte), options (byte: bit 0 a wanted size, bit 1 a live
// decoder, bit 2 stand-alone pictures), wanted width and height (a byte
// each, 2 to 257), then frames, each a 16-bit little-endian length and its
// bytes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/MediaWords.h"
#include "fuzz/FuzzInput.h"
#include "player/engine/COD.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const int started = COD_Init(4);
    (void)started;
    fuzz::Input in(data, size);
    const CodecPair codec = kCodecs[in.Byte() % 3];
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

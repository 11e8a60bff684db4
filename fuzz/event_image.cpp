// An event image as a recorder or a stick brings it: the file, any bytes,
// named as one of the three kinds, is read by the player's reader and its
// picture decoded the way the player shows it (one frame, single-picture
// decoding, the output buffer grown to what the decoder asks within the
// pictures it allows).
//
// Input: byte 0 picks the kind (.p4i MPEG-4, .h4i H.264, .jpg JPEG); the
// rest is the file.
#include <cstdio>
#include <string>
#include <vector>

#include "core/MediaWords.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "player/engine/COD.h"
#include "player/engine/EventImageFile.h"

namespace {

struct Kind {
    const char* name;
    uint16_t codec;
    uint16_t decoder;
};
constexpr Kind kKinds[] = {
    {"event.p4i", MEDIA_CODEC_MPEG4, COD_VIDEO_MPEG4},
    {"event.h4i", MEDIA_CODEC_H264, COD_VIDEO_H264},
    {"event.jpg", MEDIA_CODEC_JPEG, COD_VIDEO_JPEG},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    COD_Init(4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto folder = fuzz::RunFolder("event_image");
    fuzz::Input in(data, size);
    const Kind& kind = kKinds[in.Byte() % 3];
    const std::string path = (folder / kind.name).string();
    const std::string_view bytes = in.Rest();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    FUZZ_CHECK(PlayerFileKindOf(path).imageCodec == kind.codec);
    EventImageFile image;
    std::string error;
    if (!image.Read(path, kind.codec, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(image.length == bytes.size() && image.data.size() == image.length + EVENT_IMAGE_SPARE_BYTES);
    // A decoder of its own for each picture, as the player's still picture
    // is decoded afresh.
    const int16_t slot = COD_OpenVideoDecoder(kind.decoder);
    if (slot < 0) return 0;
    static std::vector<uint8_t> picture(176 * 144 * 3);
    int out = static_cast<int>(picture.size()), w = 0, h = 0;
    int r = COD_DecodeVideo(slot, image.data.data(), static_cast<int>(image.length), picture.data(), &out, &w,
                            &h, 1);
    if (r == COD_OUTPUT_TOO_SMALL && out > 0 && out <= 4096 * 2160 * 3) {
        picture.resize(static_cast<std::size_t>(out));
        r = COD_DecodeVideo(slot, nullptr, 0, picture.data(), &out, &w, &h, 1);
    }
    if (r == COD_DECODED) FUZZ_CHECK(w > 0 && h > 0 && out <= static_cast<int>(picture.size()));
    COD_CloseVideoDecoder(slot);
    return 0;
}

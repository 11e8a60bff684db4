// The picture size read from the headers of a coded frame without decoding
// it (JPEG, MPEG-4, H.264), as frames arrive from recorders.
#include <vector>

#include "fuzz/FuzzInput.h"
#include "player/engine/VideoPictureSize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    static const uint16_t kCodecs[] = {257, 259, 260, 258};
    const uint16_t codec = kCodecs[in.Byte() % 4];
    const std::vector<uint8_t> frame(in.Here(), in.Here() + in.Left());
    int width = -1, height = -1;
    Video_GetPictureSize(frame.data(), static_cast<uint32_t>(frame.size()), codec, &width, &height);
    return 0;
}

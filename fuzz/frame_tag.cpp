// The frame tag header at the start of tagged audio frames: parsed within
// the frame's length, and composed again from what was parsed.
#include <vector>

#include "player/engine/FrameTag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> frame(data, data + size);  // no byte past the frame is readable
    FrameTagItems items;
    if (ParseFrameTagHeader(items, frame.data(), frame.size()) != 0) return 0;
    if (items.headerLength > static_cast<int32_t>(size)) __builtin_trap();
    uint8_t out[64];
    ComposeFrameTagHeader(items, out, sizeof out);
    return 0;
}

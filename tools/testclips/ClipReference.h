// Reference pictures of a clip: every frame decoded with the plain libavcodec
// and converted once to BGR24 by libswscale, so tests can compare what the
// media pipeline produces against it within a tolerance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testclips/TestClip.h"

namespace testclips {

struct Picture {
    uint32_t timeMs = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // width * 3 bytes per row, no padding
};

// One picture per frame, in order; empty (with a reason) when the decoder
// cannot be opened or a frame fails.
std::vector<Picture> DecodeReference(const Clip& clip, std::string* error = nullptr);

// Mean absolute difference per byte of two buffers of `bytes` bytes each
// (0 when `bytes` is 0): a tolerance check for decoded pictures.
double MeanAbsDiff(const uint8_t* a, const uint8_t* b, std::size_t bytes) noexcept;

}  // namespace testclips

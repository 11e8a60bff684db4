/*
 * Picks the nearest source pixels and rows by stepping in 16.16 fixed point, without blending
 * colours. A row helper handles the width, and rows repeated for height are copied whole.
 * Enlarging writes source pixels or rows until a running edge is reached, while shrinking looks up
 * a source position for each output, so width and height may go in opposite directions in one
 * call.
 */
#include "core/RGB24_Rescale.h"

#include <cstring>

namespace {

// One destination row from one source row. Steps are 16.16 fixed point, so
// each pixel costs an addition and a shift.
void ScaleRow(const uint8_t* src, int sw, uint8_t* dst, int dw) {
    if (sw < dw) {
        // With sw 3 and dw 4 the step is 87381, so the edges fall at 1, 2 and 3 and the fourth
        // pixel comes from the tail loop below.
        const uint64_t step = (uint64_t(dw) << 16) / uint64_t(sw);
        uint64_t edge = 0;
        int pos = 0;
        for (int i = 0; i < sw; ++i) {
            const uint8_t* px = src + i * 3;
            edge += step;
            do {
                std::memcpy(dst + pos * 3, px, 3);
                ++pos;
            } while (pos < int(edge >> 16));
        }
        // Rounding may leave the end of the row short: repeat the pixel
        // before, up to the row's padded end.
        for (int b = pos * 3; b < RGB24_Stride(dw); ++b) dst[b] = dst[b - 3];
        return;
    }
    // Rounding the step down keeps at >> 16 below sw: from 5 pixels to 2 it is 163840, which reads
    // pixels 0 and 2.
    const uint64_t step = (uint64_t(sw) << 16) / uint64_t(dw);
    uint64_t at = 0;
    for (int k = 0; k < dw; ++k) {
        std::memcpy(dst + k * 3, src + (at >> 16) * 3, 3);
        at += step;
    }
}

}  // namespace

int RGB24_Rescale(int sourceHeight, int sourceWidth, uint8_t* destination, int destWidth, int destHeight,
                  const uint8_t* source) {
    if (!source || !destination || sourceHeight <= 0 || sourceWidth <= 0 || destWidth <= 0 || destHeight <= 0)
        return 0;
    const int sw = sourceWidth, sh = sourceHeight, dw = destWidth, dh = destHeight;
    const std::size_t srcStride = RGB24_Stride(sw);
    const std::size_t dstStride = RGB24_Stride(dw);
    if (sw == dw && sh == dh) {
        std::memcpy(destination, source, dstStride * dh);
        return 1;
    }
    if (sh < dh) {
        const uint64_t step = (uint64_t(dh) << 16) / uint64_t(sh);
        uint64_t edge = 0;
        int row = 0;
        for (int y = 0; y < sh; ++y) {
            uint8_t* first = destination + row * dstStride;
            ScaleRow(source + y * srcStride, sw, first, dw);
            ++row;
            edge += step;
            for (; row < int(edge >> 16); ++row) std::memcpy(destination + row * dstStride, first, dstStride);
        }
        // Fills rows lost to rounding; row is at least 1 here because sh is positive.
        for (; row < dh; ++row)
            std::memcpy(destination + row * dstStride, destination + (row - 1) * dstStride, dstStride);
        return 1;
    }
    const uint64_t step = (uint64_t(sh) << 16) / uint64_t(dh);
    uint64_t at = 0;
    for (int r = 0; r < dh; ++r) {
        ScaleRow(source + (at >> 16) * srcStride, sw, destination + r * dstStride, dw);
        at += step;
    }
    return 1;
}

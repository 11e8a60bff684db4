// Nearest-neighbour rescaling of 24-bit pictures (3 bytes a pixel, rows top
// to bottom, each row padded to a multiple of 4 bytes).
#pragma once

#include <cstdint>

// Bytes of one picture row of `width` pixels, padding included.
constexpr int RGB24_Stride(int width) {
    return (width * 3 + 3) & ~3;
}

// Rescales `source` (sourceWidth x sourceHeight) into `destination`
// (destWidth x destHeight, RGB24_Stride(destWidth) x destHeight bytes).
// 1 done; 0 when a picture is missing or a size is not positive (nothing is
// written then).
int RGB24_Rescale(int sourceHeight, int sourceWidth, uint8_t* destination, int destWidth, int destHeight,
                  const uint8_t* source);

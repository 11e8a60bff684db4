// Pixel operations on caller-owned picture buffers: contrast stretching by
// histogram equalisation, and nearest-neighbour resizing between 3- and
// 4-byte pixels. No state is kept between calls and, once warm, nothing is
// allocated.
//
// Pixels are 3 bytes (blue, green, red) or 4 (the same and a filler byte);
// the colour bytes are treated alike, their order does not matter. Rows run
// from the top down, `stride` bytes apart; the last row need only hold its
// pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellion {

// Bytes of a row of `width` pixels of `pixelSize` bytes, padded to a
// multiple of 4 (the layout of a 24- or 32-bit device-independent picture).
constexpr int PaddedStride(int width, int pixelSize) {
    return (width * pixelSize + 3) & ~3;
}

// Equalises the histogram of each colour byte position separately,
// estimated on a sparse grid of samples, from pSrc into pDst (or in place
// when pDst is null). A fourth byte is copied as it is. False, changing
// nothing, when pSrc is missing, a size is below 1, a stride is too short,
// or the sampling grid is empty (under 8 columns or rows).
bool EqualizeHistogram(uint8_t* pSrc, int nWidth, int nHeight, int nStride, int nPixelSize, uint8_t* pDst,
                       int nDstStride);
// Packed 3-byte rows (stride 3 x width) on both sides.
bool EqualizeHistogram(uint8_t* pSrc, int nWidth, int nHeight, uint8_t* pDst);

// Resizes pSrc into pDst by nearest neighbour with 16.16 fixed-point steps:
// shrinking takes source column floor(k x step / 65536) for destination
// column k; enlarging repeats each source column, the last one to the end
// of the row (rows likewise). 3 to 4 bytes sets the fourth to 255, 4 to 3
// drops it. 1 done; 0, writing nothing, when a buffer is missing, a size is
// below 1, a pixel size is not 3 or 4, or a stride is too short.
int ResizePicture(uint8_t* pDst, int nDstWidth, int nDstHeight, int nDstPixelSize, int nDstStride,
                  const uint8_t* pSrc, int nSrcWidth, int nSrcHeight, int nSrcPixelSize, int nSrcStride);
// Rows padded to a multiple of 4 bytes on both sides.
int ResizePicture(uint8_t* pDst, int nDstWidth, int nDstHeight, int nDstPixelSize, const uint8_t* pSrc,
                  int nSrcWidth, int nSrcHeight, int nSrcPixelSize);

// Copies `rows` rows of `rowBytes` bytes into a surface that only the
// display reads again (a window's backing store), writing around the
// caches where it can: an ordinary copy would first read every line of the
// surface it is about to overwrite, and a picture of a tile leaves the
// caches full of lines nothing here reads again.
void CopyRowsToSurface(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, size_t rowBytes,
                       int rows);
// The same for rows of `pixels` 4-byte pixels shown one column wider, the
// last pixel of each taken twice: what ResizePicture gives for one column
// more at the same height, as a copy instead of a pixel-by-pixel resize (a
// tile whose picture is decoded at an even width one short of its fit).
void CopyRowsWidenedToSurface(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int pixels,
                              int rows);

}  // namespace pellion

#include "display/PictureOps.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pellion {

namespace {

// Sampling step of the histogram by picture side.
int SampleStep(int side, const int (&bounds)[4]) {
    static constexpr int kSteps[] = {8, 16, 32, 64, 128};
    int i = 0;
    while (i < 4 && side >= bounds[i]) ++i;
    return kSteps[i];
}

// For each of `dst` positions, the source position it shows. Enlarging
// repeats source j over [j x step, (j + 1) x step) >> 16, and the last source
// position fills what rounding leaves at the end.
void BuildTable(std::vector<uint32_t>& table, int src, int dst, uint32_t scale) {
    table.resize(size_t(dst));
    if (src < dst) {
        const uint64_t step = (uint64_t(dst) << 16) / uint64_t(src);
        int k = 0;
        for (int j = 0; j < src && k < dst; ++j) {
            const int end = int(std::min<uint64_t>(((uint64_t(j) + 1) * step) >> 16, uint64_t(dst)));
            for (; k < end; ++k) table[k] = uint32_t(j) * scale;
        }
        for (; k < dst; ++k) table[k] = uint32_t(src - 1) * scale;
        return;
    }
    const uint64_t step = (uint64_t(src) << 16) / uint64_t(dst);
    uint64_t at = 0;
    for (int k = 0; k < dst; ++k, at += step) table[k] = uint32_t(at >> 16) * scale;
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void CopyPixel(uint8_t* d, int dpx, const uint8_t* s, int spx) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    if (dpx == 4) d[3] = spx == 4 ? s[3] : 255;
}

#if defined(__x86_64__)
// Eight pixels a step with one gather where the processor has AVX2; returns
// how many columns it did.
__attribute__((target("avx2"))) int GatherRowAvx2(uint8_t* d, const uint8_t* s, const uint32_t* cols,
                                                  int wide, uint32_t fill) {
    const __m256i fill8 = _mm256_set1_epi32(int(fill));
    int k = 0;
    for (; k + 8 <= wide; k += 8) {
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + k));
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s), at, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * k), _mm256_or_si256(v, fill8));
    }
    return k;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");

// 3-byte pixels to 4-byte ones with the fourth byte 255, sixteen a step: four
// 12-byte groups, two to a shuffle. Each step reads 4 bytes past the 48 it
// uses, so only the first `safe` pixels go this way; returns how many it did.
__attribute__((target("avx2"))) int ExpandRowAvx2(uint8_t* d, const uint8_t* s, int safe) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1,
                                            3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i fill = _mm256_set1_epi32(int(0xFF000000u));
    int k = 0;
    for (; k + 16 <= safe; k += 16) {
        const uint8_t* p = s + 3 * k;
        __m256i* q = reinterpret_cast<__m256i*>(d + 4 * k);
        for (int i = 0; i < 2; ++i) {
            const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 24 * i + 12),
                                                  reinterpret_cast<const __m128i*>(p + 24 * i));
            _mm256_storeu_si256(q + i, _mm256_or_si256(_mm256_shuffle_epi8(v, spread), fill));
        }
    }
    return k;
}

// Eight destination pixels a step from a row already in 4-byte pixels, where
// each step's eight source pixels lie within eight of the row: one read at
// the step's first source pixel and one permute. `firsts` and `perms` hold
// each step's first source pixel and the offsets from it.
__attribute__((target("avx2"))) void PermuteRowAvx2(uint8_t* d, const uint32_t* row, const uint32_t* firsts,
                                                    const uint32_t* perms, int steps) {
    for (int b = 0; b < steps; ++b) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + firsts[b]));
        const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(perms + 8 * b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * b), _mm256_permutevar8x32_epi32(v, at));
    }
}

// One row of 3- or 4-byte pixels as 4-byte pixels (the fourth byte 255 for
// 3-byte pixels); reads only the row's own bytes when `lastRow` is set (a row
// that is not the last may read 4 bytes into the next).
void ExpandRow(uint8_t* d, const uint8_t* s, int spx, int count, bool lastRow) {
    if (spx == 4) {
        std::memcpy(d, s, size_t(count) * 4);
        return;
    }
    for (int k = ExpandRowAvx2(d, s, lastRow ? count - 2 : count); k < count; ++k) {
        uint8_t* q = d + 4 * k;
        const uint8_t* p = s + 3 * k;
        q[0] = p[0];
        q[1] = p[1];
        q[2] = p[2];
        q[3] = 255;
    }
}
#endif

// One destination row from one source row through the column table.
// `wide` is how many leading columns may read 4 bytes at their offset.
void ResizeRow(uint8_t* d, int dpx, const uint8_t* s, int spx, const uint32_t* cols, int count, int wide) {
    if constexpr (std::endian::native == std::endian::little) {
        if (dpx == 4) {
            const uint32_t fill = spx == 3 ? 0xFF000000u : 0u;
            int k = 0;
#if defined(__x86_64__)
            if (kHasAvx2) k = GatherRowAvx2(d, s, cols, wide, fill);
#endif
#if defined(__SSE2__)
            // Eight pixels a step: four 4-byte reads gathered into one
            // 16-byte write, twice. This loop is the tile's cost per picture.
            const __m128i fill4 = _mm_set1_epi32(int(fill));
            const auto four = [&](int at) {
                const __m128i a = _mm_cvtsi32_si128(int(Load32(s + cols[at])));
                const __m128i b = _mm_cvtsi32_si128(int(Load32(s + cols[at + 1])));
                const __m128i c = _mm_cvtsi32_si128(int(Load32(s + cols[at + 2])));
                const __m128i e = _mm_cvtsi32_si128(int(Load32(s + cols[at + 3])));
                const __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, e));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * at), _mm_or_si128(v, fill4));
            };
            for (; k + 8 <= wide; k += 8) {
                four(k);
                four(k + 4);
            }
#endif
            for (; k < wide; ++k) {
                uint32_t v;
                std::memcpy(&v, s + cols[k], 4);
                v |= fill;
                std::memcpy(d + 4 * k, &v, 4);
            }
            for (; k < count; ++k) CopyPixel(d + 4 * k, 4, s + cols[k], spx);
            return;
        }
    }
    for (int k = 0; k < count; ++k) CopyPixel(d + dpx * k, dpx, s + cols[k], spx);
}

#if defined(__x86_64__)
// To 4-byte pixels where no column is dropped by more than a little: the
// same width (a plain conversion per row), or where every eight destination
// columns show source columns within eight of each other (enlarging, slight
// shrinking), a source row converted once and permuted into place. False,
// writing nothing, where neither applies or the processor lacks the
// instructions; the general path then does the work.
bool ResizeExpanding(uint8_t* pDst, int dw, int dh, int dstStride, const uint8_t* pSrc, int sw, int sh,
                     int spx, int srcStride, const std::vector<uint32_t>& cols,
                     const std::vector<uint32_t>& rows) {
    const bool same = dw == sw;
    const int steps = dw / 8;
    thread_local std::vector<uint32_t> firsts, perms, row;
    if (!kHasAvx2) return false;
    if (!same) {
        firsts.resize(size_t(steps));
        perms.resize(size_t(steps) * 8);
        for (int b = 0; b < steps; ++b) {
            const uint32_t first = cols[size_t(8 * b)] / uint32_t(spx);
            if (cols[size_t(8 * b + 7)] / uint32_t(spx) - first > 7) return false;
            firsts[size_t(b)] = first;
            for (int i = 0; i < 8; ++i)
                perms[size_t(8 * b + i)] = cols[size_t(8 * b + i)] / uint32_t(spx) - first;
        }
        // Room for a full read at any step's first pixel.
        row.resize(size_t(sw) + 8);
    } else if (spx == 4) {
        return false;
    }
    const size_t dRow = size_t(dw) * 4;
    for (int k = 0; k < dh; ++k) {
        uint8_t* d = pDst + size_t(k) * dstStride;
        if (k > 0 && rows[k] == rows[k - 1]) {
            std::memcpy(d, d - dstStride, dRow);
            continue;
        }
        const uint8_t* s = pSrc + size_t(rows[k]) * srcStride;
        const bool last = rows[k] == uint32_t(sh - 1);
        if (same) {
            ExpandRow(d, s, spx, dw, last);
            continue;
        }
        // A row of 4-byte pixels is permuted where it lies: a step's read,
        // at most seven pixels past its end, lands in the next row. The last
        // row (and a row too short for that) is copied out first, and a row
        // of 3-byte pixels widened.
        const uint32_t* from = reinterpret_cast<const uint32_t*>(s);
        if (spx != 4 || last || sw < 8) {
            ExpandRow(reinterpret_cast<uint8_t*>(row.data()), s, spx, sw, last);
            from = row.data();
        }
        PermuteRowAvx2(d, from, firsts.data(), perms.data(), steps);
        for (int x = steps * 8; x < dw; ++x)
            std::memcpy(d + 4 * x,
                        reinterpret_cast<const uint8_t*>(from) + cols[size_t(x)] / uint32_t(spx) * 4, 4);
    }
    return true;
}
#endif

}  // namespace

bool EqualizeHistogram(uint8_t* pSrc, int w, int h, int stride, int px, uint8_t* pDst, int dstStride) {
    if (!pSrc || w < 1 || h < 1 || (px != 3 && px != 4)) return false;
    if (int64_t(stride) < int64_t(w) * px || (pDst && int64_t(dstStride) < int64_t(w) * px)) return false;
    const int hs = SampleStep(w, {640, 1024, 1920, 3840});
    const int vs = SampleStep(h, {480, 768, 1440, 2880});
    const int columns = w / hs, rows = h / vs;
    if (columns < 1 || rows < 1) return false;
    const uint64_t n = uint64_t(columns) * uint64_t(rows);
    const uint64_t factor = (uint64_t(255) << 32) / n;

    uint32_t hist[3][256] = {};
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = pSrc + size_t(r) * vs * size_t(stride);
        for (int c = 0; c < columns; ++c) {
            const uint8_t* p = row + size_t(c) * hs * px;
            ++hist[0][p[0]];
            ++hist[1][p[1]];
            ++hist[2][p[2]];
        }
    }
    uint8_t lut[3][256];
    for (int ch = 0; ch < 3; ++ch) {
        uint64_t cumulative = 0;
        for (int v = 0; v < 256; ++v) {
            cumulative += hist[ch][v];
            lut[ch][v] = uint8_t((cumulative * factor) >> 32);
        }
    }
    uint8_t* out = pDst ? pDst : pSrc;
    const int outStride = pDst ? dstStride : stride;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = pSrc + size_t(y) * stride;
        uint8_t* d = out + size_t(y) * outStride;
        for (int x = 0; x < w; ++x, s += px, d += px) {
            const uint8_t b = lut[0][s[0]], g = lut[1][s[1]], r = lut[2][s[2]];
            d[0] = b;
            d[1] = g;
            d[2] = r;
            if (px == 4) d[3] = s[3];
        }
    }
    return true;
}

bool EqualizeHistogram(uint8_t* pSrc, int w, int h, uint8_t* pDst) {
    if (w < 1 || w > (1 << 28)) return false;
    return EqualizeHistogram(pSrc, w, h, w * 3, 3, pDst, w * 3);
}

int ResizePicture(uint8_t* pDst, int dw, int dh, int dpx, int dstStride, const uint8_t* pSrc, int sw, int sh,
                  int spx, int srcStride) {
    if (!pDst || !pSrc || dw < 1 || dh < 1 || sw < 1 || sh < 1) return 0;
    if ((dpx != 3 && dpx != 4) || (spx != 3 && spx != 4)) return 0;
    if (int64_t(dstStride) < int64_t(dw) * dpx || int64_t(srcStride) < int64_t(sw) * spx) return 0;
    const size_t dRow = size_t(dw) * dpx;
    if (dw == sw && dh == sh && dpx == spx) {
        for (int y = 0; y < dh; ++y)
            std::memcpy(pDst + size_t(y) * dstStride, pSrc + size_t(y) * srcStride, dRow);
        return 1;
    }
    // Tables stay with the thread, so a tile resizing every picture at the
    // same sizes allocates nothing.
    thread_local std::vector<uint32_t> cols, rows;
    BuildTable(cols, sw, dw, uint32_t(spx));
    BuildTable(rows, sh, dh, 1);
#if defined(__x86_64__)
    if (dpx == 4 && ResizeExpanding(pDst, dw, dh, dstStride, pSrc, sw, sh, spx, srcStride, cols, rows))
        return 1;
#endif
    // Columns whose 4-byte read stays inside the last source row.
    int wideLast = dw;
    while (wideLast > 0 && cols[wideLast - 1] + 4 > uint32_t(sw) * uint32_t(spx)) --wideLast;
    for (int k = 0; k < dh; ++k) {
        uint8_t* d = pDst + size_t(k) * dstStride;
        if (k > 0 && rows[k] == rows[k - 1]) {
            std::memcpy(d, d - dstStride, dRow);
            continue;
        }
        const int wide = rows[k] == uint32_t(sh - 1) ? wideLast : dw;
        ResizeRow(d, dpx, pSrc + size_t(rows[k]) * srcStride, spx, cols.data(), dw, wide);
    }
    return 1;
}

int ResizePicture(uint8_t* pDst, int dw, int dh, int dpx, const uint8_t* pSrc, int sw, int sh, int spx) {
    if (dw < 1 || sw < 1 || dw > (1 << 28) || sw > (1 << 28)) return 0;
    return ResizePicture(pDst, dw, dh, dpx, PaddedStride(dw, dpx), pSrc, sw, sh, spx, PaddedStride(sw, spx));
}

namespace {

// Behind each row, with `widen`, its last 4-byte pixel once more.
inline void WidenRow(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, size_t rowBytes, int y) {
    std::memcpy(dst + size_t(y) * size_t(dstStride) + rowBytes,
                src + size_t(y) * size_t(srcStride) + rowBytes - 4, 4);
}

}  // namespace

#if defined(__x86_64__)
namespace {

// Row y of a copy once the bytes up to the destination's first
// `align`-byte boundary are copied: what is left of it is written in whole
// 64-byte runs around the caches (Step after each), the rest copied (Finish).
struct RowLeft {
    uint8_t* d;
    const uint8_t* s;
    size_t n;
    void Step() { d += 64, s += 64, n -= 64; }
    void Finish() const { std::memcpy(d, s, n); }
};

template <size_t align>
RowLeft StartRow(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, size_t rowBytes, int y) {
    RowLeft r{dst + size_t(y) * size_t(dstStride), src + size_t(y) * size_t(srcStride), rowBytes};
    const size_t head = std::min(r.n, size_t(-reinterpret_cast<uintptr_t>(r.d) & (align - 1)));
    std::memcpy(r.d, r.s, head);
    r.d += head, r.s += head, r.n -= head;
    return r;
}

void StreamRowsSse2(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, size_t rowBytes, int rows,
                    bool widen) {
    for (int y = 0; y < rows; ++y) {
        RowLeft r = StartRow<16>(dst, dstStride, src, srcStride, rowBytes, y);
        for (; r.n >= 64; r.Step()) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.s));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.s + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.s + 32));
            const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.s + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(r.d), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(r.d + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(r.d + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(r.d + 48), e);
        }
        r.Finish();
        if (widen) WidenRow(dst, dstStride, src, srcStride, rowBytes, y);
    }
}

// The same with 32-byte stores: half the store instructions, which keeps
// the processor's write-combining buffers fuller while it waits on the
// picture's lines (another processor wrote them).
__attribute__((target("avx2"))) void StreamRowsAvx2(uint8_t* dst, int dstStride, const uint8_t* src,
                                                    int srcStride, size_t rowBytes, int rows, bool widen) {
    for (int y = 0; y < rows; ++y) {
        RowLeft r = StartRow<32>(dst, dstStride, src, srcStride, rowBytes, y);
        for (; r.n >= 64; r.Step()) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.s));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.s + 32));
            _mm256_stream_si256(reinterpret_cast<__m256i*>(r.d), a);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(r.d + 32), b);
        }
        r.Finish();
        if (widen) WidenRow(dst, dstStride, src, srcStride, rowBytes, y);
    }
}

}  // namespace
#endif

namespace {

void StreamRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, size_t rowBytes, int rows,
                bool widen) {
    if (!dst || !src || rows < 1) return;
#if defined(__x86_64__)
    if (kHasAvx2)
        StreamRowsAvx2(dst, dstStride, src, srcStride, rowBytes, rows, widen);
    else
        StreamRowsSse2(dst, dstStride, src, srcStride, rowBytes, rows, widen);
    // The streamed lines reach memory before anything reads the surface.
    _mm_sfence();
#else
    for (int y = 0; y < rows; ++y) {
        std::memcpy(dst + size_t(y) * size_t(dstStride), src + size_t(y) * size_t(srcStride), rowBytes);
        if (widen) WidenRow(dst, dstStride, src, srcStride, rowBytes, y);
    }
#endif
}

}  // namespace

void CopyRowsToSurface(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, size_t rowBytes,
                       int rows) {
    StreamRows(dst, dstStride, src, srcStride, rowBytes, rows, false);
}

void CopyRowsWidenedToSurface(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int pixels,
                              int rows) {
    if (pixels < 1) return;
    StreamRows(dst, dstStride, src, srcStride, size_t(pixels) * 4, rows, true);
}

}  // namespace pellion

/*
 * Finds motion by comparing a shrunken luma picture with a slowly adapting background, counting
 * changed pixels per grid cell and turning the active cells into start and statistics events.
 * AnalysisShrink picks the factor and ShrinkLuma makes the small picture; Feed then compares,
 * learns and decides, keeping its state from picture to picture. The row kernels exist in scalar,
 * SSE2 and AVX2 form and give the same bytes, so the chosen level changes speed alone. Pictures
 * are expected in time order, since a time that goes back restarts the learning.
 */
#include "streaming/MotionDetector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace dravik {

namespace {
// Longest side, in pixels, of the picture that is analysed; larger ones are shrunk by a whole
// factor until they fit.
constexpr int kMaxAnalysisSide = 352;
// α of the background's running average, out of 256: ≈ 0.05, and 0.25
// while the detector first learns the scene (the first 2 s of picture time,
// when nothing fires), so that something moving through the first picture
// leaves no lasting ghost.
constexpr int kBackgroundAlpha = 13;
constexpr int kLearningAlpha = 64;
constexpr int64_t kLearningMs = 2000;
constexpr int kTriggerMax = 32767;

// The vector code in use: 0 none, 1 SSE2, 2 AVX2; what the processor has,
// or less for tests.
int ProcessorLevel() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return 2;
#endif
#if defined(__SSE2__)
    return 1;
#else
    return 0;
#endif
}

// Inside a function, the cap is initialised on first use, whatever the start-up order. Relaxed
// access is enough, since no other data is published through it and each level gives the same
// result.
std::atomic<int>& LevelCap() {
    static std::atomic<int> cap{2};
    return cap;
}

// The processor is asked once and the answer kept, while the cap is read at each call. Taking the
// smaller of the two means a cap of 2 never selects AVX2 on a processor that lacks it.
int Level() {
    static const int processor = ProcessorLevel();
    return std::min(processor, LevelCap().load(std::memory_order_relaxed));
}

// ---- halving both sides: each output pixel the rounded average of its
// 2 × 2 source pixels (the vertical, then the horizontal average, each
// rounding up). Each kernel does what it can from x and returns where it
// stopped.

int HalveRowScalar(const uint8_t* r0, const uint8_t* r1, uint8_t* to, int x, int w) {
    // Rounding up twice is what the vector averages do, so the tail matches the blocks. The result
    // leans upwards: pixels 0, 0, 0 and 1 give column averages 0 and 1, then 1, where the true
    // mean is 0.25.
    for (; x < w; ++x) {
        const int v0 = (r0[2 * x] + r1[2 * x] + 1) >> 1, v1 = (r0[2 * x + 1] + r1[2 * x + 1] + 1) >> 1;
        to[x] = uint8_t((v0 + v1 + 1) >> 1);
    }
    return x;
}

#if defined(__SSE2__)
int HalveRowSse2(const uint8_t* r0, const uint8_t* r1, uint8_t* to, int x, int w) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    // A block is taken only when all its 32 source bytes per row lie within the 2 × w used
    // columns, so nothing past them is read; the rest is left to the next kernel.
    for (; x + 16 <= w; x += 16) {
        const __m128i a = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * x)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * x)));
        const __m128i b = _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * x + 16)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * x + 16)));
        // Even columns are the low bytes of the 16-bit lanes and odd columns the high bytes, so
        // masking and shifting line up neighbours for the horizontal average.
        const __m128i ha = _mm_avg_epu16(_mm_and_si128(a, low), _mm_srli_epi16(a, 8));
        const __m128i hb = _mm_avg_epu16(_mm_and_si128(b, low), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(ha, hb));
    }
    return x;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) int HalveRowAvx2(const uint8_t* r0, const uint8_t* r1, uint8_t* to, int x,
                                                 int w) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    for (; x + 32 <= w; x += 32) {
        const __m256i a = _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 2 * x)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 2 * x)));
        const __m256i b =
            _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 2 * x + 32)),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 2 * x + 32)));
        const __m256i ha = _mm256_avg_epu16(_mm256_and_si256(a, low), _mm256_srli_epi16(a, 8));
        const __m256i hb = _mm256_avg_epu16(_mm256_and_si256(b, low), _mm256_srli_epi16(b, 8));
        // Packing works within each 128-bit half: put the quarters back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(ha, hb), 0xD8));
    }
    return x;
}
#endif

// ---- shrinking by a larger factor: the `factor` rows of a band summed
// column by column (factor × 255 fits 16 bits), then each output pixel sums
// `factor` columns of the sums and divides by the area through its
// reciprocal. The rows are summed in registers, 16 or 32 columns at a time,
// so each source byte is read once and each sum written once.

int SumRowsScalar(const uint8_t* first, int stride, int factor, uint16_t* sums, int x, int n) {
    for (; x < n; ++x) {
        unsigned total = 0;
        for (int dy = 0; dy < factor; ++dy) total += first[size_t(dy) * size_t(stride) + size_t(x)];
        sums[x] = uint16_t(total);
    }
    return x;
}

#if defined(__SSE2__)
int SumRowsSse2(const uint8_t* first, int stride, int factor, uint16_t* sums, int x, int n) {
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= n; x += 16) {
        __m128i low = zero, high = zero;
        const uint8_t* row = first + x;
        for (int dy = 0; dy < factor; ++dy, row += stride) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
            // Bytes are widened to 16 bits before adding, as an 8-bit sum could wrap at the second
            // bright row.
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(v, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + x + 8), high);
    }
    return x;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) int SumRowsAvx2(const uint8_t* first, int stride, int factor, uint16_t* sums,
                                                int x, int n) {
    for (; x + 32 <= n; x += 32) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        const uint8_t* row = first + x;
        for (int dy = 0; dy < factor; ++dy, row += stride) {
            // This widening keeps the columns in order across the whole register, so no permute is
            // needed here, unlike after the packing in HalveRowAvx2.
            low = _mm256_add_epi16(
                low, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
            high = _mm256_add_epi16(
                high, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + x), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + x + 16), high);
    }
    return x;
}
#endif

// Runs the widest kernel allowed and hands the tail down. For 1000 columns at level 2, AVX2 stops
// at 992, SSE2 finds no full block and the scalar code does the last 8.
void SumRows(const uint8_t* first, int stride, int factor, uint16_t* sums, int n) {
    const int level = Level();
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (level >= 2) x = SumRowsAvx2(first, stride, factor, sums, x, n);
#endif
#if defined(__SSE2__)
    if (level >= 1) x = SumRowsSse2(first, stride, factor, sums, x, n);
#endif
    SumRowsScalar(first, stride, factor, sums, x, n);
}

inline uint8_t BoxAverage(uint32_t total, uint32_t area, uint64_t reciprocal) {
    // Adding half the area makes the quotient round to the nearest; the multiplication and the
    // shift by 24 bits stand in for a division per pixel.
    return uint8_t(std::min<uint64_t>(((total + area / 2) * reciprocal) >> 24, 255u));
}

// The output row from the column sums; a factor known when compiled
// unrolls the inner sum.
template <int F>
void SumColumnsOf(const uint16_t* from, uint8_t* to, int w, uint32_t area, uint64_t reciprocal) {
    for (int x = 0; x < w; ++x, from += F) {
        uint32_t total = 0;
        for (int dx = 0; dx < F; ++dx) total += from[dx];
        to[x] = BoxAverage(total, area, reciprocal);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Factor 6 (1080p pictures), eight output pixels at a time: the 48 column
// sums become 24 sums of pairs (madd), and each output adds three
// neighbouring pairs, picked from the three registers by permutes. The
// total (at most 36 × 255) plus half the area, times the reciprocal of 36,
// stays within 32 bits.
__attribute__((target("avx2"))) int SumColumnsBySixAvx2(const uint16_t* from, uint8_t* to, int w,
                                                        uint64_t reciprocal) {
    struct Picks {
        alignas(32) int32_t index[3][3][8];  // [offset][register][output]
        alignas(32) int32_t mask[3][3][8];
        Picks() {
            for (int o = 0; o < 3; ++o)
                for (int r = 0; r < 3; ++r)
                    for (int x = 0; x < 8; ++x) {
                        const int pair = 3 * x + o;
                        // Output x adds the pairs 3x, 3x + 1 and 3x + 2, eight pairs to a
                        // register. For x = 3 and offset 0 that is pair 9: register 1, lane 1.
                        index[o][r][x] = pair / 8 == r ? pair % 8 : 0;
                        // A pair found in another register still has index 0 here, which would
                        // fetch a real lane; the zero mask drops it from the total.
                        mask[o][r][x] = pair / 8 == r ? -1 : 0;
                    }
        }
    };
    static const Picks picks;
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i half = _mm256_set1_epi32(18);
    const __m256i scale = _mm256_set1_epi32(int32_t(uint32_t(reciprocal)));
    int x = 0;
    for (; x + 8 <= w; x += 8, from += 48) {
        __m256i pairs[3];
        // The multiply-add by ones treats its input as signed 16-bit values; column sums of six
        // rows reach at most 1530, so they stay positive.
        for (int r = 0; r < 3; ++r)
            pairs[r] =
                _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 16 * r)), ones);
        // Starting at half the area puts the rounding of BoxAverage into the total.
        __m256i total = half;
        for (int o = 0; o < 3; ++o)
            for (int r = 0; r < 3; ++r) {
                const __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i*>(picks.index[o][r]));
                const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(picks.mask[o][r]));
                total = _mm256_add_epi32(
                    total, _mm256_and_si256(_mm256_permutevar8x32_epi32(pairs[r], index), mask));
            }
        // The largest total, 9180 + 18 = 9198, times the reciprocal 466034 is 4286580732, just
        // below 2^32. Its top byte is 255, so no clamp is needed.
        const __m256i average = _mm256_srli_epi32(_mm256_mullo_epi32(total, scale), 24);
        const __m256i words = _mm256_packus_epi32(average, average);  // per lane: 4 words twice
        const __m256i bytes = _mm256_packus_epi16(words, words);      // per lane: 4 bytes four times
        // Each 128-bit lane holds its own four outputs, repeated, so the low 32 bits of the two
        // lanes joined give all eight in order.
        const uint32_t low = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes)));
        const uint32_t high = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
        const uint64_t eight = uint64_t(low) | uint64_t(high) << 32;
        std::memcpy(to + x, &eight, sizeof eight);
    }
    return x;
}
#endif

void SumColumns(const uint16_t* from, uint8_t* to, int w, int factor, uint32_t area, uint64_t reciprocal) {
    // Factors 1 and 2 do not get here, because ShrinkLuma handles them itself; factors from 7 up
    // use the general loop below.
    switch (factor) {
        case 3:
            return SumColumnsOf<3>(from, to, w, area, reciprocal);
        case 4:
            return SumColumnsOf<4>(from, to, w, area, reciprocal);
        case 5:
            return SumColumnsOf<5>(from, to, w, area, reciprocal);
        case 6: {
            int x = 0;
#if defined(__x86_64__) || defined(__i386__)
            if (Level() >= 2) x = SumColumnsBySixAvx2(from, to, w, reciprocal);
#endif
            // Resumes at the first output the vector code left, which lies 6 sums further on per
            // output done. A width of 180 leaves 4 outputs after 22 blocks.
            return SumColumnsOf<6>(from + 6 * x, to + x, w - x, area, reciprocal);
        }
        default:
            break;
    }
    for (int x = 0; x < w; ++x, from += factor) {
        uint32_t total = 0;
        for (int dx = 0; dx < factor; ++dx) total += from[dx];
        to[x] = BoxAverage(total, area, reciprocal);
    }
}

// Here w and h are the output's sides, the source's halves rounded down, so an odd last source row
// or column is not read.
void ShrinkByTwo(const uint8_t* plane, int stride, int w, int h, uint8_t* out) {
    const int level = Level();
    for (int y = 0; y < h; ++y) {
        const uint8_t* r0 = plane + size_t(2 * y) * size_t(stride);
        const uint8_t* r1 = r0 + stride;
        uint8_t* to = out + size_t(y) * size_t(w);
        int x = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (level >= 2) x = HalveRowAvx2(r0, r1, to, x, w);
#endif
#if defined(__SSE2__)
        if (level >= 1) x = HalveRowSse2(r0, r1, to, x, w);
#endif
        HalveRowScalar(r0, r1, to, x, w);
    }
}

// ---- one row of a picture against its background: counts[x] grows by one
// where the pixel differs from the background by more than `threshold`, and
// the background moves towards the pixel by α (8.8 fixed point:
// bg − ⌊13 bg / 256⌋ + 13 pixel, which keeps it within 0 .. 255 × 256).

int MotionRowScalar(const uint8_t* cur, uint16_t* bg, int x, int n, int threshold, int alpha,
                    uint8_t* counts) {
    for (; x < n; ++x) {
        const int b = bg[x];
        // The comparison uses the background as it was before this picture, rounded to a whole
        // level; the update follows. With α 13, a background of 100 (25600) under a pixel of 200
        // becomes 25600 − 1300 + 2600 = 26900, about 105. With the learning α of 64 it becomes
        // 32000, which is 125.
        counts[x] = uint8_t(counts[x] + (std::abs(int(cur[x]) - ((b + 128) >> 8)) > threshold));
        bg[x] = uint16_t(b - ((b * alpha) >> 8) + cur[x] * alpha);
    }
    return x;
}

#if defined(__SSE2__)
int MotionRowSse2(const uint8_t* cur, uint16_t* bg, int x, int n, int threshold, int alpha, uint8_t* counts) {
    const __m128i zero = _mm_setzero_si128();
    // The limit must fit a byte, which the clamp to 0-255 in SetSettings ensures. At 255 no pixel
    // can count as changed.
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    const __m128i half = _mm_set1_epi16(128);
    // The high half of a product with α × 256 is ⌊b × α / 256⌋, the same value as the scalar
    // shift. This needs α below 256, or the factor would not fit its 16-bit lane.
    const __m128i alphaHigh = _mm_set1_epi16(static_cast<short>(alpha * 256));
    const __m128i alphaLow = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i ones = _mm_set1_epi8(-1);
    for (; x + 16 <= n; x += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + x));
        auto* bp0 = reinterpret_cast<__m128i*>(bg + x);
        auto* bp1 = reinterpret_cast<__m128i*>(bg + x + 8);
        __m128i b0 = _mm_loadu_si128(bp0), b1 = _mm_loadu_si128(bp1);
        const __m128i seen = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(b0, half), 8),
                                              _mm_srli_epi16(_mm_add_epi16(b1, half), 8));
        // Saturating subtraction gives 0 in the direction that would go negative, so the OR of
        // both directions is the absolute difference, without widening.
        const __m128i diff = _mm_or_si128(_mm_subs_epu8(c, seen), _mm_subs_epu8(seen, c));
        // Nothing is left after taking off the limit when the difference is at most the threshold,
        // so an equal difference does not count as a change.
        const __m128i same = _mm_cmpeq_epi8(_mm_subs_epu8(diff, limit), zero);
        auto* cp = reinterpret_cast<__m128i*>(counts + x);
        // ~same is -1 where the pixel changed: subtracting it counts one.
        _mm_storeu_si128(cp, _mm_sub_epi8(_mm_loadu_si128(cp), _mm_xor_si128(same, ones)));
        b0 = _mm_add_epi16(_mm_sub_epi16(b0, _mm_mulhi_epu16(b0, alphaHigh)),
                           _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), alphaLow));
        b1 = _mm_add_epi16(_mm_sub_epi16(b1, _mm_mulhi_epu16(b1, alphaHigh)),
                           _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), alphaLow));
        _mm_storeu_si128(bp0, b0);
        _mm_storeu_si128(bp1, b1);
    }
    return x;
}
#endif

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) int MotionRowAvx2(const uint8_t* cur, uint16_t* bg, int x, int n,
                                                  int threshold, int alpha, uint8_t* counts) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold));
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i alphaHigh = _mm256_set1_epi16(static_cast<short>(alpha * 256));
    const __m256i alphaLow = _mm256_set1_epi16(static_cast<short>(alpha));
    const __m256i ones = _mm256_set1_epi8(-1);
    for (; x + 32 <= n; x += 32) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cur + x));
        auto* bp0 = reinterpret_cast<__m256i*>(bg + x);
        auto* bp1 = reinterpret_cast<__m256i*>(bg + x + 16);
        __m256i b0 = _mm256_loadu_si256(bp0), b1 = _mm256_loadu_si256(bp1);
        // Packing interleaves the 128-bit halves; without the permute, pixels would be compared
        // with the background of other columns.
        const __m256i seen =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(b0, half), 8),
                                                         _mm256_srli_epi16(_mm256_add_epi16(b1, half), 8)),
                                     0xD8);
        const __m256i diff = _mm256_or_si256(_mm256_subs_epu8(c, seen), _mm256_subs_epu8(seen, c));
        const __m256i same = _mm256_cmpeq_epi8(_mm256_subs_epu8(diff, limit), zero);
        auto* cp = reinterpret_cast<__m256i*>(counts + x);
        _mm256_storeu_si256(cp, _mm256_sub_epi8(_mm256_loadu_si256(cp), _mm256_xor_si256(same, ones)));
        // Widened straight from memory, the pixels keep their column order and match b0 (columns x
        // to x + 15) and b1 (the next 16).
        const __m256i c0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + x)));
        const __m256i c1 =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + x + 16)));
        b0 = _mm256_add_epi16(_mm256_sub_epi16(b0, _mm256_mulhi_epu16(b0, alphaHigh)),
                              _mm256_mullo_epi16(c0, alphaLow));
        b1 = _mm256_add_epi16(_mm256_sub_epi16(b1, _mm256_mulhi_epu16(b1, alphaHigh)),
                              _mm256_mullo_epi16(c1, alphaLow));
        _mm256_storeu_si256(bp0, b0);
        _mm256_storeu_si256(bp1, b1);
    }
    return x;
}
#endif

// Each pixel must go through exactly one kernel: a second pass would count it twice and move its
// background twice. Handing x from kernel to kernel ensures that.
void MotionRow(const uint8_t* cur, uint16_t* bg, int n, int threshold, int alpha, uint8_t* counts) {
    const int level = Level();
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (level >= 2) x = MotionRowAvx2(cur, bg, x, n, threshold, alpha, counts);
#endif
#if defined(__SSE2__)
    if (level >= 1) x = MotionRowSse2(cur, bg, x, n, threshold, alpha, counts);
#endif
    MotionRowScalar(cur, bg, x, n, threshold, alpha, counts);
}
}  // namespace

// The cap holds for the whole process, not for one detector; values outside 0-2 become the nearest
// end.
void SetMotionVectorCode(int level) {
    LevelCap() = std::clamp(level, 0, 2);
}

int MotionVectorCode() {
    return Level();
}

// Gives the smallest whole factor that brings the longer side to at most 352. For 1920 × 1080 that
// is (1920 + 351) / 352 = 6, so a 320 × 180 picture; a side of 352 gives 1 and 353 gives 2. An
// empty size gives 1.
int AnalysisShrink(int w, int h) {
    if (w <= 0 || h <= 0) return 1;
    const int side = std::max(w, h);
    return (side + kMaxAnalysisSide - 1) / kMaxAnalysisSide;
}

// The output rows are packed, w bytes each, without the source's padding. Columns and rows that do
// not fill a whole block at the right and bottom are left out, and a picture smaller than the
// factor leaves `out` empty.
void ShrinkLuma(const uint8_t* plane, int stride, int width, int height, int factor,
                std::vector<uint8_t>& out) {
    factor = std::max(factor, 1);
    const int w = width / factor, h = height / factor;
    out.resize(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    if (w < 1 || h < 1) return;
    if (factor == 1) {
        for (int y = 0; y < h; ++y)
            std::copy_n(plane + size_t(y) * size_t(stride), w, out.data() + size_t(y) * size_t(w));
        return;
    }
    if (factor == 2) {
        ShrinkByTwo(plane, stride, w, h, out.data());
        return;
    }
    const int used = w * factor;
    const uint32_t area = uint32_t(factor) * uint32_t(factor);
    // Rounded up, because rounding down would miss exact quotients. For factor 3, a total of 5
    // plus half the area is 9: 9 × 1864136 passes 2^24 and gives 1, while 9 × 1864135 falls one
    // short and would give 0.
    const uint64_t reciprocal = ((uint64_t(1) << 24) + area - 1) / area;
    // Kept per thread, so the buffer is reused from picture to picture and callers on different
    // threads do not share it.
    static thread_local std::vector<uint16_t> sums;
    sums.resize(size_t(used));
    for (int y = 0; y < h; ++y) {
        SumRows(plane + size_t(y) * size_t(factor) * size_t(stride), stride, factor, sums.data(), used);
        SumColumns(sums.data(), out.data() + size_t(y) * size_t(w), w, factor, area, reciprocal);
    }
}

// New settings apply from the next Feed; the learnt background and an open interval stay. With
// minCells at least 1, a picture without an active cell can never raise an alarm.
void MotionDetector::SetSettings(const MotionSettings& s) {
    m_settings.step = std::max(s.step, 1);
    m_settings.threshold = std::clamp(s.threshold, 0, 255);
    m_settings.sensitivity = std::clamp(s.sensitivity, 0, 100);
    m_settings.minCells = std::max(s.minCells, 1);
    m_settings.holdOffSeconds = std::max(s.holdOffSeconds, 1);
    m_settings.maxIntervalSeconds = std::max(s.maxIntervalSeconds, 1);
}

// Rebuilds what depends on the picture's sizes when one of them changes. Emptying m_background is
// the signal by which Feed takes the current picture as the new background.
void MotionDetector::Prepare(const LumaView& p) {
    if (p.width == m_width && p.height == m_height && p.sourceWidth == m_sourceWidth &&
        p.sourceHeight == m_sourceHeight && !m_background.empty())
        return;
    m_width = p.width;
    m_height = p.height;
    m_sourceWidth = p.sourceWidth;
    m_sourceHeight = p.sourceHeight;
    m_grid = MotionGridOf(p.sourceWidth, p.sourceHeight);
    m_background.clear();
    m_cellOfX.assign(size_t(p.width), 0);
    m_cellOfY.assign(size_t(p.height), 0);
    // Without a valid grid there is no cell side to divide by, and Feed stops at the same test.
    if (!m_grid.Valid()) return;
    // The source pixel at the centre of each analysis pixel decides its cell.
    for (int x = 0; x < p.width; ++x) {
        // Working at twice the scale gives the centre without fractions: for 1920 shrunk to 320, x
        // = 0 stands for source column 3 and x = 319 for 1917.
        const int64_t sx = (int64_t(x) * 2 + 1) * p.sourceWidth / (int64_t(p.width) * 2);
        // Columns past the end of the last cell are counted into it, which keeps the cell index
        // within the grid.
        m_cellOfX[size_t(x)] = uint8_t(std::min<int64_t>(sx / m_grid.side, m_grid.columns - 1));
    }
    for (int y = 0; y < p.height; ++y) {
        const int64_t sy = (int64_t(y) * 2 + 1) * p.sourceHeight / (int64_t(p.height) * 2);
        m_cellOfY[size_t(y)] = uint8_t(std::min<int64_t>(sy / m_grid.side, m_grid.rows - 1));
    }
}

// To be called only while an interval is open. It reports the peak and the alarm count gathered
// since the start and leaves those fields alone; the next start resets them.
void MotionDetector::EndInterval(MotionResult& out) {
    MotionEvent e;
    e.kind = MotionEvent::Statistics;
    e.peakPercent = std::max(m_peakPercent, 0);
    e.peakTime = m_peakTime;
    e.alarmPictures = m_alarmPictures;
    e.startTime = m_startTime;
    out.events.push_back(e);
    m_open = false;
}

// Durations are measured on pictureMs, while nowUtc only stamps the events, so a change of the
// wall clock neither stretches nor cuts an interval. An unusable view returns an empty result and
// leaves the state untouched.
MotionResult MotionDetector::Feed(const LumaView& p, int64_t pictureMs, int nowUtc, bool armed) {
    MotionResult out;
    if (!p.pixels || p.width < 1 || p.height < 1 || p.stride < p.width) return out;
    Prepare(p);
    out.grid = m_grid;
    if (pictureMs < m_lastMs) {
        // Another stream: the scene is learnt anew.
        if (m_open) EndInterval(out);
        // The old background is kept and pulled towards the new scene at the faster learning rate,
        // while events are held back.
        m_learningFrom = pictureMs;
    }
    m_lastMs = pictureMs;
    if (!m_grid.Valid()) return out;
    const size_t pixels = size_t(p.width) * size_t(p.height);
    if (m_background.size() != pixels) {
        // The first picture is the background.
        m_background.resize(pixels);
        m_learningFrom = pictureMs;
        // Stored as 8.8 fixed point, as the row kernels expect. The largest value, 255 × 256 =
        // 65280, leaves room in 16 bits for the 128 they add to round.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                m_background[size_t(y) * p.width + x] = uint16_t(p.pixels[size_t(y) * p.stride + x] << 8);
        return out;
    }
    m_changed.fill(0);
    m_total.fill(0);
    // Changed pixels are counted per column over a band of rows of one cell
    // row, then per cell.
    m_columnCounts.assign(size_t(p.width), 0);
    const bool learning = pictureMs - m_learningFrom < kLearningMs;
    const int alpha = learning ? kLearningAlpha : kBackgroundAlpha;
    int bandRows = 0;
    for (int y = 0; y < p.height; ++y) {
        const int cellRow = m_cellOfY[size_t(y)];
        MotionRow(p.pixels + size_t(y) * size_t(p.stride), m_background.data() + size_t(y) * size_t(p.width),
                  p.width, m_settings.threshold, alpha, m_columnCounts.data());
        ++bandRows;
        // A band ends at the last row, where the next row belongs to another cell row, or after
        // 255 rows, the most an 8-bit column count can hold without wrapping. A taller cell row is
        // simply added up in several bands.
        if (y + 1 < p.height && m_cellOfY[size_t(y) + 1] == cellRow && bandRows < 255) continue;
        for (int x = 0; x < p.width; ++x) {
            const size_t cell = size_t(cellRow) * 32 + m_cellOfX[size_t(x)];
            m_changed[cell] = uint16_t(m_changed[cell] + m_columnCounts[size_t(x)]);
            // Each column adds the band's height, so the total ends as the number of analysis
            // pixels in the cell: 10 columns by 10 rows make 100.
            m_total[cell] = uint16_t(m_total[cell] + bandRows);
            m_columnCounts[size_t(x)] = 0;
        }
        bandRows = 0;
    }
    // Active: share of changed pixels ≥ (100 - sensitivity) % × 0.5, i.e.
    // changed × 200 ≥ total × (100 - sensitivity).
    const int need = 100 - m_settings.sensitivity;
    int activeMasked = 0, masked = 0;
    for (int r = 0; r < m_grid.rows; ++r) {
        const uint32_t maskRow = m_mask.Bits()[size_t(r)];
        for (int c = 0; c < m_grid.columns; ++c) {
            // Cells outside the mask are neither reported as active nor counted in the base of the
            // percentage.
            if (!(maskRow >> c & 1u)) continue;
            ++masked;
            const int i = r * 32 + c;
            const int changed = m_changed[size_t(i)];
            // Sensitivity 80 gives a need of 20, so a cell of 100 pixels is active from 10 changed
            // ones: 10 × 200 = 100 × 20. At sensitivity 100 the need is 0, and only the test for
            // changed > 0 keeps still cells inactive.
            if (changed > 0 && changed * 200 >= int(m_total[size_t(i)]) * need) {
                ++activeMasked;
                out.active[size_t(r)] |= 1u << c;
            }
        }
    }
    // The active cells still go out while disarmed or learning, but no event is made and an
    // interval already open stays open.
    if (!armed || learning) return out;
    const int64_t holdOff = int64_t(m_settings.holdOffSeconds) * 1000;
    const int64_t longest = int64_t(m_settings.maxIntervalSeconds) * 1000;
    // Checked before this picture's own alarm, so motion that outlasts the limit yields the
    // statistics and then a new start in the same result. With a hold-off of 5 s and the last
    // alarm at 10000, a picture at 15000 ends the interval.
    if (m_open && (pictureMs - m_lastAlarmMs >= holdOff || pictureMs - m_startMs >= longest))
        EndInterval(out);
    if (activeMasked < m_settings.minCells) return out;
    if (!m_open) {
        m_open = true;
        m_startMs = pictureMs;
        m_startTime = nowUtc;
        // Below any real percentage, so the first picture sets the peak and its time even when its
        // share rounds down to 0.
        m_peakPercent = -1;
        m_alarmPictures = 0;
        MotionEvent e;
        e.kind = MotionEvent::Start;
        e.time = nowUtc;
        e.triggerId = m_nextTrigger;
        // The number after 32767 is 1, so wrapping round does not produce 0.
        m_nextTrigger = m_nextTrigger >= kTriggerMax ? 1 : m_nextTrigger + 1;
        out.events.push_back(e);
    }
    m_lastAlarmMs = pictureMs;
    ++m_alarmPictures;
    const int percent = masked ? activeMasked * 100 / masked : 0;
    // Only a higher share replaces the peak, so the time kept is that of the first picture to
    // reach it. Three active cells of 60 in the mask give 5.
    if (percent > m_peakPercent) {
        m_peakPercent = percent;
        m_peakTime = nowUtc;
    }
    return out;
}

// Counts the capacity of the buffers, not their size, because memory kept for reuse is still held.
// The per-thread sums of ShrinkLuma belong to no detector and are not included.
std::size_t MotionDetector::StateBytes() const {
    return sizeof(*this) + m_background.capacity() * sizeof(uint16_t) + m_cellOfX.capacity() +
           m_cellOfY.capacity() + m_columnCounts.capacity();
}

}  // namespace dravik

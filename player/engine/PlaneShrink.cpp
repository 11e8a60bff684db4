#include "player/engine/PlaneShrink.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#define COD_SHRINK_X86 1
#endif

namespace cod {
namespace {

constexpr int kOne = 128;  // weights are sevenths of a bit: out of 128
constexpr int kGroup = 8;  // output samples filtered at once across a row

// Whether a side of `source` samples can shrink to `size` here.
bool SideHandled(int source, int size) {
    return size > 0 && size <= source && size * 2 >= source;
}

#if COD_SHRINK_X86
const bool kHasSsse3 = [] {
    __builtin_cpu_init();  // this runs among the library's constructors
    return __builtin_cpu_supports("ssse3") != 0;
}();
std::atomic<bool> g_vector{true};  // PlaneShrinker::UseVectorCode

// Eight output samples a step: sixteen source bytes from the group's base,
// shuffled into the pairs of each output's first two samples and into its
// third sample beside a zero weight, and multiplied by the weights. The
// samples are made signed (less 128) for the multiply, which takes its
// second operand signed; the 128 x 128 taken off comes back before the
// shift (the weights of an output add up to 128).
__attribute__((target("ssse3"))) void FilterRowSsse3(uint8_t* out, const uint8_t* row, const int* bases,
                                                     const uint8_t* shuffles, const uint8_t* weights,
                                                     const uint8_t* thirdShuffles,
                                                     const uint8_t* thirdWeights, int groups) {
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i back = _mm_set1_epi16(kOne * kOne + kOne / 2);
    for (int g = 0; g < groups; ++g) {
        const __m128i src =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + bases[g])), flip);
        const __m128i pairs =
            _mm_shuffle_epi8(src, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles + 16 * g)));
        const __m128i thirds =
            _mm_shuffle_epi8(src, _mm_loadu_si128(reinterpret_cast<const __m128i*>(thirdShuffles + 16 * g)));
        const __m128i sum = _mm_add_epi16(
            _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 16 * g)), pairs),
            _mm_maddubs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(thirdWeights + 16 * g)),
                              thirds));
        const __m128i value = _mm_srli_epi16(_mm_add_epi16(sum, back), 7);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + kGroup * g), _mm_packus_epi16(value, value));
    }
}
#endif

#if COD_SHRINK_X86
const bool kHasAvx2 = __builtin_cpu_supports("avx2") != 0;

// Sixteen weighted sums of three samples (16-bit lanes), rounded, out of 128.
__attribute__((target("avx2"))) inline __m256i BlendLanesAvx2(__m256i va, __m256i vb, __m256i vc, __m256i v0,
                                                              __m256i v1, __m256i v2) {
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(va, v0), _mm256_mullo_epi16(vb, v1)), _mm256_mullo_epi16(vc, v2));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(kOne / 2)), 7);
}

// BlendRows thirty-two samples a step, where the processor has AVX2: the
// same sums in lanes twice as wide. Returns how many samples it did.
__attribute__((target("avx2"))) int BlendRowsAvx2(uint8_t* out, const uint8_t* a, const uint8_t* b,
                                                  const uint8_t* c, int width, int w0, int w1, int w2) {
    const __m256i v0 = _mm256_set1_epi16(static_cast<short>(w0)),
                  v1 = _mm256_set1_epi16(static_cast<short>(w1)),
                  v2 = _mm256_set1_epi16(static_cast<short>(w2));
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
        const __m256i vc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + x));
        // Unpacking and packing keep to each 128-bit half, so the bytes come
        // back where they were.
        const __m256i lo = BlendLanesAvx2(_mm256_unpacklo_epi8(va, zero), _mm256_unpacklo_epi8(vb, zero),
                                          _mm256_unpacklo_epi8(vc, zero), v0, v1, v2);
        const __m256i hi = BlendLanesAvx2(_mm256_unpackhi_epi8(va, zero), _mm256_unpackhi_epi8(vb, zero),
                                          _mm256_unpackhi_epi8(vc, zero), v0, v1, v2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(lo, hi));
    }
    return x;
}

// HalveRow thirty-two outputs a step, where the processor has AVX2:
// down only, the rounded mean of two rows; across (and down), each pair of
// samples summed in one multiply-add by ones, the two rows' sums added,
// rounded and divided by four. Returns how many outputs it did.
__attribute__((target("avx2"))) int HalveRowAvx2(uint8_t* o, const uint8_t* a, const uint8_t* b, int width,
                                                 bool across) {
    int x = 0;
    if (!across) {
        for (; x + 32 <= width; x += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + x),
                                _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x)),
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x))));
        return x;
    }
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    for (; 2 * x + 64 <= width; x += 32) {
        __m256i r[2];
        for (int k = 0; k < 2; ++k) {
            const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 2 * x + 32 * k));
            const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 2 * x + 32 * k));
            const __m256i sum =
                _mm256_add_epi16(_mm256_maddubs_epi16(va, ones), _mm256_maddubs_epi16(vb, ones));
            r[k] = _mm256_srli_epi16(_mm256_add_epi16(sum, two), 2);
        }
        // The pack interleaves the two halves' quarters: put back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(r[0], r[1]), 0xD8));
    }
    return x;
}
#endif

// Blends up to three source rows into `out` (`width` samples): their
// weights `w0`, `w1`, `w2` out of 128 add up to 128.
void BlendRows(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c, int width, int w0, int w1,
               int w2) {
    if (w0 == kOne) {
        std::memcpy(out, a, static_cast<std::size_t>(width));
        return;
    }
    int x = 0;
#if COD_SHRINK_X86
    if (kHasAvx2 && g_vector.load(std::memory_order_relaxed))
        x = BlendRowsAvx2(out, a, b, c, width, w0, w1, w2);
    const __m128i v0 = _mm_set1_epi16(static_cast<short>(w0)), v1 = _mm_set1_epi16(static_cast<short>(w1)),
                  v2 = _mm_set1_epi16(static_cast<short>(w2));
    const __m128i half = _mm_set1_epi16(kOne / 2), zero = _mm_setzero_si128();
    // Each sum is at most 255 x 128 + 64: within a 16-bit lane.
    const auto blend = [&](__m128i va, __m128i vb, __m128i vc) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(va, v0), _mm_mullo_epi16(vb, v1)),
                                        _mm_mullo_epi16(vc, v2)),
                          half),
            7);
    };
    for (; x + 16 <= width; x += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + x));
        const __m128i lo =
            blend(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero), _mm_unpacklo_epi8(vc, zero));
        const __m128i hi =
            blend(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero), _mm_unpackhi_epi8(vc, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < width; ++x) out[x] = static_cast<uint8_t>((a[x] * w0 + b[x] * w1 + c[x] * w2 + kOne / 2) >> 7);
}

// The halvings of one side shrunk below one half before its filtered
// shrink: while it is still to shrink below one half and halving keeps it
// at least its wanted size. Updates the side.
int Halvings(int& source, int size) {
    int steps = 0;
    while (size > 0 && size * 2 < source && (source + 1) / 2 >= size) {
        source = (source + 1) / 2;
        ++steps;
    }
    return steps;
}

// One row of a plane `width` samples wide halved across, down or both from
// its source rows `a` and `b` (the same row when not halved down): each
// sample the mean of its 2 × 1, 1 × 2 or 2 × 2 block, the last column taken
// twice where a halved width is odd.
void HalveRow(uint8_t* o, const uint8_t* a, const uint8_t* b, int width, bool across) {
    const int outWidth = across ? (width + 1) / 2 : width;
    int x = 0;
#if COD_SHRINK_X86
    if (kHasAvx2 && g_vector.load(std::memory_order_relaxed)) x = HalveRowAvx2(o, a, b, width, across);
    if (!across) {
        for (; g_vector.load(std::memory_order_relaxed) && x + 16 <= width; x += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x),
                             _mm_avg_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x))));
    } else {
        // Sixteen outputs a step: each row's even and odd samples as
        // 16-bit lanes, the block's samples summed, rounded and divided.
        const __m128i low = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
        for (; g_vector.load(std::memory_order_relaxed) && 2 * x + 32 <= width; x += 16) {
            __m128i r[2];
            for (int k = 0; k < 2; ++k) {
                const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * x + 16 * k));
                const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * x + 16 * k));
                const __m128i sum =
                    _mm_add_epi16(_mm_add_epi16(_mm_and_si128(va, low), _mm_srli_epi16(va, 8)),
                                  _mm_add_epi16(_mm_and_si128(vb, low), _mm_srli_epi16(vb, 8)));
                r[k] = _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + x), _mm_packus_epi16(r[0], r[1]));
        }
    }
#endif
    for (; x < outWidth; ++x) {
        const int x0 = across ? 2 * x : x, x1 = across ? std::min(2 * x + 1, width - 1) : x;
        // A row or column taken twice counts twice: the mean of four either way.
        o[x] = static_cast<uint8_t>((a[x0] + a[x1] + b[x0] + b[x1] + 2) >> 2);
    }
}

}  // namespace

void PlaneShrinker::UseVectorCode(bool use) {
#if COD_SHRINK_X86
    g_vector = use;
#else
    (void)use;
#endif
}

bool PlaneShrinker::Handles(int sourceWidth, int sourceHeight, int width, int height) {
    Halvings(sourceWidth, width);
    Halvings(sourceHeight, height);
    if (!SideHandled(sourceWidth, width) || !SideHandled(sourceHeight, height)) return false;
    if (width == sourceWidth && height == sourceHeight) return false;
    return SideHandled((sourceWidth + 1) / 2, (width + 1) / 2) &&
           SideHandled((sourceHeight + 1) / 2, (height + 1) / 2);
}

PlaneShrinker::Taps PlaneShrinker::MakeTaps(int source, int size) {
    Taps t;
    for (auto* v : {&t.first, &t.second, &t.third}) v->resize(static_cast<std::size_t>(size));
    for (auto* v : {&t.weight, &t.secondWeight, &t.thirdWeight}) v->resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        // Output sample i covers [i, i + 1) x source / size of the source,
        // in units of 1 / size sample: [i x source, (i + 1) x source).
        // Source sample k covers [k x size, (k + 1) x size); its weight is
        // the share of the output it covers, out of 128. Shrinking to at
        // least one half, an output covers at most three samples.
        const int64_t from = int64_t(i) * source, to = from + source;
        const int first = static_cast<int>(from / size);
        int taps[3], weights[3], total = 0, largest = 0;
        for (int k = 0; k < 3; ++k) {
            const int64_t begin = std::max<int64_t>(from, int64_t(first + k) * size);
            const int64_t end = std::min<int64_t>(to, int64_t(first + k + 1) * size);
            const int64_t covered = std::max<int64_t>(end - begin, 0);
            weights[k] =
                first + k < source ? static_cast<int>((covered * kOne * 2 + source) / (2 * source)) : 0;
            // A sample of no weight repeats the one before it, so that the
            // samples an output reads stay together (and in the picture).
            taps[k] = weights[k] ? first + k : (k ? taps[k - 1] : std::min(first, source - 1));
            total += weights[k];
            if (weights[k] > weights[largest]) largest = k;
        }
        weights[largest] += kOne - total;  // the rounding's remainder
        const auto at = static_cast<std::size_t>(i);
        t.first[at] = taps[0];
        t.second[at] = taps[1];
        t.third[at] = taps[2];
        t.weight[at] = static_cast<uint8_t>(weights[0]);
        t.secondWeight[at] = static_cast<uint8_t>(weights[1]);
        t.thirdWeight[at] = static_cast<uint8_t>(weights[2]);
    }
    return t;
}

void PlaneShrinker::Prepare(Plane& p, int sourceWidth, int sourceHeight, int width, int height) {
    if (p.sourceWidth == sourceWidth && p.sourceHeight == sourceHeight && p.width == width &&
        p.height == height)
        return;
    p.sourceWidth = sourceWidth;
    p.sourceHeight = sourceHeight;
    p.width = width;
    p.height = height;
    p.columns = MakeTaps(sourceWidth, width);
    p.rows = MakeTaps(sourceHeight, height);
    const int groups = (width + kGroup - 1) / kGroup;
    p.groupBase.assign(static_cast<std::size_t>(groups), 0);
    for (auto* v : {&p.groupShuffle, &p.groupWeights, &p.groupThirdShuffle, &p.groupThirdWeights})
        v->assign(static_cast<std::size_t>(groups) * 16, 0);
    p.vector = true;
    const Taps& c = p.columns;
    for (int g = 0; g < groups; ++g) {
        const int base = c.first[static_cast<std::size_t>(g * kGroup)];
        p.groupBase[static_cast<std::size_t>(g)] = base;
        for (int j = 0; j < kGroup; ++j) {
            // Samples past the last output repeat it (their bytes land in
            // the row's padding).
            const auto i = static_cast<std::size_t>(std::min(g * kGroup + j, width - 1));
            const std::size_t at = static_cast<std::size_t>(16 * g + 2 * j);
            // Eight outputs of at least one half cover at most sixteen
            // samples, and up to two more where they start and end inside
            // one: a plane with a group past sixteen bytes is filtered
            // sample by sample.
            p.vector = p.vector && c.third[i] - base < 16;
            p.groupShuffle[at] = static_cast<uint8_t>(std::min(c.first[i] - base, 15));
            p.groupShuffle[at + 1] = static_cast<uint8_t>(std::min(c.second[i] - base, 15));
            p.groupWeights[at] = c.weight[i];
            p.groupWeights[at + 1] = c.secondWeight[i];
            p.groupThirdShuffle[at] = p.groupThirdShuffle[at + 1] =
                static_cast<uint8_t>(std::min(c.third[i] - base, 15));
            p.groupThirdWeights[at] = c.thirdWeight[i];
        }
    }
    // Whole groups are stored, so rows are padded to them; the rows are made
    // as a band asks for them.
    p.stride = groups * kGroup + 16;
    p.count = 0;
}

// The decoded picture is often out of the caches by the time it is shrunk
// (a worker decodes several streams in turn, and a 1080p picture is larger
// than a processor's own cache): the source rows the halving reads four
// halved rows ahead are asked for while it works on these, so that their
// lines are on their way instead of each row waiting on its own.
void PlaneShrinker::PrefetchSource(const Plane& p, const Level& l, int row) const {
    const int rows = l.down ? 2 : 1;
    for (int k = 0; k < rows && row + k < l.fromHeight; ++k) {
        const uint8_t* at = p.source + static_cast<std::ptrdiff_t>(row + k) * p.sourceStride;
        for (int x = 0; x < l.fromWidth; x += 64) __builtin_prefetch(at + x);
    }
}

const uint8_t* PlaneShrinker::HalvedRow(Plane& p, int level, int row) {
    if (level == 0) return p.source + static_cast<std::ptrdiff_t>(row) * p.sourceStride;
    Level& l = p.levels[static_cast<std::size_t>(level - 1)];
    const int slot = row % kLevelRows;
    uint8_t* out = l.rows.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(l.width);
    if (l.held[slot] == row) return out;
    // Two rows of the level above (or one) in two slots of its own, which
    // the second's making leaves alone.
    const int from = l.down ? 2 * row : row;
    const uint8_t* a = HalvedRow(p, level - 1, from);
    const uint8_t* b = l.down ? HalvedRow(p, level - 1, std::min(from + 1, l.fromHeight - 1)) : a;
    HalveRow(out, a, b, l.fromWidth, l.across);
    l.held[slot] = row;
    if (level == 1) PrefetchSource(p, l, from + (l.down ? 8 : 4));
    return out;
}

void PlaneShrinker::ShrinkRows(Plane& p, int from, int to) {
    // The filtered row is read sixteen bytes from a group's base, which is
    // at most the last sample: sixteen bytes of padding behind it.
    if (m_row.size() < static_cast<std::size_t>(p.sourceWidth) + 16)
        m_row.assign(static_cast<std::size_t>(p.sourceWidth) + 16, 0);
    const int groups = static_cast<int>(p.groupBase.size());
    const int level = p.halvings;
    for (int y = from; y < to; ++y) {
        const auto r = static_cast<std::size_t>(y);
        const auto row = [&](const std::vector<int>& taps) { return HalvedRow(p, level, taps[r]); };
        BlendRows(m_row.data(), row(p.rows.first), row(p.rows.second), row(p.rows.third), p.sourceWidth,
                  p.rows.weight[r], p.rows.secondWeight[r], p.rows.thirdWeight[r]);
        uint8_t* out =
            p.pixels.data() + static_cast<std::size_t>(y - p.first) * static_cast<std::size_t>(p.stride);
#if COD_SHRINK_X86
        if (kHasSsse3 && p.vector && g_vector.load(std::memory_order_relaxed)) {
            FilterRowSsse3(out, m_row.data(), p.groupBase.data(), p.groupShuffle.data(),
                           p.groupWeights.data(), p.groupThirdShuffle.data(), p.groupThirdWeights.data(),
                           groups);
            continue;
        }
#endif
        const Taps& c = p.columns;
        for (int x = 0; x < p.width; ++x) {
            const auto i = static_cast<std::size_t>(x);
            out[x] = static_cast<uint8_t>((m_row[static_cast<std::size_t>(c.first[i])] * c.weight[i] +
                                           m_row[static_cast<std::size_t>(c.second[i])] * c.secondWeight[i] +
                                           m_row[static_cast<std::size_t>(c.third[i])] * c.thirdWeight[i] +
                                           kOne / 2) >>
                                          7);
        }
    }
}

void PlaneShrinker::PlaneRows(Plane& p, int lo, int hi) {
    const auto stride = static_cast<std::size_t>(p.stride);
    const auto rows = static_cast<std::size_t>(std::max(hi - lo, 0));
    if (p.pixels.size() < rows * stride) p.pixels.resize(rows * stride);
    // The rows this band shares with the one before: moved to its front.
    int from = lo;
    const int heldEnd = p.first + p.count;
    if (p.count > 0 && lo >= p.first && lo < heldEnd) {
        from = std::min(heldEnd, hi);
        if (lo > p.first)
            std::memmove(p.pixels.data(), p.pixels.data() + static_cast<std::size_t>(lo - p.first) * stride,
                         static_cast<std::size_t>(from - lo) * stride);
    }
    p.first = lo;
    p.count = static_cast<int>(rows);
    ShrinkRows(p, from, hi);
}

std::size_t PlaneShrinker::RowBytes() const {
    std::size_t bytes = m_row.capacity();
    for (const Plane& p : m_plane) {
        bytes += p.pixels.capacity();
        for (const Level& l : p.levels) bytes += l.rows.capacity();
    }
    return bytes;
}

bool PlaneShrinker::Begin(const uint8_t* const planes[3], const int strides[3], int sourceWidth,
                          int sourceHeight, int width, int height) {
    if (!Handles(sourceWidth, sourceHeight, width, height)) return false;
    int halvedWidth = sourceWidth, halvedHeight = sourceHeight;
    const int across = Halvings(halvedWidth, width), down = Halvings(halvedHeight, height);
    for (int i = 0; i < 3; ++i) {
        Plane& p = m_plane[i];
        // A chroma plane halved is the halved picture's chroma plane (both
        // round each side up), so every plane takes the same halvings.
        int pw = i ? (sourceWidth + 1) / 2 : sourceWidth, ph = i ? (sourceHeight + 1) / 2 : sourceHeight;
        p.source = planes[i];
        p.sourceStride = strides[i];
        const int levels = std::max(across, down);
        p.halvings = levels;
        if (p.levels.size() < static_cast<std::size_t>(levels))
            p.levels.resize(static_cast<std::size_t>(levels));
        for (int k = 0; k < levels; ++k) {
            Level& l = p.levels[static_cast<std::size_t>(k)];
            l.across = k < across;
            l.down = k < down;
            l.fromWidth = pw;
            l.fromHeight = ph;
            l.width = l.across ? (pw + 1) / 2 : pw;
            if (l.rows.size() < static_cast<std::size_t>(l.width) * kLevelRows)
                l.rows.resize(static_cast<std::size_t>(l.width) * kLevelRows);
            std::fill(std::begin(l.held), std::end(l.held), -1);  // the last picture's rows
            pw = l.width;
            ph = l.down ? (ph + 1) / 2 : ph;
        }
        if (i == 0)
            Prepare(p, pw, ph, width, height);
        else
            Prepare(p, pw, ph, (width + 1) / 2, (height + 1) / 2);
        p.count = 0;  // the last picture's rows
        m_planes[i] = nullptr;
        m_strides[i] = p.stride;
    }
    return true;
}

void PlaneShrinker::Rows(int first, int count) {
    for (int i = 0; i < 3; ++i) {
        Plane& p = m_plane[i];
        const int lo = i ? first / 2 : first;
        const int hi = std::min(i ? (first + count + 1) / 2 : first + count, p.height);
        PlaneRows(p, lo, hi);
        m_planes[i] = p.pixels.data();
    }
}

bool PlaneShrinker::Shrink(const uint8_t* const planes[3], const int strides[3], int sourceWidth,
                           int sourceHeight, int width, int height) {
    if (!Begin(planes, strides, sourceWidth, sourceHeight, width, height)) return false;
    Rows(0, height);
    return true;
}

}  // namespace cod

/*
 * Turns luma pictures into events for tampering, lost objects and crossed lines.
 * AnalyticsDetectors::Feed shrinks a picture, lets Layout rebuild the geometry when a size
 * changes, and hands the result to TamperDetector, which keeps a reference of its own. Background
 * then compares the same small picture with a running background and has to run before ObjectLoss
 * and Tripwire, which read its mask, cell counts and changed share. Tamper and object loss are
 * latched episodes, with one event at the start and one at a timed end; a crossing is a single
 * event.
 */
#include "streaming/AnalyticsDetectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravik {

namespace {

// ---- shared
constexpr int kSmallSide = 88;         // the small picture's longest side at most
constexpr int64_t kLearningMs = 2000;  // a new scene is learnt quickly, nothing fires
// A quarter of the gap closes with each picture, so ten pictures (2 s at 5 a second) leave about 6
// % of the first difference.
constexpr int kLearningAlpha = 64;     // of 256, per picture while learning
constexpr int kSlowAlpha = 8;          // of 256, per picture afterwards (τ ≈ 6 s at 5 a second)

// ---- tamper
constexpr int64_t kTamperSustainMs = 3000;
constexpr int64_t kTamperRecoverMs = 5000;
constexpr int kTamperPixel = 24;          // luma difference of a changed pixel (after the mean's change)
constexpr int64_t kTamperMinDetail = 20;  // a flatter reference has no detail to lose
struct TamperRow {
    int sensitivity;
    TamperThresholds t;
};
// Rows must rise in sensitivity and run from 0 to 100, the range FromTable clamps to. Towards 100
// each limit moves so that a picture counts as abnormal sooner. Sensitivity 40 lies halfway
// between the second and third rows and gives 13, 244, 30 and 75.
constexpr TamperRow kTamperTable[] = {
    {0, {6, 252, 15, 90}},   {30, {10, 248, 25, 80}},  {50, {16, 240, 35, 70}},
    {80, {28, 228, 50, 55}}, {100, {36, 220, 60, 45}},
};

// ---- object loss
constexpr int64_t kLossSustainMs = 10000;
constexpr int64_t kLossRecoverMs = 5000;
constexpr int64_t kRegionStillMs = 10000;  // still this long before its reference is taken
constexpr int kRegionStillPercent = 5;     // at most this share moving counts as still
constexpr int kLossPixel = 24;             // luma difference from the reference
constexpr int kGlobalChangePercent = 50;   // this much of the picture changed: a global change
struct PercentRow {
    int sensitivity;
    int value;
};
constexpr PercentRow kLossTable[] = {{0, 60}, {30, 40}, {50, 30}, {80, 20}, {100, 12}};

// ---- trip-wire
constexpr int kCell = 4;         // foreground cells of 4 × 4 pixels
// The count is fixed, so a cut-off cell at the right or bottom edge needs a larger share of its
// pixels: one that is a single column wide needs all four.
constexpr int kCellQuarter = 4;  // changed pixels of a foreground cell
constexpr int kMaxTracks = 32;
constexpr int64_t kTrackLostMs = 1000;  // a track unseen this long ends
constexpr int64_t kLineQuietMs = 2000;  // at most one event per line in this span
constexpr PercentRow kForegroundTable[] = {{0, 40}, {30, 32}, {50, 26}, {80, 18}, {100, 14}};

// Integer arithmetic that rounds the step towards zero. Equal sensitivities return v0, which
// avoids a division by zero.
int Interpolate(int s, int s0, int v0, int s1, int v1) {
    return s1 == s0 ? v0 : v0 + (v1 - v0) * (s - s0) / (s1 - s0);
}

// Finds the first row at or above the sensitivity and interpolates from the row before it; get
// picks the field, so one search serves both row types. The last return is reached only by a table
// with a single row or one that ends below 100.
template <class Row, class Get>
int FromTable(const Row* rows, int n, int sensitivity, Get get) {
    sensitivity = std::clamp(sensitivity, 0, 100);
    for (int i = 1; i < n; ++i)
        if (sensitivity <= rows[i].sensitivity)
            return Interpolate(sensitivity, rows[i - 1].sensitivity, get(rows[i - 1]), rows[i].sensitivity,
                               get(rows[i]));
    return get(rows[n - 1]);
}

// ---- kernels (SSE2 where the processor has it, the same results without)

// Moves a reference (8.8) towards a picture by α / 256; its new sum.
int64_t Learn(uint16_t* bg, const uint8_t* p, int n, int alpha) {
    // The reference counts in 1/256 of a luma step, so a picture value p stands for p * 256 and
    // its share of alpha / 256 is simply p * alpha. With alpha 8, a reference of 100 (25600) and a
    // pixel of 120 give 25600 - 800 + 960 = 25760, or 100.625. A reference that starts as p << 8
    // stays at or below 65280 and so fits its 16 bits.
    int64_t sum = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // The high half of a 16-bit product is the product shifted right by 16. Scaling alpha by 256
    // first turns that into the shift by 8 of the plain loop, without 32-bit lanes.
    const __m128i alphaHigh = _mm_set1_epi16(static_cast<short>(alpha * 256));
    const __m128i alphaLow = _mm_set1_epi16(static_cast<short>(alpha));
    __m128i total = zero;  // 32-bit lanes
    for (; i + 16 <= n; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto* bp0 = reinterpret_cast<__m128i*>(bg + i);
        auto* bp1 = reinterpret_cast<__m128i*>(bg + i + 8);
        __m128i b0 = _mm_loadu_si128(bp0), b1 = _mm_loadu_si128(bp1);
        b0 = _mm_add_epi16(_mm_sub_epi16(b0, _mm_mulhi_epu16(b0, alphaHigh)),
                           _mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), alphaLow));
        b1 = _mm_add_epi16(_mm_sub_epi16(b1, _mm_mulhi_epu16(b1, alphaHigh)),
                           _mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), alphaLow));
        _mm_storeu_si128(bp0, b0);
        _mm_storeu_si128(bp1, b1);
        total =
            _mm_add_epi32(total, _mm_add_epi32(_mm_unpacklo_epi16(b0, zero), _mm_unpackhi_epi16(b0, zero)));
        total =
            _mm_add_epi32(total, _mm_add_epi32(_mm_unpacklo_epi16(b1, zero), _mm_unpackhi_epi16(b1, zero)));
        // True once in 64 rounds, or 1024 pixels. By then a lane has taken 256 values of at most
        // 65535, about 16.8 million. The test relies on i moving in steps of 16.
        if ((i & 1023) == 1008) {  // before a 32-bit lane could overflow
            alignas(16) uint32_t lanes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), total);
            sum += int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
            total = zero;
        }
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), total);
    sum += int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
#endif
    // Takes the last pixels that do not fill a block of 16, or the whole row where there is no
    // SSE2.
    for (; i < n; ++i) {
        const int b = bg[i] - ((bg[i] * alpha) >> 8) + p[i] * alpha;
        bg[i] = uint16_t(b);
        sum += b;
    }
    return sum;
}

// mask[i] = 1 where |p − shift − reference| > limit (the reference 8.8,
// rounded), else 0; the count of ones.
int ChangedMask(const uint8_t* p, const uint16_t* ref, int n, int shift, int limit, uint8_t* mask) {
    int count = 0, i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Adding a half before the shift rounds the reference to the nearest step. References stay at
    // or below 65280, so the sum cannot wrap in its 16-bit lane.
    const __m128i half = _mm_set1_epi16(128);
    const __m128i offset = _mm_set1_epi16(static_cast<short>(shift));
    const __m128i most = _mm_set1_epi16(static_cast<short>(limit));
    const __m128i one = _mm_set1_epi8(1);
    for (; i + 16 <= n; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i r0 = _mm_srli_epi16(
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + i)), half), 8);
        const __m128i r1 = _mm_srli_epi16(
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + i + 8)), half), 8);
        __m128i d0 = _mm_sub_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(c, zero), offset), r0);
        __m128i d1 = _mm_sub_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(c, zero), offset), r1);
        // SSE2 has no absolute value for 16-bit lanes; the larger of d and -d serves instead.
        d0 = _mm_max_epi16(d0, _mm_sub_epi16(zero, d0));
        d1 = _mm_max_epi16(d1, _mm_sub_epi16(zero, d1));
        // Packing keeps the all-ones results of the comparisons as bytes of 0xFF. The mask gets
        // their lowest bit, while the sign bits give the count for 16 pixels at once.
        const __m128i over = _mm_packs_epi16(_mm_cmpgt_epi16(d0, most), _mm_cmpgt_epi16(d1, most));
        const __m128i bits = _mm_and_si128(over, one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + i), bits);
        count += __builtin_popcount(unsigned(_mm_movemask_epi8(over)));
    }
#endif
    for (; i < n; ++i) {
        // With a shift of 10 and a limit of 24, a pixel of 130 over a reference of 100 differs by
        // 20 and is unchanged; without the shift it would differ by 30 and count.
        const int d = int(p[i]) - shift - ((ref[i] + 128) >> 8);
        mask[i] = uint8_t(d > limit || d < -limit);
        count += mask[i];
    }
    return count;
}

// The sum of a row and its squared gradients to the right and below
// (`below` may be the row itself).
void SumAndEnergy(const uint8_t* row, const uint8_t* below, int w, int64_t& sum, int64_t& energy) {
    int x = 0;
    int64_t s = 0, e = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero, energies = zero;
    // A block reads its right neighbours up to x + 16, hence 17 and not 16. A row of 88 pixels
    // takes five blocks; pixels 80 to 86 go through the plain loop and pixel 87 is added at the
    // end.
    for (; x + 17 <= w; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
        // The absolute difference from zero is the value itself, so this adds up 16 bytes into two
        // 64-bit lanes.
        sums = _mm_add_epi64(sums, _mm_sad_epu8(a, zero));
        const __m128i a0 = _mm_unpacklo_epi8(a, zero), a1 = _mm_unpackhi_epi8(a, zero);
        const __m128i dx0 = _mm_sub_epi16(_mm_unpacklo_epi8(r, zero), a0);
        const __m128i dx1 = _mm_sub_epi16(_mm_unpackhi_epi8(r, zero), a1);
        const __m128i dy0 = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), a0);
        const __m128i dy1 = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), a1);
        // Each lane at most 4 × 2 × 255², well within 32 bits for a row.
        energies = _mm_add_epi32(energies, _mm_add_epi32(_mm_madd_epi16(dx0, dx0), _mm_madd_epi16(dx1, dx1)));
        energies = _mm_add_epi32(energies, _mm_add_epi32(_mm_madd_epi16(dy0, dy0), _mm_madd_epi16(dy1, dy1)));
    }
    alignas(16) uint64_t s2[2];
    alignas(16) uint32_t e4[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s2), sums);
    _mm_store_si128(reinterpret_cast<__m128i*>(e4), energies);
    s = int64_t(s2[0] + s2[1]);
    e = int64_t(e4[0]) + e4[1] + e4[2] + e4[3];
#endif
    for (; x + 1 < w; ++x) {
        const int dx = row[x + 1] - row[x], dy = below[x] - row[x];
        s += row[x];
        e += dx * dx + dy * dy;
    }
    // The last pixel has no right neighbour, so it counts in the sum but not in the energy. That
    // is why the caller divides the energy by (w - 1) * h. The width must be at least 1.
    sum += s + row[w - 1];
    energy += e;
}

}  // namespace

TamperThresholds TamperThresholdsFor(int s) {
    constexpr int n = int(std::size(kTamperTable));
    TamperThresholds t;
    t.darkBelow = FromTable(kTamperTable, n, s, [](const TamperRow& r) { return r.t.darkBelow; });
    t.brightAbove = FromTable(kTamperTable, n, s, [](const TamperRow& r) { return r.t.brightAbove; });
    t.detailPercent = FromTable(kTamperTable, n, s, [](const TamperRow& r) { return r.t.detailPercent; });
    t.changedPercent = FromTable(kTamperTable, n, s, [](const TamperRow& r) { return r.t.changedPercent; });
    return t;
}

// The share of a region that must differ from its reference. It falls as the sensitivity rises: 65
// lies halfway between 30 and 20 and gives 25 %.
int ObjectLossPercentFor(int s) {
    return FromTable(kLossTable, int(std::size(kLossTable)), s, [](const PercentRow& r) { return r.value; });
}

// The luma difference above which a pixel is foreground. Background uses it for the mask that
// object loss reads too, so this setting also affects when a region counts as still.
int TripwireThresholdFor(int s) {
    return FromTable(kForegroundTable, int(std::size(kForegroundTable)), s,
                     [](const PercentRow& r) { return r.value; });
}

// Doubles the factor until the longer side fits. A picture of 1920 x 1080 gets 32 and becomes 60 x
// 33; one of 704 x 576 gets 8 and becomes 88 x 72, exactly at the limit. A size of zero or less
// gives 1.
int AnalyticsShrink(int w, int h) {
    int factor = 1;
    while (w > 0 && h > 0 && std::max(w, h) / factor > kSmallSide) factor *= 2;
    return factor;
}

// ---------------------------------------------------------------- tamper

void TamperDetector::Reset() {
    // Drops an open episode without a reset event. The next picture becomes the reference as it
    // stands, and the limits set by the sensitivity are kept.
    m_relearn = true;
    m_pending = false;
    m_latched = false;
}

void TamperDetector::Feed(const uint8_t* p, int w, int h, int64_t ms, std::vector<AnalyticsEvent>& out) {
    const int n = w * h;
    if (n < 4) return;
    if (ms < m_lastMs) m_relearn = true;  // another stream: learnt anew, an episode stays
    m_lastMs = ms;
    // Mean and detail (mean squared gradient to the right and below).
    int64_t sum = 0, energy = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = p + size_t(y) * size_t(w);
        // The bottom row is passed as its own lower neighbour, which makes its vertical gradients
        // zero and avoids reading past the picture.
        SumAndEnergy(row, y + 1 < h ? row + w : row, w, sum, energy);
    }
    const int mean = int(sum / n);
    // Kept in 1/256 like the reference, so flat scenes do not lose their small values to the
    // division. The lower bound of 1 covers a picture one pixel wide.
    const int64_t detail = (energy << 8) / int64_t(std::max(1, (w - 1) * h));
    // A first picture or another size replaces the reference at once, as old and new pixels cannot
    // be compared. m_latched is left alone, so an open episode can still end with its own event
    // after enough normal pictures.
    if (m_relearn || w != m_width || h != m_height) {
        m_width = w;
        m_height = h;
        m_reference.resize(size_t(n));
        for (int i = 0; i < n; ++i) m_reference[size_t(i)] = uint16_t(p[i] << 8);
        m_referenceSum = sum << 8;
        m_detailReference = detail;
        m_learningFrom = ms;
        m_relearn = false;
        m_pending = false;
        return;
    }
    // Pixels that changed beyond the change of the mean (a light switched
    // moves them all alike; a turned camera sees other things).
    const int shift = mean - int(((m_referenceSum / n) + 128) >> 8);
    m_mask.resize(size_t(n));
    const int changed = ChangedMask(p, m_reference.data(), n, shift, kTamperPixel, m_mask.data());
    // One of four signs is enough: too dark, too bright, detail lost, or too many pixels changed.
    // At sensitivity 50 a detail of 34 against a reference of 100 is abnormal, since 3400 is below
    // 3500. With 60 x 33 pixels, 1387 changed ones exceed 70 %, while 1386 do not.
    const bool abnormal = mean < m_limits.darkBelow || mean > m_limits.brightAbove ||
                          (m_detailReference >= (kTamperMinDetail << 8) &&
                           detail * 100 < m_detailReference * m_limits.detailPercent) ||
                          int64_t(changed) * 100 > int64_t(n) * m_limits.changedPercent;
    const bool learning = ms - m_learningFrom < kLearningMs;
    // The reference stands still while a picture is abnormal or an episode is open. Otherwise a
    // covered lens would be learnt as the normal scene and the difference would fade away. During
    // learning even an abnormal picture is taken in.
    if (!m_latched && (learning || !abnormal)) {
        // Normal: the reference follows the scene's slow changes.
        const int alpha = learning ? kLearningAlpha : kSlowAlpha;
        m_referenceSum = Learn(m_reference.data(), p, n, alpha);
        m_detailReference += (detail - m_detailReference) * alpha / 256;
        m_pending = false;
        return;
    }
    // An episode: abnormal for 3 s starts it; normal for 5 s ends it.
    const bool towards = m_latched ? !abnormal : abnormal;
    if (!towards) {
        m_pending = false;
        return;
    }
    if (!m_pending) {
        m_pending = true;
        m_since = ms;
    }
    // If the first abnormal picture comes at 10000 ms, one at 12999 still waits and one at 13000
    // starts the episode.
    if (ms - m_since < (m_latched ? kTamperRecoverMs : kTamperSustainMs)) return;
    m_pending = false;
    // Flipped before the event is built, because the event's kind is chosen from the new state.
    // Its -1 stands where the other detectors give the index of a region or line.
    m_latched = !m_latched;
    out.push_back({m_latched ? kModeThreat : kModeThreatReset, -1});
}

// ---------------------------------------------------------------- the channel's analytics

void AnalyticsDetectors::Configure(const AnalyticsSetup& setup) {
    // The setup should have passed through CheckedSetup, as Layout divides by the picture sizes of
    // its regions and lines. Zeroing the sizes makes the next usable picture run Layout. Clearing
    // the regions here ends their episodes without events, since Layout would otherwise carry the
    // latches over to different regions.
    m_setup = setup;
    m_tamper.SetSensitivity(setup.threatSensitivity);
    m_tamper.Reset();
    m_foreground = TripwireThresholdFor(setup.tripwireSensitivity);
    m_sourceWidth = m_sourceHeight = m_width = m_height = 0;
    m_background.clear();
    m_regions.clear();
    m_lines.clear();
    m_tracks.clear();
    m_lineHasFired.fill(false);
}

// Regions exist only once a picture has gone through Layout, so until then the answer is false for
// every index, as it is for an index out of range.
bool AnalyticsDetectors::RegionLatched(int item) const {
    return item >= 0 && item < int(m_regions.size()) && m_regions[size_t(item)].latched;
}

void AnalyticsDetectors::Reset(int kind, int item) {
    // Tamper is reset at once. A region is merely flagged, because its new reference has to come
    // from the next small picture, which ObjectLoss handles.
    if (kind == kResetThreat) m_tamper.Reset();
    if (kind == kResetObjectLoss && item >= 0 && item < int(m_regions.size()))
        m_regions[size_t(item)].reset = true;
}

std::size_t AnalyticsDetectors::StateBytes() const {
    // Counts capacities rather than sizes, since a vector keeps its memory when it is cleared or
    // shrinks.
    std::size_t n = sizeof(*this) + m_tamper.StateBytes() + m_small.capacity() +
                    m_background.capacity() * sizeof(uint16_t) + m_cellChanged.capacity() * sizeof(uint16_t) +
                    m_foregroundMask.capacity() + m_rowMask.capacity() + m_half.capacity() +
                    (m_label.capacity() + m_stack.capacity()) * sizeof(int) +
                    m_tracks.capacity() * sizeof(Track) + m_blobs.capacity() * sizeof(Blob);
    for (const Region& r : m_regions) n += sizeof(Region) + r.reference.capacity() * sizeof(uint16_t);
    return n;
}

void AnalyticsDetectors::Layout(int w, int h) {
    m_width = w;
    m_height = h;
    m_background.clear();
    // Rounded up so that edge pixels get a cell: 60 x 33 pixels make 15 x 9 cells, the last row of
    // cells being one pixel high.
    m_cellColumns = (w + kCell - 1) / kCell;
    m_cellRows = (h + kCell - 1) / kCell;
    m_cellChanged.assign(size_t(m_cellColumns) * size_t(m_cellRows), 0);
    m_tracks.clear();
    // Regions and lines from the size they were drawn on to the small picture.
    const std::vector<Region> old = std::move(m_regions);
    m_regions.clear();
    if (m_setup.objectLoss)
        for (const DetectionRegion& r : m_setup.regions) {
            Region g;
            // Left and top round down while right and bottom round up, so the small region covers
            // at least what was drawn. An edge pair of 100 and 300 on a width of 1920 becomes 3
            // and 10 on a width of 60.
            g.rect.left = int(int64_t(r.left) * w / r.width);
            g.rect.top = int(int64_t(r.top) * h / r.height);
            g.rect.right = std::max(g.rect.left + 1, int((int64_t(r.right) * w + r.width - 1) / r.width));
            g.rect.bottom = std::max(g.rect.top + 1, int((int64_t(r.bottom) * h + r.height - 1) / r.height));
            // The far edges are limited to the picture first and the near edges are then pulled in
            // front of them. In this order the region keeps at least one pixel, and ObjectLoss
            // never works with an empty area.
            g.rect.right = std::min(g.rect.right, w);
            g.rect.bottom = std::min(g.rect.bottom, h);
            g.rect.left = std::min(g.rect.left, g.rect.right - 1);
            g.rect.top = std::min(g.rect.top, g.rect.bottom - 1);
            // An episode outlives a change of picture size; its reference does not.
            const size_t i = m_regions.size();
            // Matching by index is enough: between two calls of Configure the setup, and with it
            // the order of the regions, stays the same.
            if (i < old.size()) g.latched = old[i].latched;
            m_regions.push_back(std::move(g));
        }
    m_lines.clear();
    if (m_setup.tripwire)
        for (const DetectionLine& l : m_setup.lines) {
            SmallLine s;
            s.x1 = float(l.x1) * float(w) / float(l.width);
            s.y1 = float(l.y1) * float(h) / float(l.height);
            s.x2 = float(l.x2) * float(w) / float(l.width);
            s.y2 = float(l.y2) * float(h) / float(l.height);
            // Puts the left end first, or the upper end of a vertical line. SideOf takes its sign
            // from the order of the ends, so without this the meaning of a direction would depend
            // on how the line was drawn.
            if (s.x2 < s.x1 || (s.x2 == s.x1 && s.y2 < s.y1)) {
                std::swap(s.x1, s.x2);
                std::swap(s.y1, s.y2);
            }
            s.direction = l.direction;
            m_lines.push_back(s);
        }
}

void AnalyticsDetectors::Feed(const LumaView& p, int64_t ms, std::vector<AnalyticsEvent>& out) {
    // A stride below the width would make rows overlap. Such a picture is dropped before it
    // touches any state.
    if (!p.pixels || p.width < 1 || p.height < 1 || p.stride < p.width) return;
    const bool tamper = m_setup.threat;
    const bool loss = m_setup.objectLoss && !m_setup.regions.empty();
    const bool wire = m_setup.tripwire && !m_setup.lines.empty();
    if (!tamper && !loss && !wire) return;
    // Halved (each halving the vector code's) until small enough.
    const int factor = AnalyticsShrink(p.width, p.height);
    int w = p.width, h = p.height;
    if (factor == 1) {
        ShrinkLuma(p.pixels, p.stride, w, h, 1, m_small);
    } else {
        ShrinkLuma(p.pixels, p.stride, w, h, 2, m_small);
        // The buffers swap roles so that ShrinkLuma never reads and writes the same one. Each
        // round starts by halving w and h to the size written last, which leaves one halving for
        // after the loop. For 1920 x 1080 and a factor of 32 this makes four rounds and ends at 60
        // x 33.
        for (int f = 2; f < factor; f *= 2) {
            w /= 2;
            h /= 2;
            m_half.swap(m_small);
            ShrinkLuma(m_half.data(), w, w, h, 2, m_small);
        }
        w /= 2;
        h /= 2;
    }
    // A long, thin picture can shrink to a single row: 1920 x 40 becomes 60 x 1, too little for
    // gradients and cells.
    if (w < 2 || h < 2) return;
    // The source size is compared as well, because different sources can shrink to the same small
    // size. Layout empties the background, so the learning below starts again in either case.
    if (w != m_width || h != m_height || p.sourceWidth != m_sourceWidth || p.sourceHeight != m_sourceHeight) {
        m_sourceWidth = p.sourceWidth;
        m_sourceHeight = p.sourceHeight;
        Layout(w, h);
    }
    // Runs before the background is looked at, so tampering is also checked on pictures that
    // merely start a new background.
    if (tamper) m_tamper.Feed(m_small.data(), w, h, ms, out);
    if (!loss && !wire) return;
    if (ms < m_lastMs) m_background.clear();  // another stream
    m_lastMs = ms;
    // The first picture becomes the background and gives no region or line events. References of
    // regions are kept, but their timers restart, because times before and after the jump cannot
    // be subtracted.
    if (m_background.empty()) {
        m_background.resize(m_small.size());
        for (size_t i = 0; i < m_small.size(); ++i) m_background[i] = uint16_t(m_small[i] << 8);
        m_learningFrom = ms;
        m_tracks.clear();
        for (Region& r : m_regions) r.still = r.differs = false;  // timers of another stream
        return;
    }
    const bool learning = ms - m_learningFrom < kLearningMs;
    Background(ms, learning);
    if (loss) ObjectLoss(ms, learning, out);
    if (wire) Tripwire(ms, learning, out);
}

// Changed pixels against the running background, per cell and overall;
// then the background moves towards the picture.
void AnalyticsDetectors::Background(int64_t, bool learning) {
    const int n = m_width * m_height;
    m_foregroundMask.resize(size_t(n));
    // The comparison comes before Learn; the other way round, part of each change would be
    // absorbed before it was measured. The shift is 0 here, so a change of light does count, and
    // ObjectLoss relies on that to notice one.
    const int total =
        ChangedMask(m_small.data(), m_background.data(), n, 0, m_foreground, m_foregroundMask.data());
    std::fill(m_cellChanged.begin(), m_cellChanged.end(), uint16_t(0));
    for (int y = 0; y < m_height; ++y) {
        const uint8_t* row = m_foregroundMask.data() + size_t(y) * size_t(m_width);
        uint16_t* cells = m_cellChanged.data() + size_t(y / kCell) * size_t(m_cellColumns);
        int x = 0;
        // A row adds 0 to 4 to a full cell, so a cell ends between 0 and 16. Columns left over at
        // the right go to a narrower last cell.
        for (; x + kCell <= m_width; x += kCell)
            cells[x / kCell] = uint16_t(cells[x / kCell] + row[x] + row[x + 1] + row[x + 2] + row[x + 3]);
        for (; x < m_width; ++x) cells[x / kCell] = uint16_t(cells[x / kCell] + row[x]);
    }
    m_changedPercent = int(int64_t(total) * 100 / n);
    // Foreground is learnt too, so an object that stops fades into the background: a difference of
    // 100 falls to 26 after about 43 pictures at the slow rate.
    Learn(m_background.data(), m_small.data(), n, learning ? kLearningAlpha : kSlowAlpha);
}

// A region goes through one of four branches per picture: an operator's reset, a global change,
// waiting for a reference, or the comparison with it. The first three end in continue, so only a
// region that already has a reference can raise an event.
void AnalyticsDetectors::ObjectLoss(int64_t ms, bool learning, std::vector<AnalyticsEvent>& out) {
    const int lossPercent = ObjectLossPercentFor(m_setup.objectLossSensitivity);
    const bool global = m_changedPercent >= kGlobalChangePercent;
    auto takeReference = [this](Region& g) {
        const int rw = g.rect.right - g.rect.left, rh = g.rect.bottom - g.rect.top;
        // Stored without gaps, so row y starts at y * rw. The comparison and the learning below
        // count on this layout.
        g.reference.resize(size_t(rw) * size_t(rh));
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                g.reference[size_t(y * rw + x)] = uint16_t(
                    m_small[size_t(g.rect.top + y) * size_t(m_width) + size_t(g.rect.left + x)] << 8);
    };
    for (size_t i = 0; i < m_regions.size(); ++i) {
        Region& g = m_regions[i];
        const int rw = g.rect.right - g.rect.left, rh = g.rect.bottom - g.rect.top;
        const int area = rw * rh;
        // Comes before the other branches, so it works during a global change and while learning.
        // The episode closes without an event.
        if (g.reset) {
            // The operator accepts what the region holds now.
            g.reset = false;
            g.latched = false;
            g.differs = false;
            takeReference(g);
            continue;
        }
        // A latched region keeps its reference, since matching it again is how its episode ends.
        if (global && !g.latched) {
            // A light switched: the reference is learnt again once the scene settles.
            g.reference.clear();
            g.still = g.differs = false;
            continue;
        }
        if (g.reference.empty()) {
            int moving = 0;
            for (int y = g.rect.top; y < g.rect.bottom; ++y)
                for (int x = g.rect.left; x < g.rect.right; ++x)
                    moving += m_foregroundMask[size_t(y) * size_t(m_width) + size_t(x)];
            // In a region of 200 pixels, 10 moving ones still count as still and 11 do not. One
            // restless picture starts the 10 s wait again.
            if (learning || moving * 100 > area * kRegionStillPercent) {
                g.still = false;
                continue;
            }
            if (!g.still) {
                g.still = true;
                g.stillSince = ms;
            }
            if (ms - g.stillSince < kRegionStillMs) continue;
            takeReference(g);
            g.differs = false;
            continue;
        }
        int changed = 0;
        m_rowMask.resize(size_t(rw));
        for (int y = 0; y < rh; ++y)
            changed +=
                ChangedMask(m_small.data() + size_t(g.rect.top + y) * size_t(m_width) + g.rect.left,
                            g.reference.data() + size_t(y) * size_t(rw), rw, 0, kLossPixel, m_rowMask.data());
        // Two limits with a gap between them keep the state from flickering. With 200 pixels and
        // 30 %, the region differs from 60 changed pixels on and matches below 30; from 30 to 59
        // it does neither, which stops the timer and leaves both state and reference as they are.
        const bool differs = changed * 100 >= area * lossPercent;
        const bool matches = changed * 200 < area * lossPercent;
        if (!g.latched && !differs && matches) {
            // Matching: the reference follows slow changes of the light.
            for (int y = 0; y < rh; ++y)
                Learn(g.reference.data() + size_t(y) * size_t(rw),
                      m_small.data() + size_t(g.rect.top + y) * size_t(m_width) + g.rect.left, rw,
                      kSlowAlpha);
        }
        const bool towards = g.latched ? matches : differs;
        if (!towards) {
            g.differs = false;
            continue;
        }
        if (!g.differs) {
            g.differs = true;
            g.since = ms;
        }
        // Losing an object takes 10 s without a break, its return 5 s, so somebody passing briefly
        // in front of it starts nothing.
        if (ms - g.since < (g.latched ? kLossRecoverMs : kLossSustainMs)) continue;
        g.differs = false;
        g.latched = !g.latched;
        out.push_back({g.latched ? kModeObjectLoss : kModeObjectLossReset, int(i)});
    }
}

// Foreground cells joined into blobs (8 neighbours); each blob's centroid
// weighs its cells by their changed pixels.
void AnalyticsDetectors::Blobs() {
    m_blobs.clear();
    const int cols = m_cellColumns, rows = m_cellRows;
    m_label.assign(size_t(cols) * size_t(rows), 0);
    // A thousandth of the picture: 6 pixels for 88 x 72 and 1 for 60 x 33, where a single
    // foreground cell is enough.
    const int least = std::max(1, m_width * m_height / 1000);
    for (int start = 0; start < cols * rows; ++start) {
        if (m_label[size_t(start)] || m_cellChanged[size_t(start)] < kCellQuarter) continue;
        double sx = 0, sy = 0;
        int pixels = 0;
        m_stack.assign(1, start);
        // Cells are labelled when they are pushed, not when they are popped, so a cell reached
        // from several neighbours enters the stack and the sums once.
        m_label[size_t(start)] = 1;
        while (!m_stack.empty()) {
            const int c = m_stack.back();
            m_stack.pop_back();
            const int cx = c % cols, cy = c / cols;
            const int n = m_cellChanged[size_t(c)];
            pixels += n;
            // Uses the middle of the cell. Neighbouring cells with centres at 10 and 14, holding 4
            // and 12 changed pixels, give (40 + 168) / 16 = 13.
            sx += double(n) * (cx * kCell + kCell / 2.0);
            sy += double(n) * (cy * kCell + kCell / 2.0);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, y = cy + dy;
                    if (x < 0 || y < 0 || x >= cols || y >= rows) continue;
                    const int k = y * cols + x;
                    if (m_label[size_t(k)] || m_cellChanged[size_t(k)] < kCellQuarter) continue;
                    m_label[size_t(k)] = 1;
                    m_stack.push_back(k);
                }
        }
        if (pixels >= least) m_blobs.push_back({float(sx / pixels), float(sy / pixels), pixels});
    }
    // Tripwire serves the blobs in this order, so large ones choose their tracks first and are the
    // first to get a new one when few are left.
    std::sort(m_blobs.begin(), m_blobs.end(),
              [](const Blob& a, const Blob& b) { return a.pixels > b.pixels; });
}

// +1 on the upper side of the line (the right of a vertical one), -1 on
// the lower (left), 0 on it.
int AnalyticsDetectors::SideOf(const SmallLine& l, float x, float y) const {
    // A cross product whose size grows with the length of the line, so it is a side and not a
    // distance. As y grows downwards, a point above gives a negative value: for the line from (10,
    // 20) to (50, 20) and the point (30, 10) it is -400, which returns 1.
    const float s = (l.x2 - l.x1) * (y - l.y1) - (l.y2 - l.y1) * (x - l.x1);
    return s < -1e-3f ? 1 : s > 1e-3f ? -1 : 0;
}

// Joins each blob to the nearest free track, tests the track's last step against the lines, and
// only then moves the track. A blob may lie up to a third of the longer side away, 20 pixels for a
// width of 60; beyond that it starts a new track.
void AnalyticsDetectors::Tripwire(int64_t ms, bool learning, std::vector<AnalyticsEvent>& out) {
    Blobs();
    const float jump = float(std::max(m_width, m_height)) / 3.0f;
    std::vector<bool> taken(m_tracks.size(), false);
    for (const Blob& b : m_blobs) {
        int best = -1;
        float bestD = jump * jump;
        for (size_t t = 0; t < m_tracks.size(); ++t) {
            if (taken[t]) continue;
            const float dx = m_tracks[t].x - b.x, dy = m_tracks[t].y - b.y;
            if (dx * dx + dy * dy <= bestD) {
                bestD = dx * dx + dy * dy;
                best = int(t);
            }
        }
        if (best < 0) {
            if (int(m_tracks.size()) >= kMaxTracks) continue;
            Track t;
            t.x = b.x;
            t.y = b.y;
            t.seenMs = ms;
            for (size_t i = 0; i < m_lines.size(); ++i) t.side[i] = int8_t(SideOf(m_lines[i], b.x, b.y));
            m_tracks.push_back(t);
            // Keeps taken as long as m_tracks, which the search for the next blob indexes
            // together, and stops that blob from claiming the new track.
            taken.push_back(true);
            continue;
        }
        taken[size_t(best)] = true;
        Track& t = m_tracks[size_t(best)];
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const SmallLine& l = m_lines[i];
            const int side = SideOf(l, b.x, b.y);
            // A centroid exactly on the line leaves the stored side alone. The crossing counts
            // when it comes off on the other side, and turning back gives no event.
            if (side == 0) continue;
            const int was = t.side[i];
            t.side[i] = int8_t(side);
            if (was == 0 || was == side) continue;
            // The centroid's path meets the segment between its end points.
            const float mx = b.x - t.x, my = b.y - t.y;
            // A change of side only shows that the endless line was crossed. Here the two ends
            // must also lie on different sides of the path. Moving from (30, 10) to (30, 30) over
            // a line from (10, 20) to (50, 20) gives 400 and -400, so the segment is met. Touching
            // an end gives 0 and counts.
            const float o1 = mx * (l.y1 - t.y) - my * (l.x1 - t.x);
            const float o2 = mx * (l.y2 - t.y) - my * (l.x2 - t.x);
            if (o1 * o2 > 0) continue;
            // side is where the object arrives: direction 1 wants arrivals on the +1 side, 2 on
            // the -1 side, and 0 and 3 accept both. The new side is stored before this test, so a
            // crossing refused here or during learning is not reported later.
            const bool wanted = l.direction == 0 || l.direction == 3 || (l.direction == 1 && side > 0) ||
                                (l.direction == 2 && side < 0);
            if (!wanted || learning) continue;
            // A crossing held back here does not lengthen the quiet span. If time has jumped back
            // the span is ignored, as it could otherwise silence the line for long.
            if (m_lineHasFired[i] && ms - m_lineFired[i] < kLineQuietMs && ms >= m_lineFired[i]) continue;
            m_lineHasFired[i] = true;
            m_lineFired[i] = ms;
            out.push_back({kModeTripwire, int(i)});
        }
        // Moved after the loop, because every line needs the old position as the start of the
        // path.
        t.x = b.x;
        t.y = b.y;
        t.seenMs = ms;
    }
    // A track without a blob keeps its old position for up to a second, so an object hidden for a
    // few pictures is picked up again. A time later than the present one comes from before a jump
    // back and could not expire by age.
    std::erase_if(m_tracks, [&](const Track& t) { return ms - t.seenMs > kTrackLostMs || t.seenMs > ms; });
}

// ---------------------------------------------------------------- the setup

AnalyticsSetup CheckedSetup(const AnalyticsSetup& in, const std::function<void(const std::string&)>& trace) {
    // Other settings are copied unchanged and just the two lists are rebuilt. Dropped entries
    // close the gap: if the second of three regions fails, the third becomes index 1, the index
    // its events carry, while the trace still calls it region 3.
    AnalyticsSetup out = in;
    out.regions.clear();
    out.lines.clear();
    auto say = [&](const std::string& line) {
        if (trace) trace(line);
    };
    for (size_t i = 0; i < in.regions.size(); ++i) {
        DetectionRegion r = in.regions[i];
        if (r.left > r.right) std::swap(r.left, r.right);
        if (r.top > r.bottom) std::swap(r.top, r.bottom);
        const std::string name = "object-loss region " + std::to_string(i + 1);
        // A bad size is tested first, since the other tests measure against it. The limit comes
        // last, so entries that were refused do not use up a place.
        if (r.width <= 0 || r.height <= 0)
            say(name + " left out: its picture size is " + std::to_string(r.width) + " x " +
                std::to_string(r.height));
        else if (r.left < 0 || r.top < 0 || r.right > r.width || r.bottom > r.height)
            say(name + " left out: outside its picture");
        else if (r.left == r.right || r.top == r.bottom)
            say(name + " left out: of zero size");
        else if (int(out.regions.size()) >= kMaxRegions)
            say(name + " left out: at most " + std::to_string(kMaxRegions) + " regions a channel");
        else
            out.regions.push_back(r);
    }
    for (size_t i = 0; i < in.lines.size(); ++i) {
        const DetectionLine& l = in.lines[i];
        const std::string name = "trip-wire line " + std::to_string(i + 1);
        // The far edge is allowed, so a line may end exactly at the width or height of its
        // picture. The ends are not swapped here; Layout orders them after scaling.
        auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x <= l.width && y <= l.height; };
        if (l.width <= 0 || l.height <= 0)
            say(name + " left out: its picture size is " + std::to_string(l.width) + " x " +
                std::to_string(l.height));
        else if (!inside(l.x1, l.y1) || !inside(l.x2, l.y2))
            say(name + " left out: outside its picture");
        else if (l.x1 == l.x2 && l.y1 == l.y2)
            say(name + " left out: of zero length");
        else if (l.direction < 0 || l.direction > 3)
            say(name + " left out: direction code " + std::to_string(l.direction) + " outside 0..3");
        else if (int(out.lines.size()) >= kMaxLines)
            say(name + " left out: at most " + std::to_string(kMaxLines) + " lines a channel");
        else
            out.lines.push_back(l);
    }
    return out;
}

}  // namespace dravik

// The workstation analytics of one channel: tamper (THREAT), object loss
// and trip-wire, run on the same analysis picture as motion detection.
//
// The analysis picture is halved until it is at most 88 pixels a side
// (AnalyticsShrink); every detector works on that small picture, and
// regions and lines are scaled to it from the size they were drawn on.
// Durations count on the pictures' own times.
//
// - Tamper: a reference picture learnt slowly while the picture is normal
//   (and quickly over the first 2 s, when nothing fires). A picture is
//   abnormal when its mean luma is below the dark limit or above the bright
//   limit (covered, blinded), when its detail (mean squared gradient) falls
//   below a share of the reference's (defocused, sprayed), or when more than
//   a share of its pixels differ from the reference beyond the change of the
//   mean luma (turned away; a light switched moves them all alike). Abnormal
//   for 3 s → mode 2, latched (the reference stays as it was); normal again
//   for 5 s → mode 5 and re-armed. Reset: the next picture is the reference.
// - Object loss: per region, a reference patch learnt once the region has
//   matched the running background (nothing moving in it) for 10 s. The
//   region differs when a share of its pixels differs from the reference;
//   differing for 10 s → mode 3, latched; matching again for 5 s → mode 6.
//   A global change (most of the picture differs from the running
//   background: a light switched) drops the references of the regions not
//   latched, which are learnt again once still; a slow change is followed
//   by the references while they match. Reset: the region's next content is
//   its reference.
// - Trip-wire: the running background's changed pixels counted per 4 × 4
//   cell; cells with a quarter changed are foreground, joined (8 neighbours)
//   into blobs of at least 0.1 % of the picture and tracked by nearest
//   centroid (at most 32 tracks). A track whose centroid moves across a line
//   segment crosses it into the side it moves to; the line's direction code
//   decides whether that fires mode 4, at most once per line per 2 s.
//
// The constants of each detector stand in its table (AnalyticsDetectors.cpp);
// sensitivity (0 to 100; the setup program gives 30, 50 or 80) moves the
// thresholds of each through the table's rows.
//
// Memory: the small picture, the tamper reference and the running
// background (2 bytes a pixel each, at most 88 × 88) and at most three
// region references: under 100 KiB, with motion detection and the
// mailbox's pictures under the channel's 1 MiB.
//
// Qt-free; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "streaming/DetectionConfig.h"
#include "streaming/MotionDetector.h"

namespace dravik {

// The modes of OnIMDetectStart.
inline constexpr int kModeMotion = 1;
inline constexpr int kModeThreat = 2;
inline constexpr int kModeObjectLoss = 3;
inline constexpr int kModeTripwire = 4;
inline constexpr int kModeThreatReset = 5;
inline constexpr int kModeObjectLossReset = 6;
// ResetEvent's kinds.
inline constexpr int kResetThreat = 4;
inline constexpr int kResetObjectLoss = 8;

struct AnalyticsEvent {
    int mode = 0;
    int item = -1;  // object loss: the region's index; trip-wire: the line's
};

// Thresholds of the tamper detector for a sensitivity.
struct TamperThresholds {
    int darkBelow = 0;       // mean luma
    int brightAbove = 0;     // mean luma
    int detailPercent = 0;   // detail below this share of the reference's
    int changedPercent = 0;  // pixels differing from the reference above this share
};
TamperThresholds TamperThresholdsFor(int sensitivity);
// Share of a region's pixels that must differ for it to count as changed.
int ObjectLossPercentFor(int sensitivity);
// Luma difference of a trip-wire foreground pixel.
int TripwireThresholdFor(int sensitivity);

// The factor (a power of two) the analysis picture is shrunk by for the analytics.
int AnalyticsShrink(int width, int height);

class TamperDetector {
public:
    void SetSensitivity(int sensitivity) { m_limits = TamperThresholdsFor(sensitivity); }
    void Feed(const uint8_t* pixels, int width, int height, int64_t pictureMs,
              std::vector<AnalyticsEvent>& out);
    // Forgets the episode; the next picture is the reference.
    void Reset();
    bool Latched() const { return m_latched; }
    std::size_t StateBytes() const { return m_reference.capacity() * sizeof(uint16_t) + m_mask.capacity(); }

private:
    TamperThresholds m_limits = TamperThresholdsFor(50);
    std::vector<uint16_t> m_reference;  // 8.8 fixed point
    std::vector<uint8_t> m_mask;        // changed pixels of the last picture
    int m_width = 0, m_height = 0;
    int64_t m_referenceSum = 0;     // of the 8.8 values
    int64_t m_detailReference = 0;  // mean squared gradient, 8 fraction bits
    int64_t m_learningFrom = 0, m_lastMs = 0, m_since = 0;
    bool m_relearn = true, m_pending = false, m_latched = false;
};

// The regions and lines in pixels of the small picture.
struct SmallRect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};
struct SmallLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // x1 < x2, or x1 == x2 and y1 < y2
    int direction = 0;
};

class AnalyticsDetectors {
public:
    // A checked setup (CheckedSetup); regions and lines are scaled at the
    // first picture of each size.
    void Configure(const AnalyticsSetup& setup);
    const AnalyticsSetup& Setup() const { return m_setup; }
    // One analysis picture; the events it fires, in order.
    void Feed(const LumaView& picture, int64_t pictureMs, std::vector<AnalyticsEvent>& out);
    // ResetEvent: kind 4 the tamper episode, kind 8 region `item`.
    void Reset(int kind, int item);
    bool ThreatLatched() const { return m_tamper.Latched(); }
    bool RegionLatched(int item) const;
    std::size_t StateBytes() const;

private:
    struct Region {
        SmallRect rect;
        std::vector<uint16_t> reference;  // 8.8; empty until learnt
        bool still = false, differs = false, latched = false, reset = false;
        int64_t stillSince = 0, since = 0;
    };
    struct Track {
        float x = 0, y = 0;
        int64_t seenMs = 0;
        std::array<int8_t, kMaxLines> side{};
    };
    struct Blob {
        float x = 0, y = 0;
        int pixels = 0;
    };

    void Layout(int width, int height);
    void Background(int64_t pictureMs, bool learning);
    void ObjectLoss(int64_t pictureMs, bool learning, std::vector<AnalyticsEvent>& out);
    void Blobs();
    void Tripwire(int64_t pictureMs, bool learning, std::vector<AnalyticsEvent>& out);
    int SideOf(const SmallLine& l, float x, float y) const;

    AnalyticsSetup m_setup;
    TamperDetector m_tamper;
    int m_sourceWidth = 0, m_sourceHeight = 0, m_width = 0, m_height = 0;
    std::vector<uint8_t> m_small, m_half;
    // The running background of object loss and trip-wire (8.8), its
    // changed pixels per 4 × 4 cell, and the share changed overall.
    std::vector<uint16_t> m_background;
    std::vector<uint16_t> m_cellChanged;
    std::vector<uint8_t> m_foregroundMask, m_rowMask;
    int m_cellColumns = 0, m_cellRows = 0;
    int m_changedPercent = 0;
    int m_foreground = 0;  // luma difference of a changed pixel
    int64_t m_learningFrom = 0, m_lastMs = 0;
    std::vector<Region> m_regions;
    std::vector<SmallLine> m_lines;
    std::array<int64_t, kMaxLines> m_lineFired{};
    std::array<bool, kMaxLines> m_lineHasFired{};
    std::vector<Track> m_tracks;
    std::vector<Blob> m_blobs;
    std::vector<int> m_label, m_stack;
};

}  // namespace dravik

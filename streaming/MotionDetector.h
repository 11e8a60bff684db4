// Motion detection on the analysis pictures of one channel.
//
// Each analysed picture is the luma plane of a decoded picture, shrunk by a
// whole factor (AnalysisShrink). Per cell of the channel's motion grid
// (MotionGrid, laid on the source size) the detector counts the pixels
// whose luma differs from a background by more than the threshold; the
// background is a running average of the pictures (α ≈ 0.05, in 8.8 fixed
// point), begun from the first picture and learnt faster (α 0.25) over the
// first 2 s of picture time, in which nothing fires: something moving
// through the first picture leaves no lasting ghost. A cell is active when at least one pixel changed and the
// share of changed pixels is at least (100 − sensitivity) % × 0.5; a picture is an alarm picture when at
// least `minCells` active cells lie in the mask.
//
// An interval starts with the first alarm picture (a start event with the
// caller's UTC time of that picture and the next trigger id, 1 to 32767 per
// channel, wrapping) and ends when `holdOff` seconds of picture time pass
// without an alarm picture, or when it has lasted `maxInterval` seconds of
// picture time (a statistics event: the peak share of active masked cells
// in percent and its time, the count of alarm pictures, and the start
// event's time). Picture times measure every duration, so a slow analysis
// neither lengthens nor shortens an interval; event times come from the
// caller (the workstation's clock).
//
// Memory: the background (2 bytes a pixel of an analysis picture of at most
// 352 × 352) and two lookup rows, under 300 KiB; with the channel's two
// mailbox pictures the channel's detector state stays below 1 MiB.
//
// Qt-free; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "streaming/MotionGrid.h"

namespace dravik {

// The meaning of SetMotionDetect's (reserved, step, threshold, sensitivity,
// minCells, holdOff, maxInterval).
struct MotionSettings {
    int step = 2;            // every step-th decoded picture is analysed
    int threshold = 20;      // luma difference a changed pixel exceeds
    int sensitivity = 50;    // 0 to 100
    int minCells = 5;        // active masked cells of an alarm picture
    int holdOffSeconds = 5;  // quiet that ends an interval
    int maxIntervalSeconds = 10;
};

// A view of one analysis picture: `width` × `height` luma samples, rows
// `stride` apart, shrunk from a `sourceWidth` × `sourceHeight` picture.
struct LumaView {
    const uint8_t* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    int sourceWidth = 0;
    int sourceHeight = 0;
};

// A detection event of a channel. Motion fires starts (mode 1) and
// statistics; the analytics fire starts only, with their own mode
// (AnalyticsDetectors.h) and the region or line they concern (`item`).
struct MotionEvent {
    enum Kind { Start, Statistics } kind = Start;
    int time = 0;       // Start: the start's UTC seconds
    int triggerId = 0;  // Start
    int mode = 1;       // Start
    int item = -1;      // Start of object loss or trip-wire
    // Statistics
    int peakPercent = 0;
    int peakTime = 0;
    int alarmPictures = 0;
    int startTime = 0;
};

struct MotionResult {
    // In order: a statistics event may precede a start in one picture (an
    // interval at its longest ends and the next begins).
    std::vector<MotionEvent> events;
    // The active cells of the picture that lie in the mask (bit c of word r).
    std::array<uint32_t, MotionMask::kRows> active{};
    MotionGrid grid;
};

class MotionDetector {
public:
    // Settings outside their range are clamped (sensitivity 0 to 100,
    // threshold 0 to 255, the rest at least 1).
    void SetSettings(const MotionSettings& settings);
    const MotionSettings& Settings() const { return m_settings; }
    void SetMask(const MotionMask& mask) { m_mask = mask; }

    // One analysis picture at `pictureMs` (the picture's own time) seen at
    // `nowUtc` (workstation seconds). `armed`: events may fire (detection
    // started); a disarmed detector still learns its background and ends
    // nothing, starts nothing. An interval still open when the picture
    // time goes backwards (a new stream) is ended first.
    MotionResult Feed(const LumaView& picture, int64_t pictureMs, int nowUtc, bool armed);

    bool InInterval() const { return m_open; }
    // Bytes the detector holds.
    std::size_t StateBytes() const;

private:
    void Prepare(const LumaView& p);
    void EndInterval(MotionResult& out);

    MotionSettings m_settings;
    MotionMask m_mask;
    // Layout of the current picture size.
    int m_width = 0, m_height = 0, m_sourceWidth = 0, m_sourceHeight = 0;
    MotionGrid m_grid;
    std::vector<uint16_t> m_background;  // 8.8 fixed point; empty until the first picture
    std::vector<uint8_t> m_cellOfX, m_cellOfY;
    std::vector<uint8_t> m_columnCounts;
    std::array<uint16_t, 32 * 24> m_changed{}, m_total{};
    // The open interval.
    bool m_open = false;
    int64_t m_startMs = 0, m_lastAlarmMs = 0, m_lastMs = 0;
    int64_t m_learningFrom = 0;  // picture time of the first picture of the scene
    int m_startTime = 0, m_peakPercent = -1, m_peakTime = 0, m_alarmPictures = 0;
    int m_nextTrigger = 1;
};

// For tests and benchmarks: the most vector code the detector uses (0
// none, 1 SSE2, 2 AVX2; never more than the processor has), and what it
// uses now. Every level gives the same results.
void SetMotionVectorCode(int level);
int MotionVectorCode();

// The whole factor an analysis picture is shrunk by: the smallest that
// leaves both sides at most 352.
int AnalysisShrink(int sourceWidth, int sourceHeight);
// Shrinks a luma plane by `factor` (box average) into `out` (resized to
// (width / factor) × (height / factor), rows packed).
void ShrinkLuma(const uint8_t* plane, int stride, int width, int height, int factor,
                std::vector<uint8_t>& out);

}  // namespace dravik

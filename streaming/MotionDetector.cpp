#include "streaming/MotionDetector.h"

#include <algorithm>
#include <cstdlib>

namespace dravik {

namespace {
constexpr int kMaxAnalysisSide = 352;
// α of the background's running average, out of 256 (≈ 0.05).
constexpr int kBackgroundAlpha = 13;
constexpr int kTriggerMax = 32767;
}  // namespace

int AnalysisShrink(int w, int h) {
    if (w <= 0 || h <= 0) return 1;
    const int side = std::max(w, h);
    return (side + kMaxAnalysisSide - 1) / kMaxAnalysisSide;
}

void ShrinkLuma(const uint8_t* plane, int stride, int width, int height, int factor,
                std::vector<uint8_t>& out) {
    factor = std::max(factor, 1);
    const int w = width / factor, h = height / factor;
    out.resize(size_t(std::max(w, 0)) * size_t(std::max(h, 0)));
    if (factor == 1) {
        for (int y = 0; y < h; ++y)
            std::copy_n(plane + size_t(y) * size_t(stride), w, out.data() + size_t(y) * w);
        return;
    }
    const int area = factor * factor;
    static thread_local std::vector<uint32_t> sums;
    sums.resize(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < factor; ++dy) {
            const uint8_t* row = plane + size_t(y * factor + dy) * size_t(stride);
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = row + x * factor;
                uint32_t s = 0;
                for (int dx = 0; dx < factor; ++dx) s += p[dx];
                sums[size_t(x)] += s;
            }
        }
        uint8_t* to = out.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) to[x] = uint8_t((sums[size_t(x)] + uint32_t(area / 2)) / uint32_t(area));
    }
}

void MotionDetector::SetSettings(const MotionSettings& s) {
    m_settings.step = std::max(s.step, 1);
    m_settings.threshold = std::clamp(s.threshold, 0, 255);
    m_settings.sensitivity = std::clamp(s.sensitivity, 0, 100);
    m_settings.minCells = std::max(s.minCells, 1);
    m_settings.holdOffSeconds = std::max(s.holdOffSeconds, 1);
    m_settings.maxIntervalSeconds = std::max(s.maxIntervalSeconds, 1);
}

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
    if (!m_grid.Valid()) return;
    // The source pixel at the centre of each analysis pixel decides its cell.
    for (int x = 0; x < p.width; ++x) {
        const int64_t sx = (int64_t(x) * 2 + 1) * p.sourceWidth / (int64_t(p.width) * 2);
        m_cellOfX[size_t(x)] = uint8_t(std::min<int64_t>(sx / m_grid.side, m_grid.columns - 1));
    }
    for (int y = 0; y < p.height; ++y) {
        const int64_t sy = (int64_t(y) * 2 + 1) * p.sourceHeight / (int64_t(p.height) * 2);
        m_cellOfY[size_t(y)] = uint8_t(std::min<int64_t>(sy / m_grid.side, m_grid.rows - 1));
    }
}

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

MotionResult MotionDetector::Feed(const LumaView& p, int64_t pictureMs, int nowUtc, bool armed) {
    MotionResult out;
    if (!p.pixels || p.width < 1 || p.height < 1 || p.stride < p.width) return out;
    Prepare(p);
    out.grid = m_grid;
    if (m_open && pictureMs < m_lastMs) EndInterval(out);
    m_lastMs = pictureMs;
    if (!m_grid.Valid()) return out;
    const size_t pixels = size_t(p.width) * size_t(p.height);
    if (m_background.size() != pixels) {
        // The first picture is the background.
        m_background.resize(pixels);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                m_background[size_t(y) * p.width + x] = uint16_t(p.pixels[size_t(y) * p.stride + x] << 8);
        return out;
    }
    m_changed.fill(0);
    m_total.fill(0);
    const int threshold = m_settings.threshold;
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = p.pixels + size_t(y) * size_t(p.stride);
        uint16_t* bg = m_background.data() + size_t(y) * p.width;
        const int cellRow = m_cellOfY[size_t(y)] * 32;
        for (int x = 0; x < p.width; ++x) {
            const int cur = row[x];
            const int b = bg[x];
            const int cell = cellRow + m_cellOfX[size_t(x)];
            m_changed[size_t(cell)] += std::abs(cur - ((b + 128) >> 8)) > threshold;
            ++m_total[size_t(cell)];
            bg[x] = uint16_t(b + ((((cur << 8) - b) * kBackgroundAlpha) >> 8));
        }
    }
    // Active: share of changed pixels ≥ (100 - sensitivity) % × 0.5, i.e.
    // changed × 200 ≥ total × (100 - sensitivity).
    const int need = 100 - m_settings.sensitivity;
    int activeMasked = 0, masked = 0;
    for (int r = 0; r < m_grid.rows; ++r) {
        const uint32_t maskRow = m_mask.Bits()[size_t(r)];
        for (int c = 0; c < m_grid.columns; ++c) {
            if (!(maskRow >> c & 1u)) continue;
            ++masked;
            const int i = r * 32 + c;
            const int changed = m_changed[size_t(i)];
            if (changed > 0 && changed * 200 >= int(m_total[size_t(i)]) * need) {
                ++activeMasked;
                out.active[size_t(r)] |= 1u << c;
            }
        }
    }
    if (!armed) return out;
    const int64_t holdOff = int64_t(m_settings.holdOffSeconds) * 1000;
    const int64_t longest = int64_t(m_settings.maxIntervalSeconds) * 1000;
    if (m_open && (pictureMs - m_lastAlarmMs >= holdOff || pictureMs - m_startMs >= longest))
        EndInterval(out);
    if (activeMasked < m_settings.minCells) return out;
    if (!m_open) {
        m_open = true;
        m_startMs = pictureMs;
        m_startTime = nowUtc;
        m_peakPercent = -1;
        m_alarmPictures = 0;
        MotionEvent e;
        e.kind = MotionEvent::Start;
        e.time = nowUtc;
        e.triggerId = m_nextTrigger;
        m_nextTrigger = m_nextTrigger >= kTriggerMax ? 1 : m_nextTrigger + 1;
        out.events.push_back(e);
    }
    m_lastAlarmMs = pictureMs;
    ++m_alarmPictures;
    const int percent = masked ? activeMasked * 100 / masked : 0;
    if (percent > m_peakPercent) {
        m_peakPercent = percent;
        m_peakTime = nowUtc;
    }
    return out;
}

std::size_t MotionDetector::StateBytes() const {
    return sizeof(*this) + m_background.capacity() * sizeof(uint16_t) + m_cellOfX.capacity() +
           m_cellOfY.capacity();
}

}  // namespace dravik

// Which analytics a channel runs, with which sensitivity, regions and lines:
// the host's settings, asked by the channel's intelligent-detection id when
// its analysis stream opens (the control never reads the database itself).
//
// Regions and lines are in pixels of a `width` × `height` picture (the
// size the setup editor's tile reported when they were drawn); the control
// scales them to its analysis picture. A line's direction code is the
// display tile's: 0 and 3 either way, 1 into the upper side of the line
// (the right side of a vertical line), 2 into the lower (left) side.
//
// Qt-free.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dravik {

struct DetectionRegion {
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // two opposite corners
};

struct DetectionLine {
    int width = 0, height = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int direction = 0;
};

struct AnalyticsSetup {
    bool threat = false;
    int threatSensitivity = 50;
    bool objectLoss = false;
    int objectLossSensitivity = 50;
    bool tripwire = false;
    int tripwireSensitivity = 80;
    std::vector<DetectionRegion> regions;
    std::vector<DetectionLine> lines;

    bool Any() const { return threat || (objectLoss && !regions.empty()) || (tripwire && !lines.empty()); }
};

class IDetectionConfig {
public:
    virtual ~IDetectionConfig() = default;
    // The settings of the channel with this intelligent-detection id; false
    // when the id names no channel. Called on the UI thread.
    virtual bool Analytics(int intelligentId, AnalyticsSetup& out) const = 0;
};

// At most this many regions and lines a channel.
inline constexpr int kMaxRegions = 3;
inline constexpr int kMaxLines = 8;

// The setup with every region and line that can be used: a region or line
// outside its picture or of zero size, a picture size of 0, a direction
// code outside 0..3, and those beyond the bounds above each give one line
// to `trace` and are left out. Corners are put in order (left ≤ right,
// top ≤ bottom).
AnalyticsSetup CheckedSetup(const AnalyticsSetup& in, const std::function<void(const std::string&)>& trace);

}  // namespace dravik

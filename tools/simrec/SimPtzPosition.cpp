// Where each simulated camera looks: the moves, home and go-to's of both
// families turn it, continuous ones on the process clock until their stop.
#include "tools/simrec/SimPtz.h"

#include "platform/rt/Clock.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace simrec {

namespace {

// Degrees (zoom: times) a second of a continuous movement, and of one step,
// per unit of the command's speed.
constexpr double kTurnRate = 6;
constexpr double kTurnStep = 3;
constexpr double kZoomRate = 0.4;
constexpr double kZoomStep = 0.5;

// fmod keeps the sign, so a negative remainder gets a full turn added: 190 becomes -170, -190
// becomes 170, and 180 itself -180.
double WrapPan(double pan) {
    pan = std::fmod(pan + 180, 360);
    if (pan < 0) pan += 360;
    return pan - 180;
}

void Clamp(PtzPosition& p) {
    p.pan = WrapPan(p.pan);
    p.tilt = std::clamp(p.tilt, -90.0, 90.0);
    p.zoom = std::clamp(p.zoom, 1.0, 20.0);
}

// The pan and tilt signs of a direction: 1 left, 2 right, 3 up, 4 down,
// then the four between them.
std::pair<int, int> Heading(int direction) {
    switch (direction) {
        case 1:
            return {-1, 0};
        case 2:
            return {1, 0};
        case 3:
            return {0, 1};
        case 4:
            return {0, -1};
        case 5:
            return {-1, 1};
        case 6:
            return {1, 1};
        case 7:
            return {-1, -1};
        case 8:
            return {1, -1};
        default:
            return {0, 0};
    }
}

// Advances a place by its running movements up to `now`.
void Advance(PtzPosition& at, double panRate, double tiltRate, double zoomRate,
             std::chrono::microseconds since, std::chrono::microseconds now) {
    const double seconds = std::max<double>(0, double((now - since).count()) / 1e6);
    at.pan += panRate * seconds;
    at.tilt += tiltRate * seconds;
    at.zoom += zoomRate * seconds;
    Clamp(at);
}

}  // namespace

// The place follows from the number alone: preset 2 gives pan -105, tilt -10, zoom 2. Pan repeats
// after 8 numbers, tilt after 3, zoom after 4.
PtzPosition SimPtz::PresetPlace(int number) {
    PtzPosition p;
    p.pan = WrapPan(-150 + 45.0 * (number - 1));
    p.tilt = -5.0 * (number % 3);
    p.zoom = 1 + (number - 1) % 4;
    return p;
}

bool SimPtz::PositionPicture(uint16_t channel) const {
    std::lock_guard lk(m_mutex);
    const auto it = m_channels.find(channel);
    return it != m_channels.end() && it->second.positionPicture;
}

PtzPosition SimPtz::Position(uint16_t channel) const {
    std::lock_guard lk(m_mutex);
    const auto it = m_motion.find(channel);
    if (it == m_motion.end()) return {};
    return PlaceAt(channel, it->second, rt::GetClock().Monotonic());
}

PtzPosition SimPtz::PlaceAt(uint16_t channel, const Motion& m, std::chrono::microseconds now) const {
    const Tour& tour = m.tour;
    if (!tour.presets.empty()) {
        // Whole dwells passed pick the preset: with 1,2,3 held 5 s each, 12 s gives step 2, preset
        // 3, and 15 s wraps to preset 1.
        const auto steps = std::max<int64_t>(0, (now - tour.since) / tour.dwell);
        return NamedPresetPlace(channel, tour.presets[size_t(steps % int64_t(tour.presets.size()))]);
    }
    PtzPosition at = m.at;
    Advance(at, m.panRate, m.tiltRate, m.zoomRate, m.since, now);
    return at;
}

// Folds the time passed into the stored place and restarts `since`. Call it before changing a
// rate, or the new rate would count for time already gone. It makes a record for a channel without
// one.
SimPtz::Motion& SimPtz::MotionNow(uint16_t channel) {
    Motion& m = m_motion[channel];
    const auto now = rt::GetClock().Monotonic();
    m.at = PlaceAt(channel, m, now);
    m.since = now;
    return m;
}

void SimPtz::Turn(uint16_t channel, int direction, int speed, bool continuous) {
    // The tour goes first: while it holds presets, PlaceAt ignores the place and rates set below.
    EndTourByHand(channel);
    Motion& m = MotionNow(channel);
    m.at.preset.clear();
    // Home leaves the zoom, and a zoom still running, as they are.
    if (direction == 0) {
        m.at.pan = m.at.tilt = 0;
        m.panRate = m.tiltRate = 0;
        return;
    }
    const auto [pan, tilt] = Heading(direction);
    const int units = std::max(1, speed);
    if (continuous) {
        // Both rates are replaced, so a new heading ends the old one; a zoom runs on beside it.
        m.panRate = pan * kTurnRate * units;
        m.tiltRate = tilt * kTurnRate * units;
        return;
    }
    m.at.pan += pan * kTurnStep * units;
    m.at.tilt += tilt * kTurnStep * units;
    Clamp(m.at);
}

void SimPtz::Zoom(uint16_t channel, int direction, int speed, bool continuous) {
    EndTourByHand(channel);
    Motion& m = MotionNow(channel);
    m.at.preset.clear();
    const int sign = direction == 0 ? 1 : -1;
    const int units = std::max(1, speed);
    if (continuous) {
        m.zoomRate = sign * kZoomRate * units;
        return;
    }
    m.at.zoom += sign * kZoomStep;
    Clamp(m.at);
}

// A stop does not end a tour, which goes on turning the camera.
void SimPtz::StopMotion(uint16_t channel, bool panTilt, bool zoom) {
    Motion& m = MotionNow(channel);
    if (panTilt) m.panRate = m.tiltRate = 0;
    if (zoom) m.zoomRate = 0;
}

void SimPtz::ReachPreset(uint16_t channel, int number) {
    EndTourByHand(channel);
    Motion& m = MotionNow(channel);
    // Without this a running movement would carry the camera off the preset.
    m.panRate = m.tiltRate = m.zoomRate = 0;
    m.at = NamedPresetPlace(channel, number);
}

// A number the channel does not list still has a place, shown by its number alone; of duplicate
// numbers the last one's name counts.
PtzPosition SimPtz::NamedPresetPlace(uint16_t channel, int number) const {
    PtzPosition at = PresetPlace(number);
    std::string name;
    if (const auto it = m_channels.find(channel); it != m_channels.end())
        for (const auto& [n, text] : it->second.presets)
            if (n == number) name = text;
    at.preset = std::to_string(number) + (name.empty() ? "" : " " + name);
    return at;
}

// ---------------------------------------------------------------- tours

void SimPtz::StartTour(uint16_t channel, std::vector<int> presets, int dwellSeconds) {
    Motion& m = MotionNow(channel);
    m.panRate = m.tiltRate = m.zoomRate = 0;
    m.tour.presets = std::move(presets);
    // At least a second, as PlaceAt divides by the dwell.
    m.tour.dwell = std::chrono::seconds(std::max(1, dwellSeconds));
    // MotionNow's clock reading is used again, so the tour begins at step 0, its first preset.
    // With no presets the camera stays where it was.
    m.tour.since = m.since;
    m.at = PlaceAt(channel, m, m.since);
}

void SimPtz::StopTour(uint16_t channel) {
    // MotionNow first stores the current preset's place, so the camera stays there once the tour
    // is gone.
    MotionNow(channel).tour = {};
}

void SimPtz::EndTourByHand(uint16_t channel) {
    const auto it = m_motion.find(channel);
    if (it == m_motion.end() || it->second.tour.presets.empty()) return;
    StopTour(channel);
    PtzChannelSetup& s = m_channels[channel];
    // All three states are cleared, else TourOfStates would start the tour again.
    s.patrolState = s.sequenceState = 0;
    s.presetSeq = false;
    m_tours.push_back(std::to_string(channel) + " stop");
}

// A running patrol wins over the stored sequence, and that over the plain switch. A call with one
// of them on starts again from the first preset.
void SimPtz::TourOfStates(uint16_t channel) {
    const PtzChannelSetup& s = m_channels[channel];
    if (s.patrolState == 1) {
        std::vector<int> all;
        for (const auto& [number, name] : s.presets) all.push_back(number);
        StartTour(channel, std::move(all), kPatrolDwellSeconds);
    } else if (s.sequenceState == 1) {
        StartTour(channel, s.sequence, s.sequenceDwell);
    } else if (s.presetSeq) {
        // The same number reads differently here: 5 is 5 seconds above, but position 5 of the
        // choice is 20 seconds.
        StartTour(channel, s.sequence, PlainDwellSeconds(s.sequenceDwell));
    } else if (m_motion.count(channel)) {
        StopTour(channel);
    }
}

int SimPtz::PlainDwellSeconds(int position) {
    constexpr int kSeconds[] = {1, 2, 3, 5, 10, 20, 30, 45, 60};
    // Positions outside the choice take its nearest end: -1 gives 1 s, 12 gives 60 s.
    return kSeconds[std::clamp(position, 0, int(std::size(kSeconds)) - 1)];
}

}  // namespace simrec

// What the session control learns about a recorder service after login:
// the answers of the information poll (channel status, names, talk-back
// output formats, time zone, post-alarm lengths), the detection settings,
// regions and current detection events of every channel, and the poll's
// own schedule. One record per service slot; only the control's main
// thread writes it, under the service-table lock.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int kInfoChannels = 64;  // channels 1..64
inline constexpr int kPollSlots = 9;
inline constexpr int kSimulations = 4;

// A channel's status: 0 not connected, 1 connected, 8 recording, ORed with
// the bits of the detection events.
using ChannelStatusWord = uint32_t;

// Poll slot states.
enum PollState : int { kPollNever = 0, kPollAsked = 1, kPollAnswered = 2, kPollAgain = 3 };

struct PollSlot {
    int state = kPollNever;
    int64_t time = 0;  // seconds of the session clock
};

// A region on a 0..10000 scale.
struct DetectionRegion {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t id = 0;  // 0: the entry is free
    uint8_t direction = 0;
};

struct DetectionPoint {
    int16_t x = 0, y = 0;
};

// The counting values of notifications 2007/2101 (set 0) and 2011/2102 (set 1).
struct CountingValues {
    int curIn = 0, curOut = 0, avgIn = 0, avgOut = 0;
};

// One face item of notification 2103: seven values as the recorder sends
// them (update time in seconds and milliseconds, half size, centre x and y,
// velocity x and y). Taken whole: the seconds of a time do not fit 16 bits.
struct FaceItem {
    int32_t v[7] = {};
};

inline constexpr int kEventBlockText = 793;
inline constexpr int kPolygonPoints = 10;
inline constexpr int kRegionEvents = 16;
inline constexpr int kFaceItems = 64;

// Detection settings, regions and current events of one channel (or of one
// detection simulation).
struct DetectionRecord {
    // Enables (poll slot 3).
    int objectLoss = 0, direction = 0, directionType = 0, objectCounting = 0, faceCounting = 0;
    int16_t faceX = 0, faceY = 0;
    // Region lists (poll slots 4..6).
    DetectionRegion objects[3];
    DetectionRegion directions[4];
    DetectionRegion line;  // the counting line
    DetectionPoint lineIn, lineOut;
    DetectionPoint polygon[kPolygonPoints];
    int polygonPoints = 0;
    int polygonState = 0;  // 2: set (simulations), 3: hit
    // Event areas (notification 4099).
    int blockRow = 0, blockColumn = 0, blockExtX = 0, blockExtY = 0;
    std::string eventBlock;
    int singleFlag = 0;
    DetectionRegion objectEvents[3];
    DetectionRegion directionEvents[4];
    DetectionRegion regionEvents[kRegionEvents];
    int regionEventCount = 0;
    CountingValues counting[2];
    std::array<int64_t, 5> expiry{};  // ms of the monotonic clock, 0 none
};

struct ChannelInfo {
    ChannelStatusWord status = 0;
    uint8_t fps = 0;
    std::string name;
    // Talk-back output format as the recorder names it.
    std::string audioOutFormat;
    int audioOutSampleRate = 0, audioOutChannels = 0, audioOutLength = 0;
    int postAlarm = 30;  // manual record's post-alarm length, seconds
    DetectionRecord detection;
};

inline bool ValidInfoChannel(int ch) {
    return ch >= 1 && ch <= kInfoChannels;
}

struct ServiceInfo {
    std::array<PollSlot, kPollSlots> poll{};
    int configValue = 0;  // the last Value of the type-list reply
    int16_t timeZone = 0;
    std::array<ChannelInfo, kInfoChannels + 1> channels{};  // [1..64]
    std::array<int, kSimulations> simulatorIds{-1, -1, -1, -1};
    std::array<DetectionRecord, kSimulations> simulations{};
};

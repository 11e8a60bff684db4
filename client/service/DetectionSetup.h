// The detection set-up of the service window's start: the streaming
// control is told once, for the whole run, which channels it watches for
// motion (grid and parameters), which channels get an analysis stream (and
// in which detection mode), and which plain-family recorders it links for
// their camera-motion events; then the recorders that may hold a recorder
// session are marked.
//
// Reads g_MDROI, g_ZelmInfo and g_DetectSetting; writes lRemoteHostID and
// bVornSession of g_ZelmInfo. Each statement runs under the load's guard,
// so one failing call leaves only its own effect undone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/runtime/LoadGuard.h"

// What the set-up asks of the streaming control (and of the event intake's
// motion-cell writer), with the arguments the calls pass.
class DetectionCalls {
public:
    virtual ~DetectionCalls() = default;
    // Writes the motion cells of a channel from entry `entry` of g_MDROI
    // (mode 0) or switches them all off (mode 1).
    virtual void Set_MD_ROI(int16_t mode, int32_t globalChannel, int32_t entry, int16_t columns,
                            int16_t rows) = 0;
    virtual void SetMotionDetect(int32_t globalChannel, int32_t reserved, int32_t step, int32_t threshold,
                                 int32_t sensitivity, int32_t minCells, int32_t holdOff,
                                 int32_t maxInterval) = 0;
    virtual void StartMotionDetect(int32_t globalChannel) = 0;
    virtual void OpenChannelStream(int32_t& intelligentId, int32_t globalChannel, const std::string& address,
                                   int32_t httpPort, int32_t videoPort, const std::string& user,
                                   const std::string& password, int32_t channelId, int32_t reserved1,
                                   int32_t reserved2, int32_t detectionMode) = 0;
    // → the connection id the control's remote-host events will carry.
    virtual int32_t ConnectRemoteHost(const std::string& address, int32_t videoPort, const std::string& user,
                                      const std::string& password) = 0;
};

namespace DetectionSetup {

// The streams' channel number: 64 per recorder slot.
constexpr int32_t GlobalChannel(int32_t rec, int32_t ch) {
    return rec * 64 + ch;
}

// The analysis stream's detection mode of a channel from its motion flag
// and its three analytics flags (malicious attack, object loss, trip-wire;
// -1 on): 3 motion and analytics, 1 motion alone, 2 analytics alone, 0 no
// stream.
int32_t DetectionMode(int16_t motion, const std::array<int16_t, 3>& analytics);

// Every motion region of a channel with motion detection on: its cells, its
// parameters, and its start.
void SetMotionDetection(DetectionCalls& calls, const LoadGuard& guard);
// An analysis stream for every channel with motion or analytics detection.
void OpenAnalyticsStreams(DetectionCalls& calls, const LoadGuard& guard);
// One remote-host link per "Zelm" recorder with camera motion detection on
// at least one channel, and the session marks: bVornSession 0 for a
// recorder with an address, then -1 for every slot not of type "Zelm";
// bEventListReady -1 for every recorder with an address.
void ConnectCameraMotionHosts(DetectionCalls& calls, std::array<int16_t, 16>& bEventListReady,
                              const LoadGuard& guard);

}  // namespace DetectionSetup

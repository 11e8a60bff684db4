// The camera query of a "Zelm740" channel: the recorder is asked to detect
// the camera typed into the camera frame (CAMERA_DETECT), for one of its
// video ids, and its answer fills the channel's fields of the window's
// working copies.
//
//   if (auto q = CameraSetting::RemoteConfigQueryOf(view, zelm))
//       requests.Send(q->recorder, q->request, [=](const DeviceReply& r) {
//           int32_t result = CameraSetting::RemoteConfigResult(r, zelm, vorn, q->channel);
//           ...
//       });
//
// Results: 0 or more the camera was detected and the records filled; -1 to
// -100 the recorder answered with that error code; below -100 the exchange
// failed or the recorder refused the command (its result code minus 100:
// no answer at all is -101).
#pragma once

#include <cstdint>
#include <optional>

#include "common/command/DeviceRequest.h"
#include "common/command/ModuleCGI.h"

struct ZelmInfo;
struct VornInfo;

namespace CameraSetting {

struct CameraSettingView;

// A camera detection may take the recorder this long.
inline constexpr int32_t kRemoteConfigTimeoutSec = 360;

struct RemoteConfigQuery {
    ModuleCGI::Target recorder;  // the recorder boxes
    DeviceRequest request;       // a read: the operator may give it up
    int16_t channel = 0;         // 0..63, the channel shown
};

// The query for the channel shown: the camera's address, port and account
// from the camera boxes; video number 0 when the channel's camera has fewer
// than two video ids, else the one chosen in Cmb_VideoID. nullopt when a
// port box or the chosen video id is no number (the query's result is -1).
std::optional<RemoteConfigQuery> RemoteConfigQueryOf(const CameraSettingView& view, const ZelmInfo& zelm);

// What the reply means (see above); a detected camera's fields go into
// channel `channel` of the two records.
int32_t RemoteConfigResult(const DeviceReply& reply, ZelmInfo& zelm, VornInfo& vorn, int16_t channel);

}  // namespace CameraSetting

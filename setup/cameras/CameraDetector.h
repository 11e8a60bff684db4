// The camera settings window's camera detection, apart from its flow: the
// checks of the camera boxes, the video ids and streams a plain recorder's
// "/system/detectcam.cgi" reply describes, and what a "Zelm740" recorder's
// CAMERA_DETECT result tells the operator. CameraSettingLogic runs the flow
// (cmdDetectCam_Click) with these.
//
// A plain reply is lines of key=value; a stream's lines hold its prefix "v",
// its video id and "." anywhere in the line, and each key is found anywhere
// in a line (so "fpsrange=" matches "onvifjpegfpsrange=" too). A value runs
// from its key's "=" to the next "=" or the line's end; a carriage return
// before the line feed stays in it. The state keys carry one value per format
// ("MJPEG;MPEG4;H.264"), the stream's format picks its value; a state with
// too few parts leaves its field as it was (logged). ONVIF keys count on any
// line once the stream's brand is 55.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/cameras/CameraSettingView.h"

namespace CameraDetect {

inline constexpr int32_t kReachTimeoutSec = 2;  // "/getgid.cgi" of the recorder
inline constexpr int16_t kOnvifBrand = 55;

// The reply split at line feeds only.
std::vector<std::string> DetectLines(const std::string& reply);

// The video ids the reply offers: "maxvideochan=" below 2 (or no such line)
// one id "1", the list disabled; else "1" to n, the stored id selected
// when it is one of them, else the first. `usable` false when the count is
// no number.
struct VideoIds {
    std::vector<std::string> entries;
    int selected = 0;
    bool enabled = false;
    bool usable = true;
};
VideoIds GetVideoID(const std::vector<std::string>& lines, int16_t storedVideoId);

// The streams of the reply, one fresh item per video id: their formats
// (storedFormat picks among several codes), then their capabilities and
// states. False (text 73) when a stream offers no resolutions (";;") or no
// frame rates ("0,0,0;0,0,0;0,0,0"); `items` then holds what was read.
bool ParsePlainDetectReply(const std::vector<std::string>& lines, const std::string& cameraIp,
                           const std::string& storedFormat,
                           std::vector<CameraSetting::CamSettingItem>& items);

// The notice text of a CAMERA_DETECT result below 0 (caption text 570).
int32_t RemoteConfigNotice(int32_t result);

}  // namespace CameraDetect

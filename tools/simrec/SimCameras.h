// The cameras behind a simulated recorder's channels, one row of a table
// per channel, as both families ask for them when a workstation imports the
// recorder's channels:
//
//   CGI  /param.cgi?action=get&group=camera_c<n>.channel   the camera of channel n: address,
//                                                         HTTP port, account, live format,
//                                                         resolution, name, brand, audio and
//                                                         direction capabilities, video id,
//                                                         fisheye mode list
//        /param.cgi?action=get&group=camera_c<n>.image     its stream settings, ranges and the
//                                                         size lists of its formats
//        /param.cgi?action=get&group=camera_c<n>.onvif     its ONVIF ranges and sizes
//        /param.cgi?action=set&camera_c<n>.channel.<p>=..   a workstation's set of channel n,
//                                                         stored in its row and read back
//        /system/detectcam.cgi                            a camera detection from the rows
//   XML  24582 CONFIG_GETCHANNELDETAIL                     the same cameras for the channels the
//                                                         command's CHList names
//        24581 CONFIG_AP                                  a channel written or cleared
//        8193  CAMERA_DETECT                              a camera detection from the rows and
//                                                         the cameras it sees on its network
//
// (its SimPtz answers ".ptz" and ".display"). A channel without a row
// answers an empty address, which lists no camera. Texts go out as the row
// holds them, so a row can carry faults: a port "99999", a brand that is no
// number, a name that is not escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/simrec/SimIdentity.h"

namespace simrec {

struct Command;
struct Reply;
struct CameraSearchSetup;

struct CameraSetup {
    uint16_t channel = 1;
    std::string ip;               // empty: no camera on the channel
    std::string httpPort = "80";  // sent as it is
    std::string user = "admin";
    std::string password;
    std::string brand = "1";  // a brand code, sent as it is
    std::string name;         // as the recorder sends it: escaped ("Front%20door")
    // Format codes the camera streams (256 MJPEG, 768 MPEG4, 1024 H.264),
    // the first one live, and the sizes each format offers, the first one
    // live.
    std::vector<int> formats = {256, 768, 1024};
    std::vector<std::string> resolutions = {"640x480", "320x240"};
    int fpsLower = 1, fpsUpper = 30;
    int qualityLower = 1, qualityUpper = 5;
    int bitRateLower = 64, bitRateUpper = 4096;  // kbit/s
    // The image group's ranges as the camera reports them in the
    // recorders' own form (one "min,max,step" group per format, ";"
    // between, in the codes of the frame-rate, rate-control and bit-rate
    // tables), sent as written; empty: the pairs above ("0,1" for the rate
    // control).
    std::string fpsRange, qualityRange, rateCtrlRange, bitRateRange;
    // The ONVIF group's size groups (";" between, "," within) and one
    // frame-rate range per group, for every format streamed; empty: the
    // sizes as one group, fps= as its range.
    std::string onvifResolution, onvifFps;
    int audio = 0;  // 0 none, 1 audio in, 2 in and out
    bool ptz = false;
    std::string fishEyeModes;  // "name:n1,n2,mask;..." or empty
    std::string model = "SIM-CAM";
    std::string mac = "00:11:22:33:44:55";
    uint16_t rtspPort = 554;
    // What a workstation set last (the channel group's set): the live
    // format code and size (empty: the first of the lists above) and the
    // stream values in the codes of the frame-rate, quality, rate-control
    // and bit-rate tables, answered by the channel group's reading.
    std::string liveFormat, liveResolution;
    std::string fps = "0", quality = "3", rateCtrl = "0", bitRate = "0";
    // Faults: the frame rate the channel group answers whatever was set
    // ("abc", "9"; empty: none), and a camera detection without a usable
    // stream (the plain one's size lists ";;", CAMERA_DETECT refused as not
    // supported).
    std::string garbledFps;
    bool unusableDetect = false;
    // The Video values of the last CONFIG_AP (FMT, Size, FPS, Quality,
    // RateControl, Bitrate), answered by the channel detail; empty: the lists.
    std::vector<std::pair<std::string, std::string>> vornVideo;
};

// The row of `channel`, or nullptr.
const CameraSetup* FindCamera(const std::vector<CameraSetup>& cameras, uint16_t channel);

// The answer of a plain request target for the cameras, nullopt for other
// targets; the channel group's item names in `spelling`.
std::optional<std::string> CameraAnswer(const std::vector<CameraSetup>& cameras, const std::string& target,
                                        Spelling spelling = Spelling::Named);

// The channel group's set "/param.cgi?action=set&camera_c<n>.channel.<p>=<v>&...":
// the values go into channel n's row (a row is made for a channel without
// one); "remove=1" empties the row's address. "OK"; nullopt for other
// targets.
std::optional<std::string> CameraSetAnswer(std::vector<CameraSetup>& cameras, const std::string& target);

// "/system/detectcam.cgi": the camera of `camera` (a channel number), else
// the row whose address is `ipaddr`, as "v1." lines of its one stream:
// format list and state, size lists per format, ranges and states, brand;
// "ERROR" for none. nullopt for other paths.
std::optional<std::string> DetectCamAnswer(const std::vector<CameraSetup>& cameras, const std::string& path,
                                           const std::optional<std::string>& ipaddr,
                                           const std::optional<std::string>& camera);

// CONFIG_AP (24581): the full form writes channel CH's row (made when the
// channel has none): address, port, account, brand, name as received, and
// its Video values, which the channel detail then answers; the removal form
// (CH alone) empties the row's address. RET -1 for a CH outside 1..64.
Reply ChannelConfigReply(std::vector<CameraSetup>& cameras, const Command& command);

// The RESPONSE elements of CONFIG_GETCHANNELDETAIL: one CH per channel the
// command names (all rows when it names none).
Reply ChannelDetailReply(const std::vector<CameraSetup>& cameras, const Command& command);

// The cameras a detection reaches: the rows behind the channels, then the
// cameras it sees on its network that no row holds (channel 0; MJPEG and
// H.264 at 1280x720 and 640x480, the frame-rate and bit-rate limits in the
// codes of their tables).
std::vector<CameraSetup> DetectableCameras(const std::vector<CameraSetup>& channels,
                                           const CameraSearchSetup& search);

// What CAMERA_DETECT (8193) answers for the camera at Param/IP among
// `reachable`: its System (the account as sent), its Video (one current
// setting per format, FMTList, one SizeList per format with the row's
// limits), Audio and PTZ. Refused with RET -3 (the detection timed out) for
// an address no row holds, with RET -4 (not supported) for a row whose
// detection offers no usable stream; accepted with the error -6 when the row
// has a password and the account sent is another.
inline constexpr int kDetectTimedOut = -3;
inline constexpr int kDetectNotSupported = -4;
inline constexpr int kDetectAccountRefused = -6;
Reply CameraDetectReply(const std::vector<CameraSetup>& reachable, const Command& command);

// A configuration line "camera <channel> <address> <http port> <brand>
// <name> [key=value ...]" (keys: user, password, formats=256,1024,
// resolutions=640x480,320x240, fps=1,30, quality=1,5, bitrate=64,4096,
// fpsrange=, qualityrange=, ratectrlrange=, bitraterange= (texts, e.g.
// 0,5,1;;1,5,1), onvifresolution=1280x720;640x480, onviffps=0,5,1;1,3,1,
// audio=0|1|2, ptz=0|1, fisheye, model, mac, rtsp, and the faults
// garbledfps=<text>, unusabledetect=1); false with `why` for one
// it cannot take.
bool ParseCameraLine(const std::vector<std::string>& words, CameraSetup& out, std::string& why);

}  // namespace simrec

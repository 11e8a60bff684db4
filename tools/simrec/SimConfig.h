// The simulated recorder program's configuration: one small text file of
// recorders, their accounts, channels (clip, connected or lost) and
// recordings. Lines are "key value ..."; "#" starts a comment; a line
// "[recorder]" starts the next recorder:
//
//   [recorder]
//   name vorn-a
//   address 127.0.0.2          (default 127.0.0.2, 127.0.0.3, ... in order)
//   vtc_port 9877              (0 picks a free port)
//   http_port 8080             (0 picks a free port; "off" for none)
//   sessions 64
//   frame_phases spread        (live streams start spread over one frame interval,
//                              as independent cameras; default: at once)
//   account admin test-pass [7]  (user and password, test values only, and the
//                              level its login reports: 7 an administrator, the default)
//   channel 1 h264-176x144.clip [lost] [stopped]
//                              (lost: its camera is not connected; stopped:
//                              its streams send no video)
//   audio 1 mulaw [440]        (channel 1 sends a tone beside its video: mulaw,
//                              g726 or aac, at 440 Hz or the given frequency)
//   recording 1 1765000000 1765003600   (channel, begin, end: seconds since 1970 UTC)
//   recording 1 last 86400     (channel and a length: the stretch that ends
//                              when the file is read, as a recorder that has
//                              recorded the last day)
//   event 1 2001 1765000100 [0]         (an event it logged: channel, type code,
//                              time in seconds since 1970 UTC or "-3600", that
//                              long before the file is read, index)
//   event_every 30 1 motion    (an event raised while it runs; SimLiveEvents.h)
//   event_control 19878        (its loopback control port; SimLiveEvents.h)
//   ptz 1 presets=1:Gate,2:Yard sequence=1,2 [patrol=1]   (a PTZ camera; SimPtz.h)
//   camera 1 192.168.0.21 80 1 Front%20door formats=256,1024 resolutions=640x480,320x240
//          fps=1,30 quality=1,5 bitrate=64,4096 [user=.. password=.. audio=0|1|2 ptz=0|1
//          fisheye=.. model=.. mac=.. rtsp=554 fpsrange=0,5,1;;1,5,1 qualityrange=..
//          ratectrlrange=.. bitraterange=.. onvifresolution=1280x720;640x480
//          onviffps=0,5,1;1,3,1]
//                              (the camera behind channel 1: address, HTTP port, brand code
//                              and escaped name, sent as written, so "99999", a brand
//                              "x" or a name "50%" make a faulty row; the rest as named)
//   seen_camera 192.168.1.50 80 1 [maker=.. model=.. mac=.. mask=.. type=.. name=..]
//                              (a camera it sees on its network: address, HTTP port and
//                              brand code, sent as written; the rest as named)
//   camera_search garbled      (its camera search answers a blank line inside and a
//                              camera with a port "x"; read at start)
//   family vorn                (what it says of itself: vorn, device type "CaddowVorn",
//                              or plain, "Zelm"; with model_code 1 (5: a Vorn
//                              recorder is a "Zelm740"), channel_count (default the
//                              highest channel), model_name SIM-NVR, brand_name,
//                              cms on, custom_event on, firmware 1.0.0.30026804,
//                              cmd_version 1.4; texts sent as written, so a count
//                              "abc" or a model "NVR-401" make faulty answers;
//                              line_ends crlf for CR LF in the plain answers;
//                              spelling lower or mixed for the plain answers'
//                              item names all in lower case or with their
//                              letters' case alternating, instead of as named)
//   refuse_logins on           (faults, each off unless given: every login refused)
//   silent on                  (nothing read or sent on its connections)
//   reply_delay 1500           (every reply this many milliseconds late)
//   ptz_move_delay 800         (each PTZ move taken and answered this late)
//   drop_every 30              (every connection closed every 30 seconds)
//   picture_blocks garbage     (recorded pictures sent as: good, garbage,
//                              truncated, bad_frame or oversized blocks)
//
// The program reads the file again on SIGHUP and switches each running
// recorder (by name) to the faults and channel states it now gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/simrec/SimRecorder.h"

namespace simrec {

struct SimConfig {
    std::vector<RecorderSetup> recorders;
};

// nullopt with "line N: why" for text it cannot take. `now` (seconds since
// 1970 UTC, -1 for the clock's) ends the recordings given by their length.
std::optional<SimConfig> ParseConfig(const std::string& text, std::string* error = nullptr, int64_t now = -1);
std::optional<SimConfig> ReadConfig(const std::string& path, std::string* error = nullptr);

}  // namespace simrec

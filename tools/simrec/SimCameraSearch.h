// The IP cameras a simulated recorder sees on its network (not those behind
// its channels: SimCameras.h), as both families ask for them when the
// workstation searches cameras through the recorder:
//
//   CGI  /system/searchcam.cgi   "OK", then one line per camera: maker, model, hardware
//                                address, address, HTTP port, net mask, device type,
//                                device name, "0", brand code (behind the accounts)
//   XML  8194 CAMERA_SEARCH      one Device element per camera (IP, NetMask, HTTPPort,
//                                Manufacturer, Model, DeviceType, DeviceName, MACAddress)
//
// Texts go out as written, so a port "99999" or a brand "x" make a faulty
// camera. Garbled (a fault): the CGI reply also has a blank line after its
// first camera and ends with a camera whose port is "x"; the XML reply ends
// with a Device whose HTTPPort is "x".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simrec {

struct Reply;

struct SeenCamera {
    std::string ip;
    std::string httpPort = "80";
    std::string brand = "1";
    std::string maker = "SimCam";
    std::string model = "SIM-CAM";
    std::string mac = "00:11:22:33:44:66";
    std::string netMask = "255.255.255.0";
    std::string deviceType = "1";
    std::string name;
};

struct CameraSearchSetup {
    std::vector<SeenCamera> cameras;
    bool garbled = false;
};

// The body of "/system/searchcam.cgi", nullopt for another target.
std::optional<std::string> SearchCamAnswer(const CameraSearchSetup& search, const std::string& target);

// The RESPONSE elements of CAMERA_SEARCH.
Reply SearchCamReply(const CameraSearchSetup& search);

// A configuration line "seen_camera <address> <http port> <brand> [key=value ...]"
// (keys: maker, model, mac, mask, type, name); false with `why` for one it
// cannot take.
bool ParseSeenCameraLine(const std::vector<std::string>& words, SeenCamera& out, std::string& why);

}  // namespace simrec

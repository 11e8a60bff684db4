// Plain CGI requests to recorders: every one goes through SendGeneralCGI,
// which hands it to the device command control (brand 1) and, when blocking,
// reads the reply and releases the handle at once. Five small blocking
// requests are built on it.
//
// The setup program's requests are the ...Request() builders below: pure,
// each gives the path, time-out and access of one request for the windows'
// asynchronous runner (common/command/DeviceRequestRunner.h), and the
// ...FromReply() readers judge what came back. Every value put into a query
// is percent-encoded.
//
// A request's time-out applies to that request only: the control's
// CGITimeout is set for the send and put back afterwards, so a short
// time-out of one request never shortens the next (XML commands included).
//
// The control is any type with the members of tamblet::CTamblet2Ctrl used
// below, so the command layer does not link the component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/command/DeviceRequest.h"

namespace ModuleCGI {

inline constexpr int32_t kDefaultTimeoutSec = 60;
inline constexpr int32_t kBrandOwnRecorder = 1;

// Where a request goes: a device's address, HTTP port, account and brand.
struct Target {
    std::string ip;
    int32_t httpPort = 80;
    std::string user;
    std::string password;
    int32_t brand = kBrandOwnRecorder;
};

// The reply rules of a blocking request: with removeErrorMarks every
// "[ERROR]" goes; without, a reply of exactly "ERROR" becomes empty.
std::string CleanReply(std::string reply, bool removeErrorMarks);
// Percent-encodes a value put into a query (unreserved characters stay).
std::string QueryValue(const std::string& value);
// Reply readers of the preset-sequence requests.
bool PresetSeqFromReply(const std::string& reply);
std::string PresetSeqListFromReply(const std::string& reply);
bool StartsWithOk(const std::string& reply);

// timeoutSec: -1 means the default (60), written back. blocking: 1 blocks,
// anything else is asynchronous. → the reply (blocking), the handle as
// decimal text (asynchronous), empty when refused or failed.
template <class Control>
std::string SendGeneralCGI(Control& ctrl, const Target& to, const std::string& path, const std::string& body,
                           int32_t& timeoutSec, const std::string& userData, int32_t blocking, int32_t post,
                           bool removeErrorMarks) {
    if (timeoutSec == -1) timeoutSec = kDefaultTimeoutSec;
    const int32_t before = ctrl.CGITimeout();
    ctrl.CGITimeout(timeoutSec);
    std::string out;
    try {
        int32_t h = ctrl.GeneralCGI(to.ip, to.httpPort, to.user, to.password, kBrandOwnRecorder, path, body,
                                    userData, blocking, post);
        if (h >= 0) {
            if (blocking != 1) {
                out = std::to_string(h);
            } else {
                out = CleanReply(ctrl.GetGeneralCGIReturn(h), removeErrorMarks);
                ctrl.ReleaseHandleID(1, h);
            }
        }
    } catch (...) {
        out.clear();
    }
    ctrl.CGITimeout(before);
    return out;
}

template <class Control>
std::string Blocking(Control& ctrl, const Target& to, const std::string& path, int32_t timeoutSec) {
    return SendGeneralCGI(ctrl, to, path, "", timeoutSec, "-", 1, 1, false);
}

// True when the recorder answers "/getgid.cgi" with a text holding "OK".
template <class Control>
bool CheckGetGID(Control& ctrl, const Target& to) {
    return Blocking(ctrl, to, "/getgid.cgi", 2).find("OK") != std::string::npos;
}

// The recording search of channels `camera` between two UTC texts
// "yyyy:mm:dd:hh:mm:ss" in segCount segments, and its bound.
inline constexpr int32_t kSearchPBTimeoutSec = 5;
inline std::string GetSearchPBPath(const std::string& camera, const std::string& start,
                                   const std::string& end, int16_t segCount) {
    return "/system/searchpb.cgi?camera=" + QueryValue(camera) + "&starttime=" + QueryValue(start) +
           "&endtime=" + QueryValue(end) + "&numbofseg=" + std::to_string(segCount);
}

template <class Control>
std::string GetSearchPB(Control& ctrl, const Target& to, const std::string& camera, const std::string& start,
                        const std::string& end, int16_t segCount) {
    return Blocking(ctrl, to, GetSearchPBPath(camera, start, end, segCount), kSearchPBTimeoutSec);
}

// The paths of the preset-sequence requests of channel id `channel`, for
// callers that send them without waiting.
inline std::string SetPresetSeqPath(int16_t channel, bool on) {
    return "/param.cgi?action=set&camera_c" + std::to_string(channel) + ".ptz.presetseq=" + (on ? "1" : "0");
}
inline std::string GetPresetSeqPath(int16_t channel) {
    return "/param.cgi?action=get&group=camera_c" + std::to_string(channel) + ".ptz.presetseq";
}
inline std::string GetPresetSeqListPath(int16_t channel) {
    return "/param.cgi?action=get&group=camera_c" + std::to_string(channel) + ".ptz.presetseqlist";
}

template <class Control>
bool SetPresetSeq(Control& ctrl, const Target& to, int16_t channel, bool on) {
    return StartsWithOk(Blocking(ctrl, to, SetPresetSeqPath(channel, on), -1));
}

template <class Control>
bool GetPresetSeq(Control& ctrl, const Target& to, int16_t channel) {
    return PresetSeqFromReply(Blocking(ctrl, to, GetPresetSeqPath(channel), -1));
}

template <class Control>
std::string GetPresetSeqList(Control& ctrl, const Target& to, int16_t channel) {
    return PresetSeqListFromReply(Blocking(ctrl, to, GetPresetSeqListPath(channel), -1));
}

// ---- the setup program's requests (pure: path, time-out, access)

inline constexpr int32_t kDetectCamTimeoutSec = 180;

// Whether a camera answers at its address, asked of the recorder: the
// camera's address, HTTP port, account and brand text.
DeviceRequest GetDetectCamRequest(const Target& camera, const std::string& brand);
// The same for one recorder channel (counted from 1).
DeviceRequest GetDetectCamByChannelRequest(const Target& camera, int16_t channel, const std::string& brand);
// The cameras the recorder sees on its network (read with
// GetZelmCameraSearchFromReply).
DeviceRequest GetZelmCameraSearchRequest();
DeviceRequest GetFWVersionRequest();
DeviceRequest CheckCameraEventLimitRequest(int16_t channel);
DeviceRequest CheckLoginRequest();
// items: pairs "&name=value" (EventItem builds one); a text that does not
// begin with "&" gets one put in front, in the caller's own variable.
DeviceRequest SetCamEventNotifyRequest(std::string& items, const std::string& recorder);
DeviceRequest GetCamEventRequest();
DeviceRequest SetCamEventRequest(const std::string& items);
DeviceRequest GetPresetSeqListRequest(int16_t channel);
DeviceRequest GetPresetSeqDwellRequest(int16_t channel);
DeviceRequest SetPresetSeqDwellRequest(int16_t channel, int32_t seconds);
DeviceRequest SetPresetSeqListRequest(int16_t channel, const std::string& list);
DeviceRequest GetCHOnvifInfoRequest(int16_t channel);
DeviceRequest GetCHImageInfoRequest(int16_t channel);
DeviceRequest GetCHPTZInfoRequest(int16_t channel);

// One pair of an event request's items: "&" name "=" the encoded value.
std::string EventItem(const std::string& name, const std::string& value);

// The login judgement: 401 (the reply names 401, or the control ended the
// request as unauthorised), 404 (no reply), 1 (level 7), 405 (another
// level digit), -1 (no level digit).
int16_t CheckLoginFromReply(const std::string& reply, bool unauthorised = false);
// Motion events on the channel are supported: event limit 1, 2 or 6.
bool CameraEventLimitFromReply(const std::string& reply);
// The dwell seconds of a preset sequence; 0 when the reply names none.
int32_t PresetSeqDwellFromReply(const std::string& reply);

// One camera a recorder reports seeing on its network, each cell as the
// recorder sent it; a field the reply does not carry is empty.
struct FoundCamera {
    std::string maker;
    std::string model;
    std::string mac;
    std::string ip;
    std::string httpPort;
    std::string brand;  // the brand code
    bool operator==(const FoundCamera&) const = default;
};

// The reply of GetZelmCameraSearchRequest: lines split at line feeds, the
// first exactly "OK" (so "OK" and a carriage return is not), then one
// camera per line that is neither empty nor a lone carriage return, its
// fields split at ",": 0 maker, 1 model, 2 hardware address, 3 address,
// 4 HTTP port, 9 brand code (5 to 8 unused). A carriage return ending a
// camera line is not part of its last field.
struct CameraSearchReply {
    enum class Verdict : uint8_t {
        Empty,    // no reply
        NoOk,     // the first line is not "OK"
        OnlyOk,   // "OK" and no camera line
        Cameras,  // one camera for each camera line, in order
    };
    Verdict verdict = Verdict::Empty;
    std::vector<FoundCamera> cameras;
};
CameraSearchReply GetZelmCameraSearchFromReply(const std::string& reply);
// The setters' judgement is StartsWithOk.

}  // namespace ModuleCGI

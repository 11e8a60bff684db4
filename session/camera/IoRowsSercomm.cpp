// Sercomm: one HTTP notification address, an input trigger and the camera's
// EVENT group, whose action list is written by position ("0,0,0,0,1") or by
// name ("...;httpn:1;...") depending on whether the group mentions "httpn".
// An input set-up ends by switching motion detection off, a motion set-up
// switches the inputs' triggers off, every removal the whole event.
//
// SetupId: 0.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace sercomm {

constexpr std::size_t kPortMax = 4;  // the camera's port field
const char* const kGetEvent = "/adm/get_group.cgi?group=EVENT";
const char* const kEventOn =
    "/adm/set_group.cgi?group=EVENT&event_trigger=1&event_schedule=0&event_interval=0";
const char* const kByPosition = "0,0,0,0,1";
const char* const kByName = "email:0;ftpu:0;op1:0;httpn:1;smbc:0";

enum InputStep { kAddress = 0, kTrigger, kGroup, kPositions, kNames, kMotionOff };
enum MotionStep { kMState = 0, kMAddress, kMGroup, kMPositions, kMNames, kMInputs, kMInputsOff };

// Only a "\r\n\r\n" starts this camera's body.
std::string_view Body(std::string_view reply) {
    const std::size_t at = reply.find("\r\n\r\n");
    return at == std::string_view::npos ? std::string_view{} : reply.substr(at + 4);
}

// A longer port than the camera's field holds is refused rather than cut.
bool PortFits(std::string_view server) {
    const std::size_t colon = server.find(':');
    return colon == std::string_view::npos || server.size() - colon - 1 <= kPortMax;
}

std::string AddressText(char (&server)[kIoServerSize], std::string_view path, std::string_view message,
                        bool motion) {
    const std::string port = IoSplitServer(server);
    return FormatText(
        "/adm/file.cgi?h_net_http=1&h_method=1&http_url=http://%s/%s?Message=%s&proxy_no=%s%s&todo=save",
        std::string(IoText(server)).c_str(), std::string(path).c_str(), std::string(message).c_str(),
        port.c_str(), motion ? "&h_trig_md=1" : "");
}

// The EVENT group names its actions: the by-name list, else the positions.
void GroupReply(IOSettingHandle& h, std::string_view body, int& step, int positions, int names) {
    if (!IoHas(body, "EVENT")) return IoFinish(h, kIoNoMark, 0);
    IoNext(h, step, IoHas(body, "httpn") ? names : positions);
}
void OkOrFail(IOSettingHandle& h, std::string_view body, int& step, int next) {
    if (!IoHas(body, "OK")) return IoFinish(h, kIoNoMark, 0);
    IoNext(h, step, next);
}
void OkDone(IOSettingHandle& h, std::string_view body) {
    IoFinish(h, IoHas(body, "OK") ? kIoDone : kIoNoMark, 0);
}

}  // namespace sercomm
}  // namespace

int IoSercomm_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                   IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveAll) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    h.InputStep = 0;
    h.MotionStep = 0;
    return 0;
}

int IoSercomm_BuildQuery(IOSettingHandle& h, std::string& request) {
    const bool inputs = h.QueryKind == kIoQueryInputs;
    if (h.QueryStep == 0)
        request = inputs ? "/adm/set_group.cgi?group=EVENT&event_mt=email:0;ftpu:0;op1:0;httpn:0;smbc:0"
                         : "/adm/set_group.cgi?group=EVENT&event_mt=email:0;ftpu:0;op1:0;httpn:1;smbc:0";
    else if (h.QueryStep == 1)
        request = "/util/query.cgi";
    else
        request = "/io/query_io.cgi";
    return 0;
}

void IoSercomm_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    h.InputCount = 0;
    if (h.QueryStep == 0) return IoNext(h, h.QueryStep, 1);
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    if (h.QueryStep == 1) {
        if (!IoHas(reply, "hostname")) return IoFinish(h, kIoNoEvents, 0);
        if (h.QueryKind == kIoQueryInputs) return IoNext(h, h.QueryStep, 2);
        IoQueryResult r;
        r.Supported = 1;
        r.Extra = 1;
        return IoResult(h, r);
    }
    // An input the camera reports with the value 0 or 1 is there.
    for (const char* key : {"input_1=", "input_2="}) {
        const std::size_t at = reply.find(key);
        int value = -1;
        if (at != std::string_view::npos && IoReadNumber(reply.substr(at), key, value) &&
            (value == 0 || value == 1))
            ++h.InputCount;
    }
    IoQueryResult r;
    if (h.InputCount != 0) {
        r.Supported = 1;
        r.InputCount = h.InputCount;
        r.TriggerModes = 3;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoSercomm_BuildSetup(IOSettingHandle& h, std::string& request) {
    using namespace sercomm;
    IoInputParams& in = h.Params.input;
    IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            switch (h.InputStep) {
                case kAddress:
                    // Only the two conditions have a trigger text.
                    if ((in.TriggerMode != 1 && in.TriggerMode != 2) || !PortFits(IoText(in.Server))) {
                        IoFinish(h, kIoNoMark, 0);
                        return 0;
                    }
                    request = AddressText(in.Server, IoText(in.Path), IoText(in.Message), false);
                    return 0;
                case kTrigger: {
                    const int n = in.InputIndex == 0 ? 1 : 2, other = in.InputIndex == 0 ? 2 : 1;
                    request =
                        FormatText("/adm/set_group.cgi?group=IO&in%d_trigger=1&in%d_type=%d&in%d_trigger=0",
                                   n, n, in.TriggerMode == 1 ? 2 : 3, other);
                    return 0;
                }
                case kGroup:
                    request = kGetEvent;
                    return 0;
                case kPositions:
                case kNames:
                    request = FormatText("%s&event_in%d=%s", kEventOn, in.InputIndex + 1,
                                         h.InputStep == kPositions ? kByPosition : kByName);
                    return 0;
                default:
                    request = "/adm/set_group.cgi?group=MOTION&md_mode=0";
                    return 0;
            }
        case kIoSetMotion:
            switch (h.MotionStep) {
                case kMState:
                    // The port is checked before anything is asked.
                    if (!PortFits(IoText(mo.Server))) {
                        IoFinish(h, kIoNoMark, 0);
                        return 0;
                    }
                    request = "/adm/get_group.cgi?group=MOTION";
                    return 0;
                case kMAddress:
                    request = AddressText(mo.Server, IoText(mo.Path), IoText(mo.Message), true);
                    return 0;
                case kMGroup:
                    request = kGetEvent;
                    return 0;
                case kMPositions:
                case kMNames:
                    request = FormatText("%s&event_mt=%s", kEventOn,
                                         h.MotionStep == kMPositions ? kByPosition : kByName);
                    return 0;
                case kMInputs:
                    request = "/adm/get_group.cgi?group=IO";
                    return 0;
                default:
                    request = "/adm/set_group.cgi?group=IO&in1_trigger=0&in2_trigger=0";
                    return 0;
            }
        case kIoRemoveInput:
        case kIoRemoveMotion:
        case kIoRemoveAll:
            request = "/adm/set_group.cgi?group=EVENT&event_trigger=0";
            return 0;
        default:
            return 1;
    }
}

void IoSercomm_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    using namespace sercomm;
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    const std::string_view body = Body(reply);
    switch (h.SetupKind) {
        case kIoSetInput:
            switch (h.InputStep) {
                case kAddress:
                    if (!IoHas(reply, "description")) return IoFinish(h, kIoNoMark, 0);
                    return IoNext(h, h.InputStep, kTrigger);
                case kTrigger:
                    return OkOrFail(h, body, h.InputStep, kGroup);
                case kGroup:
                    return GroupReply(h, body, h.InputStep, kPositions, kNames);
                case kPositions:
                case kNames:
                    return OkOrFail(h, body, h.InputStep, kMotionOff);
                default:
                    return OkDone(h, body);
            }
        case kIoSetMotion:
            switch (h.MotionStep) {
                case kMState:
                    if (IoHas(body, "md_switch1=0")) return IoFinish(h, kIoMotionOff, 0);
                    return IoNext(h, h.MotionStep, kMAddress);
                case kMAddress:
                    if (!IoHas(reply, "description")) return IoFinish(h, kIoNoMark, 0);
                    return IoNext(h, h.MotionStep, kMGroup);
                case kMGroup:
                    return GroupReply(h, body, h.MotionStep, kMPositions, kMNames);
                case kMPositions:
                case kMNames:
                    return OkOrFail(h, body, h.MotionStep, kMInputs);
                case kMInputs:
                    if (IoHas(body, "in1_trigger=1") || IoHas(body, "in2_trigger=1"))
                        return IoNext(h, h.MotionStep, kMInputsOff);
                    return IoFinish(h, kIoDone, 0);
                default:
                    return OkDone(h, body);
            }
        default:
            return OkDone(h, body);
    }
}

// Vivotek: fixed servers and events of the camera, server 0 and event 0 for
// the digital inputs, server 1 and event 1 for motion. The clean-up switches
// both events off and resets both servers. Set-ups return 1; the removals
// do not read it.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace vivotek {

const char* const kSet = "/cgi-bin/admin/setparam.cgi?";
const char* const kMotionRead = "/cgi-bin/admin/getparam.cgi?motion_c0_enable";
// Bit n of the event's input set is input n.
constexpr int kInputBits = 31;

std::string Server(int n, const char* name, std::string_view server, std::string_view path,
                   std::string_view message) {
    return FormatText("%sserver_i%d_name=%s&server_i%d_type=http&server_i%d_http_url=%s/%s?Message=%s", kSet,
                      n, name, n, n, std::string(server).c_str(), std::string(path).c_str(),
                      std::string(message).c_str());
}

std::string EventOff(int n) {
    return FormatText(
        "%sevent_i%d_name=&event_i%d_enable=0&event_i%d_priority=1&event_i%d_delay=10&event_i%d_trigger=boot",
        kSet, n, n, n, n, n);
}

std::string ServerReset(int n) {
    std::string s = kSet;
    AppendFormat(s, "server_i%d_name=&server_i%d_type=email&server_i%d_http_url=http://", n, n, n);
    for (const char* field : {"http_username", "http_passwd", "ftp_address", "ftp_username", "ftp_passwd"})
        AppendFormat(s, "&server_i%d_%s=", n, field);
    AppendFormat(s, "&server_i%d_ftp_port=21&server_i%d_ftp_passive=1", n, n);
    for (const char* field :
         {"ftp_location", "email_address", "email_username", "email_passwd", "email_senderemail",
          "email_recipientemail", "ns_location", "ns_username", "ns_passwd", "ns_workgroup"})
        AppendFormat(s, "&server_i%d_%s=", n, field);
    return s;
}

}  // namespace vivotek
}  // namespace

int IoVivotek_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                   IoStepNextFn next, IoStepDoneFn done) {
    if (kind != kIoSetInput && kind != kIoRemoveInput && kind != kIoSetMotion && kind != kIoRemoveMotion &&
        kind != kIoRemoveAll)
        return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    h.CleanupStep = 0;
    return 0;
}

int IoVivotek_BuildQuery(IOSettingHandle& h, std::string& request) {
    request =
        h.QueryKind == kIoQueryInputs ? "/cgi-bin/admin/getparam.cgi?capability_ndi" : vivotek::kMotionRead;
    return 0;
}

void IoVivotek_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        r.TriggerModes = 3;
        if (IoHas(reply, "capability_ndi=")) {
            int count = 0;
            IoReadNumberWhere(reply, "capability_ndi=", "capability_ndi='", count);
            h.InputCount = static_cast<uint16_t>(count);
            r.Supported = 1;
            r.InputCount = h.InputCount;
        }
    } else if (IoHas(reply, "motion_c0_enable=")) {
        r.Supported = 1;
    }
    IoResult(h, r);
}

int IoVivotek_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 0) {
                // The normal state names modes 1 and 2; the input is a bit of the event's set.
                if ((in.TriggerMode != 1 && in.TriggerMode != 2) || in.InputIndex < 0 ||
                    in.InputIndex >= vivotek::kInputBits) {
                    IoFinish(h, kIoNoMark, 0);
                    return 0;
                }
                request =
                    vivotek::Server(0, "InputServer", IoText(in.Server), IoText(in.Path), IoText(in.Message));
            } else {
                request = FormatText(
                    "%sevent_i0_name=InputEvent&event_i0_enable=1&event_i0_trigger=di&event_i0_di=%d"
                    "&event_i0_action_server_i0_enable=1&di_i%d_normalstate=%s",
                    vivotek::kSet, 1 << in.InputIndex, in.InputIndex, in.TriggerMode == 1 ? "low" : "high");
            }
            return 0;
        case kIoRemoveInput:
            request = vivotek::EventOff(0);
            return 0;
        case kIoSetMotion:
            if (h.MotionStep == 0)
                request = vivotek::kMotionRead;
            else if (h.MotionStep == 1)
                request = std::string(vivotek::kSet) + "motion_c0_enable=1";
            else if (h.MotionStep == 2)
                request = vivotek::Server(1, "MotionServer", IoText(mo.Server), IoText(mo.Path),
                                          IoText(mo.Message));
            else
                request = std::string(vivotek::kSet) +
                          "event_i1_name=Motion&event_i1_enable=1&event_i1_trigger=motion&event_i1_mdwin=1"
                          "&event_i1_action_server_i1_enable=1";
            return 0;
        case kIoRemoveMotion:
            request = vivotek::EventOff(1);
            return 0;
        case kIoRemoveAll:
            request = h.CleanupStep < 2 ? vivotek::EventOff(h.CleanupStep)
                                        : vivotek::ServerReset(h.CleanupStep - 2);
            return 0;
        default:
            return 1;
    }
}

void IoVivotek_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 0) return IoNext(h, h.InputStep, 1);
            return IoFinish(h, kIoDone, 1);
        case kIoSetMotion:
            if (h.MotionStep == 0 &&
                (IoHas(reply, "motion_c0_enable='0'") || IoHas(reply, "motion_c0_enable=0")))
                return IoFinish(h, kIoMotionOff, 0);
            if (h.MotionStep < 3) return IoNext(h, h.MotionStep, h.MotionStep + 1);
            return IoFinish(h, kIoDone, 1);
        case kIoRemoveAll:
            if (h.CleanupStep < 3) return IoNext(h, h.CleanupStep, h.CleanupStep + 1);
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

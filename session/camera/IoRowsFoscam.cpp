// FOSCAM: the whole alarm configuration in one request, with a schedule
// that is switched off; arming one source disarms the other. No SetupId
// (value 0).
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace foscam {

// "schedule_enable=0" and every day's three slots off: 22 pairs.
std::string Schedule() {
    std::string s = "schedule_enable=0";
    for (const char* day : {"sun", "mon", "tue", "wed", "thu", "fri", "sat"})
        for (int slot = 0; slot < 3; ++slot) AppendFormat(s, "&schedule_%s_%d=0", day, slot);
    return s;
}

std::string Url(std::string_view server, std::string_view path, std::string_view message) {
    return FormatText("&http=1&http_url=http://%s/%s?Message=%s", std::string(server).c_str(),
                      std::string(path).c_str(), std::string(message).c_str());
}

}  // namespace foscam
}  // namespace

int IoFoscam_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                  IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetMotion) h.MotionStep = 1;
    return 0;
}

int IoFoscam_BuildQuery(IOSettingHandle&, std::string& request) {
    request = "/get_params.cgi";
    return 0;
}

void IoFoscam_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if ((IoHas(reply, "sys_ver='11.14") || IoHas(reply, "sys_ver='11.22")) &&
            IoHas(reply, "app_ver='2.4.8")) {
            h.InputCount = 1;
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 3;
            r.Extra = 1;
        }
    } else if (IoHas(reply, "alarm_motion_armed")) {
        r.Supported = 1;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoFoscam_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            // The input's level names modes 1 and 2 only.
            if (in.TriggerMode != 1 && in.TriggerMode != 2) {
                IoFinish(h, kIoNoMark, 0);
                return 0;
            }
            request = FormatText(
                          "/set_alarm.cgi?motion_armed=0&input_armed=1&motion_sensitivity=5&ioin_level=%d"
                          "&iolinkage=0&mail=0&upload_interval=0&ioout_level=0&",
                          in.TriggerMode - 1) +
                      foscam::Schedule() +
                      foscam::Url(IoText(in.Server), IoText(in.Path), IoText(in.Message));
            return 0;
        case kIoRemoveInput:
        case kIoRemoveMotion:
            request =
                "/set_alarm.cgi?motion_armed=0&input_armed=0&motion_sensitivity=5&iolinkage=0&mail=0"
                "&upload_interval=0&ioin_level=0&ioout_level=0&" +
                foscam::Schedule() + "&http=0";
            return 0;
        case kIoSetMotion:
            request =
                "/set_alarm.cgi?motion_armed=1&input_armed=0&motion_sensitivity=0&iolinkage=0&mail=0"
                "&upload_interval=0&ioin_level=0&ioout_level=0&" +
                foscam::Schedule() + foscam::Url(IoText(mo.Server), IoText(mo.Path), IoText(mo.Message));
            return 0;
        default:
            return 1;
    }
}

void IoFoscam_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "ok.")) return IoFinish(h, kIoNoMark, 0);
    IoFinish(h, kIoDone, 0);
}

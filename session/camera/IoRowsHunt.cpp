// HUNT: one notification address per alarm, switched on and off by its own
// CGI. The input's address carries a fixed message that names the input and
// the sensor value the camera reports on; motion needs a marked window.
//
// SetupId: 1 for inputs and motion; the removal does not read it.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace hunt {

bool HasMark(std::string_view reply) {
    return IoHas(reply, "200 OK") || IoHas(reply, "200 Ok");
}

// The value the camera sends for the input's condition.
int SensorValue(int mode) {
    if (mode == 1) return 1;
    if (mode == 4) return 2;
    return 0;
}

const char* const kNoWindow = "md1_ulr=0<br>md1_ulc=0<br>md1_lrr=0<br>md1_lrc=0";

}  // namespace hunt
}  // namespace

int IoHunt_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoSetMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 1;
    if (kind == kIoSetMotion) h.MotionStep = 0;
    return 0;
}

int IoHunt_BuildQuery(IOSettingHandle& h, std::string& request) {
    const bool inputs = h.QueryKind == kIoQueryInputs;
    if (h.QueryStep == 0)
        request = inputs ? "/InputTriggerHttpNotify.cgi" : "/MotionDetectionHttpNotify.cgi";
    else
        request = inputs ? "/GetCameraType.cgi" : "/GetMotionDetect.cgi";
    return 0;
}

void IoHunt_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryStep == 0) return IoNext(h, h.QueryStep, 1);
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        const std::size_t at = reply.find("IO_InputNum");
        if (hunt::HasMark(reply) && at != std::string_view::npos) {
            int count = h.InputCount;
            IoReadNumber(reply.substr(at), "IO_InputNum=", count);
            h.InputCount = static_cast<uint16_t>(count);
        }
        r.Supported = h.InputCount > 0 ? 1 : 0;
        r.InputCount = h.InputCount;
        r.TriggerModes = 4;
    } else {
        r.Supported = hunt::HasMark(reply) ? 1 : 0;
    }
    IoResult(h, r);
}

int IoHunt_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            request =
                FormatText("/InputTriggerHttpNotify.cgi?I_NotifyEn=1&HttpUrl=http://%s/%s?Message=input%d_%d",
                           std::string(IoText(in.Server)).c_str(), std::string(IoText(in.Path)).c_str(),
                           in.InputIndex + 1, hunt::SensorValue(in.TriggerMode));
            return 0;
        case kIoRemoveInput:
            request = "/InputTriggerHttpNotify.cgi?I_NotifyEn=0";
            return 0;
        case kIoSetMotion:
            if (h.MotionStep == 0) request = "/GetMotionDetect.cgi";
            if (h.MotionStep == 1) request = "/SetMotionDetect.cgi?md_enable=1&md1_ena=1";
            if (h.MotionStep == 2)
                request =
                    FormatText("/MotionDetectionHttpNotify.cgi?M_NotifyEn=1&HttpUrl=http://%s/%s",
                               std::string(IoText(mo.Server)).c_str(), std::string(IoText(mo.Path)).c_str());
            return 0;
        default:
            return 1;
    }
}

void IoHunt_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!hunt::HasMark(reply)) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            return IoFinish(h, kIoDone, 1);
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (IoHas(reply, hunt::kNoWindow)) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 1);
            }
            if (h.MotionStep == 1) return IoNext(h, h.MotionStep, 2);
            return IoFinish(h, kIoDone, 1);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

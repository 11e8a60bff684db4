// PCC and PCC264: one image-transfer task per input and trigger condition,
// which posts to the HTTP address; mode 4 programs both conditions, one
// request each.
//
// SetupId: bits 8-15 the input, bits 0-7 the trigger mode; a motion set-up
// returns 1.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace pcc {

const char* const kImageTransfer = "/Get?Func=ImageTransfer&Kind=1";

struct Task {
    int kind = 0;
    int condition = 0;
    int trigger = 0;
};

// Input 0 or 1, mode 1 or 2; anything else leaves the fields 0.
Task TaskOf(int input, int mode) {
    Task t;
    if (input == 0) t.condition = 1;
    if (input == 1) t.condition = 3;
    if (t.condition == 0 || (mode != 1 && mode != 2)) return t;
    t.kind = 2 * (input + 1) + (mode - 1);
    t.trigger = mode + 1;
    return t;
}

std::string TaskText(const Task& t, int enable, std::string_view server, std::string_view path,
                     std::string_view message) {
    return FormatText(
        "/Set?Func=ImageTransfer&Kind=%d&TaskEnable=%d&TCondition=%d&Trigger=%d&PostEnable=1"
        "&PostIntervalPer=1000&PostIntervalNum=1&PostNum=1&PreEnable=1&PreIntervalPer=1000&PreIntervalNum=1"
        "&PreNum=1&TMode=16&MMode=128&MHttpUrl=http://%.*s/%.*s?Message=%.*s",
        t.kind, enable, t.condition, t.trigger, static_cast<int>(server.size()), server.data(),
        static_cast<int>(path.size()), path.data(), static_cast<int>(message.size()), message.data());
}

}  // namespace pcc
}  // namespace

int IoPcc_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
               IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoSetMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput || kind == kIoRemoveInput) h.InputStep = 1;
    return 0;
}

int IoPcc_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryKind == kIoQueryInputs)
        request =
            h.QueryStep < 2 ? FormatText("/Get?Func=Sensor&Kind=%d", h.QueryStep + 1) : pcc::kImageTransfer;
    else
        request = h.QueryStep == 0 ? "/Get?Func=MotionDetect&Kind=1" : pcc::kImageTransfer;
    return 0;
}

void IoPcc_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryKind == kIoQueryInputs && h.QueryStep < 2) {
        if (IoHas(reply, "Data:")) h.InputCount = static_cast<uint16_t>(h.QueryStep + 1);
        return IoNext(h, h.QueryStep, h.QueryStep + 1);
    }
    if (h.QueryKind != kIoQueryInputs && h.QueryStep == 0) return IoNext(h, h.QueryStep, 1);
    IoQueryResult r;
    r.Supported = IoHas(reply, "TaskEnable") ? 1 : 0;
    if (h.QueryKind == kIoQueryInputs) {
        r.InputCount = h.InputCount;
        r.TriggerModes = 7;
    }
    IoResult(h, r);
}

int IoPcc_BuildSetup(IOSettingHandle& h, std::string& request) {
    switch (h.SetupKind) {
        case kIoSetInput:
        case kIoRemoveInput: {
            // The input and the mode of the task, kept for the reply's check.
            const bool set = h.SetupKind == kIoSetInput;
            const uint32_t id = h.Params.remove.SetupId;
            h.ji32EventNumber = set ? h.Params.input.InputIndex : static_cast<int>((id >> 8) & 0xFF);
            h.TriggerModeCopy = set ? h.Params.input.TriggerMode : static_cast<int>(id & 0xFF);
            int mode = h.TriggerModeCopy;
            if (mode == 4) mode = h.InputStep == 1 ? 1 : 2;
            const pcc::Task t = pcc::TaskOf(h.ji32EventNumber, mode);
            const IoInputParams& in = h.Params.input;
            request = set ? pcc::TaskText(t, 1, IoText(in.Server), IoText(in.Path), IoText(in.Message))
                          : pcc::TaskText(t, 0, "xxx", "yyy", "zzz");
            return 0;
        }
        case kIoSetOutput: {
            const IoOutputParams& out = h.Params.output;
            request.clear();
            if (out.OutputIndex == 0 && (out.OutputValue == 0 || out.OutputValue == 1))
                request = FormatText("Set?Func=Doutput&Kind=1&Data=%d", out.OutputValue);
            return 0;
        }
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            const std::string_view server = IoText(mo.Server), path = IoText(mo.Path),
                                   message = IoText(mo.Message);
            request = FormatText(
                "/Set?Func=ImageTransfer&Kind=%d&TaskEnable=%d&TCondition=%d&PostEnable=1&PostIntervalPer="
                "1000"
                "&PostIntervalNum=1&PostNum=1&PreEnable=1&PreIntervalPer=1000&PreIntervalNum=1&PreNum=1&"
                "TMode=16"
                "&MMode=128&MHttpUrl=http://%.*s/%.*s?Message=%.*s",
                1, 1, 4, static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()),
                path.data(), static_cast<int>(message.size()), message.data());
            return 0;
        }
        default:
            return 1;
    }
}

void IoPcc_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "Return:0")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
        case kIoRemoveInput:
            if (h.TriggerModeCopy == 4 && h.InputStep == 1) return IoNext(h, h.InputStep, 2);
            return IoFinish(h, kIoDone, h.ji32EventNumber * 256 + h.TriggerModeCopy);
        case kIoSetMotion:
            return IoFinish(h, kIoDone, 1);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

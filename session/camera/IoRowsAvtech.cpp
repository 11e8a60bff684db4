// AVTECH: one HTTP notification setting for alarms and for motion; the
// camera returns no numbers, so removals need no SetupId (value 0).
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace avtech {

constexpr std::size_t kShortValue = 31;
constexpr std::size_t kMaskValue = 127;
const char* const kHttpNotifyEnable = "Notification.Trigger.HttpNotify.Enable";

std::string SetText(const char* trigger, const char* messageKey, std::string_view server,
                    std::string_view path, std::string_view message) {
    return FormatText(
        "/cgi-bin/user/Config.cgi?action=set&Notification.Trigger.%s=ENABLE"
        "&Notification.Trigger.HttpNotify.Enable=ENABLE&Notification.Trigger.HttpNotify.ServerURL=%.*s/%.*s"
        "&Notification.Trigger.HttpNotify.%s=Message=%.*s",
        trigger, static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()), path.data(),
        messageKey, static_cast<int>(message.size()), message.data());
}

std::string DisableText(const char* messageKey) {
    return FormatText(
        "/cgi-bin/user/Config.cgi?action=set&Notification.Trigger.HttpNotify.Enable=DISABLE"
        "&Notification.Trigger.HttpNotify.ServerURL=&Notification.Trigger.HttpNotify.%s=",
        messageKey);
}

// A mask with no area marked: nothing but "f" and "," (or nothing at all).
bool NoArea(const std::string& mask) {
    return mask.find_first_not_of("f,") == std::string::npos;
}

}  // namespace avtech
}  // namespace

int IoAvtech_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                  IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetMotion) h.MotionStep = 0;
    return 0;
}

int IoAvtech_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryKind == kIoQueryInputs)
        request = h.QueryStep == 0
                      ? "/cgi-bin/nobody/Capability.cgi?action=get"
                      : "/cgi-bin/user/Config.cgi?action=get&category=Notification.Trigger.HttpNotify.*";
    else
        request = "/cgi-bin/user/Config.cgi?action=get&category=Notification.*";
    return 0;
}

void IoAvtech_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if (h.QueryStep == 0) {
            if (IoHas(IoValueAfter(reply, "Capability.Peripherals", avtech::kShortValue), "AlarmIn"))
                h.InputCount = 1;
            return IoNext(h, h.QueryStep, 1);
        }
        if (h.InputCount != 0 && IoHas(reply, avtech::kHttpNotifyEnable)) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 4;
        }
        return IoResult(h, r);
    }
    if (IoHas(reply, avtech::kHttpNotifyEnable) &&
        IoHas(IoValueAfter(reply, "EMailRuleList", avtech::kShortValue), "MOTION"))
        r.Supported = 1;
    IoResult(h, r);
}

int IoAvtech_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            request =
                avtech::SetText("Alarm", "AlarmMsg", IoText(in.Server), IoText(in.Path), IoText(in.Message));
            return 0;
        case kIoRemoveInput:
            request = avtech::DisableText("AlarmMsg");
            return 0;
        case kIoSetMotion:
            request = h.MotionStep == 0 ? "/cgi-bin/user/Config.cgi?action=get&category=Camera.Detection.*"
                                        : avtech::SetText("Motion", "MotionMsg", IoText(mo.Server),
                                                          IoText(mo.Path), IoText(mo.Message));
            return 0;
        case kIoRemoveMotion:
            request = avtech::DisableText("MotionMsg");
            return 0;
        default:
            // An output: the brand has no request for it.
            request.clear();
            return 0;
    }
}

void IoAvtech_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    switch (h.SetupKind) {
        case kIoSetInput:
            return IoFinish(h, IoHas(reply, "ERROR") ? kIoNoMark : kIoDone, 0);
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (avtech::NoArea(IoValueAfter(reply, "Camera.Detection.MaskArea", avtech::kMaskValue)))
                    return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 1);
            }
            return IoFinish(h, IoHas(reply, "ERROR") ? kIoNoMark : kIoDone, 0);
        case kIoRemoveInput:
        case kIoRemoveMotion:
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

// ZAVIO (19) and Zavio264 (31): one fixed "HTTPEvent" group that names the
// address the camera calls, with a switch and a message per source. Their
// texts differ only in ZAVIO's doubled "&&" after "action=update" and in
// how each reads whether motion detection is on. Set-ups return 1.
//
// The replies carry the camera's settings, so none of them is printed.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace zavio {

const char* const kParam = "/cgi-bin/admin/param?action=";

struct Dialect {
    const char* update;  // "update&" (ZAVIO "update&&")
    bool zavio264;
};
constexpr Dialect kZavio{"update&&", false};
constexpr Dialect kZavio264{"update&", true};

std::string Address(const char (&server)[kIoServerSize], std::string_view path) {
    const IoHostPort hp = IoHostAndPort(server);
    return FormatText(
        "%supdate&HTTPEvent.Enabled=on&HTTPEvent.URL=%s&HTTPEvent.CGIPath=/%.*s&HTTPEvent.Port=%d", kParam,
        hp.host.c_str(), static_cast<int>(path.size()), path.data(), hp.port);
}
std::string Alarm(const char* source, const char* state) {
    return FormatText(
        "%supdate&HTTPEvent.Alarm.Enabled=on&HTTPEvent.Alarm.%s=%s&HTTPEvent.Alarm.Period=always", kParam,
        source, state);
}
std::string AlarmMessage(const Dialect& d, const char* source, std::string_view message) {
    return FormatText("%s%sHTTPEvent.Alarm.Mess.%s=%.*s", kParam, d.update, source,
                      static_cast<int>(message.size()), message.data());
}

int Build(const Dialect& d, IOSettingHandle& h, std::string& request) {
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            if (h.InputStep == 1) request = Address(in.Server, IoText(in.Path));
            if (h.InputStep == 2) request = Alarm("SensorIn", "on");
            if (h.InputStep == 3) request = AlarmMessage(d, "SensorIn", IoText(in.Message));
            // Any mode but 1 and 2 has no level to write.
            if (h.InputStep == 4 && (in.TriggerMode == 1 || in.TriggerMode == 2))
                request = FormatText("%s%sInput.I%d.Trig=open&Input.I%d.DI=%c", kParam, d.update,
                                     in.InputIndex, in.InputIndex, in.TriggerMode == 1 ? 'H' : 'L');
            return 0;
        }
        case kIoRemoveInput:
            request = Alarm("SensorIn", "off");
            return 0;
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            if (h.MotionStep == 1) request = Address(mo.Server, IoText(mo.Path));
            if (h.MotionStep == 2)
                request =
                    std::string(kParam) + (d.zavio264 ? "list&group=Motion" : "list&group=Motion.M0.Enabled");
            if (h.MotionStep == 3) request = Alarm("Motion", "on");
            if (h.MotionStep == 4) request = AlarmMessage(d, "Motion", IoText(mo.Message));
            return 0;
        }
        case kIoRemoveMotion:
            request = Alarm("Motion", "off");
            return 0;
        case kIoRemoveAll:
            request = std::string(kParam) + "update&HTTPEvent.Enabled=off";
            return 0;
        default:
            return 1;
    }
}

// Motion detection is off when window 0 is off; Zavio264 also counts
// window 3 switched on.
bool MotionOff(const Dialect& d, std::string_view reply) {
    if (!IoHas(reply, "Motion.M0.Enabled=no")) return false;
    return !d.zavio264 || !IoHas(reply, "Motion.M3.Enabled=yes");
}

void Parse(const Dialect& d, IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 4) return IoFinish(h, kIoDone, 1);
            return IoNext(h, h.InputStep, h.InputStep + 1);
        case kIoSetMotion:
            if (h.MotionStep == 2 && MotionOff(d, reply)) return IoFinish(h, kIoMotionOff, 0);
            if (h.MotionStep == 4) return IoFinish(h, kIoDone, 1);
            return IoNext(h, h.MotionStep, h.MotionStep + 1);
        default:  // the removals and the clean-up: one request each
            return IoFinish(h, kIoDone, 0);
    }
}

}  // namespace zavio
}  // namespace

int IoZavio_BuildQuery(IOSettingHandle& h, std::string& request) {
    request =
        std::string(zavio::kParam) + (h.QueryKind == kIoQueryInputs ? "list&group=Input.NbrOfInputs"
                                                                    : "list&group=HTTPEvent.Alarm.Motion");
    return 0;
}

void IoZavio_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (!IoHas(reply, "200 OK")) return IoResult(h, r);
    // A number that does not read counts no input.
    if (h.QueryKind == kIoQueryInputs) return IoInputsResult(h, reply, 0, 3);
    r.Supported = 1;
    IoResult(h, r);
}

int IoZavio_BuildSetup(IOSettingHandle& h, std::string& request) {
    return zavio::Build(zavio::kZavio, h, request);
}
void IoZavio_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    zavio::Parse(zavio::kZavio, h, reply);
}
int IoZavio264_BuildSetup(IOSettingHandle& h, std::string& request) {
    return zavio::Build(zavio::kZavio264, h, request);
}
void IoZavio264_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    zavio::Parse(zavio::kZavio264, h, reply);
}

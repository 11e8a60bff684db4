// Gemtek (14) and GEMTEK_SINGLE (50): one HTTP address for the camera, and
// event settings the camera keeps by name ("DI" for the inputs, "MD" for
// motion) in an event policy that each set-up reads first. Most requests
// are POSTs. The clean-up reads the policy again after each removal until
// it lists neither setting (the engine's request bound ends a camera that
// never lets one go). Set-ups return no SetupId: removals go by name.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace gemtek {

const char* const kOk = "200 Ok";  // exactly so
constexpr std::size_t kNameMax = 127;
const char* const kPolicy = "/cgi-bin/event.cgi?action=getEventPolicy";
const char* const kEvent = "/cgi-bin/event.cgi$action=";
const char* const kMotionAdd =
    "/cgi-bin/event.cgi$action=addEventSetting&index=1&name=MD&eventID=MD&sched.type=0&actions=HTTP:NONE"
    "&enabled=1";

std::string Address(std::string_view server, std::string_view path, std::string_view message) {
    return FormatText("%ssetHttp&enabled=1&HttpUrl=%.*s/%.*s&Message=Message=%.*s", kEvent,
                      static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()),
                      path.data(), static_cast<int>(message.size()), message.data());
}
// The name is the camera's own text: encoded, it reaches the camera as it gave it.
std::string Removal(std::string_view name) {
    return std::string(kEvent) + "removeEventSetting&name=" + PercentEncode(name);
}

// The text after the first "\r\n\r\n" says "successfully".
bool Succeeded(std::string_view reply) {
    const std::size_t at = reply.find("\r\n\r\n");
    return at != std::string_view::npos && IoHas(reply.substr(at + 4), "successfully");
}

// A setting the policy names: "name=<what>\n", or the word after "R10name="
// (as "%s" reads it: blanks skipped, at most 127 characters; none read
// leaves the name as it was).
bool NamedSetting(IOSettingHandle& h, std::string_view reply, const char* what) {
    if (IoHas(reply, std::string("name=") + what + "\n")) {
        std::snprintf(h.EventSettingName, sizeof h.EventSettingName, "%s", what);
        return true;
    }
    const std::size_t at = reply.find("R10name=");
    if (at == std::string_view::npos) return false;
    std::string_view rest = reply.substr(at + 8);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    std::size_t n = 0;
    while (n < rest.size() && n < kNameMax && !std::isspace(static_cast<unsigned char>(rest[n]))) ++n;
    if (n > 0) {
        std::memcpy(h.EventSettingName, rest.data(), n);
        h.EventSettingName[n] = '\0';
    }
    return true;
}

int Build(IOSettingHandle& h, std::string& request, const char* motionAdd) {
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            if (h.InputStep == 0) request = Address(IoText(in.Server), IoText(in.Path), IoText(in.Message));
            // Only modes 1 and 2 have a trigger type.
            if (h.InputStep == 1 && (in.TriggerMode == 1 || in.TriggerMode == 2))
                request = FormatText("/cgi-bin/gpio.cgi$action=set&di%d.triggerType=%d", in.InputIndex + 1,
                                     in.TriggerMode == 1 ? 1 : 0);
            if (h.InputStep == 2) request = kPolicy;
            if (h.InputStep == 3) request = Removal(IoText(h.EventSettingName));
            if (h.InputStep == 4)
                request =
                    std::string(kEvent) +
                    "addEventSetting&index=1&name=DI&eventID=DI&sched.type=0&actions=HTTP:NONE&enabled=1";
            return 0;
        }
        case kIoRemoveInput:
            request = h.InputRemoveStep == 0 ? std::string(kPolicy) : Removal("DI");
            return 0;
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            const char* const setting = "&index=1&name=MD&eventID=196609&sched.type=0&actions=http&enabled=1";
            if (h.MotionStep == 0) request = Address(IoText(mo.Server), IoText(mo.Path), IoText(mo.Message));
            if (h.MotionStep == 1) request = "/cgi-bin/motiondetection.cgi?action=get";
            if (h.MotionStep == 2) request = kPolicy;
            if (h.MotionStep == 3) request = std::string(kEvent) + "updateEventSetting" + setting;
            if (h.MotionStep == 4) request = Removal(IoText(h.EventSettingName));
            if (h.MotionStep == 5) request = std::string(kEvent) + "addEventSetting" + setting;
            if (h.MotionStep == 6) request = motionAdd;
            return 0;
        }
        case kIoRemoveMotion:
        case kIoRemoveAll: {
            // The clean-up's steps 1 and 2 are the motion removal's.
            const int step = h.SetupKind == kIoRemoveMotion ? h.MotionRemoveStep : h.CleanupStep;
            if (step == 0) request = kPolicy;
            if (step == 1) request = std::string(kEvent) + "updateEventSetting&index=1&actions=";
            if (step == 2) request = Removal("MD");
            if (step == 3) request = Removal("DI");
            return 0;
        }
        default:
            return 1;
    }
}

// A request that must have succeeded: the job goes on to `step`, or ends.
template <class Field>
void Then(IOSettingHandle& h, std::string_view reply, Field& field, int step) {
    if (!Succeeded(reply)) return IoFinish(h, kIoNoMark, 0);
    IoNext(h, field, step);
}
void Ends(IOSettingHandle& h, std::string_view reply) {
    IoFinish(h, Succeeded(reply) ? kIoDone : kIoNoMark, 0);
}

void ParseInput(IOSettingHandle& h, std::string_view reply) {
    switch (h.InputStep) {
        case 0:
            return Then(h, reply, h.InputStep, 1);
        case 1:
            return Then(h, reply, h.InputStep, 2);
        case 2:
            if (!IoHas(reply, "size") || IoHas(reply, "index=")) return IoFinish(h, kIoNoMark, 0);
            return IoNext(h, h.InputStep, NamedSetting(h, reply, "DI") ? 3 : 4);
        case 3:
            return Then(h, reply, h.InputStep, 4);
        default:
            return Ends(h, reply);
    }
}

void ParseMotion(IOSettingHandle& h, std::string_view reply) {
    switch (h.MotionStep) {
        case 0:
            return Then(h, reply, h.MotionStep, 1);
        case 1: {
            const std::size_t at = reply.find("\r\n\r\n");
            if (at != std::string_view::npos && IoHas(reply.substr(at + 4), "region1.enabled=0"))
                return IoFinish(h, kIoMotionOff, 0);
            return IoNext(h, h.MotionStep, 2);
        }
        case 2:
            if (!IoHas(reply, "size")) return IoFinish(h, kIoNoMark, 0);
            if (IoHas(reply, "index=")) return IoNext(h, h.MotionStep, IoHas(reply, "index=1\n") ? 3 : 5);
            return IoNext(h, h.MotionStep, NamedSetting(h, reply, "MD") ? 4 : 6);
        case 4:
            return Then(h, reply, h.MotionStep, 6);
        default:
            return Ends(h, reply);
    }
}

}  // namespace gemtek
}  // namespace

int IoGemtek_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                  IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveAll) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    h.InputStep = 0;
    h.InputRemoveStep = 0;
    h.MotionStep = 0;
    h.MotionRemoveStep = 0;
    h.CleanupStep = 0;
    if (kind == kIoSetMotion) h.MotionWindow = 1;
    return 0;
}

int IoGemtek_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryStep == 0 ? "/cgi-bin/event.cgi?action=getHttp" : "/cgi-bin/capability.cgi?action=get";
    return 0;
}

void IoGemtek_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, gemtek::kOk)) return IoFinish(h, kIoNoMark, 0);
    if (h.QueryStep == 0) {
        if (!IoHas(reply, "HttpUrl")) return IoFinish(h, kIoNoEvents, 0);
        return IoNext(h, h.QueryStep, 1);
    }
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        const std::size_t at = reply.find("Events=");
        if (at == std::string_view::npos) return IoFinish(h, kIoNoEvents, 0);
        int count = 0;
        for (std::size_t i = reply.find("DI", at); i != std::string_view::npos; i = reply.find("DI", i + 2))
            ++count;
        h.InputCount = static_cast<uint16_t>(count);
        if (count > 0) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 3;
            r.Extra = 1;
        }
    } else if (IoHas(reply, "MD")) {
        r.Supported = 1;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoGemtek_BuildSetup(IOSettingHandle& h, std::string& request) {
    return gemtek::Build(h, request, gemtek::kMotionAdd);
}

int IoGemtekSingle_BuildSetup(IOSettingHandle& h, std::string& request) {
    // The single-channel camera names the channel its motion comes from.
    static const std::string motionAdd = std::string(gemtek::kMotionAdd) + "&eventCondStr=SRC_CH1:1";
    return gemtek::Build(h, request, motionAdd.c_str());
}

void IoGemtek_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, gemtek::kOk)) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            return gemtek::ParseInput(h, reply);
        case kIoRemoveInput:
            if (h.InputRemoveStep == 0) {
                if (IoHas(reply, "index")) return IoFinish(h, kIoNoMark, 0);
                return IoNext(h, h.InputRemoveStep, 1);
            }
            return gemtek::Ends(h, reply);
        case kIoSetMotion:
            return gemtek::ParseMotion(h, reply);
        case kIoRemoveMotion:
            if (h.MotionRemoveStep == 0) return IoNext(h, h.MotionRemoveStep, IoHas(reply, "index") ? 1 : 2);
            return gemtek::Ends(h, reply);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) {
                if (IoHas(reply, "index=")) return IoNext(h, h.CleanupStep, 1);
                if (IoHas(reply, "name=MD\n")) return IoNext(h, h.CleanupStep, 2);
                if (IoHas(reply, "name=DI\n")) return IoNext(h, h.CleanupStep, 3);
                return IoFinish(h, kIoDone, 0);
            }
            if (h.CleanupStep == 1) return gemtek::Ends(h, reply);
            return gemtek::Then(h, reply, h.CleanupStep, 0);
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

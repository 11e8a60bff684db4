// Canon: one HTTP notification address and switches per input and for
// motion; the camera keeps no numbers, so set-ups return 1.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace canon {

const char* const kRemoveInputs =
    "/admin/-set-?lg=en&pa=h&pt=4&sp00=0&sp30-0=0&sp30-1=0&sp31-0=0&sp31-1=0&sp91-0=0&sp91-1=0";
const char* const kRemoveMotion = "/admin/-set-?lg=en&pa=h&pt=4&oj30-0=0&oj31-0=0&oj32-0=0&oj91-0=0";
const char* const kOk = "Status=0";

}  // namespace canon
}  // namespace

int IoCanon_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                 IoStepNextFn next, IoStepDoneFn done) {
    if (kind != kIoSetInput && kind != kIoRemoveInput && kind != kIoSetMotion && kind != kIoRemoveMotion &&
        kind != kIoRemoveAll)
        return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput || kind == kIoSetMotion || kind == kIoRemoveAll) {
        h.InputStep = 0;
        h.MotionStep = 0;
        h.CleanupStep = 0;
    }
    return 0;
}

int IoCanon_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryKind == kIoQueryInputs ? "/admin/-set-?lg=en&pa=h&pt=4&sp00=0"
                                            : "/admin/-set-?lg=en&pa=h&pt=4&oj30-0=0&oj31-0=0";
    return 0;
}

void IoCanon_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    const bool ok = IoHas(reply, canon::kOk);
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        r.TriggerModes = 3;
        if (ok) {
            r.Supported = 1;
            r.InputCount = 2;
            r.Extra = 1;
        }
    } else if (ok) {
        r.Supported = 1;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoCanon_BuildSetup(IOSettingHandle& h, std::string& request) {
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            const std::string_view server = IoText(in.Server), path = IoText(in.Path),
                                   message = IoText(in.Message);
            request = FormatText(
                "/admin/-set-?lg=en&pa=h&pt=4&ja03=2&jc01-0=1&jc02-0=http://%.*s/%.*s?Message=%.*s&sp00=1"
                "&sp3%d-%d=1&sp91-%d=1",
                static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()), path.data(),
                static_cast<int>(message.size()), message.data(), in.TriggerMode == 2 ? 1 : 0, in.InputIndex,
                in.InputIndex);
            return 0;
        }
        case kIoRemoveInput:
            request = canon::kRemoveInputs;
            return 0;
        case kIoSetMotion: {
            if (h.MotionStep == 0) {
                request = "/admin/-set-?el=oi10";
                return 0;
            }
            const IoMotionParams& mo = h.Params.motion;
            const std::string_view server = IoText(mo.Server), path = IoText(mo.Path),
                                   message = IoText(mo.Message);
            request = FormatText(
                "/admin/-set-?lg=en&pa=h&pt=4&ja03=2&jc01-0=1&jc02-0=http://%.*s/%.*s?Message=%.*s&oa00=1"
                "&oj30-0=1&oj91-0=1",
                static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()), path.data(),
                static_cast<int>(message.size()), message.data());
            return 0;
        }
        case kIoRemoveMotion:
            request = canon::kRemoveMotion;
            return 0;
        case kIoRemoveAll:
            request = h.CleanupStep == 0 ? canon::kRemoveInputs : canon::kRemoveMotion;
            return 0;
        default:
            return 1;
    }
}

void IoCanon_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, canon::kOk)) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            return IoFinish(h, kIoDone, 1);
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (IoHas(reply, "Valoi10-0=0")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 1);
            }
            return IoFinish(h, kIoDone, 1);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) return IoNext(h, h.CleanupStep, 1);
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

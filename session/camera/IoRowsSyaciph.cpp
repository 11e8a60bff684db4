// SYACIPH: fixed HTTP notification entries (h0 for the digital inputs, h3
// for motion) that describe the request the camera sends, switched on and
// off by the event rules "di" and "md".
//
// SetupId: 1 for inputs and motion; the removals do not read it.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace syaciph {

const char* const kParam = "/nvc-cgi/admin/param.cgi";
const char* const kMark = "#200";

std::string Update(const char* what) {
    return FormatText("%s?action=update&group=%s", kParam, what);
}

// The port text the entry takes: the camera's field holds 7 characters, a
// longer one is refused rather than cut to another port.
bool PortFits(std::string_view server) {
    const std::size_t colon = server.find(':');
    return colon == std::string_view::npos || server.size() - colon - 1 <= kIoPortTextMax;
}

// The notification entry: the camera sends " /<path>?message=<message> ",
// percent-encoded; the input entry writes the "=" as "%3D".
std::string Notify(const char* entry, const char* name, const char* equals, char (&server)[kIoServerSize],
                   std::string_view path, std::string_view message) {
    const std::string port = IoSplitServer(server);
    return FormatText(
        "%s?action=update&group=Event.Notify.http.%s&enable=yes&name=%s&address=%s&port=%s&syntaxformat=1"
        "&syntax=%%20%%2f%s%%3fmessage%s%s%%20&optionenable=no",
        kParam, entry, name, std::string(IoText(server)).c_str(), port.c_str(), std::string(path).c_str(),
        equals, std::string(message).c_str());
}

}  // namespace syaciph
}  // namespace

int IoSyaciph_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                   IoStepNextFn next, IoStepDoneFn done) {
    if (kind == kIoSetOutput) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 1;
    if (kind == kIoSetMotion) h.MotionStep = 0;
    if (kind == kIoRemoveAll) h.CleanupStep = 0;
    return 0;
}

int IoSyaciph_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryKind == kIoQueryInputs
                  ? FormatText("%s?action=list&group=DIDO.DI.nbrofchannel", syaciph::kParam)
                  : syaciph::Update("MD&enable=yes");
    return 0;
}

void IoSyaciph_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (h.QueryKind != kIoQueryInputs) {
        r.Supported = IoHas(reply, syaciph::kMark) ? 1 : 0;
        return IoResult(h, r);
    }
    r.TriggerModes = 4;
    // The decimal number between the key and the line's end.
    constexpr std::string_view kKey = "DIDO.DI.nbrofchannel=";
    const std::size_t at = reply.find(kKey);
    const std::size_t end = at == std::string_view::npos ? at : reply.find("\r\n", at + kKey.size());
    if (end != std::string_view::npos) {
        const std::string_view digits = reply.substr(at + kKey.size(), end - at - kKey.size());
        unsigned count = 0;
        bool decimal = !digits.empty() && digits.size() <= 5;
        for (char c : digits) {
            decimal = decimal && c >= '0' && c <= '9';
            count = count * 10 + static_cast<unsigned>(c - '0');
        }
        if (decimal && count != 0 && count <= 0xFFFF) {
            h.InputCount = static_cast<uint16_t>(count);
            r.Supported = 1;
            r.InputCount = h.InputCount;
        }
    }
    IoResult(h, r);
}

int IoSyaciph_BuildSetup(IOSettingHandle& h, std::string& request) {
    IoInputParams& in = h.Params.input;
    IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) {
                if (!syaciph::PortFits(IoText(in.Server))) {
                    IoFinish(h, kIoNoMark, 0);
                    return 0;
                }
                request = syaciph::Update("Event.Rule.di&http=yes");
            } else {
                request = syaciph::Notify("h0", "DigitalInput", "%3D", in.Server, IoText(in.Path),
                                          IoText(in.Message));
            }
            return 0;
        case kIoRemoveInput:
            request = syaciph::Update("Event.Rule.di&http=no");
            return 0;
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (!syaciph::PortFits(IoText(mo.Server))) {
                    IoFinish(h, kIoNoMark, 0);
                    return 0;
                }
                request = syaciph::Update("MD&enable=yes");
            }
            if (h.MotionStep == 1) request = syaciph::Update("MD.Ch0&enable=yes");
            if (h.MotionStep == 2) request = syaciph::Update("MD.Ch0.Z0&enable=yes");
            if (h.MotionStep == 3) request = syaciph::Update("Event.Rule.md&http=yes");
            if (h.MotionStep == 4)
                request =
                    syaciph::Notify("h3", "Motion", "=", mo.Server, IoText(mo.Path), IoText(mo.Message));
            return 0;
        case kIoRemoveMotion:
            request = syaciph::Update("Event.Rule.md&http=no");
            return 0;
        case kIoRemoveAll:
            request = syaciph::Update(h.CleanupStep == 0 ? "Event.Rule.di&http=no" : "Event.Rule.md&http=no");
            return 0;
        default:
            return 1;
    }
}

void IoSyaciph_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, syaciph::kMark)) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) return IoNext(h, h.InputStep, 2);
            return IoFinish(h, kIoDone, 1);
        case kIoSetMotion:
            if (h.MotionStep < 4) return IoNext(h, h.MotionStep, h.MotionStep + 1);
            return IoFinish(h, kIoDone, 1);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) return IoNext(h, h.CleanupStep, 1);
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

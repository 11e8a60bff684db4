// Alinking and 3S: an HTTP event server and an event that calls it, at fixed
// numbers (event 0 and server 0 for inputs, event 1 and server 1 for
// motion). The two share their requests; 3S replies carry a lower-case
// "200 ok" that every 3S reply must hold, Alinking replies are not checked.
//
// SetupId: bits 0-7 the event number, bits 8-15 the server number.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace alinking {

const char* const kThreeSOk = "200 ok";

std::string ServerText(const char* name, uint32_t number, char (&server)[kIoServerSize]) {
    const std::string port = IoSplitServer(server);
    const std::string_view host = IoText(server);
    const int n = static_cast<int>(number);
    return FormatText(
        "/param.cgi?action=update&EventServers.HTTP.H%d.Name=%s%d&EventServers.HTTP.H%d.Login="
        "&EventServers.HTTP.H%d.Password=&EventServers.HTTP.H%d.Proxy=&EventServers.HTTP.H%d.ProxyPort="
        "&EventServers.HTTP.H%d.ProxyLogin=&EventServers.HTTP.H%d.ProxyPassword=&EventServers.HTTP.H%d."
        "Address=%.*s"
        "&EventServers.HTTP.H%d.Port=%s",
        n, name, n, n, n, n, n, n, n, n, static_cast<int>(host.size()), host.data(), n, port.c_str());
}

std::string InputEventText(const IOSettingHandle& h) {
    const IoInputParams& in = h.Params.input;
    std::string pattern = "xxxx";
    if (in.InputIndex >= 0 && in.InputIndex < 4) pattern[static_cast<std::size_t>(in.InputIndex)] = '1';
    const std::string_view path = IoText(in.Path), message = IoText(in.Message);
    const int e = h.ji32EventNumber;
    return FormatText(
        "/param.cgi?action=update&Event.E%d.Name=InputEvent%d&Event.E%d.Type=T&Event.E%d.Enabled=yes"
        "&Event.E%d.Active=no&Event.E%d.Priority=1&Event.E%d.SWInput=&Event.E%d.Weekdays=0000000"
        "&Event.E%d.Starttime=00:00&Event.E%d.Duration=00:00&Event.E%d.IncludePreTrigger=no"
        "&Event.E%d.PreTriggerSize=0&Event.E%d.IncludePostTrigger=no&Event.E%d.PostTriggerSize=0"
        "&Event.E%d.IncludeBestEffort=no&Event.E%d.BestEffortDuration=0&Event.E%d.FileName=&Event.E%d.Suffix="
        "&Event.E%d.MaxSequenceNumber=0&Event.E%d.Actions.A0.Type=N&Event.E%d.Actions.A0.Protocol=HTTP"
        "&Event.E%d.Actions.A0.Server=H%d&Event.E%d.Actions.A0.Message=/%.*s?Message"
        "&Event.E%d.Actions.A0.CustomParams=%.*s&Event.E%d.HWInputs=%s",
        e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e,
        static_cast<int>(h.ju32HttpServerNumber), e, static_cast<int>(path.size()), path.data(), e,
        static_cast<int>(message.size()), message.data(), e, pattern.c_str());
}

std::string MotionEventText(const IOSettingHandle& h) {
    const IoMotionParams& mo = h.Params.motion;
    const std::string_view path = IoText(mo.Path), message = IoText(mo.Message);
    const int e = h.ji32EventNumber;
    return FormatText(
        "/param.cgi?action=update&Event.E%d.Name=MotionEvent%d&Event.E%d.Type=T&Event.E%d.Enabled=yes"
        "&Event.E%d.Active=no&Event.E%d.Priority=1&Event.E%d.HWInputs=xxxx&Event.E%d.SWInput=M0:/"
        "&Event.E%d.Weekdays=0000000&Event.E%d.Starttime=00:00&Event.E%d.Duration=00:00&Event.E%d.FileName="
        "&Event.E%d.Suffix=&Event.E%d.MaxSequenceNumber=0&Event.E%d.IncludePreTrigger=no"
        "&Event.E%d.PreTriggerSize=0&Event.E%d.IncludePostTrigger=no&Event.E%d.PostTriggerSize=0"
        "&Event.E%d.IncludeBestEffort=no&Event.E%d.BestEffortDuration=0&Event.E%d.Actions.A0.Type=N"
        "&Event.E%d.Actions.A0.Protocol=HTTP&Event.E%d.Actions.A0.Server=H%d&Event.E%d.Actions.A0.Message=/"
        "%.*s"
        "?Message&Event.E%d.Actions.A0.CustomParams=%.*s",
        e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e,
        static_cast<int>(h.ju32HttpServerNumber), e, static_cast<int>(path.size()), path.data(), e,
        static_cast<int>(message.size()), message.data());
}

int SetupIdOf(const IOSettingHandle& h) {
    return static_cast<int>(h.ju32HttpServerNumber * 256u + static_cast<uint32_t>(h.ji32EventNumber));
}

}  // namespace alinking
}  // namespace

int IoAlinking_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                    IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) {
        h.InputStep = 0;
        h.ji32EventNumber = 0;
        h.ju32HttpServerNumber = 0;
    }
    if (kind == kIoSetMotion) {
        h.MotionStep = 0;
        h.ji32EventNumber = 1;
        h.ju32HttpServerNumber = 1;
    }
    return 0;
}

int IoAlinking_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryKind == kIoQueryInputs ? "/param.cgi?action=list&group=Input.NbrOfInputs"
                                            : "/param.cgi?action=list&group=Properties.Firmware.DisplayModel";
    return 0;
}

void IoAlinking_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryKind == kIoQueryInputs)
        return IoInputsResult(h, reply, h.InputCount, 3, "Input.NbrOfInputs=\"");
    IoQueryResult r;
    r.Supported = IoHas(reply, "Properties.Firmware.DisplayModel") ? 1 : 0;
    IoResult(h, r);
}

void IoThreeS_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, alinking::kThreeSOk)) return IoResult(h);
    IoAlinking_ParseQuery(h, reply);
}

int IoAlinking_BuildSetup(IOSettingHandle& h, std::string& request) {
    switch (h.SetupKind) {
        case kIoSetInput: {
            IoInputParams& in = h.Params.input;
            if (h.InputStep == 0) {
                const char* trig = in.TriggerMode == 1 ? "open" : in.TriggerMode == 2 ? "closed" : "";
                request = FormatText("/param.cgi?action=update&Input.I%d.Trig=%s", in.InputIndex, trig);
            }
            if (h.InputStep == 1)
                request = alinking::ServerText("InputServer", h.ju32HttpServerNumber, in.Server);
            if (h.InputStep == 2) request = alinking::InputEventText(h);
            return 0;
        }
        case kIoRemoveInput:
        case kIoRemoveMotion: {
            const uint32_t id = h.Params.remove.SetupId;
            request = FormatText("/param.cgi?action=remove&group=Event.E%d&group=EventServers.HTTP.H%d",
                                 static_cast<int>(id & 0xFF), static_cast<int>((id >> 8) & 0xFF));
            return 0;
        }
        case kIoSetMotion:
            if (h.MotionStep == 0) request = "/param.cgi?action=list&group=Motion.M0.Enable";
            if (h.MotionStep == 1)
                request =
                    alinking::ServerText("MotionServer", h.ju32HttpServerNumber, h.Params.motion.Server);
            if (h.MotionStep == 2) request = alinking::MotionEventText(h);
            return 0;
        default:
            // An output: the brands have no request for it.
            request.clear();
            return 0;
    }
}

void IoAlinking_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep < 2) return IoNext(h, h.InputStep, h.InputStep + 1);
            return IoFinish(h, kIoDone, alinking::SetupIdOf(h));
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (IoHas(reply, "Motion.M0.Enable=\"disable\"")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 1);
            }
            if (h.MotionStep == 1) return IoNext(h, h.MotionStep, 2);
            return IoFinish(h, kIoDone, alinking::SetupIdOf(h));
        case kIoRemoveInput:
        case kIoRemoveMotion:
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

void IoThreeS_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, alinking::kThreeSOk)) return IoFinish(h, kIoNoMark, 0);
    IoAlinking_ParseSetup(h, reply);
}

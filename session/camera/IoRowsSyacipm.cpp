// SYACIPM: a numbered TCP event server, a numbered event and its action,
// with the numbers the camera assigns, and a clean-up by counting.
//
// SetupId: bits 8-15 the event number, bits 16-23 the server number; a
// removal also takes bits 0-7 as the action number and bits 24-31 as the
// motion window.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace syacipm {

constexpr int kLastCleanupIndex = 9;  // events E0-E9, then servers T0-T9

const char* const kRemoveServer0 = "/enc-cgi/admin/param.cgi?action=remove&group=EventServers.TCP.T0";

std::string ServerText(const char* name, char (&server)[kIoServerSize]) {
    const std::string port = IoSplitServer(server);
    const std::string_view host = IoText(server);
    return FormatText(
        "/enc-cgi/admin/param.cgi?action=add&group=EventServers.TCP&EventServers.TCP.T.Name=%s"
        "&EventServers.TCP.T.Address=%.*s&EventServers.TCP.T.Port=%s",
        name, static_cast<int>(host.size()), host.data(), port.c_str());
}

// The backslashes before r and n are characters of the text: the camera
// writes them as the line ends of the request it sends.
std::string ActionsText(const IOSettingHandle& h, std::string_view path, std::string_view message,
                        std::string_view server) {
    const int e = h.ji32EventNumber;
    return FormatText(
        "/enc-cgi/admin/param.cgi?action=add&group=Event.E%d.Actions&Event.E%d.Actions.A.Server=T%d"
        "&Event.E%d.Actions.A.Message=GET%%20/%.*s?Message=%.*s%%20HTTP/1.1\\r\\nHost:%%20%.*s\\r\\n\\r\\n",
        e, e, static_cast<int>(h.ju32HttpServerNumber), e, static_cast<int>(path.size()), path.data(),
        static_cast<int>(message.size()), message.data(), static_cast<int>(server.size()), server.data());
}

std::string InputsPattern(int input, int mode) {
    if (input == 0) return mode == 1 ? "1xxx" : "0xxx";
    if (input == 1) return mode == 2 ? "x1xx" : "x0xx";
    return {};
}

std::string RemoveEvent(int number) {
    return FormatText("/enc-cgi/admin/param.cgi?action=remove&group=Event.E%d", number);
}
std::string RemoveServer(int number) {
    return FormatText("/enc-cgi/admin/param.cgi?action=remove&group=EventServers.TCP.T%d", number);
}

uint32_t SetupIdOf(const IOSettingHandle& h) {
    return (h.ju32HttpServerNumber * 256u + static_cast<uint32_t>(h.ji32EventNumber)) * 256u;
}

// The removal's numbers, kept in the record before its requests are written.
void TakeSetupId(IOSettingHandle& h) {
    const uint32_t id = h.Params.remove.SetupId;
    h.ju32ActionNumber = id & 0xFF;
    h.ji32EventNumber = static_cast<int>((id >> 8) & 0xFF);
    h.ju32HttpServerNumber = (id >> 16) & 0xFF;
    h.MotionWindow = static_cast<int>(id >> 24);
}

// The server and event steps of a set-up: the number the camera gives the
// new entry. A reply that names none fails the job: a number kept from
// before would name one of the camera's own entries, which the action
// would join and a removal delete.
void ServerReply(IOSettingHandle& h, std::string_view body, int& step, int next) {
    int number = -1;
    if (IoHas(body, "Error") || !IoReadNumber(body, "T", number) || number < 0)
        return IoFinish(h, kIoNoMark, 0);
    h.ju32HttpServerNumber = static_cast<uint32_t>(number);
    IoNext(h, step, next);
}
void EventReply(IOSettingHandle& h, std::string_view body, int& step, int next) {
    int number = -1;
    if (IoHas(body, "Error") || !IoReadNumber(body, "E", number) || number < 0)
        return IoFinish(h, kIoNoMark, 0);
    h.ji32EventNumber = number;
    IoNext(h, step, next);
}
void ActionsReply(IOSettingHandle& h, std::string_view body) {
    if (IoHas(body, "OK")) return IoFinish(h, kIoDone, static_cast<int>(SetupIdOf(h)));
    IoFinish(h, kIoNoMark, 0);
}

}  // namespace syacipm
}  // namespace

int IoSyacipm_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                   IoStepNextFn next, IoStepDoneFn done) {
    if (kind != kIoSetInput && kind != kIoRemoveInput && kind != kIoSetMotion && kind != kIoRemoveMotion &&
        kind != kIoRemoveAll)
        return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 0;
    if (kind == kIoSetMotion) h.MotionStep = 0;
    if (kind == kIoRemoveAll) h.CleanupStep = 0;
    return 0;
}

int IoSyacipm_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryStep == 0) {
        request = syacipm::kRemoveServer0;
    } else if (h.QueryKind == kIoQueryInputs) {
        request = "/enc-cgi/io/input.cgi?checkactive=1,2";
    } else {
        request = "/enc-cgi/operator/param.cgi?action=list&group=Motion";
    }
    return 0;
}

void IoSyacipm_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryStep == 0) return IoNext(h, h.QueryStep, 1);
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if (IoHas(reply, "input1")) {
            r.Supported = 1;
            r.InputCount = IoHas(reply, "input2") ? 2 : 1;
        }
        r.TriggerModes = 3;
    } else {
        r.Supported = IoHas(reply, "Error") ? 0 : 1;
    }
    IoResult(h, r);
}

int IoSyacipm_BuildSetup(IOSettingHandle& h, std::string& request) {
    IoInputParams& in = h.Params.input;
    IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 0) request = syacipm::ServerText("InputTcpServer", in.Server);
            if (h.InputStep == 1)
                request = "/enc-cgi/admin/param.cgi?action=add&Event.E.Name=DigitalInput&Event.E.HWInputs=" +
                          syacipm::InputsPattern(in.InputIndex, in.TriggerMode) +
                          "&Event.E.Image=1&&Event.E.MinimumTriggerInterval=00:00:01";
            if (h.InputStep == 2)
                request = syacipm::ActionsText(h, IoText(in.Path), IoText(in.Message), IoText(in.Server));
            return 0;
        case kIoRemoveInput:
        case kIoRemoveMotion: {
            syacipm::TakeSetupId(h);
            const int step = h.SetupKind == kIoRemoveInput ? h.InputRemoveStep : h.MotionRemoveStep;
            request = step == 0 ? syacipm::RemoveEvent(h.ji32EventNumber)
                                : syacipm::RemoveServer(static_cast<int>(h.ju32HttpServerNumber));
            return 0;
        }
        case kIoSetMotion:
            if (h.MotionStep == 0) request = "/enc-cgi/operator/param.cgi?action=list&group=Motion.M0";
            if (h.MotionStep == 1) request = syacipm::ServerText("MotionTcpServer", mo.Server);
            if (h.MotionStep == 2)
                request = FormatText(
                    "/enc-cgi/admin/param.cgi?action=add&group=Event&Event.E.Name=MotionDetection"
                    "&Event.E.SWInput=M%d",
                    h.MotionWindow);
            if (h.MotionStep == 3)
                request = syacipm::ActionsText(h, IoText(mo.Path), IoText(mo.Message), IoText(mo.Server));
            return 0;
        case kIoRemoveAll:
            request = h.CleanupStep == 0 ? syacipm::RemoveEvent(h.EventIndex)
                                         : syacipm::RemoveServer(h.ServerIndex);
            return 0;
        default:
            return 1;
    }
}

void IoSyacipm_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    const std::string_view body = IoBody(reply);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 0) return syacipm::ServerReply(h, body, h.InputStep, 1);
            if (h.InputStep == 1) return syacipm::EventReply(h, body, h.InputStep, 2);
            return syacipm::ActionsReply(h, body);
        case kIoRemoveInput:
            if (h.InputRemoveStep == 0) return IoNext(h, h.InputRemoveStep, 1);
            return IoFinish(h, kIoDone, 0);
        case kIoRemoveMotion:
            if (h.MotionRemoveStep == 0) return IoNext(h, h.MotionRemoveStep, 1);
            return IoFinish(h, kIoDone, 0);
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (!IoHas(body, "Motion.M0")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 1);
            }
            if (h.MotionStep == 1) return syacipm::ServerReply(h, body, h.MotionStep, 2);
            if (h.MotionStep == 2) return syacipm::EventReply(h, body, h.MotionStep, 3);
            return syacipm::ActionsReply(h, body);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) {
                if (h.EventIndex == syacipm::kLastCleanupIndex) return IoNext(h, h.CleanupStep, 1);
                ++h.EventIndex;
                return h.IoStepNext(h.JobToken);
            }
            if (h.ServerIndex == syacipm::kLastCleanupIndex) return IoFinish(h, kIoDone, 0);
            ++h.ServerIndex;
            return h.IoStepNext(h.JobToken);
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

// AXIS and Raylios: the camera's own parameter tables. A query probes the
// camera by adding a test entry and deleting it again; a set-up adds an HTTP
// event server, an event for the input or the motion window and the event's
// action, with the numbers the camera assigns, and removes the server again
// when the event cannot be added. The two brands speak the same sequence on
// different paths, Raylios with the trigger words the other way round and a
// removal in two requests; Raylios also reads its queries with AXIS's parser.
//
// SetupId: bits 0-7 the action number, bits 8-15 the event number, bits
// 16-23 the server number, bits 24-31 the motion window (0 for inputs).
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace axis {

struct Dialect {
    const char* param;        // the parameter CGI every request but the output's goes to
    const char* output;       // the output CGI
    const char* mode1;        // the trigger word of mode 1
    const char* mode2;        // of mode 2
    const char* mode4;        // of mode 4 (both conditions)
    bool probeRemovesMotion;  // query 2 deletes the motion window it added
    bool removalInTwo;        // the removal deletes the event, then the server
};

constexpr Dialect kAxis{
    "/axis-cgi/admin/param.cgi", "/axis-cgi/io/output.cgi", "open", "closed", "closed", true, false};
constexpr Dialect kRaylios{
    "/cgi/admin/param.cgi", "/cgi/io/output.cgi", "closed", "open", "closed", false, true};

constexpr int kInputs = 4;  // one character of the inputs pattern each
const char* const kModel207 = "Brand.ProdNbr=207";

// Input set-up sub-steps; the rollback has its own number so that the
// trigger updates (4, then 6) step over it.
enum InputStep { kModel = 0, kServer, kEvent, kAction, kTrigger, kRollback, kPortTrigger };
enum MotionStep { kMModel = 0, kMServer, kMWindow, kMEvent, kMAction, kMRollback };

std::string S(std::string_view text) {
    return std::string(text);
}

bool HasEmptyLine(std::string_view reply) {
    return IoHas(reply, "\r\n\r\n") || IoHas(reply, "\n\n");
}
bool BeginsWithError(std::string_view body) {
    return body.substr(0, 5) == "Error";
}

const char* TriggerWord(const Dialect& d, int mode) {
    if (mode == 1) return d.mode1;
    if (mode == 2) return d.mode2;
    if (mode == 4) return d.mode4;
    return "";
}

std::string InputsPattern(int input, int mode) {
    std::string pattern = "xxxx";
    if (input >= 0 && input < kInputs) pattern[static_cast<std::size_t>(input)] = mode == 4 ? '2' : '1';
    return pattern;
}

uint32_t SetupIdOf(const IOSettingHandle& h) {
    return (h.ju32ActionNumber & 0xFF) | (static_cast<uint32_t>(h.ji32EventNumber) & 0xFF) << 8 |
           (h.ju32HttpServerNumber & 0xFF) << 16 | (static_cast<uint32_t>(h.MotionWindow) & 0xFF) << 24;
}

void ReadInto(std::string_view body, std::string_view prefix, uint32_t& number) {
    int n = static_cast<int>(number);
    IoReadNumber(body, prefix, n);
    number = static_cast<uint32_t>(n);
}

// The number the camera gave the entry an add made: true only when the
// reply names it. Without it the system does not know which entry is its
// own, and any number it kept would name one of the camera's.
bool ReadAdded(std::string_view body, std::string_view prefix, int& number) {
    int n = -1;
    if (!IoReadNumber(body, prefix, n) || n < 0) return false;
    number = n;
    return true;
}

std::string ServerText(const Dialect& d, std::string_view server, std::string_view path) {
    return FormatText(
        "%s?action=add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=http://%s/%s",
        d.param, S(server).c_str(), S(path).c_str());
}
std::string ActionText(const Dialect& d, const IOSettingHandle& h, std::string_view message) {
    const int e = h.ji32EventNumber;
    return FormatText(
        "%s?action=add&group=Event.E%d.Actions&template=httpaction&Event.E%d.Actions.A.Type=N"
        "&Event.E%d.Actions.A.Server=H%d&Event.E%d.Actions.A.Message=%s",
        d.param, e, e, e, static_cast<int>(h.ju32HttpServerNumber), e, S(message).c_str());
}
std::string RemoveServer(const Dialect& d, const IOSettingHandle& h) {
    return FormatText("%s?action=remove&group=EventServers.HTTP.H%d", d.param,
                      static_cast<int>(h.ju32HttpServerNumber));
}
std::string ModelText(const Dialect& d) {
    return FormatText("%s?action=list&group=Brand.ProdNbr", d.param);
}

int BuildQuery(const Dialect& d, IOSettingHandle& h, std::string& request) {
    // Both queries add an event and delete it again; the motion query first
    // does the same with a motion window.
    const int eventStep = h.QueryKind == kIoQueryInputs ? 1 : 2;
    const int step = h.QueryStep;
    if (h.QueryKind == kIoQueryInputs && step == 0) {
        request = FormatText("%s?action=list&group=Input.NbrOfInputs", d.param);
    } else if (h.QueryKind != kIoQueryInputs && step == 0) {
        request = FormatText("%s?action=add&group=Motion&template=motion", d.param);
    } else if (h.QueryKind != kIoQueryInputs && step == 1) {
        request = d.probeRemovesMotion && h.MotionWindow != -1
                      ? FormatText("%s?action=remove&group=Motion.M%d", d.param, h.MotionWindow)
                      : FormatText("%s?action=list&group=Motion", d.param);
    } else if (step == eventStep) {
        request = FormatText("%s?action=add&group=Event&template=event", d.param);
    } else if (step == eventStep + 1) {
        request = h.ji32EventNumber == -1
                      ? FormatText("%s?action=list&group=Event", d.param)
                      : FormatText("%s?action=remove&group=Event.E%d", d.param, h.ji32EventNumber);
    } else {
        request = ModelText(d);
    }
    return 0;
}

// A job the sequence cannot write ends before its first request.
bool Expressible(const IOSettingHandle& h) {
    const IoInputParams& in = h.Params.input;
    return in.InputIndex >= 0 && in.InputIndex < kInputs &&
           (in.TriggerMode == 1 || in.TriggerMode == 2 || in.TriggerMode == 4);
}

int BuildSetup(const Dialect& d, IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            switch (h.InputStep) {
                case kModel:
                    if (!Expressible(h)) {
                        IoFinish(h, kIoNoMark, 0);
                        return 0;
                    }
                    request = ModelText(d);
                    return 0;
                case kServer:
                    request = ServerText(d, IoText(in.Server), IoText(in.Path));
                    return 0;
                case kEvent:
                    request = h.ModelFlag
                                  ? FormatText(
                                        "%s?action=add&group=Event&template=event&Event.E.Type=T"
                                        "&Event.E.SWInput=IO%d:/",
                                        d.param, in.InputIndex)
                                  : FormatText(
                                        "%s?action=add&group=Event&template=event&Event.E.Type=T"
                                        "&Event.E.HWInputs=%s",
                                        d.param, InputsPattern(in.InputIndex, in.TriggerMode).c_str());
                    return 0;
                case kAction:
                    request = ActionText(d, h, IoText(in.Message));
                    return 0;
                case kTrigger:
                    request = FormatText("%s?action=update&Input.I%d.Trig=%s", d.param, in.InputIndex,
                                         TriggerWord(d, in.TriggerMode));
                    return 0;
                case kRollback:
                    request = RemoveServer(d, h);
                    return 0;
                case kPortTrigger:
                    request = FormatText("%s?action=update&IOPort.I%d.Input.Trig=%s", d.param, in.InputIndex,
                                         TriggerWord(d, in.TriggerMode));
                    return 0;
            }
            return 0;
        case kIoRemoveInput:
        case kIoRemoveMotion: {
            const uint32_t id = h.Params.remove.SetupId;
            const int event = static_cast<int>((id >> 8) & 0xFF),
                      server = static_cast<int>((id >> 16) & 0xFF);
            if (!d.removalInTwo) {
                request = FormatText("%s?action=remove&group=Event.E%d,EventServers.HTTP.H%d", d.param, event,
                                     server);
                return 0;
            }
            const int step = h.SetupKind == kIoRemoveInput ? h.InputRemoveStep : h.MotionRemoveStep;
            request = step == 0 ? FormatText("%s?action=remove&group=Event.E%d", d.param, event)
                                : FormatText("%s?action=remove&group=EventServers.HTTP.H%d", d.param, server);
            return 0;
        }
        case kIoSetOutput: {
            const IoOutputParams& out = h.Params.output;
            if (h.OutputStep == 1) {
                if (out.OutputValue != 0 && out.OutputValue != 1) return -3;
                request = FormatText("%s?action=update&Output.O%d.Active=%s", d.param, out.OutputIndex,
                                     out.OutputValue == 0 ? "closed" : "open");
            } else {
                request = FormatText("%s?action=%d:/", d.output, out.OutputIndex + 1);
            }
            return 0;
        }
        case kIoSetMotion:
            switch (h.MotionStep) {
                case kMModel:
                    request = ModelText(d);
                    return 0;
                case kMServer:
                    request = ServerText(d, IoText(mo.Server), IoText(mo.Path));
                    return 0;
                case kMWindow:
                    request = FormatText("%s?action=list&group=Motion.M0", d.param);
                    return 0;
                case kMEvent:
                    request = FormatText(
                        "%s?action=add&group=Event&template=event&Event.E.Type=T&Event.E.SWInput=M%d:/",
                        d.param, h.MotionWindow);
                    return 0;
                case kMAction:
                    request = ActionText(d, h, IoText(mo.Message));
                    return 0;
                case kMRollback:
                    request = RemoveServer(d, h);
                    return 0;
            }
            return 0;
        default:
            return 1;
    }
}

// The server add: its number, or the job ends (-8 when the camera's table
// is full; -1 when the reply names no server, which leaves nothing the
// system could remove as its own).
template <class Field>
void ServerReply(IOSettingHandle& h, std::string_view body, Field& step, int next) {
    if (BeginsWithError(body)) return IoFinish(h, IoHas(body, "err=-8") ? kIoTableFull : kIoNoMark, 0);
    int server = 0;
    if (!ReadAdded(body, "H", server)) return IoFinish(h, kIoNoMark, 0);
    h.ju32HttpServerNumber = static_cast<uint32_t>(server);
    IoNext(h, step, next);
}
// The event add: its number, or the rollback with the status it will report
// (a reply that names no event is a failure too: the action must not go to
// an entry of the camera's own).
template <class Field>
void EventReply(IOSettingHandle& h, std::string_view body, Field& step, int next, int rollback) {
    if (BeginsWithError(body)) {
        h.ji32EventNumber = IoHas(body, "err=-8") ? kIoTableFull : kIoNoMark;
        return IoNext(h, step, rollback);
    }
    if (!ReadAdded(body, "E", h.ji32EventNumber)) {
        h.ji32EventNumber = kIoNoMark;
        return IoNext(h, step, rollback);
    }
    IoNext(h, step, next);
}

void ParseSetup(const Dialect& d, IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    const bool hasBody = HasEmptyLine(reply);
    const std::string_view body = IoBody(reply);
    switch (h.SetupKind) {
        case kIoSetInput:
            switch (h.InputStep) {
                case kModel:
                    h.ModelFlag = IoHas(reply, kModel207) ? 1 : 0;
                    // That model has no input condition "both".
                    if (h.ModelFlag && h.Params.input.TriggerMode == 4) return IoFinish(h, kIoNoMark, 0);
                    return IoNext(h, h.InputStep, kServer);
                case kServer:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    return ServerReply(h, body, h.InputStep, kEvent);
                case kEvent:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    return EventReply(h, body, h.InputStep, kAction, kRollback);
                case kAction:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    ReadInto(body, "A", h.ju32ActionNumber);
                    return IoNext(h, h.InputStep, kTrigger);
                case kTrigger:
                    return IoNext(h, h.InputStep, kPortTrigger);
                case kRollback:
                    return IoFinish(h, h.ji32EventNumber, 0);
                default:
                    return IoFinish(h, kIoDone, static_cast<int>(SetupIdOf(h)));
            }
        case kIoRemoveInput:
            if (d.removalInTwo && h.InputRemoveStep == 0) return IoNext(h, h.InputRemoveStep, 1);
            return IoFinish(h, kIoDone, 0);
        case kIoRemoveMotion:
            if (d.removalInTwo && h.MotionRemoveStep == 0) return IoNext(h, h.MotionRemoveStep, 1);
            return IoFinish(h, kIoDone, 0);
        case kIoSetOutput:
            if (h.OutputStep == 1) {
                if (IoHas(reply, "Error")) return IoFinish(h, kIoNoMark, 0);
                return IoNext(h, h.OutputStep, 2);
            }
            return IoFinish(h, kIoDone, 0);
        case kIoSetMotion:
            switch (h.MotionStep) {
                case kMModel:
                    if (IoHas(reply, kModel207)) h.ModelFlag = 1;
                    return IoNext(h, h.MotionStep, kMServer);
                case kMServer:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    return ServerReply(h, body, h.MotionStep, kMWindow);
                case kMWindow:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    if (IoHas(body, "Error")) {
                        const int status = IoHas(body, "err=-8") ? kIoTableFull : kIoMotionOff;
                        h.MotionWindow = status;
                        h.ji32EventNumber = status;
                        return IoNext(h, h.MotionStep, kMRollback);
                    }
                    h.MotionWindow = 0;
                    return IoNext(h, h.MotionStep, kMEvent);
                case kMEvent:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    return EventReply(h, body, h.MotionStep, kMAction, kMRollback);
                case kMAction:
                    if (!hasBody) return IoFinish(h, kIoNoMark, 0);
                    ReadInto(body, "A", h.ju32ActionNumber);
                    return IoFinish(h, kIoDone, static_cast<int>(SetupIdOf(h)));
                default:
                    return IoFinish(h, h.ji32EventNumber, 0);
            }
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

}  // namespace axis
}  // namespace

int IoAxis_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoSetMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = axis::kModel;
    if (kind == kIoSetOutput) h.OutputStep = 1;
    if (kind == kIoSetMotion) h.MotionStep = axis::kMModel;
    return 0;
}

int IoAxis_BuildQuery(IOSettingHandle& h, std::string& request) {
    return axis::BuildQuery(axis::kAxis, h, request);
}

// A query reply without a body reads as one that begins with "Error".
void IoAxis_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    const std::string_view body = IoBody(reply);
    const bool refused = !axis::HasEmptyLine(reply) || axis::BeginsWithError(body);
    const bool inputs = h.QueryKind == kIoQueryInputs;
    const int eventStep = inputs ? 1 : 2;
    const int step = h.QueryStep;
    if (inputs && step == 0) {
        if (const std::size_t at = reply.find("Input.NbrOfInputs"); at != std::string_view::npos) {
            int count = h.InputCount;
            IoReadNumber(reply.substr(at), "Input.NbrOfInputs=", count);
            h.InputCount = static_cast<uint16_t>(count);
        }
        return IoNext(h, h.QueryStep, 1);
    }
    // A test entry whose add names no number is not removed: the number
    // kept would name one of the camera's own.
    if (!inputs && step == 0) {
        if (refused || !axis::ReadAdded(body, "M", h.MotionWindow)) h.MotionWindow = -1;
        return IoNext(h, h.QueryStep, 1);
    }
    if (!inputs && step == 1) {
        if (h.MotionWindow == -1 && IoHas(reply, "root.Motion.M0.Name")) h.MotionWindow = 0;
        return IoNext(h, h.QueryStep, 2);
    }
    if (step == eventStep) {
        if (refused || !axis::ReadAdded(body, "E", h.ji32EventNumber)) h.ji32EventNumber = -1;
        return IoNext(h, h.QueryStep, step + 1);
    }
    if (step == eventStep + 1) {
        if (h.ji32EventNumber == -1 && IoHas(reply, "root.Event.E0.Name")) h.ji32EventNumber = 0;
        return IoNext(h, h.QueryStep, step + 1);
    }
    // That model cannot program both conditions of an input.
    const bool model207 = IoHas(reply, axis::kModel207);
    IoQueryResult r;
    if (inputs) {
        if (h.InputCount != 0 && h.ji32EventNumber != -1) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = model207 ? 3 : 7;
            r.Extra = model207 ? 1 : 0;
        }
    } else {
        r.Supported = h.MotionWindow != -1 && h.ji32EventNumber != -1 ? 1 : 0;
        r.Extra = model207 ? 1 : 0;
    }
    IoResult(h, r);
}

int IoAxis_BuildSetup(IOSettingHandle& h, std::string& request) {
    return axis::BuildSetup(axis::kAxis, h, request);
}

void IoAxis_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    axis::ParseSetup(axis::kAxis, h, reply);
}

int IoRaylios_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                   IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    h.InputStep = axis::kModel;
    h.InputRemoveStep = 0;
    h.OutputStep = 1;
    h.MotionStep = axis::kMModel;
    h.MotionRemoveStep = 0;
    return 0;
}

int IoRaylios_BuildQuery(IOSettingHandle& h, std::string& request) {
    return axis::BuildQuery(axis::kRaylios, h, request);
}

int IoRaylios_BuildSetup(IOSettingHandle& h, std::string& request) {
    return axis::BuildSetup(axis::kRaylios, h, request);
}

void IoRaylios_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    axis::ParseSetup(axis::kRaylios, h, reply);
}

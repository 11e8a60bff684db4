// AMTK: a numbered HTTP event server and a numbered event the camera
// assigns, on one of two path prefixes (18 and 33). A set-up whose event
// step fails removes the server it added and reports why.
//
// SetupId: bits 8-15 the event number, bits 16-23 the server number, bits
// 24-31 the motion window (0 for both kinds).
//
// The replies carry the camera's settings, so none of them is printed.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace amtk {

const char* const kAxisPath = "/axis-cgi/admin/param.cgi";
const char* const kConfigPath = "/config.cgi";
const char* const kOk = "200 Ok";      // exactly so
constexpr int kLastCleanupIndex = 15;  // events E0-E15, then servers H0-H15
constexpr int kRollbackStep = 5;

std::string ServerText(const char* p, std::string_view server, std::string_view path,
                       std::string_view message) {
    return FormatText(
        "%s?action=add&group=EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=http://%.*s/"
        "%.*s?Message=%.*s",
        p, static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()), path.data(),
        static_cast<int>(message.size()), message.data());
}

// One pattern character, whatever the input: "0" for mode 1, "1" for 2.
const char* InputsPattern(int mode) {
    return mode == 1 ? "0" : mode == 2 ? "1" : "";
}

uint32_t SetupIdOf(const IOSettingHandle& h) {
    return (static_cast<uint32_t>(h.ji32EventNumber) & 0xFF) << 8 | (h.ju32HttpServerNumber & 0xFF) << 16 |
           (static_cast<uint32_t>(h.MotionWindow) & 0xFF) << 24;
}

int Build(const char* p, IOSettingHandle& h, std::string& request) {
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            if (h.InputStep == 1)
                request = ServerText(p, IoText(in.Server), IoText(in.Path), IoText(in.Message));
            if (h.InputStep == 2)
                request = FormatText(
                    "%s?action=add&group=Event&template=event&Event.E.Type=T&Event.E.HWInputs=%s"
                    "&Event.E.Actions.A8.Server=H%u&Event.E.Actions.A8.Protocol=HTTP",
                    p, InputsPattern(in.TriggerMode), h.ju32HttpServerNumber);
            break;
        }
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            if (h.MotionStep == 1)
                request = ServerText(p, IoText(mo.Server), IoText(mo.Path), IoText(mo.Message));
            if (h.MotionStep == 2) request = FormatText("%s?action=list&group=Motion.M0", p);
            if (h.MotionStep == 3)
                request = FormatText(
                    "%s?action=add&group=Event&template=event&Event.E.Type=T&Event.E.SWInput=M%d"
                    "&Event.E.Actions.A8.Server=H%u&Event.E.Actions.A8.Protocol=HTTP",
                    p, h.MotionWindow, h.ju32HttpServerNumber);
            break;
        }
        case kIoRemoveInput:
        case kIoRemoveMotion: {
            const uint32_t id = h.Params.remove.SetupId;
            if (h.SetupKind == kIoRemoveMotion) h.MotionWindow = static_cast<int>(id >> 24);
            request = FormatText("%s?action=remove&group=Event.E%u,EventServers.HTTP.H%u", p,
                                 (id >> 8) & 0xFF, (id >> 16) & 0xFF);
            return 0;
        }
        case kIoRemoveAll:
            request = h.CleanupStep == 0
                          ? FormatText("%s?action=remove&group=Event.E%d", p, h.EventIndex)
                          : FormatText("%s?action=remove&group=EventServers.HTTP.H%d", p, h.ServerIndex);
            return 0;
        default:
            return 1;
    }
    // The rollback of either set-up: the server its first step added goes again.
    if ((h.SetupKind == kIoSetInput ? h.InputStep : h.MotionStep) == kRollbackStep)
        request = FormatText("%s?action=remove&group=EventServers.HTTP.H%u", p, h.ju32HttpServerNumber);
    return 0;
}

int BuildQuery(const char* p, const IOSettingHandle& h, std::string& request) {
    request = FormatText(h.QueryKind == kIoQueryInputs ? "%s?action=list&group=Input.NbrOfInputs"
                                                       : "%s?action=list&group=Motion",
                         p);
    return 0;
}

// The body of a reply the step reads; none when the reply has no empty line.
bool BodyOf(std::string_view reply, std::string_view& body) {
    if (!IoHas(reply, "\r\n\r\n") && !IoHas(reply, "\n\n")) return false;
    body = IoBody(reply);
    return true;
}

bool BeginsWithError(std::string_view body) {
    return body.substr(0, 5) == "Error";
}

// The server step of either set-up.
void ServerReply(IOSettingHandle& h, std::string_view body, int& step) {
    if (BeginsWithError(body)) return IoFinish(h, kIoNoMark, 0);
    int number = 0;
    if (!IoReadNumber(body, "H", number)) return IoFinish(h, kIoTableFull, 0);
    h.ju32HttpServerNumber = static_cast<uint32_t>(number);
    IoNext(h, step, 2);
}

// A failed later step keeps its status in the event number for the rollback.
void RollBack(IOSettingHandle& h, int& step, int status) {
    h.ji32EventNumber = status;
    IoNext(h, step, kRollbackStep);
}

}  // namespace amtk
}  // namespace

int IoAmtk_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                IoStepNextFn next, IoStepDoneFn done) {
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 1;
    if (kind == kIoSetMotion) h.MotionStep = 1;
    return 0;
}

int IoAmtk_BuildQuery(IOSettingHandle& h, std::string& request) {
    return amtk::BuildQuery(amtk::kAxisPath, h, request);
}
int IoAmtkConfig_BuildQuery(IOSettingHandle& h, std::string& request) {
    return amtk::BuildQuery(amtk::kConfigPath, h, request);
}
int IoAmtk_BuildSetup(IOSettingHandle& h, std::string& request) {
    return amtk::Build(amtk::kAxisPath, h, request);
}
int IoAmtkConfig_BuildSetup(IOSettingHandle& h, std::string& request) {
    return amtk::Build(amtk::kConfigPath, h, request);
}

void IoAmtk_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryKind == kIoQueryInputs) return IoInputsResult(h, reply, h.InputCount, 3);
    IoQueryResult r;
    r.Supported = amtk::BeginsWithError(IoBody(reply)) ? 0 : 1;
    IoResult(h, r);
}

void IoAmtk_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    const bool marked = IoHas(reply, amtk::kOk);
    std::string_view body;
    // A reply without the mark or without a body fails the step it answers.
    const bool read = marked && amtk::BodyOf(reply, body);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == amtk::kRollbackStep)
                return IoFinish(h, marked ? h.ji32EventNumber : kIoNoMark, 0);
            if (h.InputStep == 1) {
                if (!read) return IoFinish(h, kIoNoMark, 0);
                return amtk::ServerReply(h, body, h.InputStep);
            }
            // The server is on the camera from here on: a failure removes it again.
            if (!read || amtk::BeginsWithError(body)) return amtk::RollBack(h, h.InputStep, kIoNoMark);
            if (!IoReadNumber(body, "E", h.ji32EventNumber))
                return amtk::RollBack(h, h.InputStep, kIoTableFull);
            return IoFinish(h, kIoDone, static_cast<int>(amtk::SetupIdOf(h)));
        case kIoSetMotion:
            if (h.MotionStep == amtk::kRollbackStep)
                return IoFinish(h, marked ? h.ji32EventNumber : kIoNoMark, 0);
            if (h.MotionStep == 1) {
                if (!read) return IoFinish(h, kIoNoMark, 0);
                return amtk::ServerReply(h, body, h.MotionStep);
            }
            if (!read || amtk::BeginsWithError(body)) return amtk::RollBack(h, h.MotionStep, kIoNoMark);
            if (h.MotionStep == 2) {
                if (!IoHas(body, "Motion.M0")) return amtk::RollBack(h, h.MotionStep, kIoMotionOff);
                h.MotionWindow = 0;
                return IoNext(h, h.MotionStep, 3);
            }
            // As for an input: an add that names no event is no entry of the system's.
            if (!IoReadNumber(body, "E", h.ji32EventNumber))
                return amtk::RollBack(h, h.MotionStep, kIoTableFull);
            return IoFinish(h, kIoDone, static_cast<int>(amtk::SetupIdOf(h)));
        default:
            break;
    }
    if (!marked) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoRemoveAll:
            if (h.CleanupStep == 0) {
                if (h.EventIndex == amtk::kLastCleanupIndex) return IoNext(h, h.CleanupStep, 1);
                ++h.EventIndex;
                return h.IoStepNext(h.JobToken);
            }
            if (h.ServerIndex == amtk::kLastCleanupIndex) return IoFinish(h, kIoDone, 0);
            ++h.ServerIndex;
            return h.IoStepNext(h.JobToken);
        default:  // the removals: one request each
            return IoFinish(h, kIoDone, 0);
    }
}

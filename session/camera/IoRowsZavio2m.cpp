// Zavio_2M: an event server and an event list entry the camera numbers,
// the server's action added to the entry, then the entries' priorities.
// When the camera's tables are full ("#Error: Exceed Max cnt") a set-up
// reuses the fixed server S0 and event E1 (input) or E0 (motion) instead.
//
// SetupId: bits 8-15 the event number, bits 16-23 the server number.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace zavio2m {

const char* const kFull = "#Error: Exceed Max cnt";
const char* const kAdmin = "/cgi-bin/admin/param?action=";

// The server add (A0 for motion, A1 for inputs) and the update of S0.
std::string ServerAdd(const char* name, const IoHostPort& hp, std::string_view path) {
    return FormatText(
        "/cgi-bin/operator/param?action=add&group=Event.Server&template=HTTP&Event.Server.S.Name=%s"
        "&Event.Server.S.URL=%s&Event.Server.S.CGIPath=/%.*s&Event.Server.S.Port=%d"
        "&Event.Server.S.Username=none&Event.Server.S.Password=none&Event.Server.S.ProxyAddr=none"
        "&Event.Server.S.ProxyPort=none&Event.Server.S.ProxyUsername=none&Event.Server.S.ProxyPassword=none"
        "&group=Event.Media&template=Media&group=Seqno.Media&template=Seqno",
        name, hp.host.c_str(), static_cast<int>(path.size()), path.data(), hp.port);
}
std::string ServerUpdate(const IoHostPort& hp, std::string_view path) {
    return FormatText(
        "/cgi-bin/operator/param?action=update&Event.Server.S0.Name=s0&Event.Server.S0.URL=%s"
        "&Event.Server.S0.CGIPath=/%.*s&Event.Server.S0.Port=%d",
        hp.host.c_str(), static_cast<int>(path.size()), path.data(), hp.port);
}

// The server's action in the event the camera numbered (or the fixed one).
std::string EventServer(const IOSettingHandle& h, std::string_view message) {
    const int e = h.EventIndex;
    const int s = h.ServerIndex;
    return FormatText(
        "%sadd&group=Event.List.E%d.Action.Server&template=Server&Event.List.E%d.Action.Server.S.Enabled=on"
        "&Event.List.E%d.Action.Server.S.Server=%d&Event.List.E%d.Action.Server.S.Media=%d"
        "&Event.List.E%d.Action.Server.S.Parameter=Message=%.*s",
        kAdmin, e, e, e, s, e, s, e, static_cast<int>(message.size()), message.data());
}
std::string Priorities(const IOSettingHandle& h) {
    return FormatText(
        "%supdate&Event.List.E%d.Name=e%d&Event.List.E0.Priority=1&Event.List.E1.Priority=2"
        "&Event.List.E2.Priority=3&Event.List.E3.Priority=4&Event.List.E4.Priority=5",
        kAdmin, h.EventIndex, h.EventIndex);
}

// The fixed event's server action, removed before it is added anew.
std::string ServerRemoval(int event) {
    return FormatText("%sremove&group=Event.List.E%d.Action.Server.S0", kAdmin, event);
}

// The input event's condition: rising, falling or either edge.
char Condition(int mode) {
    return mode == 1 ? '/' : mode == 2 ? '\\' : mode == 4 ? 'x' : '\0';
}

uint32_t SetupIdOf(const IOSettingHandle& h) {
    return static_cast<uint32_t>(h.EventIndex & 0xFF) << 8 | static_cast<uint32_t>(h.ServerIndex & 0xFF)
                                                                 << 16;
}

// "\nOK\n" then the letter and the number the camera gave the new entry.
bool ReadAdded(std::string_view reply, char letter, uint16_t& into) {
    const std::string mark = std::string("\nOK\n") + letter;
    const std::size_t at = reply.find(mark);
    if (at == std::string_view::npos) return false;
    int number = into;
    IoReadNumber(reply.substr(at + 4), std::string_view(&letter, 1), number);
    into = static_cast<uint16_t>(number);
    return true;
}

// The server add of either set-up: its number, or S0 on a full camera.
void ServerReply(IOSettingHandle& h, std::string_view reply, int& step, int fallback, int added) {
    if (IoHas(reply, kFull)) {
        h.ServerIndex = 0;
        return IoNext(h, step, fallback);
    }
    if (ReadAdded(reply, 'S', h.ServerIndex)) return IoNext(h, step, added);
    IoFinish(h, kIoNoMark, 0);
}
// The event add: its number, or the fixed event on a full camera.
void EventReply(IOSettingHandle& h, std::string_view reply, int& step, int fixedEvent, int fallback,
                int added) {
    if (IoHas(reply, kFull)) {
        h.EventIndex = static_cast<uint16_t>(fixedEvent);
        return IoNext(h, step, fallback);
    }
    if (ReadAdded(reply, 'E', h.EventIndex)) return IoNext(h, step, added);
    IoFinish(h, kIoNoMark, 0);
}

}  // namespace zavio2m
}  // namespace

int IoZavio2m_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryKind == kIoQueryInputs ? "/cgi-bin/admin/param?action=list&group=Input.NbrOfInputs"
                                            : "/cgi-bin/admin/param?action=list&group=Motion";
    return 0;
}

void IoZavio2m_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (!IoHas(reply, "200 OK")) return IoResult(h, r);
    if (h.QueryKind == kIoQueryInputs) return IoInputsResult(h, reply, h.InputCount, 7);
    r.Supported = IoHas(reply, "root.Motion") ? 1 : 0;
    IoResult(h, r);
}

int IoZavio2m_BuildSetup(IOSettingHandle& h, std::string& request) {
    using namespace zavio2m;
    const std::string admin = kAdmin;
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            const IoHostPort hp = IoHostAndPort(in.Server);
            const int di = in.InputIndex + 1;
            // A mode without a condition character cannot be written: the job
            // is refused before anything goes out.
            if (Condition(in.TriggerMode) == '\0') {
                IoFinish(h, kIoNoMark, 0);
                return 0;
            }
            if (h.InputStep == 1) request = ServerAdd("s1", hp, IoText(in.Path));
            if (h.InputStep == 2) request = ServerUpdate(hp, IoText(in.Path));
            if (h.InputStep == 3)
                request = FormatText(
                    "%sadd&group=Event.List&template=Event&Event.List.E.Priority=1&Event.List.E.Name=e1"
                    "&Event.List.E.Enabled=on&Event.List.E.Trigger.Type=Dinput&Event.List.E.Interval=10"
                    "&Event.List.E.Trigger.Param=%d&Event.List.E.Trigger.Condition=DI%d:%c"
                    "&Event.List.E.Action.Local.L0.Enabled=off&Event.List.E.Action.Local.L3.Enabled=off"
                    "&Event.List.E.Period=always",
                    kAdmin, di, di, Condition(in.TriggerMode));
            if (h.InputStep == 4) request = EventServer(h, IoText(in.Message));
            if (h.InputStep == 5) request = Priorities(h);
            if (h.InputStep == 6)
                request = FormatText(
                    "%supdate&Event.List.E1.Enabled=on&Event.List.E1.Trigger.Type=Dinput&Event.List.E1."
                    "Interval=10"
                    "&Event.List.E1.Trigger.Param=0&Event.List.E1.Trigger.Condition=DI%d:/"
                    "&Event.List.E1.Period="
                    "always",
                    kAdmin, di);
            if (h.InputStep == 7) request = ServerRemoval(1);
            if (h.InputStep == 8) request = EventServer(h, IoText(in.Message));
            return 0;
        }
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            const IoHostPort hp = IoHostAndPort(mo.Server);
            if (h.MotionStep == 1) request = admin + "list&group=Motion";
            if (h.MotionStep == 2) request = ServerAdd("s0", hp, IoText(mo.Path));
            if (h.MotionStep == 3) request = ServerUpdate(hp, IoText(mo.Path));
            if (h.MotionStep == 4)
                request = admin +
                          "add&group=Event.List&template=Event&Event.List.E.Priority=1&Event.List.E.Name=e0"
                          "&Event.List.E.Enabled=on&Event.List.E.Trigger.Type=Motion&Event.List.E.Interval=10"
                          "&Event.List.E.Trigger.Param=0&Event.List.E.Trigger.Condition=/"
                          "&Event.List.E.Action.Local.L0.Enabled=off&Event.List.E.Action.Local.L3.Enabled=off"
                          "&Event.List.E.Period=always";
            if (h.MotionStep == 5) request = EventServer(h, IoText(mo.Message));
            if (h.MotionStep == 6) request = Priorities(h);
            if (h.MotionStep == 7)
                request = admin +
                          "update&Event.List.E0.Enabled=on&Event.List.E0.Trigger.Type=Motion"
                          "&Event.List.E0.Interval=10&Event.List.E0.Trigger.Param=0"
                          "&Event.List.E0.Trigger.Condition=/&Event.List.E0.Period=always";
            if (h.MotionStep == 8) request = ServerRemoval(0);
            if (h.MotionStep == 9) request = EventServer(h, IoText(mo.Message));
            return 0;
        }
        case kIoRemoveInput:
        case kIoRemoveMotion:
            request = ServerRemoval(static_cast<int>((h.Params.remove.SetupId >> 8) & 0xFF));
            return 0;
        case kIoRemoveAll:
            request = admin + "list&group=Event";
            return 0;
        default:
            return 1;
    }
}

void IoZavio2m_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    using namespace zavio2m;
    // A full table is no failure; any other camera error is.
    if (!IoHas(reply, "200 OK") || (IoHas(reply, "#Error:") && !IoHas(reply, kFull)))
        return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            switch (h.InputStep) {
                case 1:
                    return ServerReply(h, reply, h.InputStep, 2, 3);
                case 3:
                    return EventReply(h, reply, h.InputStep, 1, 6, 4);
                case 5:
                case 8:
                    return IoFinish(h, kIoDone, static_cast<int>(SetupIdOf(h)));
                default:
                    return IoNext(h, h.InputStep, h.InputStep + 1);
            }
        case kIoSetMotion:
            switch (h.MotionStep) {
                case 1:
                    if (!IoHas(reply, "Motion.M0.Name=")) return IoFinish(h, kIoMotionOff, 0);
                    return IoNext(h, h.MotionStep, 2);
                case 2:
                    return ServerReply(h, reply, h.MotionStep, 3, 4);
                case 4:
                    return EventReply(h, reply, h.MotionStep, 0, 7, 5);
                case 6:
                case 9:
                    return IoFinish(h, kIoDone, static_cast<int>(SetupIdOf(h)));
                default:
                    return IoNext(h, h.MotionStep, h.MotionStep + 1);
            }
        default:  // the removals and the clean-up: one request each
            return IoFinish(h, kIoDone, 0);
    }
}

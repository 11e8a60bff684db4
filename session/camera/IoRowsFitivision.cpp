// FitivsionV4: an HTTP event server, an event and its action, with the
// numbers the camera gives them. Every removal deletes the camera's event
// entries one request at a time until the camera answers that none is left
// ("NG scheduledel"); the engine's bound on a job's requests ends a camera
// that never says so.
//
// SetupId: EventIndex × 256 + ServerIndex. The queries leave an empty HTTP
// event server on the camera (they add one to see whether it takes it).
//
// Init is TRENDnet's.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace fitivision {

const char* const kAxis = "/axis-cgi/admin/param.cgi?action=add&group=";
const char* const kHardware = "/cgi/admin/param.cgi?action=list&group=Hardware";
const char* const kDeleteEvents = "/vb.htm?scheduledel=event";

std::string ServerText(char (&server)[kIoServerSize], std::string_view path) {
    const int port = IoSplitServerPort(server);
    return FormatText("%sEventServers.HTTP&template=http_config&EventServers.HTTP.H.Address=http://%s:%d/%s",
                      kAxis, std::string(IoText(server)).c_str(), port, std::string(path).c_str());
}

std::string ActionText(const IOSettingHandle& h, char type, std::string_view message) {
    const int e = h.EventIndex;
    return FormatText(
        "%sEvent.E%d.Actions&template=http.action&Event.E%d.Actions.A.Type=%c&Event.E%d.Actions.A.Server=H%d"
        "&Event.E%d.Actions.A.Message=%s",
        kAxis, e, e, type, e, static_cast<int>(h.ServerIndex), e, std::string(message).c_str());
}

// The input's place in the four-character pattern holds its condition.
char ConditionOf(int mode) {
    return mode == 1 ? '0' : mode == 2 ? '1' : mode == 4 ? '2' : '\0';
}

// The number the camera gave the new entry, from the text after the reply's
// head. → false when the reply names none: a number taken in its place
// would name one of the camera's own entries, which the action would join.
bool ReadNumber(std::string_view reply, std::string_view prefix, uint16_t& field) {
    const std::size_t head = reply.find("\r\n\r\n");
    int n = -1;
    if (!IoHas(reply, " OK") || head == std::string_view::npos ||
        !IoReadNumber(reply.substr(head + 4), prefix, n) || n < 0 || n > 0xFFFF)
        return false;
    field = static_cast<uint16_t>(n);
    return true;
}

int SetupIdOf(const IOSettingHandle& h) {
    return h.EventIndex * 256 + h.ServerIndex;
}

}  // namespace fitivision
}  // namespace

int IoFitivision_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryStep == 0 ? std::string(fitivision::kAxis) +
                                     "EventServers.HTTP&template=http_config&EventServers.HTTP.H.Address="
                               : fitivision::kHardware;
    return 0;
}

void IoFitivision_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryStep == 0) {
        if (!IoHas(reply, "OK")) return IoResult(h);
        return IoNext(h, h.QueryStep, 1);
    }
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        int count = 0;
        IoReadNumberWhere(reply, "TriggerIn=", "TriggerIn=", count);
        if (count > 0) {
            r.Supported = 1;
            r.InputCount = static_cast<uint16_t>(count);
            r.TriggerModes = 3;
            r.Extra = 1;
        }
    } else if (IoHas(reply, "MotionDetect=1")) {
        r.Supported = 1;
    }
    IoResult(h, r);
}

int IoFitivision_BuildSetup(IOSettingHandle& h, std::string& request) {
    IoInputParams& in = h.Params.input;
    IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) {
                // A mode or an input the four-character pattern cannot carry.
                if (fitivision::ConditionOf(in.TriggerMode) == '\0' || in.InputIndex < 0 ||
                    in.InputIndex > 3) {
                    IoFinish(h, kIoNoMark, 0);
                    return 0;
                }
                request = fitivision::ServerText(in.Server, IoText(in.Path));
            } else if (h.InputStep == 3) {
                std::string pattern = "xxxx";
                pattern[static_cast<std::size_t>(in.InputIndex)] = fitivision::ConditionOf(in.TriggerMode);
                request = std::string(fitivision::kAxis) +
                          "Event&template=event&Event.E.Type=T&Event.E.HWInputs=" + pattern;
            } else {
                request = fitivision::ActionText(h, 'T', IoText(in.Message));
            }
            return 0;
        case kIoRemoveInput:
        case kIoRemoveMotion:
        case kIoRemoveAll:
            if (h.SetupKind != kIoRemoveAll) {
                // The numbers of the entry, which the camera's one removal does not name.
                h.ServerIndex = static_cast<uint16_t>(h.Params.remove.SetupId & 0xFF);
                h.EventIndex = static_cast<uint16_t>((h.Params.remove.SetupId >> 8) & 0xFF);
            }
            request = fitivision::kDeleteEvents;
            return 0;
        case kIoSetMotion:
            if (h.MotionStep == 1)
                request = "/cgi/motion/md.cgi?action=list&id=0";
            else if (h.MotionStep == 2)
                request = "/vb.htm?motionenable=1";
            else if (h.MotionStep == 3)
                request = fitivision::ServerText(mo.Server, IoText(mo.Path));
            else if (h.MotionStep == 4)
                request =
                    std::string(fitivision::kAxis) + "Event&template=event&Event.E.Type=T&Event.E.SWInput=M1";
            else
                request = fitivision::ActionText(h, 'N', IoText(mo.Message));
            return 0;
        default:
            return 1;
    }
}

void IoFitivision_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK") || IoHas(reply, "Request failed")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) {
                if (!fitivision::ReadNumber(reply, "H", h.ServerIndex)) return IoFinish(h, kIoNoMark, 0);
                return IoNext(h, h.InputStep, 3);
            }
            if (h.InputStep == 3) {
                if (!fitivision::ReadNumber(reply, "E", h.EventIndex)) return IoFinish(h, kIoNoMark, 0);
                return IoNext(h, h.InputStep, 4);
            }
            return IoFinish(h, kIoDone, fitivision::SetupIdOf(h));
        case kIoRemoveInput:
        case kIoRemoveMotion:
        case kIoRemoveAll:
            if (IoHas(reply, "NG scheduledel")) return IoFinish(h, kIoDone, 0);
            return h.IoStepNext(h.JobToken);
        case kIoSetMotion:
            switch (h.MotionStep) {
                case 1:
                    if (IoHas(reply, "enable=0") || IoHas(reply, "enable=no"))
                        return IoFinish(h, kIoMotionOff, 0);
                    return IoNext(h, h.MotionStep, 2);
                case 2:
                    return IoNext(h, h.MotionStep, 3);
                case 3:
                    if (!fitivision::ReadNumber(reply, "H", h.ServerIndex)) return IoFinish(h, kIoNoMark, 0);
                    return IoNext(h, h.MotionStep, 4);
                case 4:
                    if (!fitivision::ReadNumber(reply, "E", h.EventIndex)) return IoFinish(h, kIoNoMark, 0);
                    return IoNext(h, h.MotionStep, 5);
                default:
                    return IoFinish(h, kIoDone, fitivision::SetupIdOf(h));
            }
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

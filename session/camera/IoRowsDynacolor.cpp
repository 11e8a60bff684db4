// DynaColor: fixed event entries switched on and pointed at the HTTP
// address. Event E0 and server H0 serve the first input, E3, E4 and on the
// further inputs (all through H0), E1 and H1 motion; the input removal
// always switches E0 and H0 off. No SetupId (value 0).
//
// Init is FlexWATCH's.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace dynacolor {

const char* const kParam = "/cgi-bin/admin/param.cgi?action=";

// The camera's event entry of an input.
int EventOf(int input) {
    return input == 0 ? 0 : input + 2;
}

std::string Address(int server, std::string_view host, std::string_view path) {
    return FormatText("%supdate&EventServers.HTTP.H%d.Address=http://%s/%s", kParam, server,
                      std::string(host).c_str(), std::string(path).c_str());
}

std::string Action(int event, int server, std::string_view message) {
    return FormatText(
        "%supdate&Event.E%d.Actions.A8.Enabled=yes&Event.E%d.Actions.A8.Server=H%d"
        "&Event.E%d.Actions.A8.CustomParams=Message=%s",
        kParam, event, event, server, event, std::string(message).c_str());
}

std::string Off(int n) {
    return FormatText(
        "%supdate&Event.E%d.Enabled=no&Event.E%d.Actions.A8.Enabled=no&Event.E%d.Actions.A8.CustomParams="
        "&EventServers.HTTP.H%d.Address=",
        kParam, n, n, n, n);
}

}  // namespace dynacolor
}  // namespace

int IoDynacolor_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = dynacolor::kParam;
    if (h.QueryStep == 0)
        request += "list&group=EventServers.HTTP";
    else
        request += h.QueryKind == kIoQueryInputs ? "list&group=Input.NbrOfInputs" : "list&group=Motion";
    return 0;
}

void IoDynacolor_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoResult(h);
    if (h.QueryStep == 0) {
        if (IoHas(reply, "Error")) return IoResult(h);
        return IoNext(h, h.QueryStep, 1);
    }
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        int count = 0;
        IoReadNumberWhere(reply, "Input.NbrOfInputs=", "Input.NbrOfInputs=", count);
        if (count > 0) {
            r.Supported = 1;
            r.InputCount = static_cast<uint16_t>(count);
            r.TriggerModes = 3;
        }
    } else if (IoHas(reply, "Motion.")) {
        r.Supported = 1;
    }
    IoResult(h, r);
}

int IoDynacolor_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput: {
            const int event = dynacolor::EventOf(in.InputIndex);
            if (h.InputStep == 0) {
                const char* word = in.TriggerMode == 1 ? "open" : in.TriggerMode == 2 ? "closed" : "";
                request = FormatText("%supdate&Input.I%d.Trig=%s", dynacolor::kParam, in.InputIndex, word);
            } else if (h.InputStep == 1) {
                request = dynacolor::Address(0, IoText(in.Server), IoText(in.Path));
            } else if (h.InputStep == 2) {
                request = FormatText("%supdate&Event.E%d.Enabled=yes", dynacolor::kParam, event);
            } else {
                request = dynacolor::Action(event, 0, IoText(in.Message));
            }
            return 0;
        }
        case kIoRemoveInput:
            request = dynacolor::Off(0);
            return 0;
        case kIoSetMotion:
            if (h.MotionStep == 0)
                request = std::string(dynacolor::kParam) + "list&group=Motion.M0.Enabled";
            else if (h.MotionStep == 1)
                request = dynacolor::Address(1, IoText(mo.Server), IoText(mo.Path));
            else if (h.MotionStep == 2)
                request = std::string(dynacolor::kParam) + "update&Event.E1.Enabled=yes";
            else
                request = dynacolor::Action(1, 1, IoText(mo.Message));
            return 0;
        case kIoRemoveMotion:
            request = dynacolor::Off(1);
            return 0;
        default:
            return 1;
    }
}

void IoDynacolor_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    const std::size_t head = reply.find("\r\n\r\n");
    if (!IoHas(reply, "200 OK") || head == std::string_view::npos) return IoFinish(h, kIoNoMark, 0);
    // After the motion read every motion reply must begin with "OK".
    if (h.MotionStep != 0 && reply.substr(head + 4, 2) != "OK") return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 3) return IoFinish(h, kIoDone, 0);
            return IoNext(h, h.InputStep, h.InputStep + 1);
        case kIoSetMotion:
            if (h.MotionStep == 0 && IoHas(reply, "Motion.M0.Enabled=no"))
                return IoFinish(h, kIoMotionOff, 0);
            if (h.MotionStep == 3) return IoFinish(h, kIoDone, 0);
            return IoNext(h, h.MotionStep, h.MotionStep + 1);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

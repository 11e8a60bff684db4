#include "session/camera/EventBrands.h"

#include <array>

#include "core/TextFormat.h"
#include "session/camera/EventStreams.h"

// ------------------------------------------------------------------ reading replies

namespace {
namespace brandtext {

constexpr std::size_t npos = std::string_view::npos;

bool Has(std::string_view reply, std::string_view text) {
    return reply.find(text) != npos;
}

EventNumber ReadField(std::string_view field) {
    if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
    if (field.size() > kEventNumberTextMax) return {EventTextRead::TooLong, 0};
    int value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
    }
    return {EventTextRead::Ok, value};
}

}  // namespace brandtext
}  // namespace

EventNumber EventNumberAfter(std::string_view reply, std::string_view key, bool needLineEnd) {
    const std::size_t at = reply.find(key);
    if (at == brandtext::npos) return {};
    std::string_view rest = reply.substr(at + key.size());
    const std::size_t lf = rest.find('\n');
    if (lf == brandtext::npos && needLineEnd) return {EventTextRead::NoEnd, 0};
    return brandtext::ReadField(rest.substr(0, lf));
}

EventNumber EventNumberBetween(std::string_view reply, std::string_view key, std::string_view end) {
    const std::size_t at = reply.find(key);
    if (at == brandtext::npos) return {};
    std::string_view rest = reply.substr(at + key.size());
    const std::size_t stop = rest.find(end);
    if (stop == brandtext::npos) return {EventTextRead::NoEnd, 0};
    return brandtext::ReadField(rest.substr(0, stop));
}

EventNumber EventPortOf(EventNumber n) {
    if (n.how == EventTextRead::Ok && (n.value < 1 || n.value > 65535)) n.how = EventTextRead::NotNumber;
    return n;
}

// ------------------------------------------------------------------ the brands

namespace {
namespace brandrows {

using brandtext::Has;
using Probe = EventProbeState;
using Setup = EventSetupState;
using Step = EventSetupStep;
using ProbeStep = EventProbeStep;

// The set-up asked for motion events (inputs only leave motion alone).
bool MotionAsked(const Setup& s) {
    return s.eventMask == 2 || s.eventMask == 3;
}
bool NormallyClosed(const Setup& s) {
    return s.triggerMode == kTriggerNormallyClosed;
}
// Counts read during a set-up: a count that cannot be read ends it.
bool CountOf(EventNumber n, Setup& s) {
    if (n.how != EventTextRead::Ok) return false;
    s.inputCount = s.currentInput = n.value;
    return true;
}
Step PortStep(EventNumber n, Setup& s) {
    n = EventPortOf(n);
    if (n.how != EventTextRead::Ok) return Step::Fail(kEventStepNoText);
    s.cameraPort = static_cast<uint16_t>(n.value);
    return Step::Done(s.cameraPort);
}
// Counts a programmed input off; true while inputs remain.
bool InputDone(Setup& s) {
    --s.currentInput;
    return s.currentInput > 0;
}
int Path(std::string& out, std::string text) {
    out = std::move(text);
    return 0;
}
// A probe of inputs that found `count` (and the trigger modes with it).
ProbeStep Inputs(int count, int triggerModes) {
    return ProbeStep::Done({count > 0, triggerModes, count});
}
ProbeStep Supported(bool yes) {
    return ProbeStep::Done({yes, 0, 0});
}
ProbeStep Nothing() {
    return ProbeStep::Done({});
}

// -------------------------------------------------------------- SONY, SONY5G

namespace sony {

int ProbePath(const Probe& p, std::string& out) {
    if (p.queryKind != kEventQueryInputs && p.queryKind != kEventQueryMotion) return -1;
    if (p.step == 0) return Path(out, "/command/inquiry.cgi?inq=system");
    if (p.step != 1) return -1;
    return Path(out, p.queryKind == kEventQueryInputs ? "/command/inquiry.cgi?inq=sensor"
                                                      : "/command/inquiry.cgi?inq=motiondetection");
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.step == 0 && !Has(r, "AlarmData=")) {
        p.step = 1;
        return ProbeStep::Next();
    }
    if (p.queryKind == kEventQueryMotion) return Supported(p.step == 0 || Has(r, "MdAlarmData="));
    if (p.step == 0) {
        static constexpr const char* kSensors[] = {"Sensor4Mode", "Sensor3Mode", "Sensor2Mode",
                                                   "Sensor1Mode"};
        int count = 0;
        for (int i = 0; i < 4 && count == 0; ++i)
            if (Has(r, kSensors[i])) count = 4 - i;
        return Inputs(count, 7);
    }
    if (Has(r, "Sensor2")) return Inputs(2, 7);
    if (Has(r, "Sensor1")) return Inputs(1, 7);
    return Nothing();
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/command/inquiry.cgi?inq=system");
        case 1:
            return Path(out, "/command/system.cgi?AlarmData=on");
        case 2:
            return Path(out, "/command/inquiry.cgi?inq=objectdetection");
        case 3:
            return Path(out, "/command/motiondetection.cgi?MdAlarmData=on&MdWin1=on");
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    switch (s.step) {
        case 0: {
            const std::size_t at = r.find("AlarmData=");
            if (at == brandtext::npos)
                s.step = 3;
            else
                s.step = r.substr(at + 10, 2) == "on" ? 2 : 1;
            return Step::Next();
        }
        case 1:
            s.step = 2;
            return Step::Next();
        case 2:
            if (MotionAsked(s) && !Has(r, "Win1=on") && !Has(r, "Win01=on"))
                return Step::Fail(kEventStepMotionOff);
            return Step::Done(s.httpPort);
        case 3:
            return Step::Done(s.httpPort);
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace sony

// -------------------------------------------------------------- Etrovision

namespace etrovision {

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, "/common/info.cgi");
    if (p.queryKind == kEventQueryMotion) return Path(out, "/config/motion.cgi");
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(Has(r, "mdw1="));
    const EventNumber n = EventNumberAfter(r, "inputs=", false);
    return n.how == EventTextRead::Ok ? Inputs(n.value, 3) : Nothing();
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/config/motion.cgi?enable=yes");
        case 1:
            return Path(out, "/config/event.cgi?name=1&event=md1&action=none&schedule=always");
        case 2:
            return Path(out, "/common/info.cgi");
        case 3:
            return Path(out, FormatText("/config/event.cgi?name=%d&event=input%d&action=none&schedule=always",
                                        s.currentInput + 1, s.currentInput));
        case 4:
            return Path(out, FormatText(NormallyClosed(s) ? "/config/event_input.cgi?input=%d&type=NC"
                                                          : "/config/event_input.cgi?input=%d&type=NO",
                                        s.currentInput));
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (!Has(r, "200 OK")) return Step::Fail(kEventStepNoText);
    switch (s.step) {
        case 0:
        case 1:
            ++s.step;
            return Step::Next();
        case 2:
            if (!CountOf(EventNumberAfter(r, "inputs=", false), s)) return Step::Fail(kEventStepNoText);
            if (s.inputCount == 0) return Step::Done(s.httpPort);
            s.step = 3;
            return Step::Next();
        case 3:
            if (!InputDone(s)) {
                s.step = 4;
                s.currentInput = s.inputCount;
            }
            return Step::Next();
        case 4:
            return InputDone(s) ? Step::Next() : Step::Done(s.httpPort);
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace etrovision

// -------------------------------------------------------------- SYACIPH

namespace syaciph {

constexpr const char* kCount = "/nvc-cgi/admin/param.cgi?action=list&group=DIDO.DI.nbrofchannel";
constexpr const char* kEvent = "/nvc-cgi/admin/param.cgi?action=list&group=Event";

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, kCount);
    if (p.queryKind == kEventQueryMotion) return Path(out, kEvent);
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(true);
    const EventNumber n = EventNumberAfter(r, "DIDO.DI.nbrofchannel=", false);
    if (n.how != EventTextRead::Ok) return Nothing();
    return ProbeStep::Done({true, 7, n.value});
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/nvc-cgi/admin/param.cgi?action=update&group=Event.Notify.tcp&enable=yes");
        case 1:
            return Path(out, "/nvc-cgi/admin/param.cgi?action=update&group=Event.Rule.di&tcp=yes");
        case 2:
            return Path(out, "/nvc-cgi/admin/param.cgi?action=update&group=Event.Rule.md&tcp=yes");
        case 3:
            return Path(out, "/nvc-cgi/admin/param.cgi?action=update&group=MD&enable=yes");
        case 4:
            return Path(out, FormatText("/nvc-cgi/admin/param.cgi?action=update&group=MD.Ch%d&enable=yes",
                                        s.channel));
        case 5:
            return Path(out, FormatText("/nvc-cgi/admin/param.cgi?action=update&group=MD.Ch%d.Z0&enable=yes",
                                        s.channel));
        case 6:
            return Path(out, kCount);
        case 7:
            return Path(
                out,
                FormatText(
                    NormallyClosed(s)
                        ? "/nvc-cgi/admin/param.cgi?action=update&group=DIDO.Map.DI.Ch%d&type=nc&elapse=0"
                        : "/nvc-cgi/admin/param.cgi?action=update&group=DIDO.Map.DI.Ch%d&type=no&elapse=0",
                    s.currentInput - 1));
        case 8:
            return Path(out, kEvent);
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (s.step != 6 && s.step != 8 && !Has(r, "#200")) return Step::Fail(kEventStepNoText);
    switch (s.step) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            ++s.step;
            return Step::Next();
        case 6: {
            EventNumber n = EventNumberAfter(r, "DIDO.DI.nbrofchannel=", false);
            if (n.how == EventTextRead::NoKey) n = {EventTextRead::Ok, 0};
            if (!CountOf(n, s)) return Step::Fail(kEventStepNoText);
            s.step = s.inputCount == 0 ? 8 : 7;
            return Step::Next();
        }
        case 7:
            if (!InputDone(s)) s.step = 8;
            return Step::Next();
        case 8: {
            // The port starts one character (the "=") after the name.
            const std::size_t at = r.find("Event.Notify.tcp.listenport");
            if (at == brandtext::npos) return Step::Fail(kEventStepNoText);
            const std::size_t from = at + 27 + 1;
            return PortStep(EventNumberAfter(r.substr(std::min(from, r.size())), "", true), s);
        }
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace syaciph

// -------------------------------------------------------------- IQinVision

namespace iqinvision {

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0 || (p.queryKind != kEventQueryInputs && p.queryKind != kEventQueryMotion)) return -1;
    return Path(out, "/get.oid?2.8");
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    const bool found = Has(r, "IQ") && !Has(r, "IQ04");
    if (p.queryKind == kEventQueryMotion) return Supported(found);
    return found ? ProbeStep::Done({true, 4, 1}) : Nothing();
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/set.oid?OidTR1.11.1.5.1=ON&OidTR1.11.1.7.1=ENABLED");
        case 1:
            return Path(out, "/set.oid?OidSB1.3.19=enabled&OidSB1.3.4=onopen");
        case 2:
            return Path(out, "/get.oid?7.1");
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (s.step < 2 && !Has(r, "cmd_done")) return Step::Fail(kEventStepNoText);
    if (s.step < 2) {
        ++s.step;
        return Step::Next();
    }
    if (s.step == 2) return PortStep(EventNumberBetween(r, "<xmp>", "</xmp>"), s);
    return Step::Fail(kEventStepNoText);
}

}  // namespace iqinvision

// -------------------------------------------------------------- Ingrasys

namespace ingrasys {

constexpr const char* kAlarmCount = "/operator/get_param.cgi?system.feature.alarm_num";

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, kAlarmCount);
    if (p.queryKind == kEventQueryMotion)
        return Path(out, "/operator/get_param.cgi?surveillance.motion0.control");
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(Has(r, "surveillance.motion0.control="));
    const EventNumber n = EventNumberAfter(r, "system.feature.alarm_num=", true);
    if (n.how == EventTextRead::NoEnd) return ProbeStep::Fail(kEventStepNoText);
    if (n.how != EventTextRead::Ok) return Nothing();
    return ProbeStep::Done({true, 4, n.value});
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            if (s.channel == 1) return Path(out, "/operator/get_param.cgi?surveillance.motion0.control");
            return Path(out,
                        FormatText("/operator/get_param.cgi?surveillance.motion%d_0.control", s.channel));
        case 1:
            return Path(out, kAlarmCount);
        case 2:
            if (s.currentInput == 0)
                return Path(
                    out,
                    "/operator/"
                    "set_param.cgi?surveillance.alarm0.control=1&surveillance.eventdido.di_initial=0");
            return Path(out, FormatText("/operator/set_param.cgi?surveillance.alarm%d.control=1&"
                                        "surveillance.eventdido.di_initial_%d=0",
                                        s.currentInput, s.currentInput + 1));
        case 3:
            return Path(out, "/operator/get_param.cgi?network.http.port");
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (!Has(r, "200 OK")) return Step::Fail(kEventStepNoText);
    switch (s.step) {
        case 0:
            if (MotionAsked(s) && Has(r, "control=0")) return Step::Fail(kEventStepMotionOff);
            s.step = 1;
            return Step::Next();
        case 1:
            if (Has(r, "system.feature.alarm_num=")) {
                const EventNumber n = EventNumberAfter(r, "system.feature.alarm_num=", false);
                if (n.how != EventTextRead::Ok) return Step::Fail(kEventStepNoText);
                s.inputCount = n.value;
            }
            s.currentInput = 0;
            s.step = 2;
            return Step::Next();
        case 2:
            // Input 0 is always sent; the rest count up.
            if (s.currentInput + 1 < s.inputCount)
                ++s.currentInput;
            else
                s.step = 3;
            return Step::Next();
        case 3:
            return PortStep(EventNumberAfter(r, "network.http.port=", true), s);
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace ingrasys

// -------------------------------------------------------------- Provideo

namespace provideo {

bool Marked(std::string_view r) {
    return Has(r, "--io--") || Has(r, "--system--");
}

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, "/cgi-bin/sysparam.cgi?group=io");
    if (p.queryKind == kEventQueryMotion) return Path(out, "/cgi-bin/sysparam.cgi?group=system");
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(Marked(r));
    if (!Marked(r)) return Nothing();
    const EventNumber n = EventNumberAfter(r, "DI_TOTAL=", false);
    return ProbeStep::Done({true, 3, n.how == EventTextRead::Ok ? n.value : 0});
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/cgi-bin/motionset.cgi?C1DETECTION1=1");
        case 1:
            return Path(out, NormallyClosed(s) ? "/cgi-bin/IoAlarm.cgi?DIN_MODE=1"
                                               : "/cgi-bin/IoAlarm.cgi?DIN_MODE=0");
        case 2:
            return Path(out, "/cgi-bin/sysparam.cgi?group=port");
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (s.step < 2) {
        ++s.step;
        return Step::Next();
    }
    if (s.step == 2) return PortStep(EventNumberAfter(r, "ALARMPORT=", true), s);
    return Step::Fail(kEventStepNoText);
}

}  // namespace provideo

// -------------------------------------------------------------- HikVision

namespace hikvision {

constexpr uint16_t kStreamPort = 80;

bool Found(std::string_view r) {
    return Has(r, "<IOInputPortList") || Has(r, "<MotionDetection>");
}

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, "/IO/inputs");
    if (p.queryKind == kEventQueryMotion) return Path(out, "/MotionDetection");
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(Found(r));
    return Found(r) ? ProbeStep::Done({true, 3, 1}) : Nothing();
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/MotionDetection/1@group=MotionDetection&id=1&enabled=true");
        case 1:
            return Path(out, NormallyClosed(s) ? "/IO/inputs/1@group=IOInputPort&id=1&triggering=low"
                                               : "/IO/inputs/1@group=IOInputPort&id=1&triggering=high");
        case 2:
            return Path(
                out,
                "/Event/triggers/1@group=EventTrigger&id=1&eventType=IO&eventDescription=IO Event is "
                "detected&inputIOPortID=1&EventTriggerNotificationList.EventTriggerNotification.id=1");
        case 3:
            return Path(
                out,
                "/Event/triggers/2@group=EventTrigger&id=2&eventType=VMD&eventDescription=VMD Event is "
                "detected&EventTriggerNotificationList.EventTriggerNotification.id=1");
        case 4:
            return Path(out,
                        "/Event/schedule@group=EventSchedule&TimeBlockList.TimeBlock.TimeRange.beginTime=0:0&"
                        "TimeBlockList.TimeBlock.TimeRange.endTime=24:0");
        case 5:
            return Path(out, "/System/reboot@");
    }
    return -1;
}

// The last step restarts the camera; its stream then opens on port 80.
Step SetupReply(Setup& s, std::string_view r) {
    if (!Has(r, "200 OK")) return Step::Fail(kEventStepNoText);
    if (s.step < 5) {
        ++s.step;
        return Step::Next();
    }
    if (s.step != 5) return Step::Fail(kEventStepNoText);
    s.cameraPort = kStreamPort;
    return Step::Done(kStreamPort);
}

}  // namespace hikvision

// -------------------------------------------------------------- CNB_T, CNB

namespace cnb {

// Whether the platform text after "sysinfo.platform = " names a model with
// four inputs; `lineEnd` asks for a complete line.
enum class Platform { Missing, FourInputs, Other };
Platform PlatformOf(std::string_view r, bool lineEnd) {
    static constexpr std::string_view kKey = "sysinfo.platform = ";
    const std::size_t at = r.find(kKey);
    if (at == brandtext::npos) return Platform::Missing;
    const std::string_view rest = r.substr(at + kKey.size());
    if (lineEnd && rest.find('\n') == brandtext::npos) return Platform::Other;
    return rest.starts_with("IS") || rest.starts_with("IPM") ? Platform::FourInputs : Platform::Other;
}

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, "/cgi-bin/Param.cgi?action=list&group=sysinfo");
    if (p.queryKind == kEventQueryMotion) return Path(out, "/cgi-bin/Param.cgi?action=list&group=motion");
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(true);
    switch (PlatformOf(r, false)) {
        case Platform::Missing:
            return Nothing();
        case Platform::FourInputs:
            return ProbeStep::Done({true, 4, 4});
        case Platform::Other:
            break;
    }
    return ProbeStep::Done({true, 7, 1});
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/cgi-bin/Param.cgi?action=list&group=sysinfo");
        case 1:
            return Path(out,
                        "/cgi-bin/Param.cgi?action=update&event.enableflag=1&event.insensorflag=1&"
                        "event.inmotionflag=1&event.outportflag=1");
        case 2:
            return Path(out, NormallyClosed(s) ? "/cgi-bin/Param.cgi?action=update&alarm.signaltype=1"
                                               : "/cgi-bin/Param.cgi?action=update&alarm.signaltype=2");
        case 3:
            return Path(out,
                        "/cgi-bin/Param.cgi?action=update&event.enableflag=1&event.insensorflag=15&"
                        "event.inmotionflag=1");
        case 4:
            return Path(out, "/cgi-bin/Param.cgi?action=update&event.schflag=0");
        case 5:
            return Path(out, "/cgi-bin/Param.cgi?action=list&group=network");
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (!Has(r, "200")) return Step::Fail(kEventStepNoText);
    switch (s.step) {
        case 0:
            s.step = PlatformOf(r, true) == Platform::FourInputs ? 3 : 1;
            return Step::Next();
        case 1:
            s.step = 2;
            return Step::Next();
        case 2:
        case 3:
            s.step = 4;
            return Step::Next();
        case 4:
            s.step = 5;
            return Step::Next();
        case 5:
            return PortStep(EventNumberAfter(r, "network.httpport = ", true), s);
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace cnb

// -------------------------------------------------------------- Etrovision_2M

namespace etrovision2m {

// The quoted value of the member input: input":"N",
EventNumber InputMember(std::string_view r) {
    return EventNumberBetween(r, "input\":\"", "\",");
}

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0) return -1;
    if (p.queryKind == kEventQueryInputs) return Path(out, "/config/event_input.cgi");
    if (p.queryKind == kEventQueryMotion) return Path(out, "/config/motion.cgi");
    return -1;
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(Has(r, "mdw__1\":"));
    const EventNumber n = InputMember(r);
    return n.how == EventTextRead::Ok ? Inputs(n.value, 3) : Nothing();
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/config/motion.cgi?enable__1=yes");
        case 1:
            return Path(out, "/config/event_input.cgi");
        case 2:
            return Path(out, FormatText(NormallyClosed(s) ? "/config/event_input.cgi?input=%d&type=NC"
                                                          : "/config/event_input.cgi?input=%d&type=NO",
                                        s.currentInput));
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (!Has(r, "200 OK")) return Step::Fail(kEventStepNoText);
    switch (s.step) {
        case 0:
            s.step = 1;
            return Step::Next();
        case 1:
            if (!CountOf(InputMember(r), s)) return Step::Fail(kEventStepNoText);
            if (s.inputCount == 0) return Step::Done(s.httpPort);
            s.step = 2;
            return Step::Next();
        case 2:
            return InputDone(s) ? Step::Next() : Step::Done(s.httpPort);
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace etrovision2m

// -------------------------------------------------------------- Fuho

namespace fuho {

int Occurrences(std::string_view r, std::string_view text) {
    int n = 0;
    for (std::size_t at = r.find(text); at != brandtext::npos; at = r.find(text, at + text.size())) ++n;
    return n;
}

int ProbePath(const Probe& p, std::string& out) {
    if (p.step != 0 || (p.queryKind != kEventQueryInputs && p.queryKind != kEventQueryMotion)) return -1;
    return Path(out, "/ini.htm");
}

ProbeStep ProbeReply(Probe& p, std::string_view r) {
    if (p.queryKind == kEventQueryMotion) return Supported(Has(r, "supportmotion=1"));
    if (Has(r, "supportinputnum=0")) return Inputs(0, 3);
    const EventNumber n = EventNumberAfter(r, "supportinputnum=", false);
    return n.how == EventTextRead::Ok ? Inputs(n.value, 3) : Nothing();
}

int SetupPath(const Setup& s, std::string& out) {
    switch (s.step) {
        case 0:
            return Path(out, "/ini.htm");
        case 1:
            return Path(out,
                        FormatText(NormallyClosed(s) ? "/vb.htm?alarmenable=1&alarmduration=0&motionenable=1&"
                                                       "extalarm=1&exttrigger%dinput=1&port%dinput=1"
                                                     : "/vb.htm?alarmenable=1&alarmduration=0&motionenable=1&"
                                                       "extalarm=1&exttrigger%dinput=1&port%dinput=0",
                                   s.currentInput, s.currentInput));
    }
    return -1;
}

Step SetupReply(Setup& s, std::string_view r) {
    if (!Has(r, "200 OK")) return Step::Fail(kEventStepNoText);
    switch (s.step) {
        case 0:
            s.inputCount = s.currentInput = Occurrences(r, "inenable=");
            if (s.inputCount == 0) return Step::Done(s.httpPort);
            if (MotionAsked(s) && Has(r, "motionblock=000")) return Step::Fail(kEventStepMotionOff);
            s.step = 1;
            return Step::Next();
        case 1:
            return InputDone(s) ? Step::Next() : Step::Done(s.httpPort);
    }
    return Step::Fail(kEventStepNoText);
}

}  // namespace fuho

// -------------------------------------------------------------- the table

constexpr std::array<EventBrandRow, 10> kRows = {{
    {.brands = {6, 30},
     .profile = "SONY/SONY5G",
     .buildProbePath = sony::ProbePath,
     .parseProbeReply = sony::ProbeReply,
     .buildSetupPath = sony::SetupPath,
     .checkSetupReply = sony::SetupReply,
     .buildStreamRequest = eventstream::SonyRequest,
     .parseStream = eventstream::SonyParse},
    {.brands = {10, 0},
     .profile = "Etrovision",
     .buildProbePath = etrovision::ProbePath,
     .parseProbeReply = etrovision::ProbeReply,
     .buildSetupPath = etrovision::SetupPath,
     .checkSetupReply = etrovision::SetupReply,
     .buildStreamRequest = eventstream::EtrovisionRequest,
     .parseStream = eventstream::EtrovisionParse},
    {.brands = {17, 0},
     .profile = "SYACIPH",
     .buildProbePath = syaciph::ProbePath,
     .parseProbeReply = syaciph::ProbeReply,
     .buildSetupPath = syaciph::SetupPath,
     .checkSetupReply = syaciph::SetupReply,
     .buildStreamRequest = eventstream::SyaciphRequest,
     .parseStream = eventstream::SyaciphParse},
    {.brands = {23, 0},
     .profile = "IQinVision",
     .strict = false,
     .buildProbePath = iqinvision::ProbePath,
     .parseProbeReply = iqinvision::ProbeReply,
     .buildSetupPath = iqinvision::SetupPath,
     .checkSetupReply = iqinvision::SetupReply,
     .buildStreamRequest = eventstream::IQinVisionRequest,
     .parseStream = eventstream::IQinVisionParse},
    {.brands = {25, 0},
     .profile = "Ingrasys",
     .buildProbePath = ingrasys::ProbePath,
     .parseProbeReply = ingrasys::ProbeReply,
     .buildSetupPath = ingrasys::SetupPath,
     .checkSetupReply = ingrasys::SetupReply,
     .buildStreamRequest = eventstream::IngrasysRequest,
     .parseStream = eventstream::IngrasysParse},
    {.brands = {32, 0},
     .profile = "Provideo",
     .buildProbePath = provideo::ProbePath,
     .parseProbeReply = provideo::ProbeReply,
     .buildSetupPath = provideo::SetupPath,
     .checkSetupReply = provideo::SetupReply,
     .buildStreamRequest = eventstream::ProvideoRequest,
     .parseStream = eventstream::ProvideoParse},
    {.brands = {34, 0},
     .profile = "HikVision",
     .buildProbePath = hikvision::ProbePath,
     .parseProbeReply = hikvision::ProbeReply,
     .buildSetupPath = hikvision::SetupPath,
     .checkSetupReply = hikvision::SetupReply,
     .buildStreamRequest = eventstream::HikVisionRequest,
     .parseStream = eventstream::HikVisionParse},
    {.brands = {46, 47},
     .profile = "CNB_T/CNB",
     .buildProbePath = cnb::ProbePath,
     .parseProbeReply = cnb::ProbeReply,
     .buildSetupPath = cnb::SetupPath,
     .checkSetupReply = cnb::SetupReply,
     .buildStreamRequest = eventstream::CnbRequest,
     .parseStream = eventstream::CnbParse},
    {.brands = {48, 0},
     .profile = "Etrovision_2M",
     .buildProbePath = etrovision2m::ProbePath,
     .parseProbeReply = etrovision2m::ProbeReply,
     .buildSetupPath = etrovision2m::SetupPath,
     .checkSetupReply = etrovision2m::SetupReply,
     .buildStreamRequest = eventstream::Etrovision2MRequest,
     .parseStream = eventstream::Etrovision2MParse},
    {.brands = {52, 0},
     .profile = "Fuho",
     .buildProbePath = fuho::ProbePath,
     .parseProbeReply = fuho::ProbeReply,
     .buildSetupPath = fuho::SetupPath,
     .checkSetupReply = fuho::SetupReply,
     .buildStreamRequest = eventstream::FuhoRequest,
     .parseStream = eventstream::FuhoParse},
}};

}  // namespace brandrows
}  // namespace

std::span<const EventBrandRow> EventBrand_Table() {
    return brandrows::kRows;
}

const EventBrandRow* EventBrand_Find(int brand) {
    for (const EventBrandRow& row : brandrows::kRows)
        if (row.Serves(brand)) return &row;
    return nullptr;
}

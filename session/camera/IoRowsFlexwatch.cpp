// FlexWATCH: the digital input's type, a condition that starts the camera's
// CGI service, the service's address and message; the camera reads them
// only when that service starts again, so every change ends by stopping and
// starting it with the system-command CGI. No SetupId (value 0).
//
// The Init is shared with DynaColor.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace flexwatch {

const char* const kServiceStop =
    "/cgi-bin/admin/fwdosyscmd.cgi?Command=/etc/init.d/advsvc%20stop&Pause=3&FwCgiVer=0x0001";
const char* const kServiceStart =
    "/cgi-bin/admin/fwdosyscmd.cgi?Command=/etc/init.d/advsvc%20start&Pause=1&FwCgiVer=0x0001";
const char* const kServiceOff =
    "/cgi-bin/admin/"
    "fwdicgi.cgi?FwModId=0&EnableSvc=0&SvcMode=0&IpAddrMain=&SvcPort=80&CgiPath=&FwCgiVer=0x0001";

// The condition of the input (MinId 0) or of motion (MinId 1).
std::string Condition(int used, int minId, long level) {
    return FormatText(
        "/cgi-bin/admin/fwcondcfg.cgi?Used=%d&SvcId=1&FwModId=0&MinId=%d&CondId=0&Weekday=0x00&LevelHig=%ld"
        "&ScheDate=off&FwCgiVer=0x0001",
        used, minId, level);
}

// The service's address; a motion address without a port carries its path
// without the leading "/", as the camera's own pages write it.
std::string Service(char (&server)[kIoServerSize], std::string_view path, bool motion) {
    const bool hasPort = IoHas(IoText(server), ":");
    const std::string port = IoSplitServer(server);
    const std::string host(IoText(server));
    const char* slash = motion && !hasPort ? "" : "/";
    return FormatText(
        "/cgi-bin/admin/fwdicgi.cgi?FwModId=0&EnableSvc=1&SvcMode=0&IpAddrMain=%s&CgiPath=%s%s&SvcPort=%s"
        "&FwCgiVer=0x0001",
        host.c_str(), slash, std::string(path).c_str(), port.c_str());
}

std::string Port(int portId, std::string_view message, bool set) {
    return FormatText("/cgi-bin/admin/fwdicgiport.cgi?FwModId=0&PortId=%d&CgiName=%s%s&FwCgiVer=0x0001",
                      portId, set ? "?Message=" : "", std::string(message).c_str());
}

long InputLevel(int input) {
    return input >= 0 && input <= 3 ? 1L << input : 0;
}

// The steps of each kind; the last two stop and start the service.
int LastStep(int kind) {
    return kind == kIoSetInput || kind == kIoSetMotion ? 5 : 4;
}

}  // namespace flexwatch
}  // namespace

int IoFlexwatch_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                     IoStepNextFn next, IoStepDoneFn done) {
    if (kind < kIoSetInput || kind > kIoRemoveMotion) return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 0;
    if (kind == kIoSetMotion) h.MotionStep = 0;
    return 0;
}

int IoFlexwatch_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = h.QueryKind == kIoQueryInputs ? "/asp-get/fwdioget.asp?FwModId=0&FwCgiVer=0x0001"
                                            : "/asp-get/fwvmdget.asp?FwModId=0";
    return 0;
}

void IoFlexwatch_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        int count = 0;
        IoReadNumberWhere(reply, "DICOUNT", "DICOUNT=", count);
        if (count > 0) {
            r.Supported = 1;
            r.InputCount = 1;
            r.TriggerModes = 3;
        }
    } else if (IoHas(reply, "NUM_OF_CAM")) {
        r.Supported = 1;
    }
    IoResult(h, r);
}

int IoFlexwatch_BuildSetup(IOSettingHandle& h, std::string& request) {
    int step = 0;
    switch (h.SetupKind) {
        case kIoSetInput:
            step = h.InputStep;
            break;
        case kIoRemoveInput:
            step = h.InputRemoveStep;
            break;
        case kIoSetMotion:
            step = h.MotionStep;
            break;
        case kIoRemoveMotion:
            step = h.MotionRemoveStep;
            break;
        default:
            return 1;
    }
    const int last = flexwatch::LastStep(h.SetupKind);
    if (step == last - 1) {
        request = flexwatch::kServiceStop;
        return 0;
    }
    if (step == last) {
        request = flexwatch::kServiceStart;
        return 0;
    }
    IoInputParams& in = h.Params.input;
    IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind * 10 + step) {
        case kIoSetInput * 10 + 0:
            request = FormatText("/cgi-bin/admin/fwdioset.cgi?FwModId=0&DiType0=%d&FwCgiVer=0x0001",
                                 in.TriggerMode - 1);
            break;
        case kIoSetInput * 10 + 1:
            request = flexwatch::Condition(1, 0, flexwatch::InputLevel(in.InputIndex));
            break;
        case kIoSetInput * 10 + 2:
            request = flexwatch::Service(in.Server, IoText(in.Path), false);
            break;
        case kIoSetInput * 10 + 3:
            request = flexwatch::Port(0, IoText(in.Message), true);
            break;
        case kIoRemoveInput * 10 + 0:
            request = flexwatch::Condition(0, 0, 0);
            break;
        case kIoRemoveInput * 10 + 1:
        case kIoRemoveMotion * 10 + 1:
            request = flexwatch::kServiceOff;
            break;
        case kIoRemoveInput * 10 + 2:
            request = flexwatch::Port(0, "", false);
            break;
        case kIoSetMotion * 10 + 0:
            request = "/asp-get/fwcamget.asp?FwModId=0&PortId=0&FwCgiVer=0x0001";
            break;
        case kIoSetMotion * 10 + 1:
            // Bit 24 of the level is the motion detector's.
            request = flexwatch::Condition(1, 1, 16777216L);
            break;
        case kIoSetMotion * 10 + 2:
            request = flexwatch::Service(mo.Server, IoText(mo.Path), true);
            break;
        case kIoSetMotion * 10 + 3:
            request = flexwatch::Port(1, IoText(mo.Message), true);
            break;
        case kIoRemoveMotion * 10 + 0:
            request = flexwatch::Condition(0, 1, 0);
            break;
        case kIoRemoveMotion * 10 + 2:
            request = flexwatch::Port(1, "", false);
            break;
        default:
            return 1;
    }
    return 0;
}

void IoFlexwatch_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK") || IoHas(reply, "ERROR")) return IoFinish(h, kIoNoMark, 0);
    const int last = flexwatch::LastStep(h.SetupKind);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == last) return IoFinish(h, kIoDone, 0);
            return IoNext(h, h.InputStep, h.InputStep + 1);
        case kIoRemoveInput:
            if (h.InputRemoveStep == last) return IoFinish(h, kIoDone, 0);
            return IoNext(h, h.InputRemoveStep, h.InputRemoveStep + 1);
        case kIoSetMotion:
            if (h.MotionStep == 0 && IoHas(reply, "MDENABLE=0;")) return IoFinish(h, kIoMotionOff, 0);
            if (h.MotionStep == last) return IoFinish(h, kIoDone, 0);
            return IoNext(h, h.MotionStep, h.MotionStep + 1);
        case kIoRemoveMotion:
            if (h.MotionRemoveStep == last) return IoFinish(h, kIoDone, 0);
            return IoNext(h, h.MotionRemoveStep, h.MotionRemoveStep + 1);
        default:
            return IoFinish(h, kIoNoMark, 0);
    }
}

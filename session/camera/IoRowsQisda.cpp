// QISDA: two fixed notification servers of the camera, server 1 ("DI") for
// the digital input and server 0 ("MD") for motion, and the alarm switches
// that make the camera call them. Every reply must hold "200 OK". No
// SetupId (value 0).
//
// Init is TRENDnet's.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace qisda {

const char* const kInputOff = "/vb.htm?seserverindex=1&sehttpenabled=0";
const char* const kMotionOff = "/vb.htm?seserverindex=0&sehttpenabled=0";

std::string Server(int index, const char* name, std::string_view server, std::string_view path,
                   std::string_view message) {
    return FormatText(
        "/vb.htm?seserverindex=%d&sehttpservername=%s&seservertype=http&sehttpserver=http://%s/%s"
        "&sehttpenabled=1&sehttpmsg=%s",
        index, name, std::string(server).c_str(), std::string(path).c_str(), std::string(message).c_str());
}

}  // namespace qisda
}  // namespace

int IoQisda_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryStep == 0)
        request = "/paravalue.htm?seserverindex";
    else
        request =
            h.QueryKind == kIoQueryInputs ? "/paravalue.htm?exttriggerinput" : "/paravalue.htm?motionenable";
    return 0;
}

void IoQisda_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoResult(h);
    if (h.QueryStep == 0) {
        if (!IoHas(reply, "seserverindex=")) return IoResult(h);
        return IoNext(h, h.QueryStep, 1);
    }
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if (IoHas(reply, "exttriggerinput=")) {
            r.Supported = 1;
            r.InputCount = 1;
            r.TriggerModes = 2;
        }
    } else if (IoHas(reply, "motionenable=")) {
        r.Supported = 1;
    }
    IoResult(h, r);
}

int IoQisda_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput:
            request = h.InputStep == 1
                          ? qisda::Server(1, "DI", IoText(in.Server), IoText(in.Path), IoText(in.Message))
                          : "/vb.htm?alarmenable=1&extalarm=1&exttriggerinput=1";
            return 0;
        case kIoRemoveInput:
            request = qisda::kInputOff;
            return 0;
        case kIoSetMotion:
            if (h.MotionStep == 1)
                request = "/paravalue.htm?motionblock";
            else if (h.MotionStep == 2)
                request = qisda::Server(0, "MD", IoText(mo.Server), IoText(mo.Path), IoText(mo.Message));
            else
                request = "/vb.htm?alarmenable=1&motionenable=1";
            return 0;
        case kIoRemoveMotion:
            request = qisda::kMotionOff;
            return 0;
        case kIoRemoveAll:
            request = h.CleanupStep == 0 ? qisda::kMotionOff : qisda::kInputOff;
            return 0;
        default:
            return 1;
    }
}

void IoQisda_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) return IoNext(h, h.InputStep, 2);
            return IoFinish(h, kIoDone, 0);
        case kIoSetMotion:
            if (h.MotionStep == 1) {
                if (IoHas(reply, "motionblock=000")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 2);
            }
            if (h.MotionStep == 2) return IoNext(h, h.MotionStep, 3);
            return IoFinish(h, kIoDone, 0);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) return IoNext(h, h.CleanupStep, 1);
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

// TRENDnet: one HTTP trigger entry per digital input ("HTTP.GPIOTrig.<n>")
// and one for motion, each with the host, port and query the camera calls.
//
// The row counts its inputs from 1 and the camera's texts one below that,
// so a job's 0-based input n is the row's n + 1: input 0 writes
// "GPIOTrig.0" and returns SetupId 1, whose removal writes "GPIOTrig.0"
// again. A motion set-up returns 0.
//
// The Init is shared with QISDA and FitivsionV4.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace trendnet {

const char* const kParam = "/cgi/admin/param.cgi?action=";

std::string InputOff(int entry) {
    return FormatText("%supdate&group=HTTP.GPIOTrig.%d&Host=&Query=&Notify=disable", kParam, entry);
}
const char* const kMotionOff =
    "/cgi/admin/param.cgi?action=update&group=HTTP.MotionTrig&Host=&Query=&Notify=disable";

std::string Notify(const std::string& group, char (&server)[kIoServerSize], std::string_view path,
                   std::string_view message) {
    const int port = IoSplitServerPort(server);
    return FormatText("%supdate&group=%s&Host=%s&Port=%d&Query=/%s?Message=%s&Notify=enable", kParam,
                      group.c_str(), std::string(IoText(server)).c_str(), port, std::string(path).c_str(),
                      std::string(message).c_str());
}

}  // namespace trendnet
}  // namespace

int IoTrendnet_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                    IoStepNextFn next, IoStepDoneFn done) {
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 1;
    if (kind == kIoSetMotion) h.MotionStep = 1;
    if (kind == kIoRemoveAll) h.CleanupStep = 0;
    return 0;
}

int IoTrendnet_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = trendnet::kParam;
    if (h.QueryKind == kIoQueryInputs)
        request += h.QueryStep == 0 ? "alllist" : "list&group=Hardware";
    else
        request += "list&group=HTTP.MotionTrig";
    return 0;
}

void IoTrendnet_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if (h.QueryStep == 0) {
            if (!IoHas(reply, "HTTP.GPIOTrig")) return IoResult(h);
            return IoNext(h, h.QueryStep, 1);
        }
        int count = 0;
        IoReadNumberWhere(reply, "TriggerIn=", "TriggerIn=", count);
        h.InputCount = static_cast<uint16_t>(count);
        if (h.InputCount != 0) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 4;
        }
        return IoResult(h, r);
    }
    h.MotionFlag = IoHas(reply, "MotionTrig") ? 1 : 0;
    r.Supported = h.MotionFlag;
    IoResult(h, r);
}

int IoTrendnet_BuildSetup(IOSettingHandle& h, std::string& request) {
    IoInputParams& in = h.Params.input;
    IoMotionParams& mo = h.Params.motion;
    switch (h.SetupKind) {
        case kIoSetInput: {
            // The camera's number of the input: one below the row's, which is the job's + 1.
            const int entry = in.InputIndex;
            if (h.InputStep == 1)
                request = FormatText("%supdate&group=GPIO&TriggerIn%d=on", trendnet::kParam, entry);
            else
                request = trendnet::Notify(FormatText("HTTP.GPIOTrig.%d", entry), in.Server, IoText(in.Path),
                                           IoText(in.Message));
            return 0;
        }
        case kIoRemoveInput: {
            // A set-up returns its input + 1: a low byte of 0 names no entry.
            const int entry = static_cast<int>(h.Params.remove.SetupId & 0xFF) - 1;
            if (entry < 0) {
                IoFinish(h, kIoNoMark, 0);
                return 0;
            }
            request = trendnet::InputOff(entry);
            return 0;
        }
        case kIoSetMotion:
            if (h.MotionStep == 1)
                request = "/cgi/motion/md.cgi?action=list&id=0";
            else
                request = trendnet::Notify("HTTP.MotionTrig", mo.Server, IoText(mo.Path), IoText(mo.Message));
            return 0;
        case kIoRemoveMotion:
            request = trendnet::kMotionOff;
            return 0;
        case kIoRemoveAll:
            request = h.CleanupStep == 0 ? trendnet::InputOff(h.ServerIndex) : trendnet::kMotionOff;
            return 0;
        default:
            return 1;
    }
}

void IoTrendnet_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK") || IoHas(reply, "Request failed")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) return IoNext(h, h.InputStep, 2);
            return IoFinish(h, kIoDone, h.Params.input.InputIndex + 1);
        case kIoSetMotion:
            if (h.MotionStep == 1) {
                if (IoHas(reply, "enable=0")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 2);
            }
            return IoFinish(h, kIoDone, 0);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) {
                if (h.ServerIndex == h.InputCount) return IoNext(h, h.CleanupStep, 1);
                ++h.ServerIndex;
                return h.IoStepNext(h.JobToken);
            }
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

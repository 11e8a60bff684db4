// Compro: one "HttpServer" address that inputs and motion share, and event
// entries the camera names by number: 0 for motion, 5 for the first input
// and 6 for the second. Its replies end their head with a bare "\n\n".
//
// SetupId: the input for kind 1, 0 for kind 4.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace compro {

const char* const kUpdate = "/cgi-bin/admin/param.cgi?Action=Update&Group=";
const char* const kList = "/cgi-bin/view/list_param.cgi?Action=List&Group=";

std::string Address(std::string_view server, std::string_view path, std::string_view message) {
    return FormatText("%sHttpServer&Url=http://%.*s/%.*s?Message=%.*s", kUpdate,
                      static_cast<int>(server.size()), server.data(), static_cast<int>(path.size()),
                      path.data(), static_cast<int>(message.size()), message.data());
}
std::string Deletion(int event) {
    return FormatText("%sEventDel&EventID=%d", kUpdate, event);
}
// The event entry of an input: 5 for the first, 6 for any other.
int InputEvent(uint32_t setupId) {
    return setupId == 0 ? 5 : 6;
}

// The body starts after "\n\n" only.
bool BodySaysOk(std::string_view reply) {
    const std::size_t at = reply.find("\n\n");
    return at != std::string_view::npos && IoHas(reply.substr(at + 2), "OK");
}

}  // namespace compro
}  // namespace

int IoCompro_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryStep == 0)
        request = std::string(compro::kList) + "HttpServer";
    else if (h.QueryKind == kIoQueryInputs)
        request = "/cgi-bin/admin/param2.cgi?Action=List&Group=IO";
    else
        request = std::string(compro::kList) + "MotionDetect";
    return 0;
}

void IoCompro_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    if (h.QueryStep == 0) {
        if (!IoHas(reply, "EnableHTTPServer")) return IoFinish(h, kIoNoEvents, 0);
        return IoNext(h, h.QueryStep, 1);
    }
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if (!IoHas(reply, "IO")) return IoFinish(h, kIoNoEvents, 0);
        int count = 0;
        for (std::size_t at = reply.find("IO.InPort"); at != std::string_view::npos;
             at = reply.find("IO.InPort", at + 1))
            ++count;
        h.InputCount = static_cast<uint16_t>(count);
        if (count != 0) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 4;
            r.Extra = 1;
        }
    } else {
        if (!IoHas(reply, "Region:")) return IoFinish(h, kIoNoEvents, 0);
        r.Supported = 1;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoCompro_BuildSetup(IOSettingHandle& h, std::string& request) {
    using namespace compro;
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            request = h.InputStep == 0 ? Address(IoText(in.Server), IoText(in.Path), IoText(in.Message))
                                       : FormatText("%sEvent&EventTrigger=ioin%d&EventAction=httpNotify",
                                                    kUpdate, in.InputIndex);
            return 0;
        }
        case kIoRemoveInput:
            request = Deletion(InputEvent(h.Params.remove.SetupId));
            return 0;
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            if (h.MotionStep == 0) request = std::string(kList) + "MotionDetect&Region=0";
            if (h.MotionStep == 1) request = Address(IoText(mo.Server), IoText(mo.Path), IoText(mo.Message));
            if (h.MotionStep == 2)
                request =
                    std::string(kUpdate) + "Event&EventTrigger=motion_detection0&EventAction=httpNotify";
            return 0;
        }
        case kIoRemoveMotion:
            request = Deletion(0);
            return 0;
        case kIoRemoveAll:
            // Motion's entry, then the one of the input the SetupId names.
            request = Deletion(h.CleanupStep == 0 ? 0 : 5 + static_cast<int>(h.Params.remove.SetupId));
            return 0;
        default:
            return 1;
    }
}

void IoCompro_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    // Every request but motion's region read must be answered "OK".
    const bool regionRead = h.SetupKind == kIoSetMotion && h.MotionStep == 0;
    if (!regionRead && !compro::BodySaysOk(reply)) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 0) return IoNext(h, h.InputStep, 1);
            return IoFinish(h, kIoDone, h.Params.input.InputIndex);
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (IoHas(reply, "X1:0") && IoHas(reply, "Y1:0")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 1);
            }
            if (h.MotionStep == 1) return IoNext(h, h.MotionStep, 2);
            return IoFinish(h, kIoDone, 0);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) return IoNext(h, h.CleanupStep, 1);
            return IoFinish(h, kIoDone, 0);
        default:  // the removals: one request each
            return IoFinish(h, kIoDone, 0);
    }
}

// Solvitek: fixed notification events on one parameter page (15), each
// with the address the camera calls, saved by a second request (page 17).
// The inputs' event carries the states of all three inputs at once.
// Set-ups return 0; every removal switches the events off.
//
// The replies carry the camera's settings, so none of them is printed.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace solvitek {

const char* const kParams = "/goform/Parameters?Act=";
const char* const kSave = "/goform/Parameters?Act=2&Page=17";

// The event number and notification type of each input.
struct InputEvent {
    int event;
    uint32_t notiType;
};
constexpr InputEvent kInputs[] = {{2, 2048}, {4, 524288}, {8, 134217728}};

// Bytes from the least significant: 0, then the states of inputs 0, 1 and
// 2; the input set up gets its mode, the others 1. Other modes: 0.
uint32_t GpioState(int input, int mode) {
    if (mode != 1 && mode != 2 && mode != 4) return 0;
    uint32_t state = 0;
    for (int i = 0; i < 3; ++i) state |= static_cast<uint32_t>(i == input ? mode : 1) << (8 * (i + 1));
    return state;
}

std::string Address(std::string_view server, std::string_view path, std::string_view message) {
    return FormatText("http://%.*s/%.*s?Message=%.*s", static_cast<int>(server.size()), server.data(),
                      static_cast<int>(path.size()), path.data(), static_cast<int>(message.size()),
                      message.data());
}

}  // namespace solvitek
}  // namespace

int IoSolvitek_BuildQuery(IOSettingHandle& h, std::string& request) {
    request = std::string(solvitek::kParams) + (h.QueryStep == 0                ? "1&Page=15"
                                                : h.QueryKind == kIoQueryInputs ? "1&Page=20"
                                                                                : "1&Page=5");
    return 0;
}

void IoSolvitek_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (!IoHas(reply, "200 OK")) return IoResult(h, r);
    if (h.QueryStep == 0) {
        if (!IoHas(reply, "HTTPServer")) return IoResult(h, r);
        return IoNext(h, h.QueryStep, 1);
    }
    if (h.QueryKind == kIoQueryInputs) {
        int count = 0;
        if (const std::size_t at = reply.find("gpio_in_count"); at != std::string_view::npos)
            IoReadNumber(reply.substr(at), "gpio_in_count=", count);
        h.InputCount = static_cast<uint16_t>(count);
        r.Extra = 1;
        if (count > 0) {
            r.Supported = 1;
            r.InputCount = h.InputCount;
            r.TriggerModes = 7;
        }
    } else if (IoHas(reply, "Mot")) {
        r.Supported = 1;
        r.Extra = 1;
    }
    IoResult(h, r);
}

int IoSolvitek_BuildSetup(IOSettingHandle& h, std::string& request) {
    using namespace solvitek;
    switch (h.SetupKind) {
        case kIoSetInput: {
            const IoInputParams& in = h.Params.input;
            if (h.InputStep == 3) {
                request = kSave;
            } else if (in.InputIndex >= 0 && in.InputIndex < 3) {
                // Inputs past the third have no event: nothing goes out.
                const InputEvent& e = kInputs[in.InputIndex];
                request = FormatText("%s2&Page=15&Event=%d&NotiType=%u&GPIOSTATE=%u&HTTPServer=%s", kParams,
                                     e.event, e.notiType, GpioState(in.InputIndex, in.TriggerMode),
                                     Address(IoText(in.Server), IoText(in.Path), IoText(in.Message)).c_str());
            }
            return 0;
        }
        case kIoSetMotion: {
            const IoMotionParams& mo = h.Params.motion;
            if (h.MotionStep == 1) request = std::string(kParams) + "1&Page=5";
            if (h.MotionStep == 2)
                request = std::string(kParams) + "2&Page=15&Event=1&NotiType=8&HTTPServer=" +
                          Address(IoText(mo.Server), IoText(mo.Path), IoText(mo.Message));
            if (h.MotionStep == 3) request = kSave;
            return 0;
        }
        case kIoRemoveInput:
        case kIoRemoveMotion:
        case kIoRemoveAll:
            request = std::string(kParams) + "2&Page=15&Event=0";
            return 0;
        default:
            return 1;
    }
}

void IoSolvitek_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) return IoNext(h, h.InputStep, 3);
            return IoFinish(h, kIoDone, 0);
        case kIoSetMotion:
            if (h.MotionStep == 1) {
                if (IoHas(reply, "MotEn0=0")) return IoFinish(h, kIoMotionOff, 0);
                return IoNext(h, h.MotionStep, 2);
            }
            if (h.MotionStep == 2) return IoNext(h, h.MotionStep, 3);
            return IoFinish(h, kIoDone, 0);
        default:  // the removals and the clean-up: one request each
            return IoFinish(h, kIoDone, 0);
    }
}

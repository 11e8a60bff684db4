// Pixord: numbered notification servers (1 for motion, 2 and up for the
// inputs) and two fixed events, E00 for motion and E01 for the inputs, each
// written whole as the event text (a POST to the camera's event CGI). A
// removal points the server at an address that answers nothing instead of
// deleting it.
//
// SetupId: the input number for inputs, the server number 1 for motion.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace pixord {

constexpr int kInputs = 4;  // one character of the inputs pattern each
const char* const kNotify = "/cgi-bin/admin/SetHttpEventNotify.cgi";

// The fields of an event entry after its name, pattern and software input.
const char* const kEventTail[] = {
    "PreTriggerUnit=s",
    "PreTriggerInterval=1",
    "PreTriggerIntervalUnit=s",
    "PostTriggerUnit=s",
    "PostTriggerInterval=1",
    "PostTriggerIntervalUnit=s",
    "IncludeBestEffort=no",
    "Actions_A00_Type=",
    "Actions_A00_Protocol=0",
    "Actions_A00_Order=0",
    "Actions_A00_Server=0",
    "Actions_A00_Server2=0",
    "Actions_A00_EmailTo=",
    "Actions_A00_Subject=",
    "Actions_A00_Message=",
    "Actions_A00_ImagesPerMail=10",
    "FileName=image",
    "ImageURLSettingsEnabled=no",
    "Actions_A01_Type=",
    "Actions_A01_Protocol=",
    "Actions_A01_Order=1",
    "Actions_A01_Server=",
    "Actions_A01_Output1=0",
    "Actions_A01_Duration1=1",
    "Actions_A01_Unit1=s",
    "Actions_A02_Type=",
    "Actions_A02_Protocol=",
    "Actions_A02_Order=1",
    "Actions_A02_EmailTo=",
    "Actions_A02_Subject=",
    "Actions_A02_Message=",
    "Actions_A03_Type=",
    "Actions_A03_Protocol=",
    "Actions_A03_Order=1",
    "Actions_A03_Server=0",
    "Actions_A03_CustomParams=",
    "Actions_A03_Message=",
    "Actions_A04_Type=",
    "Actions_A04_Protocol=",
    "Actions_A04_Order=1",
    "Actions_A04_Server=0.0.0.0",
    "Actions_A04_Port=0",
    "Actions_A04_Message=",
    "Actions_A04_Count=0",
};

// The event text: "add" or "update" of the event entry E00 or E01.
std::string EventText(const char* verb, const char* event, const char* name, const std::string& pattern,
                      const char* swInput) {
    const std::string fields[] = {
        "Type=T",
        std::string("Name=") + name,
        "Priority=1",
        "Active=no",
        "MinimumTriggerInterval=00:00:03",
        "TimeLapse=00:01:00",
        "Enabled=yes",
        "Weekdays=1000000",
        "Starttime=00:00:00",
        "Duration=000:00:00",
        "Periodic=no",
        "HWInputs=" + pattern,
        std::string("SWInput=") + swInput,
    };
    std::string text = std::string("/cgi-bin/admin/sm.cgi$actions=") + verb;
    for (const std::string& f : fields) AppendFormat(text, "&Event_%s_%s", event, f.c_str());
    for (const char* f : kEventTail) AppendFormat(text, "&Event_%s_%s", event, f);
    return text;
}

// The input's character: its condition as the camera counts it.
char ModeChar(int mode) {
    return mode == 1 ? '0' : mode == 2 ? '1' : '2';
}

bool Expressible(const IoInputParams& in) {
    return in.InputIndex >= 0 && in.InputIndex < kInputs &&
           (in.TriggerMode == 1 || in.TriggerMode == 2 || in.TriggerMode == 4);
}

std::string InputServer(int server, int input, const std::string& url) {
    return FormatText("%s?server_i%d_name=DI%d_Server&server_i%d_type=http&server_i%d_http_url=%s", kNotify,
                      server, input, server, server, url.c_str());
}
std::string MotionServer(int server, const std::string& url) {
    return FormatText("%s?server_i%d_name=MotionServer&server_i%d_type=http&server_i%d_http_url=%s", kNotify,
                      server, server, server, url.c_str());
}
std::string Url(std::string_view server, std::string_view path, std::string_view message) {
    return FormatText("%s/%s?Message=%s", std::string(server).c_str(), std::string(path).c_str(),
                      std::string(message).c_str());
}
const char* const kNowhere = "0.0.0.0:80/ET.cgi?Message=";

}  // namespace pixord
}  // namespace

int IoPixord_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                  IoStepNextFn next, IoStepDoneFn done) {
    if (kind != kIoSetInput && kind != kIoRemoveInput && kind != kIoSetMotion && kind != kIoRemoveMotion)
        return 1;
    IoInit_Common(token, h, kind, query, params, next, done);
    if (kind == kIoSetInput) h.InputStep = 1;
    if (kind == kIoSetMotion) {
        h.ju32HttpServerNumber = 1;
        h.MotionStep = 0;
    }
    if (kind == kIoRemoveMotion) h.ju32HttpServerNumber = 1;
    return 0;
}

int IoPixord_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryKind == kIoQueryInputs) {
        request = h.QueryStep == 0 ? "/cgi-bin/admin/gpiostatus.cgi"
                                   : "/cgi-bin/admin/param.cgi?action=listgroup&GPIO";
        return 0;
    }
    switch (h.QueryStep) {
        case 0:
            request =
                "/cgi-bin/admin/sm.cgi?actions=update&Event.NbrOfEvents=0,1&Event_IncludePreTrigger=no"
                "&Event_PreTriggerSize=1&Event_IncludePostTrigger=no&Event_PostTriggerSize=1";
            break;
        case 1:
            request = "/cgi-bin/admin/param.cgi?action=listgroup&Event.E00";
            break;
        case 2:
            request = pixord::EventText("add", "E00", "NewEvent_MD", "xxxx", "M:/");
            break;
        case 3:
            request = "/cgi-bin/admin/param.cgi?action=listgroup&Event.E01";
            break;
        case 4:
            request = pixord::EventText("add", "E01", "NewEvent_DI", "xxxx", "");
            break;
        default:
            request = "/cgi-bin/admin/param.cgi?action=listgroup&Motion";
            break;
    }
    return 0;
}

void IoPixord_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        if (h.QueryStep == 0) {
            for (std::size_t at = reply.find("Input.I"); at != std::string_view::npos;
                 at = reply.find("Input.I", at + 1))
                ++h.InputCount;
            return IoNext(h, h.QueryStep, 1);
        }
        if (h.InputCount != 0 && IoHas(reply, FormatText("GPIO%dDetection", h.InputCount))) r.Supported = 1;
        r.InputCount = h.InputCount;
        r.TriggerModes = 7;
        return IoResult(h, r);
    }
    // The events the set-ups update are made where the camera lacks them.
    switch (h.QueryStep) {
        case 0:
            return IoNext(h, h.QueryStep, 1);
        case 1:
            return IoNext(h, h.QueryStep, IoHas(reply, "Event.E00") ? 3 : 2);
        case 2:
            return IoNext(h, h.QueryStep, 3);
        case 3:
            return IoNext(h, h.QueryStep, IoHas(reply, "Event.E01") ? 5 : 4);
        case 4:
            return IoNext(h, h.QueryStep, 5);
        default:
            r.Supported = IoHas(reply, "MotionDetection.Server") ? 1 : 0;
            return IoResult(h, r);
    }
}

int IoPixord_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    const int id = static_cast<int>(h.Params.remove.SetupId);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) {
                if (!pixord::Expressible(in)) {
                    IoFinish(h, kIoNoMark, 0);
                    return 0;
                }
                std::string pattern = "xxxx";
                pattern[static_cast<std::size_t>(in.InputIndex)] = pixord::ModeChar(in.TriggerMode);
                request = pixord::EventText("update", "E01", "NewEvent_DI", pattern, "");
            } else {
                request =
                    pixord::InputServer(in.InputIndex + 2, in.InputIndex + 1,
                                        pixord::Url(IoText(in.Server), IoText(in.Path), IoText(in.Message)));
            }
            return 0;
        case kIoRemoveInput:
            request = pixord::InputServer(id + 2, id + 1, pixord::kNowhere);
            return 0;
        case kIoSetMotion: {
            const int server = static_cast<int>(h.ju32HttpServerNumber);
            if (h.MotionStep == 0) request = "/cgi-bin/admin/param.cgi?action=listgroup&Motion";
            if (h.MotionStep == 1)
                request = pixord::MotionServer(
                    server, pixord::Url(IoText(mo.Server), IoText(mo.Path), IoText(mo.Message)));
            if (h.MotionStep == 3)
                request = pixord::EventText("update", "E00", "NewEvent_MD", "xxxx", "M0:/");
            return 0;
        }
        case kIoRemoveMotion:
            h.ju32HttpServerNumber = h.Params.remove.SetupId;
            request = pixord::MotionServer(id, pixord::kNowhere);
            return 0;
        default:
            return 1;
    }
}

void IoPixord_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (!IoHas(reply, "200 OK")) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
            if (h.InputStep == 1) return IoNext(h, h.InputStep, 2);
            return IoFinish(h, kIoDone, h.Params.input.InputIndex);
        case kIoSetMotion:
            if (h.MotionStep == 0) {
                if (!IoHas(reply, "Motion.M00")) {
                    h.MotionWindow = kIoMotionOff;
                    h.ji32EventNumber = kIoMotionOff;
                    return IoFinish(h, kIoMotionOff, 0);
                }
                h.MotionWindow = 0;
                return IoNext(h, h.MotionStep, 1);
            }
            if (h.MotionStep == 1) return IoNext(h, h.MotionStep, 3);
            return IoFinish(h, kIoDone, static_cast<int>(h.ju32HttpServerNumber));
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

// ACTi: encoder commands that write, in one request per source, the
// notification server of the camera's event slot (1 motion, 2 the digital
// input), the response command and the event configuration. Every request
// carries "<u>" and "<w>", which the engine replaces with the camera's user
// name and password before it sends the request. Set-ups return 1; the
// removals do not read it.
//
// Init is Canon's.
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace acti {

constexpr std::size_t kHostMax = 15;
constexpr std::size_t kPortMax = 5;

const char* const kEncoder = "/cgi-bin/encoder?USER=<u>&PWD=<w>&";
const char* const kInputOff =
    "/cgi-bin/"
    "encoder?USER=<u>&PWD=<w>&EVENT_CONFIG=2,0,1234567,00:00,24:00,SCH,CMD2&HTTP_SERVER=2,0,,80,,,10";
const char* const kMotionOff =
    "/cgi-bin/"
    "encoder?USER=<u>&PWD=<w>&EVENT_CONFIG=1,0,1234567,00:00,24:00,SCH,CMD1&HTTP_SERVER=1,0,,80,,,10";

bool Failed(std::string_view reply) {
    return IoHas(reply, "Error:") || IoHas(reply, "ERROR:");
}

// The host and port text of `Server`, or false when either is longer than
// the camera's field (refused, never cut).
bool HostAndPort(std::string_view server, std::string& host, std::string& port) {
    const std::size_t colon = server.find(':');
    host = std::string(server.substr(0, colon));
    port = colon == std::string_view::npos ? "80" : std::string(server.substr(colon + 1));
    return host.size() <= kHostMax && port.size() <= kPortMax;
}

// The slot's server, response command and the part that names the source.
std::string SetText(int slot, std::string_view server, std::string_view path, std::string_view message,
                    const std::string& source, bool& ok) {
    std::string host, port;
    ok = HostAndPort(server, host, port);
    const std::string p(path), m(message);
    return FormatText("%sHTTP_SERVER=%d,1,%s,%s,,,10&EVENT_RSPCMD%d=%d,/%s?Message=%s,/%s?Message=%s&%s",
                      kEncoder, slot, host.c_str(), port.c_str(), slot, slot, p.c_str(), m.c_str(), p.c_str(),
                      m.c_str(), source.c_str());
}

}  // namespace acti
}  // namespace

int IoActi_BuildQuery(IOSettingHandle& h, std::string& request) {
    if (h.QueryStep == 0)
        request = std::string(acti::kEncoder) + "HTTP_SERVER";
    else if (h.QueryKind == kIoQueryInputs)
        request = "/cgi-bin/system?USER=<u>&PWD=<w>&SYSTEM_INFO";
    else
        request = std::string(acti::kEncoder) + "MOTION_ENABLED";
    return 0;
}

void IoActi_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    if (h.QueryStep == 0) {
        // A camera without the encoder command: a result with no field set, its kind neither.
        if (acti::Failed(reply)) {
            const IoQueryResult none{};
            return h.IoStepDone(h.JobToken, kIoDone, 0, &none);
        }
        return IoNext(h, h.QueryStep, 1);
    }
    IoQueryResult r;
    if (h.QueryKind == kIoQueryInputs) {
        r.TriggerModes = 3;
        int count = 0;
        IoReadNumberWhere(reply, "DI = ", "DI = ", count);
        if (count > 0) {
            h.InputCount = static_cast<uint16_t>(count);
            r.Supported = 1;
            r.InputCount = h.InputCount;
        }
    } else if (IoHas(reply, "MOTION_ENABLED=")) {
        r.Supported = 1;
    }
    IoResult(h, r);
}

int IoActi_BuildSetup(IOSettingHandle& h, std::string& request) {
    const IoInputParams& in = h.Params.input;
    const IoMotionParams& mo = h.Params.motion;
    bool ok = true;
    switch (h.SetupKind) {
        case kIoSetInput: {
            const int n = in.InputIndex + 1;
            const int level = in.TriggerMode == 2 ? 1 : 0;
            request = acti::SetText(
                2, IoText(in.Server), IoText(in.Path), IoText(in.Message),
                FormatText("EVENT_DI%d=%d,1&EVENT_CONFIG=2,1,1234567,00:00,24:00,DI%d,CMD2", n, level, n),
                ok);
            break;
        }
        case kIoRemoveInput:
            request = acti::kInputOff;
            break;
        case kIoSetMotion:
            request = acti::SetText(1, IoText(mo.Server), IoText(mo.Path), IoText(mo.Message),
                                    "MOTION_ENABLED=1&EVENT_CONFIG=1,1,1234567,00:00,24:00,MD1,CMD1", ok);
            break;
        case kIoRemoveMotion:
            request = acti::kMotionOff;
            break;
        case kIoRemoveAll:
            request = h.CleanupStep == 0 ? acti::kInputOff : acti::kMotionOff;
            break;
        default:
            return 1;
    }
    if (!ok) {
        request.clear();
        IoFinish(h, kIoNoMark, 0);
    }
    return 0;
}

void IoActi_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    if (acti::Failed(reply)) return IoFinish(h, kIoNoMark, 0);
    switch (h.SetupKind) {
        case kIoSetInput:
        case kIoSetMotion:
            return IoFinish(h, kIoDone, 1);
        case kIoRemoveAll:
            if (h.CleanupStep == 0) return IoNext(h, h.CleanupStep, 1);
            return IoFinish(h, kIoDone, 0);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

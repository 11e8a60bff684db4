// NTIC: up to three notification servers each for the inputs and for
// motion, registered by address; the camera answers with the number it gave
// the server. Refreshing looks for the server that already points at the
// address and sends it a keep-alive, or registers the address anew.
//
// SetupId: the camera's server number (reported with status 1).
#include <string>

#include "core/TextFormat.h"
#include "session/camera/IoBrands.h"

namespace {
namespace ntic {

constexpr int kDoneRegistered = 1;
constexpr uint16_t kServers = 3;
constexpr uint16_t kCleanupSteps = 6;  // the input servers 1-3, then the motion servers 1-3
const char* const kInputCgi = "/cgi-bin/InputTriggerHttpNotify.cgi";
const char* const kMotionCgi = "/cgi-bin/MotionDetectionHttpNotify.cgi";

std::string Register(std::string_view server, std::string_view path) {
    return FormatText("%s?HttpUrl=http://%s/%s", kInputCgi, std::string(server).c_str(),
                      std::string(path).c_str());
}

// The registration's reply names the server the camera made.
void Registered(IOSettingHandle& h, std::string_view reply) {
    const std::size_t at = reply.find("Http Server ID");
    int number = 0;
    if (at == std::string_view::npos || !IoReadNumber(reply.substr(at), "Http Server ID:", number))
        return IoFinish(h, kIoNoMark, 0);
    h.ju32HttpServerNumber = static_cast<uint32_t>(number);
    IoFinish(h, kDoneRegistered, number);
}

// Whether the server entry in the reply calls the job's address. The camera
// keeps the default port out of the address it stores.
bool CallsAddress(const IOSettingHandle& h, std::string_view reply) {
    const std::size_t at = reply.find("HttpUrl:");
    if (at == std::string_view::npos || at + 9 > reply.size()) return false;
    std::string_view server = IoText(h.Params.motion.Server);
    if (const std::size_t colon = server.find(':');
        colon != std::string_view::npos && server.substr(colon) == ":80")
        server = server.substr(0, colon);
    const std::string wanted =
        "http://" + std::string(server) + "/" + std::string(IoText(h.Params.motion.Path));
    return reply.substr(at + 9).substr(0, wanted.size()) == wanted;
}

}  // namespace ntic
}  // namespace

int IoNtic_Init(IoJobToken token, IOSettingHandle& h, int kind, int query, const IoSetupParams& params,
                IoStepNextFn next, IoStepDoneFn done) {
    IoInit_Common(token, h, kind, query, params, next, done);
    h.CleanupStep = 1;
    h.ServerScanIndex = 1;
    return 0;
}

int IoNtic_BuildQuery(IOSettingHandle& h, std::string& request) {
    request =
        FormatText("%s?KeepAlive=1", h.QueryKind == kIoQueryInputs ? ntic::kInputCgi : ntic::kMotionCgi);
    return 0;
}

void IoNtic_ParseQuery(IOSettingHandle& h, std::string_view reply) {
    IoQueryResult r;
    if (IoHas(reply, "200 OK")) {
        r.Supported = 1;
        if (h.QueryKind == kIoQueryInputs) {
            h.InputCount = 2;
            r.InputCount = h.InputCount;
            r.TriggerModes = 2;
        }
    }
    IoResult(h, r);
}

int IoNtic_BuildSetup(IOSettingHandle& h, std::string& request) {
    const int id = static_cast<int>(h.Params.remove.SetupId);
    switch (h.SetupKind) {
        case kIoSetInput:
            request = ntic::Register(IoText(h.Params.input.Server), IoText(h.Params.input.Path));
            return 0;
        case kIoSetMotion:
            // The camera registers motion addresses on the inputs' CGI as well.
            request = ntic::Register(IoText(h.Params.motion.Server), IoText(h.Params.motion.Path));
            return 0;
        case kIoRemoveInput:
            request = FormatText("%s?Remove=%d", ntic::kInputCgi, id);
            return 0;
        case kIoRemoveMotion:
            request = FormatText("%s?Remove=%d", ntic::kMotionCgi, id);
            return 0;
        case kIoRemoveAll:
            request = h.CleanupStep <= ntic::kServers
                          ? FormatText("%s?Remove=%d", ntic::kInputCgi, h.CleanupStep)
                          : FormatText("%s?Remove=%d", ntic::kMotionCgi, h.CleanupStep - ntic::kServers);
            return 0;
        case kIoRefreshServer:
            if (h.ServerScanIndex <= ntic::kServers)
                request = FormatText("%s?HttpServer=%d", ntic::kInputCgi, h.ServerScanIndex);
            else if (h.ju32HttpServerNumber != 0)
                request =
                    FormatText("%s?KeepAlive=%d", ntic::kInputCgi, static_cast<int>(h.ju32HttpServerNumber));
            else
                request = ntic::Register(IoText(h.Params.motion.Server), IoText(h.Params.motion.Path));
            return 0;
        default:
            return 1;
    }
}

void IoNtic_ParseSetup(IOSettingHandle& h, std::string_view reply) {
    switch (h.SetupKind) {
        case kIoSetInput:
        case kIoSetMotion:
            return ntic::Registered(h, reply);
        case kIoRemoveAll:
            if (h.CleanupStep < ntic::kCleanupSteps) return IoNext(h, h.CleanupStep, h.CleanupStep + 1);
            return IoFinish(h, kIoDone, 0);
        case kIoRefreshServer:
            if (h.ServerScanIndex > ntic::kServers) return IoFinish(h, kIoDone, 0);
            if (ntic::CallsAddress(h, reply)) {
                h.ju32HttpServerNumber = h.ServerScanIndex;
                return IoNext(h, h.ServerScanIndex, ntic::kServers + 1);
            }
            return IoNext(h, h.ServerScanIndex, h.ServerScanIndex + 1);
        default:
            return IoFinish(h, kIoDone, 0);
    }
}

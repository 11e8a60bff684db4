#include "setup/recorders/RecorderDeviceErrors.h"

#include "common/command/DeviceRequestRunner.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

namespace RecorderDeviceErrors {

namespace {
constexpr int32_t kControlFailed = -161;  // the device command control's "failed"
}  // namespace

int32_t CodeOf(const DeviceReply& r) {
    if (r.code < 0) return r.code;
    switch (r.outcome) {
        case DeviceOutcome::Unauthorised:
            return DeviceRequestRunner::kStatusUnauthorised;
        case DeviceOutcome::TimedOut:
            return DeviceRequestRunner::kStatusTimedOut;
        default:
            return kControlFailed;
    }
}

std::string DetectionErrorLine(const std::string& errorText, const std::string& address, int32_t port) {
    return Module_PublicFunction::GetLangText(608) + "ERR : " + errorText + "  IP:" + address +
           "Port:" + std::to_string(port);
}

}  // namespace RecorderDeviceErrors

// What the recorder list's flows tell the operator and log when a device
// request ends without a usable reply.
#pragma once

#include <cstdint>
#include <string>

#include "common/command/DeviceRequest.h"

namespace RecorderDeviceErrors {

// The device error code of a request that ended without a reply: the
// control's own status, else the one its outcome stands for (refused by
// the account, timed out, failed).
int32_t CodeOf(const DeviceReply& reply);

// The message of a device-error log line: text 608, "ERR : ", the error
// text, "  IP:", the address, "Port:" and the port, run together.
std::string DetectionErrorLine(const std::string& errorText, const std::string& address, int32_t port);

}  // namespace RecorderDeviceErrors

// The two recorder families, told apart by the device type alone (compared
// exactly, case-sensitive): the plain family "Zelm" and "Zelm300", driven by
// CGI paths and group commands, and the Vorn family "CaddowVorn" and
// "Zelm740", driven by XML commands and sessions. Any other type belongs to
// neither.
#pragma once

#include <cstdint>
#include <string_view>

enum class DeviceFamily : uint8_t { Plain, Vorn, None };

inline DeviceFamily DeviceFamilyOf(std::string_view deviceType) {
    if (deviceType == "Zelm" || deviceType == "Zelm300") return DeviceFamily::Plain;
    if (deviceType == "CaddowVorn" || deviceType == "Zelm740") return DeviceFamily::Vorn;
    return DeviceFamily::None;
}

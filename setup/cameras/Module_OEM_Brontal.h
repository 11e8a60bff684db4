// The recorder model codes that tell a reported device type apart
// (Module_PublicFunction_DeviceType.h reads them). The codes are fixed; the
// lists hold them from the program's start, so a type is mapped even before
// the start-up has run InitDeviceTypeLists.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace Module_OEM_Brontal {

// A reported type that contains one of these is a plain-family recorder.
inline constexpr std::array<const char*, 1> kZelmModelCodes = {"Zelm3"};
// A reported type that contains one of these is a "Zelm740".
inline constexpr std::array<const char*, 2> kZelm740ModelCodes = {"Zelm7", "Zelm4"};

// Sets both lists to their codes, replacing what they held (called once by
// the setup program's start-up; a second call changes nothing).
void InitDeviceTypeLists();

}  // namespace Module_OEM_Brontal

// The codes of kZelmModelCodes and kZelm740ModelCodes, in that order.
extern std::vector<std::string> g_ZelmModelList;
extern std::vector<std::string> g_Zelm740ModelList;

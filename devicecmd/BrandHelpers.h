// Fixed helpers for particular brands and uses around the template engine:
// the pan-tilt target point of a picture, Pelco-D messages inside CGI
// parameters, the PTZ conversions of brands 4, 9 and 21 and the reply
// helpers of brands 20 and 35 (rows of the group conversion table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "devicecmd/GroupContext.h"
#include "devicecmd/GroupProcessing.h"

namespace tamblet {

// The point a pan-tilt step of `direction` (0-8) at `speed` aims at, in a
// picture of `resolution` ("%dx%d"). → 0; -1 no resolution; -2 direction
// outside 0-8 (x and y left as they were).
int CGI_TargetPoint(std::string_view mode, std::string_view target, std::string_view resolution,
                    int32_t direction, int32_t speed, int32_t& x, int32_t& y);

// The 7-byte Pelco-D message as 14 upper-case hexadecimal characters
// (commaSeparated: seven pairs joined by ","). "" for an unknown type.
std::string CGI_PelcoD(int address, int type, int data, int direction = 0, bool commaSeparated = false);

// The conversions of Part "stream-setting texts, PTZ codes and reply
// helpers": group 6 writes of brands 4, 9, 21; reads of brand 20 group 10
// and brand 35 group 5.
extern const GroupConversionRow kBrandHelperRows[];
extern const int kBrandHelperRowCount;

}  // namespace tamblet

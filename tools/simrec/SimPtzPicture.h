// The live picture of a simulated PTZ camera set up with
// `picture=position`: a horizon with a compass scale that the pan and tilt
// shift and the zoom spreads, with the position and the preset reached
// burned in at the top, so an operator sees the camera move.
#pragma once

#include "tools/simrec/SimPtz.h"

#include <cstdint>
#include <string>
#include <vector>

namespace simrec {

// The burned-in lines: "CH 05 PAN +030.0 TILT -10.0 ZOOM 2.0X", then
// "PRESET 2 ROAD" while a preset is reached (names in capitals).
std::vector<std::string> PtzPictureText(uint16_t channel, const PtzPosition& at);

// A baseline JPEG (4:2:0) of width x height (even numbers); empty when it
// cannot be made.
std::vector<uint8_t> DrawPtzPicture(uint16_t channel, const PtzPosition& at, int width, int height);

}  // namespace simrec

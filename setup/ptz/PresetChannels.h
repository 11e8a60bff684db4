// The PTZ channels a recorder offers on the preset page's two tabs: those
// with a camera address and the PTZ mark, and, on every device type but the
// plain "Zelm", only those that also report absolute positioning or
// settable presets. Each item is the channel number, ":" and its name, in
// channel order.
#pragma once

#include <vector>

#include "setup/ptz/PresetPageLogic.h"

std::vector<PresetPageLogic::Item> PresetChannels(const ZelmInfo& z, const VornInfo& v);

// The monitor table from the display: Qt's screens in virtual-desktop
// coordinates, in the order Qt lists them (the primary screen first).
#pragma once

#include "common/runtime/Module_GetMonitorInfo.h"

#include <vector>

namespace Module_GetMonitorInfo {

// The screens' rectangles (right and bottom exclusive).
std::vector<MonitorRect> ScreenRects();

// The start-up's step: fills g_MonitorCount and g_MonitorInfo once.
void LoadMonitorTable();

// Makes clsOSInfo::GetScreenCount report the current number of screens.
void InstallScreenCounter();

}  // namespace Module_GetMonitorInfo

// The recorder chosen in the main viewer's status grid, whose channel states
// the viewer's "/camstatus.cgi" answers and event intake write
// (common/command/ChannelStatusStore keeps the states and their rules).
#pragma once

#include <cstdint>

// The number (1..16) of the recorder last chosen in the main viewer's
// recorder status grid; 0 until one is chosen. The grid's click writes it.
extern int16_t g_iSelectedZelmNo;
// The same number under the name the event intake knows it by.
inline int16_t& g_SelectedZelm = g_iSelectedZelmNo;

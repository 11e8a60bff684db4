// State the main client's windows share beside the main viewer: which main
// windows are open, the channels under manual recording from the live tiles,
// and the recorder chosen in the main viewer's status grid.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// One flag per main window (-1 open, 0 not): each window sets its own entry
// in its load and clears it in its unload; the screen lock and the other
// windows read them.
enum FormOpenIndex : uint8_t {
    kFormOpenMainViewer = 0,
    kFormOpenEventMonitor = 1,
    kFormOpenEMapMonitor = 2,
    kFormOpenPlayBack = 3,
    kFormOpenConsole = 4,
};
extern std::array<int16_t, 6> g_bFormOpen;

// Per recorder index: the 1-based numbers of the channels under manual
// recording started from the live tiles, joined by ","; empty for none
// (other parts of the main viewer call it g_sManualRecCH).
extern std::array<std::string, 16> g_ManualRecList;

// The number (1 to 16) of the recorder last chosen in the main viewer's
// recorder status grid; 0 until one is chosen (defined beside the channel
// states it selects, client/events/ChannelStatus).
extern int16_t g_iSelectedZelmNo;

// Which monitor each window opens on: table ScreenLayout (one row), loaded
// once at start-up and fitted to the monitors the workstation has now.
// Monitor numbers count from 1 (monitor k is entry k - 1 of g_MonitorInfo).
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"

#include <cstdint>
#include <vector>

extern int16_t g_ScreenMainViewer;
extern int16_t g_ScreenEventMonitor;
extern int16_t g_ScreenEMapView;
extern int16_t g_ScreenPlayBack;
extern int16_t g_ScreenConsole;
// Element i: the monitor of full-screen window i; one per monitor.
extern std::vector<int16_t> g_ScreenFullScreen;
// Element w: the monitor of video wall w, -1 when the wall is not used; one
// per monitor after the first, at most four (a single element 0 with one
// monitor).
extern std::vector<int16_t> g_ScreenVideoWall;
// -1 when the last load had to move a window off a monitor that is missing.
extern int16_t g_ScreenLayoutChanged;

// The connection state of the 64 panes of one full-screen window, kept by
// the full-screen windows.
struct FullScreenTileState {
    PerChannel<int32_t> TileChannel{};    // GlobalChannel to connect; -1 none
    PerChannel<int16_t> TileConnected{};  // -1 once the pane is finished
    PerChannel<int16_t> TileAttempts{};
};

// The connection table of one video wall's window, kept by the wall windows
// and the console.
struct WallTileInfo {
    PerChannel<int32_t> lChannel{};     // GlobalChannel the pane is to show; -1 none
    PerChannel<int32_t> lConnectRet{};  // result of the pane's last connect
    PerChannel<int16_t> bConnected{};
};

// Sized (and cleared) by GetScreenLayout to the bounds of g_ScreenFullScreen
// and g_ScreenVideoWall.
extern std::vector<FullScreenTileState> g_FullScreenTileState;
extern std::vector<WallTileInfo> g_VideoWallTileState;

namespace Module_DB_Access {

// Full-screen windows of this station: one per monitor (at least one).
int FullScreenWindowCount();

// Loads ScreenLayout into the globals above and fits them to g_MonitorCount:
// a window monitor above the count becomes 1, a full-screen monitor above it
// the window's own monitor, a wall monitor above it -1; each such change
// sets g_ScreenLayoutChanged. Failures are logged under
// "Module_DB_Access - GetScreenLayout" and the load goes on.
void GetScreenLayout();

// Writes the monitors of the windows, the full-screen list and the wall
// list (decimal numbers joined by ",") into the first row of ScreenLayout,
// adding it when the table has none. True when written; a failure is
// logged under "Module_DB_Access - SaveScreenLayout" and changes nothing.
bool SaveScreenLayout();
// The same inside the caller's Transaction; throws on a failure.
void SaveScreenLayoutWithin();

}  // namespace Module_DB_Access

// Per-user settings of the full-screen windows (table FullScreen, one row
// per user and window) and of the video walls (table VideoWall, one row per
// user and wall monitor). Channels are GlobalChannel values, -1 an empty
// cell; the stored cell lists hold 64 items joined by ",".
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"

#include <cstdint>
#include <string>
#include <vector>

struct FullScreenInfo {
    int16_t iSplit = 0;
    PerChannel<int32_t> Channel{};
    PerChannel<int16_t> OSD_Size{};   // 0 small, 1 medium, 2 large
    PerChannel<int16_t> OSD_Color{};  // 0 red, 1 yellow, 2 green, 3 cyan, 4 blue, 5 magenta, 6 white
};

struct VideoWallInfo {
    int16_t bChanged = 0;  // -1: the wall has a monitor but no stored row yet
    int16_t iVideoWallPosition = 0;
    int16_t iSplit = 0;
    std::string sSEQPatternList;
    int16_t iLastSplit = 0;
    PerChannel<int32_t> Channel{};
    PerChannel<int16_t> OSD_Display{};
    PerChannel<int16_t> OSD_Size{};
    PerChannel<int16_t> OSD_Color{};
    int16_t iDS_DisplayMode = 0;     // 0 fixed display, 1 pattern sequence
    int16_t iDS_FixDisplayMode = 0;  // 0 split iSplit, 1 pattern sDS_Pattern, 2 last layout
    std::string sDS_Pattern;
};

// Element i: full-screen window i (one per monitor).
extern std::vector<FullScreenInfo> g_FullScreenInfo;
// Element w: wall w, the same index as g_ScreenVideoWall.
extern std::vector<VideoWallInfo> g_VideoWallInfo;

namespace Module_DB_Access {

// The settings of a window or wall without a stored row.
FullScreenInfo DefaultFullScreen();
VideoWallInfo DefaultVideoWall(int16_t wallIndex);

// Re-creates g_FullScreenInfo, one record per monitor, from the login
// user's rows (or the defaults). Adds no rows. Failures are logged under
// "Module_DB_Access - GetFullScreen" and the load goes on.
void GetFullScreen();

// Writes g_FullScreenInfo(FullscreenIndex) into the login user's row of
// that window, adding it when there is none.
void SaveFullScreen(int16_t FullscreenIndex);

// Re-creates g_VideoWallInfo, one record per wall (up to four, one per
// monitor after the first), from the login user's rows for each wall's
// monitor; a wall with a monitor but no row gets the defaults and bChanged.
void GetVideoWall();

// Writes wall WallIndex into the login user's row of its monitor, adding it
// when there is none. With SaveLayout the layout goes too: iLastSplit (with
// UseLastSplit) or iSplit, and the channels. iVideoWallPosition is never
// written. True when written; a failure is logged under
// "Module_DB_Access - SaveVideoWall" and changes nothing.
bool SaveVideoWall(int16_t WallIndex, int16_t UseLastSplit, int16_t SaveLayout);

}  // namespace Module_DB_Access

// Values the start-up window fixes or sizes once for the whole main client:
// the recorders' time-zone offsets, the stream-id plan every window follows
// when it hands a tile to the streaming control, and the per-monitor and
// per-wall state of the full-screen and video-wall windows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Offsets from UTC in hours, indexed by a recorder's time-zone number - 1
// (numbers 1 to 51).
inline constexpr std::array<double, 51> g_TimeZoneOffsetTable = {
    -14, -13, -12, -11, -10, -9,  -8,  -7, -6, -5, -5,   -4,  -4, -4,  -3.5, -3,  -2,
    -1,  0,   1,   2,   2,   2,   2,   2,  2,  3,  3,    3.5, 4,  4.5, 5,    5.5, 5.75,
    6,   6.5, 7,   8,   9,   9.5, 9.5, 10, 10, 11, 11.5, 12,  12, 12,  12,   13,  13.75};

// The stream ids: a live tile uses its GlobalChannel (0 .. g_LiveChannelMax);
// an event picture g_EventSnapshotBase + GlobalChannel; an e-map pane
// g_EMapChannelBase + pane; the event monitor g_EventMonitorChannel for its
// playback and the next id for its live stream; a playback tile
// g_PlayBackChannelBase + the channel number it shows (1 to 64); a pop-up
// pane g_PopupChannelBase + pane.
inline constexpr int32_t g_LiveChannelMax = 1023;
inline constexpr int32_t g_EventSnapshotBase = 1024;
inline constexpr int32_t g_EMapChannelBase = 2047;
inline constexpr int32_t g_EventMonitorChannel = g_EMapChannelBase + 64;
inline constexpr int32_t g_PlayBackChannelBase = g_EventMonitorChannel + 2;
inline constexpr int32_t g_PopupChannelBase = g_PlayBackChannelBase + 64;

// One entry per monitor: whether its full-screen window shows, and the
// sequence kind running there (0 none, 1 by channel, 2 by recorder, 3 by
// pattern).
extern std::vector<int16_t> g_FullScreenOpen;
extern std::vector<int16_t> g_FullScreenSEQMode;

// One entry per video wall (monitors - 1, at most 4; none with a single
// monitor): whether its window shows, whether it is held out of the wall
// sequence, the next pattern of its sequence, and the layout saved while
// the sequence runs.
extern std::vector<int16_t> g_VideoWallOpen;
extern std::vector<int16_t> g_WallSEQFlag;
extern std::vector<int16_t> g_WallSEQPos;
extern std::vector<int16_t> g_WallSavedSplit;
extern std::vector<std::string> g_WallSavedChannels;

// Transfers in progress per notification queue (mail, FTP upload, alert)
// and one more entry.
extern std::array<int16_t, 4> g_SenderBusyCount;

namespace StartupGlobals {

// Video walls of a station with `monitors` monitors.
int16_t VideoWallCount(int16_t monitors);

// Sizes the per-monitor and per-wall state to `monitors` monitors, every
// entry cleared.
void SizeWindowState(int16_t monitors);

}  // namespace StartupGlobals

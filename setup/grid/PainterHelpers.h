// What the painters of Module_GridProcess share: the numbers of the setup
// window's picture lists, the colours its grids repeat, and the few steps
// every painter takes (a grid emptied before it is laid out again, a node
// added or its refusal logged, a recorder's channel count read safely).
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/grid/GridSpec.h"
#include "setup/grid/Module_PublicFunction_Grid.h"
#include "setup/grid/TreeSpec.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace SetupPicture {

// DeviceImgList, the recorder trees' pictures.
inline constexpr int16_t kRecorder = 2;
inline constexpr int16_t kVornRecorder = 3;  // a recorder of the "CaddowVorn" type
inline constexpr int16_t kChannel = 4;
// The screen-assignment tree's: its top node, a screen (the Vorn-type
// recorder's picture, which the list shares with it) and what a screen
// shows, a window or a video wall.
inline constexpr int16_t kScreenLayout = 1;
inline constexpr int16_t kScreen = 3;
inline constexpr int16_t kAssigned = 7;

// imglstIcon, the grids' pictures (16 x 16): a check mark, and each
// detection's picture when it is on and, in grey, when it is off.
inline constexpr int16_t kCheck = 3;
inline constexpr int16_t kMotionOn = 6;
inline constexpr int16_t kThreatOn = 7;
inline constexpr int16_t kObjectLossOn = 15;
inline constexpr int16_t kTripwireOn = 16;
inline constexpr int16_t kMotionOff = 19;
inline constexpr int16_t kThreatOff = 20;
inline constexpr int16_t kObjectLossOff = 21;
inline constexpr int16_t kTripwireOff = 22;

}  // namespace SetupPicture

namespace PainterHelpers {

// The light grey of striped rows and of the area beyond the cells, and the
// grey of the lines between cells.
inline constexpr GridSpec::Colour kLightGrey = GridSpec::Colour::Rgb(213, 213, 213);
inline constexpr GridSpec::Colour kLineGrey = GridSpec::Colour::Rgb(192, 192, 192);

// The log source of a painter: "Module_GridProcess - " and its name.
std::string Source(std::string_view painter);

// Empties grid for a new layout: no column, no row, the default look and
// heights. Its outer size stays, since the widths are taken from it.
void ResetGrid(GridSpec& grid);

// A column's starting width: share of the grid's width, rounded to whole
// twips (halves to even).
int32_t ShareOf(const GridSpec& grid, double share);

// Fits every column that is not hidden to its widest text with window,
// then spreads the grid's spare width over them.
void FitColumns(const GridWindow& window, GridSpec& grid);

// Adds node to tree; a refusal (an empty or repeated key, a parent not in
// the tree) is logged under source and the node stays out.
bool AddNode(TreeSpec& tree, TreeSpec::Node node, const std::string& source);

// The channel slots a recorder uses: iZelm_Maxchannel, read as 64 when it
// is larger and as 0 when it is negative, with one log line under source.
int ChannelSlots(const ZelmInfo& zelm, int slot, const std::string& source);

// A grid's text for a setting: "O" switched on, "X" switched off.
inline const char* OnOff(bool on) {
    return on ? "O" : "X";
}

// text with its ASCII letters in upper case; other bytes as they are.
std::string UpperAscii(std::string_view text);

}  // namespace PainterHelpers

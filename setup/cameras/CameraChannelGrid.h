// The camera settings window's channel grid: 18 columns, one row per channel
// of the recorder slot being edited.
//
//   column  header (text)        width  shows, for a channel with a camera
//   0       578 "NO."            350    the channel number (always)
//   1       365 "Power"          600    its power level
//   2       579 "Camera name"    1200   the camera's name
//   3       379 "IP"             1400   the camera's address
//   4       551 "Http Port"      900    the camera's HTTP port
//   5       580 "Video Port"     900    the recorder's video port
//   6       465 "User"           1000   the camera's user name
//   7       466 "Password"       hidden one "*" per character, never the password
//   8       381 "Brand"          hidden nothing
//   9       581 "Format"         700    the format, upper case
//   10      582 "Resolution"     900    the resolution, upper case
//   11      583 "PTZ"            500    "O" with PTZ, else "X"
//   12      584 "Audio"          500    "O" with audio, else "X"
//   13-17   none                 hidden brand, PTZ flag ("True"/"False"),
//                                       audio, channel id, video id
//
// A channel without a camera address shows its number alone. The widths
// are those of the empty grid, each widened to its header where the
// language's text is wider: filling fits every visible column to its
// texts; hidden ones stay hidden.
#pragma once

#include <cstdint>

#include "setup/grid/GridSpec.h"
#include "setup/grid/Module_PublicFunction_Grid.h"

struct ZelmInfo;

namespace CameraSetting {

inline constexpr int kChannelGridColumns = 18;

// Grid_Zelm_SubCh_Draw: the grid without rows, headers in the current
// language, each visible column wide enough for its header on `window`
// (one that measures nothing keeps the widths above).
GridSpec ChannelGridSpec(const GridWindow& window = {});

// FillChannelDetail: the rows of every channel of z below its channel count
// (at most 64; a larger count is logged), rebuilt from nothing, then the
// visible columns fitted on `window`.
void FillChannelDetail(GridSpec& grid, const ZelmInfo& z, const GridWindow& window);

}  // namespace CameraSetting

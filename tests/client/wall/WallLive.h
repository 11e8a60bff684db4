// What a wall window shows, for the walls' end-to-end tests: each pane's
// channel live in its solid clip's colour (channel k streams the clip
// k mod the number of solid clips).
#pragma once

#include "client/wall/Form_VideoWall.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tools/testclips/TestClip.h"

#include <vector>

namespace walltest {

// Pane i of the wall shows channels[i] live in its colour, for every i.
inline bool WallShows(Form_VideoWall& w, const std::vector<int>& channels) {
    return startuptest::PanesShow(w, channels);
}

}  // namespace walltest

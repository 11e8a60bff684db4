// Whether the main viewer's tiles show live video: the tile's stream
// reported status 1, its state mark is blue, and pictures keep arriving.
#pragma once

#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveGrid.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <chrono>
#include <vector>

namespace startuptest {

inline bool Connected(FrameVideoMain& video, const livegrid::LiveGrid& grid, int tile) {
    return video.Video(tile)->MediaChStatus() == 1 && grid.Frame(tile).stateColour == livegrid::kMarkVideo &&
           video.Video(tile)->PicturesTaken() > 0;
}

// Waits until every tile of `tiles` is connected, then until each has taken
// more pictures; false when either does not happen within `limit`.
inline ::testing::AssertionResult PicturesArrive(FrameVideoMain& video, const livegrid::LiveGrid& grid,
                                                 const std::vector<int>& tiles,
                                                 std::chrono::milliseconds limit) {
    for (int t : tiles)
        if (!WaitFor([&] { return Connected(video, grid, t); }, limit))
            return ::testing::AssertionFailure()
                   << "tile " << t + 1 << ": status " << video.Video(t)->MediaChStatus() << ", "
                   << video.Video(t)->PicturesTaken() << " pictures";
    for (int t : tiles) {
        const long before = video.Video(t)->PicturesTaken();
        if (!WaitFor([&] { return video.Video(t)->PicturesTaken() > before; }, limit))
            return ::testing::AssertionFailure() << "tile " << t + 1 << ": no more pictures after " << before;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace startuptest

// Whether the main viewer's tiles show live video: the tile's stream
// reported status 1, its state mark is blue, and pictures keep arriving;
// and whether a tile, or a window's panes, show solid-colour clips' colours.
#pragma once

#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveGrid.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tools/testclips/TestClip.h"

#include <QPainter>

#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace startuptest {

// The colour in the middle of a tile as it paints.
inline QColor Centre(pellion::CPellionCtrl* v) {
    QImage image(v->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    v->OnDraw(painter, image.rect());
    painter.end();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The tile's middle is within 24 of colour `c` in each part.
inline ::testing::AssertionResult InColour(pellion::CPellionCtrl* v, const std::array<uint8_t, 3>& c) {
    const QColor seen = Centre(v);
    if (std::abs(seen.red() - c[0]) <= 24 && std::abs(seen.green() - c[1]) <= 24 &&
        std::abs(seen.blue() - c[2]) <= 24)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << seen.name().toStdString() << ", its clip is "
                                         << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
}

// Pane i of window `w` shows channels[i] live in its solid clip's colour
// (channel k streams the clip k mod the number of solid clips), for every i.
template <class Window>
bool PanesShow(Window& w, const std::vector<int>& channels) {
    for (size_t i = 0; i < channels.size(); ++i) {
        pellion::CPellionCtrl* tile = w.Video(int(i));
        if (tile->lCurrentChannel() != channels[i] || tile->MediaChStatus() != 1 ||
            tile->PicturesTaken() == 0 ||
            !InColour(tile, testclips::SolidClipColour(channels[i] % testclips::kSolidClips)))
            return false;
    }
    return true;
}

inline bool Connected(::FrameVideoMain& video, const livegrid::LiveGrid& grid, int tile) {
    return video.Video(tile)->MediaChStatus() == 1 && grid.Frame(tile).stateColour == livegrid::kMarkVideo &&
           video.Video(tile)->PicturesTaken() > 0;
}

// Waits until every tile of `tiles` is connected, then until each has taken
// more pictures; false when either does not happen within `limit`.
inline ::testing::AssertionResult PicturesArrive(::FrameVideoMain& video, const livegrid::LiveGrid& grid,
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

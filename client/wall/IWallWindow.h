// One video wall's window as the console and the wall sequence drive it:
// its split, its panes' tiles, a split change with the panes assigned
// again, and a pattern shown. The pane table of the wall
// (g_VideoWallTileState, element VideoWallIndex()) is shared with it: a
// pane given a channel there and marked not connected is connected by the
// window's timer.
#pragma once

#include <cstdint>
#include <string>

namespace livegrid {
class ITilePane;
}

namespace wall {

inline constexpr int kPanes = 9;

class IWallWindow {
public:
    virtual ~IWallWindow() = default;
    // The wall, 0 to 3: its index in g_VideoWallInfo, g_ScreenVideoWall,
    // g_VideoWallTileState and g_VideoWallOpen.
    virtual int16_t VideoWallIndex() const = 0;
    // The split the window has now; 0 until one is applied.
    virtual int16_t SplitTmp() const = 0;
    // Applies `iSplit` and assigns the record's channels to its panes again.
    virtual void ChangeVideoWallSplit(int16_t iSplit, int16_t iVideo) = 0;
    // Shows the login user's pattern of that name (the last of the name).
    virtual void PatternVideo_Connect(const std::string& sPatternName) = 0;
    // Pane 0 to 8's display tile; std::out_of_range for another.
    virtual livegrid::ITilePane& Tile(int pane) = 0;
    // Detaches pane 0 to 8 from its stream at once (nothing waits).
    virtual void DisconnectVideo(int pane) = 0;
};

}  // namespace wall

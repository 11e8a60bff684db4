// The object-loss regions raised on each channel, shown as highlight areas
// on the channel's live tiles until they recover or are reset.
//
// An area is given in the pixels of the picture the tile was last handed
// (its frame size), scaled from the size the region was drawn on; a tile
// whose frame size changes gets it again at the new size, a tile that gets
// its first picture later gets it then, and a tile that leaves the channel
// loses it. Every call is on the UI thread.
#pragma once

#include <QPointer>
#include <QSize>

#include <map>
#include <utility>
#include <vector>

#include "streaming/DetectionConfig.h"

namespace pellion {
class CPellionCtrl;
}

namespace dravik {

class LossHighlights {
public:
    // The highlight type of an object-loss area (the kind of the reset).
    static constexpr int kAreaType = 8;

    void Raise(int globalChannel, int region, const DetectionRegion& area);
    void Lower(int globalChannel, int region);
    void LowerChannel(int globalChannel);
    bool Raised(int globalChannel, int region) const;

    struct LiveTile {
        int globalChannel = 0;
        pellion::CPellionCtrl* tile = nullptr;
    };
    // Brings the tiles' areas in line with the raised regions: `live` are
    // the live tiles and the channels they show now.
    void Sync(const std::vector<LiveTile>& live);
    // Takes every area off its tile.
    void Clear();

private:
    struct Shown {
        QPointer<pellion::CPellionCtrl> tile;
        int globalChannel = 0;
        int region = 0;
        int index = -1;
        QSize frame;
    };
    std::map<std::pair<int, int>, DetectionRegion> m_raised;
    std::vector<Shown> m_shown;
};

}  // namespace dravik

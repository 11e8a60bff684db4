// The live grid's seams over the real parts: a display tile as a tile's
// video pane, and the streaming control stopping a tile's stream.
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <functional>

namespace pellion {
class CPellionCtrl;
}
namespace dravik {
class DravikControl;
}

namespace livegrid {

class PellionTilePane final : public ITilePane {
public:
    explicit PellionTilePane(pellion::CPellionCtrl* tile) : m_tile(tile) {}
    int32_t lCurrentChannel() const override;
    void SetlCurrentChannel(int32_t channel) override;
    void CleanVideo() override;
    void SetOsdColor(int32_t textR, int32_t textG, int32_t textB, int32_t backR, int32_t backG,
                     int32_t backB) override;
    void SetsOsdString(const std::string& text) override;
    void SetlOsdSize(int32_t points) override;

private:
    pellion::CPellionCtrl* m_tile;
};

class DravikLiveStreams final : public ILiveStreams {
public:
    // `tileOf` gives the display tile of a tile index.
    DravikLiveStreams(dravik::DravikControl& control, std::function<pellion::CPellionCtrl*(int)> tileOf)
        : m_control(control), m_tileOf(std::move(tileOf)) {}
    void DisconnectVideo(int tile) override;

private:
    dravik::DravikControl& m_control;
    std::function<pellion::CPellionCtrl*(int)> m_tileOf;
};

}  // namespace livegrid

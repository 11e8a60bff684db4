// The live grid's seams over the real parts: a display tile as a tile's
// video pane, and the streaming control as the tiles use it.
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

// The pane's Tag is kept as the tile widget's dynamic property "Tag", where
// the tiles' mouse handling reads it.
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
    bool bPtzMode() const override;
    void SetbPtzMode(bool on) override;
    bool bDigiPTZ_On() const override;
    void SetbDigiPTZ_On(bool on) override;
    bool bImageEnhanceOn() const override;
    void SetbImageEnhanceOn(bool on) override;
    bool bImageKeepRatio() const override;
    void SetbImageKeepRatio(bool on) override;
    void DrawVideoBorder(int32_t r, int32_t g, int32_t b) override;
    std::string Tag() const override;
    void SetTag(const std::string& tag) override;

private:
    pellion::CPellionCtrl* m_tile;
};

class DravikLiveStreams final : public ILiveStreams {
public:
    // `tileOf` gives the display tile of a tile index.
    DravikLiveStreams(dravik::DravikControl& control, std::function<pellion::CPellionCtrl*(int)> tileOf)
        : m_control(control), m_tileOf(std::move(tileOf)) {}
    void DisconnectVideo(int tile) override;
    int32_t ConnectVideo(int tile, int32_t key, const StreamTarget& to) override;
    void PlayAudio(int tile, bool on) override;
    void PlayAudio2(int tile, bool on) override;
    int32_t AudioStatus() const override;
    int32_t MotionDisplay(int tile) const override;
    void SetMotionDisplay(int tile, int32_t show) override;
    void TakeSnapshot(int32_t key, int tile, const std::string& folder, std::string& baseName, int32_t format,
                      int32_t count, int32_t spacing) override;
    void SetPTZChannel(int32_t channel) override;

private:
    dravik::DravikControl& m_control;
    std::function<pellion::CPellionCtrl*(int)> m_tileOf;
};

}  // namespace livegrid

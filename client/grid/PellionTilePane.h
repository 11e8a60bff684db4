// The live grid's seams over the real parts: a display tile as a tile's
// video pane, and the streaming control as the tiles use it.
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace pellion {
class CPellionCtrl;
}
namespace dravik {
class DravikControl;
}

namespace livegrid {

// The pane's Tag is kept as the tile widget's dynamic property "Tag", where
// the tiles' mouse handling reads it.
//
// A pane may stand for a tile whose widget is not made yet (the grid widget
// makes a tile's widgets when a layout first shows it): until Bind, it keeps
// what is written to it and answers from that as a display tile just made
// would, and Bind hands all of it to the widget. A picture cannot reach a
// tile without a widget, so CleanVideo has nothing to clear then.
class PellionTilePane final : public ITilePane {
public:
    explicit PellionTilePane(pellion::CPellionCtrl* tile = nullptr) : m_tile(tile) {}
    // Gives the pane its widget, with everything written to the pane so far.
    void Bind(pellion::CPellionCtrl* tile);
    pellion::CPellionCtrl* Tile() const { return m_tile; }

    int32_t lCurrentChannel() const override;
    void SetlCurrentChannel(int32_t channel) override;
    void CleanVideo() override;
    void SetOsdColor(int32_t textR, int32_t textG, int32_t textB, int32_t backR, int32_t backG,
                     int32_t backB) override;
    void SetsOsdString(const std::string& text) override;
    void SetlOsdSize(int32_t points) override;
    // Where the on-screen text goes (0 to 8) and whether its background is
    // left transparent.
    void SetlOsdPosition(int32_t position);
    void SetbOsdBkTrans(bool on);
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
    // What was written while there is no widget; a value never written is
    // the widget's own default.
    struct Kept {
        int32_t channel = -1;
        std::optional<std::array<int32_t, 6>> osdColour;
        std::optional<std::string> osdString;
        std::optional<int32_t> osdSize;
        std::optional<int32_t> osdPosition;
        std::optional<bool> osdBkTrans;
        std::optional<bool> ptzMode;
        std::optional<bool> digiPtz;
        std::optional<bool> enhance;
        std::optional<bool> keepRatio;
        std::optional<std::array<int32_t, 3>> border;
        std::optional<std::string> tag;
    };

    pellion::CPellionCtrl* m_tile;
    Kept m_kept;
};

class DravikLiveStreams final : public ILiveStreams {
public:
    // `tileOf` gives the display tile of a tile index.
    // `madeTileOf`, when given, answers a tile whose widget is not made yet
    // with null, for the calls that do nothing to a tile the control never
    // saw: a stop, the motion overlay's query and its switching off.
    DravikLiveStreams(dravik::DravikControl& control, std::function<pellion::CPellionCtrl*(int)> tileOf,
                      std::function<pellion::CPellionCtrl*(int)> madeTileOf = {})
        : m_control(control), m_tileOf(std::move(tileOf)), m_madeTileOf(std::move(madeTileOf)) {
        if (!m_madeTileOf) m_madeTileOf = m_tileOf;
    }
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
    std::function<pellion::CPellionCtrl*(int)> m_madeTileOf;
};

}  // namespace livegrid

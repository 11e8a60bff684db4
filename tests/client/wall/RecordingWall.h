// A wall window for the sequence and console tests: nine display tiles (not
// shown), the patterns and splits it is asked for in call order. With
// `laysOut` a pattern lays the wall's record out as the real window would
// (split 9 of channels 100 to 108); with `throws` a pattern fails.
#pragma once

#include "client/wall/IWallWindow.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "display/PellionCtrl.h"
#include "tests/client/grid/GridFixture.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace walltest {

class RecordingWall final : public wall::IWallWindow {
public:
    explicit RecordingWall(int16_t index) : m_index(index) {
        for (int i = 0; i < wall::kPanes; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            panes.push_back(std::make_unique<gridtest::RecordingPane>(tiles.back().get()));
        }
    }
    int16_t VideoWallIndex() const override { return m_index; }
    int16_t SplitTmp() const override { return split; }
    void ChangeVideoWallSplit(int16_t iSplit, int16_t) override {
        split = iSplit;
        splits.push_back(iSplit);
    }
    void PatternVideo_Connect(const std::string& name) override {
        if (throws) throw std::runtime_error("the wall went away");
        shown.push_back(name);
        if (!laysOut) return;
        VideoWallInfo& rec = g_VideoWallInfo.at(size_t(m_index));
        rec.iSplit = split = 9;
        rec.Channel.fill(-1);
        for (size_t k = 0; k < 9; ++k) rec.Channel[k] = int32_t(100 + k);
    }
    livegrid::ITilePane& Tile(int pane) override { return *panes.at(size_t(pane)); }
    void DisconnectVideo(int) override {}

    int16_t split = 4;
    bool laysOut = false;
    bool throws = false;
    std::vector<int16_t> splits;
    std::vector<std::string> shown;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::unique_ptr<gridtest::RecordingPane>> panes;

private:
    int16_t m_index;
};

}  // namespace walltest

// The tiles of the live grid on the call-logging streaming control: the
// grid fixture with the tiles' outside steps recorded (recorder commands,
// the manual-record timer, queued steps, the snapshot viewer, the PTZ
// panel) and a layout helper.
#pragma once

#include "client/grid/LiveTiles.h"
#include "tests/client/grid/GridFixture.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gridtest {

class TilesTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        livegrid::LiveTiles::Hooks& h = grid.Tiles().GetHooks();
        h.sendTransmit = [this](int recorder, const std::string& body) {
            sent.emplace_back(recorder, body);
            return sendResult;
        };
        h.timerManualRec = [this](bool run) { timerRuns.push_back(run); };
        h.post = [this](std::function<void()> step) { posted.push_back(std::move(step)); };
        h.showSnapshotViewer = [this] { ++viewers; };
        h.showPtzPage = [this] { ++ptzPages; };
        h.setLensModes = [this](const std::vector<std::string>& items) { lensModes = items; };
        h.fishEyeLensModes = [this](int r, int c) { fishEye.emplace_back(r, c); };
        h.SetJoystick = [this](int32_t g) { joystick.push_back(g); };
        grid.Tiles().Forminitial();
    }

    livegrid::LiveTiles& T() { return grid.Tiles(); }

    // Shows `split` tiles holding the channels of `list` ("-1" empty).
    void Show(int16_t split, const std::string& list) {
        grid.ResetAllTiles();
        int32_t start = 0;
        grid.Video_Connect(4, start, split, list);
        grid.ComponentLocation(split);
        grid.iSplitMode = grid.iPrevSplit = split;
    }

    // The keys of the connect calls since the log was cleared.
    std::vector<int> ConnectedKeys() {
        std::vector<int> out;
        for (const auto& call : dravik.CallsOf(1)) out.push_back(call.args.at(0).toInt());
        return out;
    }

    int16_t Picture(int tile, livegrid::ToolIcon icon) { return grid.Frame(tile).iconPicture[icon]; }

    std::vector<std::pair<int, std::string>> sent;
    int32_t sendResult = 0;
    std::vector<bool> timerRuns;
    std::deque<std::function<void()>> posted;
    int viewers = 0;
    int ptzPages = 0;
    std::vector<std::string> lensModes{"unset"};
    std::vector<std::pair<int, int>> fishEye;
    std::vector<int32_t> joystick;
};

}  // namespace gridtest

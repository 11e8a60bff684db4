// One video wall window's logic on the call-logging streaming control: nine
// display tiles (not shown) as its panes, the full-screen tests' recording
// view, and the wall tables sized for a station of three monitors of
// 1920 x 1080 side by side (walls 0 and 1 on monitors 2 and 3), every wall
// as a user without a VideoWall row has it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/startup/StartupGlobals.h"
#include "client/wall/WallWindowLogic.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/PatternInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"

namespace walltest {

using fullscreentest::AddPattern;
using fullscreentest::RecordingView;
using gridtest::AddRecorder;
using gridtest::Gc;
using gridtest::Slots;
using wall::kPanes;

inline std::vector<int32_t> Nine(const PerChannel<int32_t>& cells) {
    return {cells.begin(), cells.begin() + kPanes};
}

// On `Base`'s set-up (a fresh database with ConfigDbTest).
template <class Base = ::testing::Test>
class WallTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        dravik.SetConnectStatuses({});
        Module_GetMonitorInfo::BuildMonitorTable(
            3, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {3840, 0, 5760, 1080}});
        g_ScreenVideoWall = {2, 3};
        g_VideoWallTileState.assign(2, WallTileInfo{});
        g_VideoWallInfo = {Module_DB_Access::DefaultVideoWall(0), Module_DB_Access::DefaultVideoWall(1)};
        StartupGlobals::SizeWindowState(3);
        // Group 0 may view levels 3 and above.
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].iPower = 3;
        g_LoginUserGroup = 0;
        g_LoginUser = "alice";
        g_PatternInfo.clear();
        for (int i = 0; i < kPanes; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            panes.push_back(std::make_unique<gridtest::RecordingPane>(tiles.back().get()));
        }
        streams = std::make_unique<livegrid::DravikLiveStreams>(dravik, [this](int i) { return Tile(i); });
        logic = MakeLogic();
    }
    void TearDown() override {
        fullscreentest::ClearRecorders();
        g_PatternInfo.clear();
        Base::TearDown();
    }

    std::unique_ptr<wall::WallWindowLogic> MakeLogic(std::function<bool(const std::string&)> viewerLog = {}) {
        wall::WallWindowLogic::Seams seams;
        for (int i = 0; i < kPanes; ++i) seams.panes[size_t(i)] = panes[size_t(i)].get();
        seams.streams = streams.get();
        seams.log = [this](const std::string& source, const std::string& text) {
            logs.push_back(source + ": " + text);
        };
        seams.mainViewerSystemLogRec = std::move(viewerLog);
        seams.saveSystemLog = [this](int32_t, const std::string& user, const std::string& text) {
            systemLog.push_back(user + ": " + text);
        };
        seams.consoleChangeSplitMode = [this](int16_t w, int16_t split) {
            consoleSplits.push_back({w, split});
        };
        seams.wallSequenceRunning = [this] { return sequenceRunning; };
        seams.popupPaneMenu = [this](const wall::WallPaneMenu& menu) { menus.push_back(menu); };
        return std::make_unique<wall::WallWindowLogic>(view, std::move(seams));
    }

    pellion::CPellionCtrl* Tile(int i) { return tiles[size_t(i)].get(); }
    VideoWallInfo& Record(int w = 0) { return g_VideoWallInfo[size_t(w)]; }
    WallTileInfo& PaneTable(int w = 0) { return g_VideoWallTileState[size_t(w)]; }
    // The channels the panes wait for or show.
    std::vector<int32_t> PaneChannels(int w = 0) { return Nine(PaneTable(w).lChannel); }

    // Binds the window to wall 0, its calls and log lines forgotten.
    void Bind() {
        logic->SetVideoWallIndex(1);
        dravik.ClearCalls();
        logs.clear();
    }
    // Runs the connect timer `ticks` times.
    void Tick(int ticks) {
        for (int t = 0; t < ticks; ++t) logic->Timer_ChkConnect_Timer();
    }

    // The panes the streaming control was asked to connect, in call order.
    std::vector<int> ConnectedPanes() const { return fullscreentest::CalledPanes(dravik, 1, 1, tiles); }
    std::vector<int> DisconnectedPanes() const { return fullscreentest::CalledPanes(dravik, 2, 0, tiles); }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int i = 0; i < kPanes; ++i) out.push_back(Tile(i)->sOsdString().toStdString());
        return out;
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (int i = 0; i < kPanes; ++i) out.push_back(logic->Visible(i));
        return out;
    }
    static std::vector<bool> First(int n) {
        std::vector<bool> out(kPanes, false);
        for (int i = 0; i < n && i < kPanes; ++i) out[size_t(i)] = true;
        return out;
    }

    dravik::FakeDravik dravik;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::unique_ptr<gridtest::RecordingPane>> panes;
    std::unique_ptr<livegrid::DravikLiveStreams> streams;
    RecordingView view;
    std::vector<std::string> logs;
    std::vector<std::string> systemLog;
    std::vector<std::pair<int16_t, int16_t>> consoleSplits;
    bool sequenceRunning = false;
    std::vector<wall::WallPaneMenu> menus;
    std::unique_ptr<wall::WallWindowLogic> logic;
};

using WallTest = WallTestOn<>;

}  // namespace walltest

// One full-screen window's logic on the call-logging streaming control: 64
// display tiles (not shown) as its panes, a view that records what the
// logic placed, and the per-window tables sized for the monitors the test
// gives (two of 1920 x 1080 side by side unless told).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/fullscreen/FullScreenLogic.h"
#include "client/grid/PellionTilePane.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/PatternInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/grid/GridFixture.h"

namespace fullscreentest {

using gridtest::AddRecorder;
using gridtest::Gc;
using gridtest::Slots;

// What the logic asked of its window.
class RecordingView final : public fullscreen::FullScreenView {
public:
    void PlaceWindow(const MonitorInfoItem& monitor) override { placed.push_back(monitor); }
    std::pair<int, int> WindowSize() const override {
        if (placed.empty()) return {0, 0};
        return {placed.back().lWidth, placed.back().lHeight};
    }
    void TakeProgramIcon() override {}
    void SetCaption(const std::string& text) override { caption = text; }
    void PlacePane(int pane, const fullscreen::PanePlace& place) override {
        pixels[size_t(pane)] = place.pixels;
    }
    void ShowPane(int, bool) override {}
    void SetOsdPosition(int pane, int32_t position) override { osdPosition[size_t(pane)] = position; }
    void SetOsdBkTrans(int pane, bool transparent) override { bkTrans[size_t(pane)] = transparent; }

    std::vector<MonitorInfoItem> placed;
    std::string caption;
    std::array<livegrid::PixelRect, fullscreen::kPanes> pixels{};
    std::array<int32_t, fullscreen::kPanes> osdPosition{};
    std::array<bool, fullscreen::kPanes> bkTrans{};
};

inline void ClearRecorders() {
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
}

// The panes (indexes into `tiles`) that argument `arg` of each call of
// member `id` names, in call order; -1 for a tile of none.
inline std::vector<int> CalledPanes(const dravik::FakeDravik& dravik, int id, int arg,
                                    const std::vector<std::unique_ptr<pellion::CPellionCtrl>>& tiles) {
    std::vector<int> out;
    for (const auto& call : dravik.CallsOf(id)) {
        const auto* tile = call.args.at(arg).value<QObject*>();
        const auto it =
            std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.get() == tile; });
        out.push_back(it == tiles.end() ? -1 : int(it - tiles.begin()));
    }
    return out;
}

// A pattern of alice's, after the others.
inline void AddPattern(const std::string& name, int16_t split, const std::string& cells) {
    PatternInfo p;
    p.sOwner = "alice";
    p.iID = int16_t(g_PatternInfo.size() + 1);
    p.sName = name;
    p.iSplit = split;
    p.sCHSequence = cells;
    g_PatternInfo.push_back(p);
}

// On `Base`'s set-up (a fresh database with ConfigDbTest).
template <class Base = ::testing::Test>
class FullScreenTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        dravik.SetConnectStatuses({});
        UseMonitors({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
        // Group 0 may view levels 3 and above.
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].iPower = 3;
        g_LoginUserGroup = 0;
        g_LoginUser = "alice";
        for (int i = 0; i < fullscreen::kPanes; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            panes.push_back(std::make_unique<gridtest::RecordingPane>(tiles.back().get()));
        }
        streams = std::make_unique<livegrid::DravikLiveStreams>(dravik, [this](int i) { return Tile(i); });
        logic = MakeLogic();
        logic->Form_Load();
    }
    void TearDown() override {
        ClearRecorders();
        Base::TearDown();
    }

    // The monitors of the station, with the full-screen tables sized to
    // them and window i on monitor i + 1.
    static void UseMonitors(const std::vector<MonitorRect>& monitors) {
        Module_GetMonitorInfo::BuildMonitorTable(int16_t(monitors.size()), monitors);
        const size_t n = monitors.size();
        g_ScreenFullScreen.resize(n);
        for (size_t i = 0; i < n; ++i) g_ScreenFullScreen[i] = int16_t(i + 1);
        g_FullScreenTileState.assign(n, FullScreenTileState{});
        g_FullScreenInfo.assign(n, Module_DB_Access::DefaultFullScreen());
        StartupGlobals::SizeWindowState(int16_t(n));
    }

    // With `viewerLog`, the main viewer's system log is that one.
    std::unique_ptr<fullscreen::FullScreenLogic> MakeLogic(
        std::function<bool(const std::string&)> viewerLog = {}) {
        fullscreen::FullScreenLogic::Seams seams;
        seams.mainViewerSystemLogRec = std::move(viewerLog);
        for (int i = 0; i < fullscreen::kPanes; ++i) seams.panes[size_t(i)] = panes[size_t(i)].get();
        seams.streams = streams.get();
        seams.log = [this](const std::string& source, const std::string& text) {
            logs.push_back(source + ": " + text);
        };
        seams.saveSystemLog = [this](int32_t, const std::string& user, const std::string& text) {
            systemLog.push_back(user + ": " + text);
        };
        seams.mainViewerVideoStop = [this](bool stop) { videoStops.push_back(stop); };
        if (moreSeams) moreSeams(seams);
        return std::make_unique<fullscreen::FullScreenLogic>(view, std::move(seams));
    }

    pellion::CPellionCtrl* Tile(int i) { return tiles[size_t(i)].get(); }
    FullScreenInfo& Cells(int window = 0) { return g_FullScreenInfo[size_t(window)]; }
    FullScreenTileState& State(int window = 0) { return g_FullScreenTileState[size_t(window)]; }

    // Cells 0 .. count - 1 of window 0 hold `channels` in order, the rest -1.
    void StoreCells(int16_t split, const std::vector<int32_t>& channels) {
        FullScreenInfo& cells = Cells();
        cells.iSplit = split;
        cells.Channel.fill(-1);
        for (size_t i = 0; i < channels.size(); ++i) cells.Channel[i] = channels[i];
    }

    // The panes the streaming control was asked to connect, in call order.
    std::vector<int> ConnectedPanes() const { return CalledPanes(dravik, 1, 1, tiles); }
    std::vector<int> DisconnectedPanes() const { return CalledPanes(dravik, 2, 0, tiles); }
    std::vector<std::string> Texts(int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(Tile(i)->sOsdString().toStdString());
        return out;
    }

    dravik::FakeDravik dravik;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::unique_ptr<gridtest::RecordingPane>> panes;
    std::unique_ptr<livegrid::DravikLiveStreams> streams;
    RecordingView view;
    std::vector<std::string> logs;
    std::vector<std::string> systemLog;
    std::vector<bool> videoStops;
    // What a test adds to the seams of the logic it makes next.
    std::function<void(fullscreen::FullScreenLogic::Seams&)> moreSeams;
    std::unique_ptr<fullscreen::FullScreenLogic> logic;
};

using FullScreenTest = FullScreenTestOn<>;

}  // namespace fullscreentest

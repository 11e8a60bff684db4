#include "common/config/Module_DB_Access_ScreenLayout.h"

#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"

#include <algorithm>

int16_t g_ScreenMainViewer = 0;
int16_t g_ScreenEventMonitor = 0;
int16_t g_ScreenEMapView = 0;
int16_t g_ScreenPlayBack = 0;
int16_t g_ScreenConsole = 0;
std::vector<int16_t> g_ScreenFullScreen;
std::vector<int16_t> g_ScreenVideoWall;
int16_t g_ScreenLayoutChanged = 0;
std::vector<FullScreenTileState> g_FullScreenTile;
std::vector<WallTileInfo> g_WallTileInfo;

namespace {
const StateReset::Group kStateReset([] {
    g_ScreenMainViewer = 0;
    g_ScreenEventMonitor = 0;
    g_ScreenEMapView = 0;
    g_ScreenPlayBack = 0;
    g_ScreenConsole = 0;
    StateReset::Renew(g_ScreenFullScreen);
    StateReset::Renew(g_ScreenVideoWall);
    g_ScreenLayoutChanged = 0;
    StateReset::Renew(g_FullScreenTile);
    StateReset::Renew(g_WallTileInfo);
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kSource = "Module_DB_Access - GetScreenLayout";

// Monitors beyond the first that can carry a wall: at most four.
size_t WallCount() {
    return static_cast<size_t>(std::min(3, g_MonitorCount - 2) + 1);
}

void ReadFullScreenList(const std::string& list) {
    const size_t count = static_cast<size_t>(FullScreenWindowCount());
    g_ScreenFullScreen.assign(count, 0);
    g_FullScreenTile.assign(count, FullScreenTileState{});
    const auto items = list.empty() ? std::vector<std::string>{} : SplitText(list, ',');
    for (size_t i = 0; i < count; ++i) {
        if (i >= items.size()) {
            g_ScreenFullScreen[i] = static_cast<int16_t>(i + 1);
            continue;
        }
        try {
            g_ScreenFullScreen[i] = db::TextToInt16(items[i]);
        } catch (const std::exception& e) {
            LogDbError(kSource, e.what());
        }
    }
}

void ReadVideoWallList(const std::string& list) {
    const size_t count = WallCount();
    g_ScreenVideoWall.assign(count, -1);
    g_WallTileInfo.assign(count, WallTileInfo{});
    if (list.empty()) return;
    const auto items = SplitText(list, ',');
    for (size_t w = 0; w < count && w < items.size(); ++w) {
        try {
            const int16_t monitor = db::TextToInt16(items[w]);
            g_ScreenVideoWall[w] = monitor < 2 ? int16_t{-1} : monitor;  // monitor 1 is never a wall
        } catch (const std::exception& e) {
            LogDbError(kSource, e.what());
        }
    }
}

// Replaces a monitor number above the present count; true when it did.
bool Fit(int16_t& monitor, int16_t replacement) {
    if (monitor <= g_MonitorCount) return false;
    monitor = replacement;
    return true;
}

}  // namespace

int FullScreenWindowCount() {
    return std::max<int>(1, g_MonitorCount);
}

void GetScreenLayout() {
    g_ScreenFullScreen.assign(1, 0);
    g_ScreenVideoWall.assign(1, 0);
    if (OpenRecset("ScreenLayout") != 0) {
        auto& rs = SharedRecordset();
        ColumnReader read(rs, kSource);
        if (!read.Try([&] { rs.MoveFirst(); })) read.FailEveryRead("No current row");
        read.Int16("Form_MainViewer", g_ScreenMainViewer);
        read.Int16("Form_EventMonitor", g_ScreenEventMonitor);
        read.Int16("Form_EMapView", g_ScreenEMapView);
        read.Int16("Form_PlayBack", g_ScreenPlayBack);
        read.Int16("Form_Console", g_ScreenConsole);
        std::string fullScreen;
        read.Text("Form_FullScreen", fullScreen);
        ReadFullScreenList(fullScreen);
        if (g_MonitorCount > 1) {
            std::string videoWall;
            read.Text("Form_VideoWall", videoWall);
            ReadVideoWallList(videoWall);
        }
        rs.Close();
    }

    bool changed = false;
    for (int16_t* window : {&g_ScreenMainViewer, &g_ScreenEventMonitor, &g_ScreenEMapView, &g_ScreenPlayBack,
                            &g_ScreenConsole}) {
        changed |= Fit(*window, 1);
    }
    for (size_t i = 0; i < g_ScreenFullScreen.size(); ++i) {
        changed |= Fit(g_ScreenFullScreen[i], static_cast<int16_t>(i + 1));
    }
    for (int16_t& wall : g_ScreenVideoWall) changed |= Fit(wall, -1);
    g_ScreenLayoutChanged = changed ? int16_t{-1} : int16_t{0};
}

}  // namespace Module_DB_Access

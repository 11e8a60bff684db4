#include "common/config/Module_DB_Access_ScreenLayout.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_UserRows.h"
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
std::vector<FullScreenTileState> g_FullScreenTileState;
std::vector<WallTileInfo> g_VideoWallTileState;

namespace {
const StateReset::Group kScreenLayoutReset([] {
    g_ScreenMainViewer = 0;
    g_ScreenEventMonitor = 0;
    g_ScreenEMapView = 0;
    g_ScreenPlayBack = 0;
    g_ScreenConsole = 0;
    StateReset::Renew(g_ScreenFullScreen);
    StateReset::Renew(g_ScreenVideoWall);
    g_ScreenLayoutChanged = 0;
    StateReset::Renew(g_FullScreenTileState);
    StateReset::Renew(g_VideoWallTileState);
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kScreenLayoutSource = "Module_DB_Access - GetScreenLayout";

// The row of ScreenLayout: the monitors of the five main windows and the
// two monitor lists as stored.
struct ScreenLayoutRow {
    int16_t Form_MainViewer = 0;
    int16_t Form_EventMonitor = 0;
    int16_t Form_EMapView = 0;
    int16_t Form_PlayBack = 0;
    int16_t Form_Console = 0;
    std::string Form_FullScreen;
    std::string Form_VideoWall;
};

using K = ColumnKind;
using R = ScreenLayoutRow;

const FieldColumn<R> kColumns[] = {
    Column("Form_MainViewer", K::Int16, &R::Form_MainViewer),
    Column("Form_EventMonitor", K::Int16, &R::Form_EventMonitor),
    Column("Form_EMapView", K::Int16, &R::Form_EMapView),
    Column("Form_PlayBack", K::Int16, &R::Form_PlayBack),
    Column("Form_Console", K::Int16, &R::Form_Console),
    Column("Form_FullScreen", K::Text, &R::Form_FullScreen),
    Column("Form_VideoWall", K::Text, &R::Form_VideoWall),
};

std::string JoinMonitors(const std::vector<int16_t>& monitors) {
    std::string text;
    for (size_t i = 0; i < monitors.size(); ++i) text += (i == 0 ? "" : ",") + std::to_string(monitors[i]);
    return text;
}

ScreenLayoutRow CurrentRow() {
    return {g_ScreenMainViewer,
            g_ScreenEventMonitor,
            g_ScreenEMapView,
            g_ScreenPlayBack,
            g_ScreenConsole,
            JoinMonitors(g_ScreenFullScreen),
            JoinMonitors(g_ScreenVideoWall)};
}

void SetWindows(const ScreenLayoutRow& row) {
    g_ScreenMainViewer = row.Form_MainViewer;
    g_ScreenEventMonitor = row.Form_EventMonitor;
    g_ScreenEMapView = row.Form_EMapView;
    g_ScreenPlayBack = row.Form_PlayBack;
    g_ScreenConsole = row.Form_Console;
}

// Monitors beyond the first that can carry a wall: at most four.
size_t WallCount() {
    return static_cast<size_t>(std::min(3, g_MonitorCount - 2) + 1);
}

void ReadFullScreenList(const std::string& list) {
    const size_t count = static_cast<size_t>(FullScreenWindowCount());
    g_ScreenFullScreen.assign(count, 0);
    g_FullScreenTileState.assign(count, FullScreenTileState{});
    const auto items = list.empty() ? std::vector<std::string>{} : SplitText(list, ',');
    for (size_t i = 0; i < count; ++i) {
        if (i >= items.size()) {
            g_ScreenFullScreen[i] = static_cast<int16_t>(i + 1);
            continue;
        }
        try {
            g_ScreenFullScreen[i] = db::TextToInt16(items[i]);
        } catch (const std::exception& e) {
            LogDbError(kScreenLayoutSource, e.what());
        }
    }
}

void ReadVideoWallList(const std::string& list) {
    const size_t count = WallCount();
    g_ScreenVideoWall.assign(count, -1);
    g_VideoWallTileState.assign(count, WallTileInfo{});
    if (list.empty()) return;
    const auto items = SplitText(list, ',');
    for (size_t w = 0; w < count && w < items.size(); ++w) {
        try {
            const int16_t monitor = db::TextToInt16(items[w]);
            g_ScreenVideoWall[w] = monitor < 2 ? int16_t{-1} : monitor;  // monitor 1 is never a wall
        } catch (const std::exception& e) {
            LogDbError(kScreenLayoutSource, e.what());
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
        ColumnReader read(rs, kScreenLayoutSource);
        if (!read.Try([&] { rs.MoveFirst(); })) read.FailEveryRead("No current row");
        // A window whose column fails keeps its monitor; a list that fails
        // reads as empty.
        ScreenLayoutRow row{g_ScreenMainViewer,
                            g_ScreenEventMonitor,
                            g_ScreenEMapView,
                            g_ScreenPlayBack,
                            g_ScreenConsole,
                            {},
                            {}};
        for (const auto& c : kColumns) {
            // One monitor has no wall: its list is not read.
            if (c.text == &R::Form_VideoWall && g_MonitorCount <= 1) continue;
            ReadColumn(read, c.name, c.kind, FieldOf(row, c));
        }
        SetWindows(row);
        ReadFullScreenList(row.Form_FullScreen);
        if (g_MonitorCount > 1) ReadVideoWallList(row.Form_VideoWall);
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

void SaveScreenLayoutWithin() {
    ColumnValues row;
    WriteFields(row, CurrentRow(), kColumns);
    WriteFirstRow("ScreenLayout", {}, row);
}

bool SaveScreenLayout() {
    return WriteInTransaction("Module_DB_Access - SaveScreenLayout", [] { SaveScreenLayoutWithin(); });
}

TableLayout ScreenLayoutLayout() {
    TableLayout layout{"ScreenLayout", {}};
    AddColumnNames(layout.columns, kColumns);
    return layout;
}

}  // namespace Module_DB_Access

#include "common/config/Module_DB_Access_FullScreen.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Columns.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"

#include <algorithm>
#include <iterator>

std::vector<FullScreenInfo> g_FullScreenInfo;
std::vector<VideoWallInfo> g_VideoWallInfo;

namespace {
const StateReset::Group kFullScreenReset([] {
    StateReset::Renew(g_FullScreenInfo);
    StateReset::Renew(g_VideoWallInfo);
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kGetFullScreen = "Module_DB_Access - GetFullScreen";
constexpr const char* kGetVideoWall = "Module_DB_Access - GetVideoWall";

using K = ColumnKind;
using F = FullScreenInfo;
using V = VideoWallInfo;

// FullScreen: keys sLoginUser and FullscreenIndex; the cell lists Channel,
// OSD_Size and OSD_Color by hand; OSD_Display is kept empty.
const FieldColumn<F> kFullScreenColumns[] = {
    Column("iSplit", K::Int16, &F::iSplit),
};
constexpr const char* kFullScreenByHand[] = {"sLoginUser",  "FullscreenIndex", "Channel",
                                             "OSD_Display", "OSD_Size",        "OSD_Color"};

// VideoWall, in reading order: keys sLoginUser and VideoWallIndex and the
// cell list Channel by hand.
const FieldColumn<V> kVideoWallColumns[] = {
    Column("iSplit", K::Int16, &V::iSplit),
    Column("iLastSplit", K::Int16, &V::iLastSplit),
    Column("iVideoWallPosition", K::Int16, &V::iVideoWallPosition),
    Column("sSEQPatternList", K::Text, &V::sSEQPatternList),
    Column("iDS_DisplayMode", K::Int16, &V::iDS_DisplayMode),
    Column("iDS_FixDisplayMode", K::Int16, &V::iDS_FixDisplayMode),
    Column("sDS_Pattern", K::Text, &V::sDS_Pattern),
};
constexpr const char* kVideoWallByHand[] = {"sLoginUser", "VideoWallIndex", "Channel"};

// A record read from a row starts empty, except that a channel cell the row
// does not fill stays empty (-1): 0 is a real channel.
template <typename Rec>
Rec EmptyRecord() {
    Rec rec{};
    rec.Channel.fill(-1);
    return rec;
}

size_t WallCount() {
    if (g_MonitorCount > 5) return 4;
    return g_MonitorCount > 1 ? static_cast<size_t>(g_MonitorCount - 1) : 0;
}

int16_t WallMonitor(size_t wall, const char* source) {
    if (wall < g_ScreenVideoWall.size()) return g_ScreenVideoWall[wall];
    LogDbError(source, "The screen layout has no monitor for wall " + std::to_string(wall));
    return -1;
}

void ReadFullScreenRow(size_t index, FullScreenInfo& rec) {
    OpenQuery("SELECT * FROM FullScreen WHERE sLoginUser = ? AND FullscreenIndex = ? ORDER BY rowid",
              {g_LoginUser, static_cast<int32_t>(index)});
    auto& rs = SharedRecordset();
    if (rs.RecordCount() == 0) {
        rec = DefaultFullScreen();
    } else {
        rec = EmptyRecord<FullScreenInfo>();
        const ColumnReader read(rs, kGetFullScreen);
        ReadFields(read, rec, kFullScreenColumns);
        std::string channel, size, color;
        if (read.Text("Channel", channel)) ParseCells(channel, rec.Channel, kGetFullScreen);
        if (read.Text("OSD_Size", size)) ParseCells(size, rec.OSD_Size, kGetFullScreen);
        if (read.Text("OSD_Color", color)) ParseCells(color, rec.OSD_Color, kGetFullScreen);
    }
    rs.Close();
}

void ReadVideoWallRow(size_t wall, int16_t monitor, VideoWallInfo& rec) {
    OpenQuery("SELECT * FROM VideoWall WHERE sLoginUser = ? AND VideoWallIndex = ? ORDER BY rowid",
              {g_LoginUser, static_cast<int32_t>(monitor - 2)});
    auto& rs = SharedRecordset();
    if (rs.RecordCount() == 0) {
        rec = DefaultVideoWall(static_cast<int16_t>(wall));
        rec.bChanged = -1;
    } else {
        rec = EmptyRecord<VideoWallInfo>();
        const ColumnReader read(rs, kGetVideoWall);
        ReadFields(read, rec, kVideoWallColumns);
        std::string channel;
        if (read.Text("Channel", channel) && !channel.empty())
            ParseCells(channel, rec.Channel, kGetVideoWall);
    }
    rs.Close();
}

}  // namespace

TableLayout FullScreenLayout() {
    TableLayout layout{"FullScreen", {std::begin(kFullScreenByHand), std::end(kFullScreenByHand)}};
    AddColumnNames(layout.columns, kFullScreenColumns);
    return layout;
}

TableLayout VideoWallLayout() {
    TableLayout layout{"VideoWall", {std::begin(kVideoWallByHand), std::end(kVideoWallByHand)}};
    AddColumnNames(layout.columns, kVideoWallColumns);
    return layout;
}

FullScreenInfo DefaultFullScreen() {
    FullScreenInfo rec;
    rec.iSplit = 16;
    rec.Channel.fill(-1);
    rec.OSD_Size.fill(1);
    rec.OSD_Color.fill(0);
    return rec;
}

VideoWallInfo DefaultVideoWall(int16_t wallIndex) {
    VideoWallInfo rec;
    rec.iSplit = 9;
    rec.iLastSplit = 9;
    rec.iVideoWallPosition = wallIndex;
    rec.Channel.fill(-1);
    rec.OSD_Size.fill(1);
    return rec;
}

void GetFullScreen() {
    g_FullScreenInfo.assign(static_cast<size_t>(FullScreenWindowCount()), FullScreenInfo{});
    for (size_t i = 0; i < g_FullScreenInfo.size(); ++i) {
        try {
            ReadFullScreenRow(i, g_FullScreenInfo[i]);
        } catch (const std::exception& e) {
            // A query that cannot run counts as a missing row.
            LogDbError(kGetFullScreen, e.what());
            g_FullScreenInfo[i] = DefaultFullScreen();
        }
    }
}

void SaveFullScreen(int16_t FullscreenIndex) {
    try {
        if (FullscreenIndex < 0 || static_cast<size_t>(FullscreenIndex) >= g_FullScreenInfo.size()) {
            throw db::Error("Subscript out of range");
        }
        const FullScreenInfo& rec = g_FullScreenInfo[static_cast<size_t>(FullscreenIndex)];
        ColumnValues row;
        WriteFields(row, rec, kFullScreenColumns);
        row.insert(row.end(), {{"Channel", JoinCells(rec.Channel)},
                               {"OSD_Display", ""},
                               {"OSD_Size", JoinCells(rec.OSD_Size)},
                               {"OSD_Color", JoinCells(rec.OSD_Color)}});
        WriteFirstRow("FullScreen", {{"sLoginUser", g_LoginUser}, {"FullscreenIndex", FullscreenIndex}}, row);
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - SaveFullScreen", e.what());
    }
}

void GetVideoWall() {
    g_VideoWallInfo.assign(WallCount(), VideoWallInfo{});
    for (size_t w = 0; w < g_VideoWallInfo.size(); ++w) {
        auto& rec = g_VideoWallInfo[w];
        const int16_t monitor = WallMonitor(w, kGetVideoWall);
        if (monitor == -1) {
            rec = DefaultVideoWall(static_cast<int16_t>(w));
            continue;
        }
        try {
            ReadVideoWallRow(w, monitor, rec);
        } catch (const std::exception& e) {
            LogDbError(kGetVideoWall, e.what());
            rec = DefaultVideoWall(static_cast<int16_t>(w));
            rec.bChanged = -1;
        }
        rec.OSD_Display.fill(0);
        rec.OSD_Size.fill(1);
        rec.OSD_Color.fill(0);
    }
}

bool SaveVideoWall(int16_t WallIndex, int16_t UseLastSplit, int16_t SaveLayout) {
    constexpr const char* kSource = "Module_DB_Access - SaveVideoWall";
    try {
        if (WallIndex < 0 || static_cast<size_t>(WallIndex) >= g_VideoWallInfo.size()) {
            throw db::Error("Subscript out of range");
        }
        const VideoWallInfo& rec = g_VideoWallInfo[static_cast<size_t>(WallIndex)];
        const int16_t monitor = WallMonitor(static_cast<size_t>(WallIndex), kSource);
        // The split written is the one the layout was saved under.
        const std::string_view split = UseLastSplit != 0 ? "iLastSplit" : "iSplit";
        ColumnValues values;
        WriteFields(values, rec, kVideoWallColumns, [&](std::string_view name) {
            if (name == "iSplit" || name == "iLastSplit") return SaveLayout != 0 && name == split;
            return name != "iVideoWallPosition";
        });
        if (SaveLayout != 0) values.emplace_back("Channel", JoinCells(rec.Channel));
        WriteFirstRow("VideoWall",
                      {{"sLoginUser", g_LoginUser}, {"VideoWallIndex", static_cast<int32_t>(monitor - 2)}},
                      values);
        return true;
    } catch (const std::exception& e) {
        LogDbError(kSource, e.what());
        return false;
    }
}

}  // namespace Module_DB_Access

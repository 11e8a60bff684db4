#include "common/config/Module_DB_Access_FullScreen.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/StateReset.h"

#include <algorithm>

std::vector<FullScreenInfo> g_FullScreenInfo;
std::vector<VideoWallInfo> g_VideoWallInfo;

namespace {
const StateReset::Group kStateReset([] {
    StateReset::Renew(g_FullScreenInfo);
    StateReset::Renew(g_VideoWallInfo);
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kGetFullScreen = "Module_DB_Access - GetFullScreen";
constexpr const char* kGetVideoWall = "Module_DB_Access - GetVideoWall";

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
        read.Int16("iSplit", rec.iSplit);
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
        read.Int16("iSplit", rec.iSplit);
        read.Int16("iLastSplit", rec.iLastSplit);
        read.Int16("iVideoWallPosition", rec.iVideoWallPosition);
        read.Text("sSEQPatternList", rec.sSEQPatternList);
        read.Int16("iDS_DisplayMode", rec.iDS_DisplayMode);
        read.Int16("iDS_FixDisplayMode", rec.iDS_FixDisplayMode);
        read.Text("sDS_Pattern", rec.sDS_Pattern);
        std::string channel;
        if (read.Text("Channel", channel) && !channel.empty())
            ParseCells(channel, rec.Channel, kGetVideoWall);
    }
    rs.Close();
}

}  // namespace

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
        WriteFirstRow("FullScreen", {{"sLoginUser", g_LoginUser}, {"FullscreenIndex", FullscreenIndex}},
                      {{"iSplit", rec.iSplit},
                       {"Channel", JoinCells(rec.Channel)},
                       {"OSD_Display", ""},
                       {"OSD_Size", JoinCells(rec.OSD_Size)},
                       {"OSD_Color", JoinCells(rec.OSD_Color)}});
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

void SaveVideoWall(int16_t WallIndex, int16_t UseLastSplit, int16_t SaveLayout) {
    constexpr const char* kSource = "Module_DB_Access - SaveVideoWall";
    try {
        if (WallIndex < 0 || static_cast<size_t>(WallIndex) >= g_VideoWallInfo.size()) {
            throw db::Error("Subscript out of range");
        }
        const VideoWallInfo& rec = g_VideoWallInfo[static_cast<size_t>(WallIndex)];
        const int16_t monitor = WallMonitor(static_cast<size_t>(WallIndex), kSource);
        ColumnValues values;
        if (SaveLayout != 0) {
            if (UseLastSplit != 0) {
                values.emplace_back("iLastSplit", rec.iLastSplit);
            } else {
                values.emplace_back("iSplit", rec.iSplit);
            }
            values.emplace_back("Channel", JoinCells(rec.Channel));
        }
        values.emplace_back("sSEQPatternList", rec.sSEQPatternList);
        values.emplace_back("iDS_DisplayMode", rec.iDS_DisplayMode);
        values.emplace_back("iDS_FixDisplayMode", rec.iDS_FixDisplayMode);
        values.emplace_back("sDS_Pattern", rec.sDS_Pattern);
        WriteFirstRow("VideoWall",
                      {{"sLoginUser", g_LoginUser}, {"VideoWallIndex", static_cast<int32_t>(monitor - 2)}},
                      values);
    } catch (const std::exception& e) {
        LogDbError(kSource, e.what());
    }
}

}  // namespace Module_DB_Access

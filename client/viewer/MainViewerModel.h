// The main viewer's window-level state and its life cycle without widgets.
//
// The model lives for the whole run; the window (Form_MainViewer) is built
// anew at each load and destroyed at each unload. So exactly the values a
// load does not set again survive a reload: the live sequence flag, the
// split to return to and the single-view layout among them (they are the
// live grid's, which the model owns), and the rest of the fields below as
// the last run of the window left them until Form_Load sets them again.
// The tiles' tool state (the per-channel tool lists, the channel and tile
// under PTZ control, the audio tile and state, the pending snapshot) is the
// live tiles' (Tiles()), which the window's widget runs.
//
// Form_Load, Forminitial and Form_Unload run their steps in order on the UI
// thread, each step on its own guard: a failing step writes one system-log
// line ("Form_MainViewer - Form_Load", "- Forminitial", "- Form_Unload")
// and the next step runs. Nothing on the way waits for a recorder.
//
//   MainViewerModel model;                  // once, for the whole run
//   ... each time the window opens:
//   model.Form_Load(window, shell);         // window: its MainViewerView
//   ... and when it goes:
//   model.Form_Unload(window, shell);
#pragma once

#include "client/grid/LiveGrid.h"
#include "client/viewer/ChannelStatusPanel.h"
#include "client/viewer/DeviceTree.h"
#include "client/viewer/EventLists.h"
#include "client/viewer/MainViewerView.h"
#include "client/viewer/SidePanelTabs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct DefaultStartInfo;
class PtzCommands;

namespace mainviewer {

// The tooltip texts of a tile's tool icons, by icon.
struct TileIconTip {
    livegrid::ToolIcon icon;
    int32_t text;
};
inline constexpr std::array<TileIconTip, livegrid::kToolIcons> kTileIconTips{{
    {livegrid::kIconPTZ, 395},
    {livegrid::kIconSanp, 152},
    {livegrid::kIconMDDisplay, 151},
    {livegrid::kIconAudio, 150},
    {livegrid::kIconRecCon, 149},
    {livegrid::kIconImgEnhance, 683},
    {livegrid::kIconKeepRatio, 685},
    {livegrid::kIconManualRec, 702},
}};
// The tooltip texts of tile 0's fisheye view-mode icons, in the order of
// livegrid::kFishEyeIconNames.
inline constexpr std::array<int32_t, livegrid::kFishEyeIcons> kFishEyeIconTips{760, 761, 762, 763, 764, 765};

class MainViewerModel {
public:
    // The window's name in the service window's register.
    static constexpr const char* kFormName = "Form_MainViewer";
    static constexpr int kConnectIntervalMs = 10;
    static constexpr int kBlinkIntervalMs = 5000;
    static constexpr int16_t kAudioStateOff = 3;
    static constexpr int kPtzSpeed = 3;
    static constexpr const char* kPresetRecorderCaption = "NVR :";
    static constexpr const char* kOpenText = "Open Live Monitor";
    static constexpr const char* kAnonymousGroup = "ANONYMOUS";
    // The state mark's colour after the set-up (near black: the status grids
    // paint black as 1, 0, 0).
    static constexpr livegrid::Rgb kMarkAtStart{1, 0, 0};

    // Where system-log lines go: (source, description); the system log
    // when empty.
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    explicit MainViewerModel(LogFn log = {});
    MainViewerModel(const MainViewerModel&) = delete;
    MainViewerModel& operator=(const MainViewerModel&) = delete;

    livegrid::LiveGrid& Grid() { return m_grid; }
    const livegrid::LiveGrid& Grid() const { return m_grid; }
    livegrid::LiveTiles& Tiles() { return m_grid.Tiles(); }
    // The side panel's and event box's parts; they live as long as the model
    // and take the window's widgets at each load.
    ChannelStatusPanel& Status() { return m_status; }
    DeviceTree& Tree() { return m_tree; }
    EventLists& Lists() { return m_lists; }
    SidePanelTabs& Tabs() { return m_tabs; }
    // The events awaiting reset and their reset, as the service window keeps
    // them; until set the list is empty and nothing can be reset.
    using ResetEntriesFn = std::function<std::vector<ResetEventItem>()>;
    void SetResetSource(ResetEntriesFn entries, ResetEventFn reset);
    std::vector<ResetEventItem> ResetEntries() const;
    // The program's PTZ command path, which the window's pad and tiles
    // steer through (null: the window keeps one of its own).
    void SetPtzCommands(PtzCommands* commands) { m_ptzCommands = commands; }
    PtzCommands* SharedPtzCommands() const { return m_ptzCommands; }

    // ---- the life cycle
    void Form_Load(MainViewerView& view, MainViewerShell& shell);
    void Form_Unload(MainViewerView& view, MainViewerShell& shell);
    bool Loaded() const { return m_loaded; }

    // ---- window-level state (-1 true, 0 false); bSEQEnter, iSplitMode,
    // iPrevSplit, bSingleView, sSingleViewList, iTotalCH and lDropZelm are
    // the live grid's (Grid()); lPTZCh_Enable, lPTZVideo, the tool lists,
    // the audio tile and state and the pending snapshot the tiles'.
    int16_t Grid_item = 1;  // running number of the next event row
    int16_t iZelmGridRows = 4;
    int16_t iZelmGridCols = 4;
    int16_t iFishZelm = -1;
    int16_t iFishCH = -1;
    int16_t iFullGridHotRow = -1;
    int16_t iFullGridHotCol = -1;
    int16_t bCHStatusHold = 0;

    // ---- rules
    // The highest recorder slot with an address, plus one; 0 for none.
    static int16_t RecorderSlotCount();
    // The recorder status grid for `slots` slots: four by four.
    static ZelmGridPlan ZelmGridLayout(int16_t slots);
    // The PTZ boxes: each recorder with an address, and the PTZ channels of
    // all of them, recorder after recorder.
    static PtzLists BuildPtzLists();
    // The PTZ channel items of one recorder index (none outside 0..15).
    static std::vector<std::string> PtzChannelsOf(int recorder);
    // The login group's name, or "ANONYMOUS" for the built-in user.
    static std::string GroupLabel();
    // The exit layout: tile i's channel for i below `split`, -1 for the
    // rest, 64 entries joined by ",".
    static std::string MVChannelText(const std::array<int32_t, livegrid::kTiles>& channels, int16_t split);
    // True when the login user's start-up keeps the exit layout.
    static bool KeepsExitLayout(const DefaultStartInfo& start);

    // PTZ control released: no channel or tile under it, the streaming
    // control's PTZ channel -1, the lens modes hidden, the tiles' PTZ icons
    // redrawn. The tab strip and the PTZ panel call it.
    void ReleasePtz(MainViewerView& view);

    // One system-log line (or the model's log function's).
    void Log(const std::string& source, const std::string& description) const;

private:
    void Forminitial(MainViewerView& view);

    LogFn m_log;
    ResetEntriesFn m_resetEntries;
    PtzCommands* m_ptzCommands = nullptr;
    livegrid::LiveGrid m_grid;
    ChannelStatusPanel m_status;
    DeviceTree m_tree;
    EventLists m_lists;
    SidePanelTabs m_tabs;
    bool m_loaded = false;
};

}  // namespace mainviewer

/*
 * Brings the main viewer window up and takes it down by calling the view and the shell in a fixed
 * order, and holds the small rules that turn global configuration into what the window shows.
 * Form_Load places and skins the window, then hands over to Forminitial, which resets the tile,
 * PTZ and paging state and fills the lists. Form_Unload stores the exit layout while the tiles
 * still show their channels and disconnects them afterwards. The static rules read g_ZelmInfo,
 * g_UserGroup and the login globals at each call, so those must be filled before the window opens.
 */
#include "client/viewer/MainViewerModel.h"

#include "client/grid/LiveTiles.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/modTimeZone.h"

#include <algorithm>
#include <stdexcept>

namespace mainviewer {

namespace {

constexpr const char* kLoadSource = "Form_MainViewer - Form_Load";
constexpr const char* kInitialSource = "Form_MainViewer - Forminitial";
constexpr const char* kUnloadSource = "Form_MainViewer - Form_Unload";
constexpr int16_t kExitLayoutMode = 2;

// Bounds the configured channel count before it is used as a loop limit over the per-channel
// arrays: -1 gives 0 channels, and a count above kMaxChannel gives kMaxChannel.
int ChannelSlots(const ZelmInfo& z) {
    return std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
}

std::string NowText() {
    return Module_PublicFunction::GeneralDateText(modTimeZone::LocalNow());
}

}  // namespace

// The parts keep references to this model and to each other, so the order of the members in the
// class matters: m_grid must exist before m_tree, and m_status and m_lists before m_tabs. The
// lambdas capture this, which is one reason the model cannot be copied.
MainViewerModel::MainViewerModel(LogFn log)
    : m_log(std::move(log)),
      m_status(*this, [this](const std::string& s, const std::string& d) { Log(s, d); }),
      m_tree(m_grid, [this](const std::string& s, const std::string& d) { Log(s, d); }),
      m_lists([this](const std::string& s, const std::string& d) { Log(s, d); }),
      m_tabs(*this, m_status, m_lists, [this](const std::string& s, const std::string& d) { Log(s, d); }) {
    // Goes through ResetEntries at call time, so a source set later by SetResetSource is picked up
    // without telling the tabs again.
    m_tabs.SetResetEntries([this] { return ResetEntries(); });
    m_grid.GetHooks().logError = [this](const std::string& source, const std::string& description) {
        Log(source, description);
    };
}

// The two halves go to different owners: the listing stays here, the reset action goes to the
// event lists.
void MainViewerModel::SetResetSource(ResetEntriesFn entries, ResetEventFn reset) {
    m_resetEntries = std::move(entries);
    m_lists.SetResetEvent(std::move(reset));
}

std::vector<ResetEventItem> MainViewerModel::ResetEntries() const {
    return m_resetEntries ? m_resetEntries() : std::vector<ResetEventItem>{};
}

// A log function given at construction replaces the system log; a line is not written to both.
void MainViewerModel::Log(const std::string& source, const std::string& description) const {
    if (m_log) {
        m_log(source, description);
        return;
    }
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser, source, description);
}

// ---------------------------------------------------------------- rules

int16_t MainViewerModel::RecorderSlotCount() {
    // Searches from the top, so gaps count: addresses in slots 0 and 4 alone give 5, not 2.
    for (int r = Module_DB_Access::kMaxZelm - 1; r >= 0; --r)
        if (!g_ZelmInfo[size_t(r)].sZelm_IP.empty()) return int16_t(r + 1);
    return 0;
}

ZelmGridPlan MainViewerModel::ZelmGridLayout(int16_t) {
    // Sixteen slots at most: four by four cells, numbered 1 to 16.
    return ZelmGridPlan{};
}

PtzLists MainViewerModel::BuildPtzLists() {
    PtzLists lists;
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        const ZelmInfo& z = g_ZelmInfo[size_t(r)];
        if (z.sZelm_IP.empty()) continue;
        // Numbers are slot numbers and not list positions. With recorders in slots 0 and 4 the
        // entries start with "1:" and "5:".
        lists.recorders.push_back(std::to_string(r + 1) + ":" + z.sZelm_Name);
        const std::vector<std::string> channels = PtzChannelsOf(r);
        lists.channels.insert(lists.channels.end(), channels.begin(), channels.end());
    }
    return lists;
}

std::vector<std::string> MainViewerModel::PtzChannelsOf(int recorder) {
    std::vector<std::string> channels;
    if (recorder < 0 || recorder >= Module_DB_Access::kMaxZelm) return channels;
    const ZelmInfo& z = g_ZelmInfo[size_t(recorder)];
    for (int c = 0; c < ChannelSlots(z); ++c) {
        // A channel needs both an address and a nonzero PTZ flag. Skipped channels keep their
        // number, so index 6 is listed as "7:" even when it is the first entry.
        if (z.sSub_CH_IP[size_t(c)].empty() || z.bSub_CH_PTZ[size_t(c)] == 0) continue;
        channels.push_back(std::to_string(c + 1) + ":" + z.sSub_CH_Name[size_t(c)]);
    }
    return channels;
}

std::string MainViewerModel::GroupLabel() {
    // A negative user index stands for the built-in user and is tested first, because that user
    // need not have a loaded group.
    if (g_LoginUserIndex < 0) return kAnonymousGroup;
    if (g_LoginUserGroup < 0 || size_t(g_LoginUserGroup) >= g_UserGroup.size())
        throw std::out_of_range("the login group " + std::to_string(g_LoginUserGroup) + " is not loaded");
    return g_UserGroup[size_t(g_LoginUserGroup)].sName;
}

// Tiles outside the split are written as -1 whatever they hold. With split 4, the first four
// channels are followed by 60 entries of -1.
std::string MainViewerModel::MVChannelText(const std::array<int32_t, livegrid::kTiles>& channels,
                                           int16_t split) {
    std::string text;
    for (int i = 0; i < livegrid::kTiles; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(i < split ? channels[size_t(i)] : -1);
    }
    return text;
}

// Both conditions are needed: a fixed start in another display mode leaves the stored layout
// untouched at unload.
bool MainViewerModel::KeepsExitLayout(const DefaultStartInfo& start) {
    return start.bFixStart != 0 && start.iFixDisplayMode == kExitLayoutMode;
}

void MainViewerModel::ReleasePtz(MainViewerView& view) {
    livegrid::LiveTiles& tiles = Tiles();
    tiles.lPTZCh_Enable = -1;
    view.SetPTZChannel(-1);
    view.HideLensMode();
    tiles.lPTZVideo = -1;
    // Redrawn last, when both the PTZ channel and the PTZ tile are already cleared.
    tiles.PTZIConChange();
}

// ---------------------------------------------------------------- the life cycle

void MainViewerModel::Form_Load(MainViewerView& view, MainViewerShell& shell) {
    const LoadGuard step([this](const std::string& d) { Log(kLoadSource, d); });
    step([&] { Log("Form_MainView - Form_Load : ", NowText()); });
    // Marks the window open with -1, the true value used for these flags; Form_Unload puts back 0.
    step([&] { g_bFormOpen[kFormOpenMainViewer] = -1; });
    step([&] { view.SetConnectInterval(kConnectIntervalMs); });
    step([&] { view.CreateTileElements(); });
    step([&] { Tiles().lAudioState = kAudioStateOff; });
    step([&] { view.TakeLogoIcon(); });
    step([&] { view.SetPresetRecorderCaption(kPresetRecorderCaption); });
    step([&] {
        // The throw ends this step alone: it is logged, the window is not placed, and loading goes
        // on.
        if (g_MonitorInfo.empty()) throw std::runtime_error("no monitor to place the window on");
        const MonitorInfoItem& m = g_MonitorInfo.front();
        view.PlaceWindow(m.lLeft, m.lTop, m.lWidth, m.lHeight);
    });
    step([&] { view.Skin_Load(); });
    step([&] {
        // Skin_Scale takes its argument by reference, hence the named variable; its value
        // afterwards is not used.
        bool skip = false;
        view.Skin_Scale(skip);
    });
    // Set whether or not earlier steps failed, so Loaded() says that loading got this far, not
    // that each step succeeded.
    m_loaded = true;
    Forminitial(view);
    // After the set-up, which gives the tiles' icons their tooltip tags.
    step([&] { view.ChangeLanguage(); });
    step([&] { shell.Reg_Form(kFormName); });
    // Declared outside the steps so that the next one can use it; it stays 0 if the count fails.
    int16_t slotCount = 0;
    step([&] { slotCount = RecorderSlotCount(); });
    step([&] {
        const ZelmGridPlan plan = ZelmGridLayout(slotCount);
        iZelmGridRows = plan.rows;
        iZelmGridCols = plan.cols;
        view.DrawZelmGrid(plan);
    });
    step([&] { view.SystemLogRec(kOpenText); });
}

void MainViewerModel::Forminitial(MainViewerView& view) {
    const LoadGuard step([this](const std::string& d) { Log(kInitialSource, d); });
    step([&] { view.ShowFirstPages(); });
    step([&] { iFishZelm = iFishCH = -1; });
    step([&] { view.Grid_EventInfo_Set(); });
    // The tool lists, manual-record lists, digital PTZ, PTZ channel, audio
    // tile and pending snapshot start afresh.
    step([&] { Tiles().Forminitial(); });
    // One guard per tile: a tile that fails does not keep the following ones from being set up.
    // Within a tile, a failure skips the rest of its own assignments. The text is one-based, so
    // tile 0 shows "1".
    for (int i = 0; i < livegrid::kTiles; ++i) {
        step([&] {
            view.InitTileOsd(i, std::to_string(i + 1), m_grid.OsdSizeOf(i));
            m_grid.SetStateMark(i, kMarkAtStart);
            livegrid::LiveTileState& tiles = m_grid.TileState();
            tiles.g_TileChannel[size_t(i)] = -1;
            tiles.g_TileConnectRet[size_t(i)] = -1;
            tiles.g_TileConnected[size_t(i)] = 0;
        });
    }
    // Clears the same PTZ values as ReleasePtz, but in separate steps, so a failing view call does
    // not keep the later values from being reset.
    step([&] {
        Tiles().lPTZCh_Enable = -1;
        view.SetPTZChannel(-1);
    });
    step([&] { view.HideLensMode(); });
    step([&] {
        Tiles().lPTZVideo = -1;
        m_grid.lDropZelm() = -1;
    });
    step([&] { view.TreeDeviceList_Draw(); });
    step([&] { view.Grid_Pattern_Set(); });
    step([&] { view.EnableVideoStatusTimer(); });
    step([&] { view.FillPtzLists(BuildPtzLists()); });
    step([&] { view.SetPatternPictures(); });
    step([&] { view.SetPtzSpeed(kPtzSpeed); });
    step([&] { view.PreparePatternRename(); });
    // GroupLabel throws for a group that is not loaded; the view is then not called and keeps its
    // label.
    step([&] { view.SetGroupLabel(GroupLabel()); });
    step([&] { view.ChangeMenuPosition(0); });
    step([&] { view.ListviewforSEQ(); });
    step([&] { view.SetTileToolTipTags(); });
    step([&] {
        Tiles().bSnapshotPending = 0;
        view.ShowSplitPage(1);
    });
    step([&] { view.SetSplitPageSelectors(); });
    step([&] {
        view.DrawFullscreenGrid();
        iFullGridHotRow = iFullGridHotCol = -1;
    });
    step([&] { view.ResetBlinkTimers(kBlinkIntervalMs); });
    step([&] {
        Grid_item = 1;
        // Paging covers the channels the login group may view.
        m_grid.SetLoginGroupIndex(g_LoginUserGroup);
        // Must follow the group index, since the count depends on which group is logged in.
        m_grid.CountTotalCH();
    });
    // Runs after the tile and PTZ resets above, which would otherwise overwrite what the start-up
    // sets.
    step([&] { view.CheckDefaultStart(); });
    step([&] { bCHStatusHold = 0; });
}

void MainViewerModel::Form_Unload(MainViewerView& view, MainViewerShell& shell) {
    const LoadGuard step([this](const std::string& d) { Log(kUnloadSource, d); });
    step([&] {
        // Leaves only this step; the rest of the unload still runs.
        if (!KeepsExitLayout(g_DefaultStart)) return;
        std::array<int32_t, livegrid::kTiles> channels{};
        // Channels are read before the disconnect loop below, while the panes still have them. The
        // split and the text are stored from the same iSplitMode, so they agree.
        for (int i = 0; i < livegrid::kTiles; ++i) channels[size_t(i)] = view.TileChannel(i);
        g_DefaultStart.iLastSplit = m_grid.iSplitMode;
        g_DefaultStart.MVChannel = MVChannelText(channels, m_grid.iSplitMode);
        view.SaveDefaultStart();
    });
    step([&] { Log("Form_MainView - Form_Unload : ", NowText()); });
    // Every tile, connected or not; one that fails is logged and the next goes.
    for (int i = 0; i < livegrid::kTiles; ++i) step([&] { view.DisconnectVideo(i); });
    step([&] { g_bFormOpen[kFormOpenMainViewer] = 0; });
    step([&] { shell.UnReg_Form(kFormName); });
    m_loaded = false;
}

}  // namespace mainviewer

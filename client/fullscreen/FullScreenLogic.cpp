// The window's life cycle: its load, its binding to a monitor with the
// default channels of an empty window, and its unload.
#include "client/fullscreen/FullScreenLogic.h"

#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"

#include <algorithm>
#include <stdexcept>

namespace fullscreen {

namespace {

using Module_DB_Access::kMaxChannel;

// Channel slots of recorder r that count: below its channel count.
int ChannelSlots(const ZelmInfo& z) {
    return std::clamp<int>(z.iZelm_Maxchannel, 0, kMaxChannel);
}

}  // namespace

FullScreenLogic::FullScreenLogic(FullScreenView& view, Seams seams)
    : m_view(view),
      m_seams(std::move(seams)),
      m_layout(kPanes, view,
               [this](const std::string& procedure, const std::string& d) { Log(procedure, d); }),
      m_tileEvents(
          view, m_layout, [this](int pane) -> livegrid::ITilePane& { return Pane(pane); },
          [this](int16_t pane) { CheckOSD(pane); }),
      m_sequence([this](const std::string& procedure, const std::string& d) { Log(procedure, d); }) {}

void FullScreenLogic::Log(const std::string& procedure, const std::string& description) const {
    livegrid::LogUnder(kFormName, m_seams.log, procedure, description);
}

FullScreenInfo& FullScreenLogic::Cells() const {
    if (FullscreenIndex < 0 || size_t(FullscreenIndex) >= g_FullScreenInfo.size())
        throw std::out_of_range("no cells for full-screen window " + std::to_string(FullscreenIndex + 1));
    return g_FullScreenInfo[size_t(FullscreenIndex)];
}

FullScreenTileState& FullScreenLogic::Tiles() const {
    if (FullscreenIndex < 0 || size_t(FullscreenIndex) >= g_FullScreenTileState.size())
        throw std::out_of_range("no pane state for full-screen window " +
                                std::to_string(FullscreenIndex + 1));
    return g_FullScreenTileState[size_t(FullscreenIndex)];
}

livegrid::ITilePane& FullScreenLogic::Pane(int pane) const {
    if (pane < 0 || pane >= kPanes)
        throw std::out_of_range("pane " + std::to_string(pane) + " lies outside 0-63");
    livegrid::ITilePane* p = m_seams.panes[size_t(pane)];
    if (!p) throw std::logic_error("pane " + std::to_string(pane) + " has no tile");
    return *p;
}

livegrid::ILiveStreams& FullScreenLogic::Streams() const {
    if (!m_seams.streams) throw std::logic_error("no streaming control");
    return *m_seams.streams;
}

void FullScreenLogic::DisconnectPane(int pane) {
    if (pane < 0 || pane >= kPanes)
        throw std::out_of_range("pane " + std::to_string(pane) + " lies outside 0-63");
    Streams().DisconnectVideo(pane);
}

// ---------------------------------------------------------------- load

void FullScreenLogic::Form_Load() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Load", d); });
    step([&] { OSDOnOff(-1, false); });
}

// ---------------------------------------------------------------- binding

void FullScreenLogic::SetFullscreenIndex(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("SetFullscreenIndex", d); });
    step([&] { FullscreenIndex = Index; });
    step([&] { ScreenLayout(Index); });
    step([&] { FormInit(); });
    step([&] { iValidCHCount = GetValidCHCount(); });
    step([&] {
        FullScreenInfo& cells = Cells();
        bool empty = true;
        for (int32_t g : cells.Channel)
            if (g != -1) {
                empty = false;
                break;
            }
        if (!empty) return;
        cells.iSplit = 16;
        FillDefaultChannels();
    });
    step([&] { bConnectReady = 0; });
    step([&] {
        const int16_t split = Cells().iSplit;
        if (!livegrid::IsSplitMode(split))
            Log("SetFullscreenIndex", "the stored split " + std::to_string(split) + " is none of the nine");
        ChangeSplitMode(split, 0);
    });
    step([&] { VideoConnect(); });
    step([&] { UpdateOSDonVideo(); });
}

// The first error ends it.
void FullScreenLogic::ScreenLayout(int16_t Index) {
    try {
        const int m = g_ScreenFullScreen.at(size_t(Index));
        if (m < 1 || m > g_MonitorCount)
            Log("ScreenLayout", "monitor " + std::to_string(m) + " of " + std::to_string(g_MonitorCount) +
                                    ": the window covers the first");
        if (g_MonitorInfo.empty()) throw std::runtime_error("no monitor is known");
        m_view.PlaceWindow(Module_GetMonitorInfo::MonitorForNumber(m));
    } catch (const std::exception& e) {
        Log("ScreenLayout", e.what());
    }
}

// The first error ends it.
void FullScreenLogic::FormInit() {
    try {
        m_view.TakeProgramIcon();
        m_view.SetCaption(Caption());
        WriteSystemLog(kOpenText + std::to_string(FullscreenIndex + 1));
        const auto [width, height] = m_view.WindowSize();
        iScreenWidth = int16_t(width);
        iScreenHeight = int16_t(height);
        g_FullScreenOpen.at(size_t(FullscreenIndex)) = kFlagTrue;
        m_sequence.Load(g_LoginUser, FullscreenIndex);
        FullScreenTileState& tiles = Tiles();
        for (int i = 0; i < kPanes; ++i) {
            livegrid::ShowPaneNumber(m_view, Pane(i), i);
            tiles.TileChannel[size_t(i)] = -1;
            tiles.TileAttempts[size_t(i)] = 0;
            tiles.TileConnected[size_t(i)] = 0;
        }
    } catch (const std::exception& e) {
        Log("FormInit", e.what());
    }
}

void FullScreenLogic::WriteSystemLog(const std::string& text) {
    livegrid::WriteOpeningLine(text, m_seams.mainViewerSystemLogRec, m_seams.saveSystemLog);
}

std::string FullScreenLogic::Caption() const {
    return Module_PublicFunction::GetLangText(kTextFullScreen) + " " + std::to_string(FullscreenIndex + 1);
}

void FullScreenLogic::ChangeLanguage() {
    const LoadGuard step([this](const std::string& d) { Log("ChangeLanguage", d); });
    step([&] { m_view.SetCaption(Caption()); });
}

// No handling of its own: an error ends it and reaches the caller.
void FullScreenLogic::FillDefaultChannels() {
    FullScreenInfo& cells = Cells();
    livegrid::FillConfiguredChannels(cells.Channel, cells.iSplit);
}

int16_t FullScreenLogic::GetValidCHCount() {
    int16_t count = 0;
    for (const ZelmInfo& z : g_ZelmInfo)
        for (int c = 0; c < ChannelSlots(z); ++c) count += !z.sSub_CH_IP[size_t(c)].empty();
    return count;
}

// ---------------------------------------------------------------- unload

void FullScreenLogic::Form_Unload() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
    step([&] {
        // The window took the first monitor from the main viewer's tiles.
        if (g_ScreenFullScreen.at(size_t(FullscreenIndex)) == 1 && m_seams.mainViewerVideoStop)
            m_seams.mainViewerVideoStop(false);
    });
    step([&] { Module_DB_Access::SaveFullScreen(FullscreenIndex); });
    step([&] {
        if (g_FullScreenSEQMode.at(size_t(FullscreenIndex)) != 0) StopSEQ();
    });
    for (int i = 0; i < kPanes; ++i) step([&] { Streams().DisconnectVideo(i); });
    step([&] { g_FullScreenOpen.at(size_t(FullscreenIndex)) = 0; });
}

}  // namespace fullscreen

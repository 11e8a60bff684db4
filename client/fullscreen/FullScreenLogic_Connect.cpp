// The panes' channels and streams: the cells, a pattern or the default
// layout give each pane its channel, the connect timer brings the panes up
// one per tick, the periodic reconnection renews them, and the tiles'
// events write the stream's state into the pane.
#include "client/fullscreen/FullScreenLogic.h"

#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"
#include "platform/rt/Clock.h"

#include <stdexcept>

namespace fullscreen {

namespace {

std::string Outside(int32_t g) {
    return livegrid::OutsideText(g);
}

}  // namespace

int32_t FullScreenLogic::Connect(int pane, int32_t g) {
    return Streams().ConnectVideo(pane, g, livegrid::LiveTarget(g));
}

// ---------------------------------------------------------------- the cells

void FullScreenLogic::VideoConnect() {
    const LoadGuard step([this](const std::string& d) { Log("VideoConnect", d); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] { Streams().DisconnectVideo(i); });
        step([&] { Pane(i).CleanVideo(); });
        step([&] {
            FullScreenTileState& tiles = Tiles();
            tiles.TileChannel[size_t(i)] = -1;
            tiles.TileAttempts[size_t(i)] = 0;
            tiles.TileConnected[size_t(i)] = 0;
        });
        if (i >= iSplitMode) continue;
        step([&] {
            const int32_t g = Cells().Channel[size_t(i)];
            if (g == -1) return;
            if (!IsChannelValue(g))
                throw std::out_of_range("cell " + std::to_string(i + 1) + ": " + Outside(g));
            if (!IsConfigured(g) || !MayView(g)) return;
            // The connect timer asks for the stream, one pane per tick.
            Tiles().TileChannel[size_t(i)] = g;
            Pane(i).SetlCurrentChannel(g);
        });
    }
}

void FullScreenLogic::PatternVideo_Connect(const std::string& sPatternName) {
    const LoadGuard step([this](const std::string& d) { Log("PatternVideo_Connect", d); });
    int16_t split = 0;
    std::vector<std::string> items;
    step([&] {
        // The last pattern of the name is shown.
        const PatternInfo* p = livegrid::LastPattern(sPatternName);
        if (!p) return;
        split = p->iSplit;
        items = livegrid::PatternItems(p->sCHSequence);
        Cells().iSplit = p->iSplit;
    });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetlOsdSize(12); });
        step([&] { Pane(i).SetOsdColor(255, 0, 0, -1, -1, -1); });
        step([&] { m_view.SetOsdPosition(i, 0); });
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] { Pane(i).DrawVideoBorder(-1, -1, -1); });
        step([&] {
            FullScreenInfo& cells = Cells();
            cells.OSD_Color[size_t(i)] = 0;
            cells.OSD_Size[size_t(i)] = 1;
        });
        step([&] {
            FullScreenTileState& tiles = Tiles();
            tiles.TileChannel[size_t(i)] = -1;
            tiles.TileAttempts[size_t(i)] = 0;
            tiles.TileConnected[size_t(i)] = 0;
        });
    }
    step([&] { ChangePosition(split, 0); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] { Streams().DisconnectVideo(i); });
        step([&] { Pane(i).CleanVideo(); });
        if (i >= split) continue;
        // A missing or bad item leaves the pane empty and its cell as it was.
        step([&] {
            const int32_t g = livegrid::PatternItemChannel(items, i);
            Cells().Channel[size_t(i)] = g;
            Pane(i).SetlCurrentChannel(g);
            if (g == -1 || !IsConfigured(g)) return;
            if (MayView(g)) Tiles().TileChannel[size_t(i)] = g;
            PrintOSD(int16_t(i), ChannelCaption(g), "");
        });
    }
}

void FullScreenLogic::InitialVideo() {
    const LoadGuard step([this](const std::string& d) { Log("InitialVideo", d); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { m_view.SetOsdPosition(i, 4); });
        step([&] { Pane(i).SetlOsdSize(24); });
        step([&] { m_view.SetOsdBkTrans(i, true); });
        step([&] { Pane(i).SetOsdColor(30, 30, 30, -1, -1, -1); });
        step([&] { Pane(i).SetsOsdString(std::to_string(i + 1)); });
    }
    step([&] { bOSDOn.fill(false); });
    step([&] {
        FullScreenInfo& cells = Cells();
        for (int32_t g : cells.Channel)
            if (g != -1) return;
        cells.iSplit = 16;
        FillDefaultChannels();
    });
    step([&] { ChangeSplitMode(Cells().iSplit, 0); });
    step([&] { VideoConnect(); });
}

// ---------------------------------------------------------------- the connect timer

void FullScreenLogic::Timer_ChkConnect_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_ChkConnect_Timer", d); });
    step([&] {
        FullScreenTileState& tiles = Tiles();
        livegrid::PaneConnectHooks hooks;
        hooks.connect = [this](int i, int32_t g) { return Connect(i, g); };
        hooks.finished = [&](int i, int32_t g, livegrid::PaneOutcome) {
            step([&] { Cells().Channel[size_t(i)] = g; });
            step([&] { UpdateOSDonVideo(); });
        };
        hooks.log = [this](const std::string& d) { Log("Timer_ChkConnect_Timer", d); };
        if (livegrid::ConnectNextPane({tiles.TileChannel, tiles.TileConnected, tiles.TileAttempts},
                                      kConnectAttempts, hooks))
            bConnectReady = kFlagTrue;
    });
}

void FullScreenLogic::Timer1000_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer1000_Timer", d); });
    step([&] {
        const int16_t kind = g_FullScreenSEQMode.at(size_t(FullscreenIndex));
        if (kind >= 1) {
            SequenceStep(kind);
            return;
        }
        const int64_t now = rt::GetClock().Now().sec;
        const std::tm local = rt::LocalTime(now);
        if (local.tm_sec != 0 || local.tm_min % (kReconnectSeconds / 60) != 0) return;
        // Several ticks fall in the mark's second; the first one reconnects.
        if (now == m_lastReconnectMark) return;
        m_lastReconnectMark = now;
        proAutoReconnectVideo();
    });
}

// The first error ends it.
void FullScreenLogic::proAutoReconnectVideo() {
    try {
        for (int i = 0; i < kPanes; ++i) {
            const int32_t g = Pane(i).lCurrentChannel();
            if (g < 0) continue;
            Streams().DisconnectVideo(i);
            if (g > kLastChannel) {
                Log("proAutoReconnectVideo", "pane " + std::to_string(i + 1) + ": " + Outside(g));
                continue;
            }
            if (!MayView(g)) continue;
            Connect(i, g);
        }
    } catch (const std::exception& e) {
        Log("proAutoReconnectVideo", e.what());
    }
}

// ---------------------------------------------------------------- the tiles' events

void FullScreenLogic::Video_OnConnectionStatus(int16_t Index, int32_t, int32_t lStatus) {
    const LoadGuard step([this](const std::string& d) { Log("Video_OnConnectionStatus", d); });
    step([&] {
        const int32_t g = Pane(Index).lCurrentChannel();
        if (g < 0) return;
        if (g >= kOsdFlags) throw std::out_of_range(Outside(g));
        if (!bOSDOn[size_t(g)]) return;
        int32_t text = 0;
        switch (lStatus) {
            case 1:
            case 5:
                UpdateOSDonInSingleVideo(Index);
                return;
            case 2:
                text = kTextEventTrigger;
                break;
            case 3:
                text = kTextConnecting;
                break;
            case 4:
                text = kTextVideoLoss;
                break;
            default:
                return;
        }
        Pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(text));
        SetStatusOSDStyle(Index);
    });
}

// No handling of its own: an error reaches the caller.
void FullScreenLogic::SetStatusOSDStyle(int16_t Index) {
    m_tileEvents.StatusStyle(Index);
    Pane(Index).DrawVideoBorder(-1, -1, -1);
}

}  // namespace fullscreen

// The wall's panes: the record's channels handed to the connect timer, the
// timer bringing them up one per tick, a pattern shown, the on-screen
// texts the tiles' events write, and the pane pop-up menu.
#include "client/wall/WallWindowLogic.h"

#include "client/grid/PaneChannels.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"

#include <span>
#include <stdexcept>

namespace wall {

namespace {

using livegrid::IsChannelValue;
using livegrid::IsConfigured;
using livegrid::MayView;

}  // namespace

// ---------------------------------------------------------------- the record's channels

void WallWindowLogic::VideoConnect() {
    const LoadGuard step([this](const std::string& d) { Log("VideoConnect", d); });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Streams().DisconnectVideo(i); });
        step([&] { Pane(i).CleanVideo(); });
        step([&] { Pane(i).DrawVideoBorder(-1, -1, -1); });
        step([&] { ClearPane(i); });
        step([&] {
            if (i >= m_splitTmp) {
                ShowPaneNumber(i);
                return;
            }
            const int32_t g = Record().Channel[size_t(i)];
            if (g == -1 || !IsChannelValue(g) || !IsConfigured(g)) {
                ShowPaneNumber(i);
                if (!IsChannelValue(g))
                    throw std::out_of_range("cell " + std::to_string(i + 1) + ": " +
                                            livegrid::OutsideText(g));
                return;
            }
            if (!MayView(g)) {
                // Not for this group: blank, and never connected.
                Pane(i).SetsOsdString("");
                return;
            }
            // The connect timer asks for the stream, one pane per tick.
            Panes().lChannel[size_t(i)] = g;
            CheckOSD(int16_t(i));
        });
    }
}

// ---------------------------------------------------------------- the connect timer

int32_t WallWindowLogic::Connect(int pane, int32_t g) {
    Pane(pane).CleanVideo();
    const int32_t result = Streams().ConnectVideo(pane, g, livegrid::LiveTarget(g));
    Panes().lConnectRet[size_t(pane)] = result;
    return result;
}

void WallWindowLogic::Timer_ChkConnect_Timer() {
    const LoadGuard step([this](const std::string& d) { Log("Timer_ChkConnect_Timer", d); });
    step([&] {
        WallTileInfo& panes = Panes();
        for (size_t i = 0; i < kPanes; ++i) {
            // A pane given another channel, or queued again after it was
            // left, has its attempts anew.
            const bool again = panes.bConnected[i] == 0 && m_attempts[i] >= kConnectAttempts;
            if (panes.lChannel[i] == m_attemptsFor[i] && !again) continue;
            m_attempts[i] = 0;
            m_attemptsFor[i] = panes.lChannel[i];
        }
        livegrid::PaneConnectHooks hooks;
        hooks.connect = [this](int i, int32_t g) { return Connect(i, g); };
        hooks.finished = [&](int i, int32_t g, livegrid::PaneOutcome outcome) {
            if (outcome != livegrid::PaneOutcome::Refused) return;
            Log("Timer_ChkConnect_Timer",
                "pane " + std::to_string(i + 1) + ": channel " + std::to_string(g) + " was refused " +
                    std::to_string(kConnectAttempts) + " times (last result " +
                    std::to_string(panes.lConnectRet[size_t(i)]) + "); the pane is left without a stream");
        };
        hooks.log = [this](const std::string& d) { Log("Timer_ChkConnect_Timer", d); };
        livegrid::ConnectNextPane({std::span<int32_t>(panes.lChannel).first(kPanes),
                                   std::span<int16_t>(panes.bConnected).first(kPanes), m_attempts},
                                  kConnectAttempts, hooks);
    });
}

// ---------------------------------------------------------------- a pattern

void WallWindowLogic::PatternVideo_Connect(const std::string& sPatternName) {
    const LoadGuard step([this](const std::string& d) { Log("PatternVideo_Connect", d); });
    const PatternInfo* pattern = livegrid::LastPattern(sPatternName);
    if (!pattern) {
        Log("PatternVideo_Connect", "no pattern is called \"" + sPatternName + "\"; the wall stays as it is");
        return;
    }
    const int16_t split = pattern->iSplit;
    if (!livegrid::IsSplitMode(split)) {
        Log("PatternVideo_Connect", "the split " + std::to_string(split) + " of pattern \"" + sPatternName +
                                        "\" is none of the nine; the wall stays as it is");
        return;
    }
    const std::vector<std::string> items = livegrid::PatternItems(pattern->sCHSequence);
    step([&] { Record().iSplit = split; });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Pane(i).SetlOsdSize(12); });
        step([&] { Pane(i).SetOsdColor(255, 0, 0, -1, -1, -1); });
        step([&] { m_view.SetOsdPosition(i, 0); });
        step([&] { Pane(i).SetsOsdString(""); });
        step([&] {
            VideoWallInfo& rec = Record();
            rec.OSD_Color[size_t(i)] = 0;
            rec.OSD_Size[size_t(i)] = 1;
        });
    }
    step([&] { ChangePosition(split, 0); });
    // The window has the pattern's split from here on, as a split change
    // would give it: what the console compares and an unload stores.
    m_splitTmp = split;
    for (int i = 0; i < kPanes; ++i) {
        step([&] {
            Record().Channel[size_t(i)] = -1;
            ClearPane(i);
        });
    }
    for (int i = 0; i < kPanes; ++i) {
        step([&] { Streams().DisconnectVideo(i); });
        step([&] { Pane(i).CleanVideo(); });
        if (i < split) {
            step([&] {
                Pane(i).CleanVideo();
                Pane(i).DrawVideoBorder(-1, -1, -1);
            });
        }
        step([&] {
            int32_t g = -1;
            if (i < split) {
                try {
                    g = livegrid::PatternItemChannel(items, i);
                } catch (const std::exception& e) {
                    // The pane stays empty.
                    Log("PatternVideo_Connect", e.what());
                }
                Record().Channel[size_t(i)] = g;
            }
            if (g == -1) {
                // A tile still showing a stream keeps its text.
                if (Pane(i).lCurrentChannel() == -1) ShowPaneNumber(i);
                return;
            }
            if (!IsConfigured(g)) {
                ShowPaneNumber(i);
                return;
            }
            if (MayView(g)) Panes().lChannel[size_t(i)] = g;
            Pane(i).SetsOsdString("");
        });
    }
    step([&] {
        if (g_bFormOpen[kFormOpenConsole] == kFlagTrue && m_seams.consoleChangeSplitMode)
            m_seams.consoleChangeSplitMode(m_videoWallIndex, split);
    });
}

// ---------------------------------------------------------------- on-screen texts

void WallWindowLogic::CheckOSD(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("CheckOSD", d); });
    step([&] { livegrid::ApplyOsdSize(Pane(Index), Record().OSD_Size.at(size_t(Index))); });
    step([&] { livegrid::ApplyOsdColour(Pane(Index), Record().OSD_Color.at(size_t(Index))); });
    step([&] { m_view.SetOsdPosition(Index, 0); });
    step([&] { Pane(Index).SetsOsdString(""); });
}

void WallWindowLogic::Video_OnConnectionStatus(int16_t Index, int32_t, int32_t lStatus) {
    const LoadGuard step([this](const std::string& d) { Log("Video_OnConnectionStatus", d); });
    step([&] { m_tileEvents.StatusStyle(Index); });
    step([&] { Pane(Index).DrawVideoBorder(-1, -1, -1); });
    step([&] {
        switch (lStatus) {
            case 1:
            case 5:
                Pane(Index).SetsOsdString("");
                return;
            case 2:
                Pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(kTextEventTrigger));
                return;
            case 3:
                Pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(kTextConnecting));
                return;
            case 4:
                Pane(Index).SetsOsdString(Module_PublicFunction::GetLangText(kTextVideoLoss));
                return;
            default:
                return;
        }
    });
}

void WallWindowLogic::Video_OnFrameRate(int16_t Index, int32_t, int32_t lFrameRate) {
    if (lFrameRate <= 0) return;
    const LoadGuard step([this](const std::string& d) { Log("Video_OnFrameRate", d); });
    step([&] { Pane(Index).SetsOsdString(""); });
}

// ---------------------------------------------------------------- the pane menu

void WallWindowLogic::Video_MouseDown(int16_t Index, int16_t Button, int16_t, int32_t x, int32_t y) {
    const LoadGuard step([this](const std::string& d) { Log("Video_MouseDown", d); });
    // A wall the running sequence rotates takes no mouse commands.
    bool rotating = false;
    step([&] {
        rotating = g_bFormOpen[kFormOpenConsole] == kFlagTrue && m_seams.wallSequenceRunning &&
                   m_seams.wallSequenceRunning() && g_WallSEQFlag.at(size_t(m_videoWallIndex)) == 0;
    });
    if (rotating || Button != 2 || g_bClosing == kFlagTrue) return;
    // The menu reads the pane's channel and digital zoom itself.
    const WallPaneMenu menu{m_videoWallIndex, Index, x, y};
    step([&] {
        if (m_seams.popupPaneMenu) m_seams.popupPaneMenu(menu);
    });
}

}  // namespace wall

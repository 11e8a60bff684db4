// The window's sequences: starting and stopping one, and each step's
// re-layout and channels, which the connect timer then brings up.
#include "client/fullscreen/FullScreenLogic.h"

#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"

namespace fullscreen {

void FullScreenLogic::StartSEQ(int16_t iMode) {
    try {
        m_sequence.Load(g_LoginUser, FullscreenIndex);
        int32_t refused = 0;
        if (!m_sequence.Start(iMode, refused)) {
            if (refused && m_seams.message) m_seams.message(refused);
            return;
        }
        if (m_seams.sequenceMarks) m_seams.sequenceMarks(0);
        FullScreenInfo& cells = Cells();
        cells.OSD_Color.fill(0);
        cells.OSD_Size.fill(1);
        g_FullScreenSEQMode.at(size_t(FullscreenIndex)) = iMode;
        if (iMode == kSeqNone) {
            for (int i = 0; i < kPanes; ++i) CheckOSD(int16_t(i));
            return;
        }
        if (m_seams.sequenceMarks) m_seams.sequenceMarks(iMode);
    } catch (const std::exception& e) {
        Log("StartSEQ", e.what());
    }
}

void FullScreenLogic::StopSEQ() {
    try {
        g_FullScreenSEQMode.at(size_t(FullscreenIndex)) = 0;
        if (m_seams.sequenceMarks) m_seams.sequenceMarks(0);
    } catch (const std::exception& e) {
        Log("StopSEQ", e.what());
    }
}

void FullScreenLogic::SequenceStep(int16_t kind) {
    std::optional<FullScreenSequence::Step> step = m_sequence.Due(kind, bConnectReady != 0, m_seams.isBusy);
    if (!step) return;
    ResizeVideoLocation(step->split);
    bConnectReady = 0;
    SEQVideoConnect(step->list);
    if (step->texts) UpdateOSDonVideo();
}

// The first error ends it.
void FullScreenLogic::ResizeVideoLocation(int16_t split) {
    try {
        for (int i = 0; i < kPanes; ++i) {
            livegrid::ITilePane& pane = Pane(i);
            pane.SetsOsdString("");
            Streams().DisconnectVideo(i);
            pane.CleanVideo();
            pane.DrawVideoBorder(-1, -1, -1);
        }
        // Panes outside the split are hidden, those of the split placed and
        // shown; a number that is no split shows none.
        ChangePosition(livegrid::IsSplitMode(split) ? split : int16_t{0}, 0);
    } catch (const std::exception& e) {
        Log("ResizeVideoLocation", e.what());
    }
}

void FullScreenLogic::SEQVideoConnect(const SeqStep& list) {
    const LoadGuard step([this](const std::string& d) { Log("SEQVideoConnect", d); });
    for (int i = 0; i < kPanes; ++i)
        step([&] {
            FullScreenTileState& tiles = Tiles();
            tiles.TileConnected[size_t(i)] = 0;
            tiles.TileChannel[size_t(i)] = -1;
            tiles.TileAttempts[size_t(i)] = 0;
            Pane(i).SetsOsdString("");
            Pane(i).SetlCurrentChannel(-1);
            Cells().Channel[size_t(i)] = -1;
        });
    for (size_t i = 0; i < list.size() && i < size_t(kPanes); ++i)
        step([&] {
            const auto [recorder, channel] = list[i];
            if (recorder < 1 || recorder > Module_DB_Access::kMaxZelm || channel < 1 ||
                channel > Module_DB_Access::kMaxChannel)
                return;
            const int32_t g = (recorder - 1) * Module_DB_Access::kMaxChannel + (channel - 1);
            if (!IsConfigured(g) || !MayView(g)) return;
            Tiles().TileChannel[i] = g;
            Pane(int(i)).SetlCurrentChannel(g);
        });
}

}  // namespace fullscreen

// The wall window's life cycle: its binding to a wall and its monitor, the
// start layout of the wall's record, the split, and its unload, which saves
// the wall's row.
#include "client/wall/WallWindowLogic.h"

#include "client/fullscreen/FullScreenMenuLogic.h"
#include "client/grid/PaneChannels.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/WallSequence.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/PatternInfo.h"

#include <span>
#include <stdexcept>

namespace wall {

// The tile events take a reference to m_layout, so m_layout must stay declared before m_tileEvents
// in the class. The callbacks capture this, which is why the object may not be copied. The attempt
// channels start at -1, since 0 is a valid channel.
WallWindowLogic::WallWindowLogic(livegrid::MonitorWindowView& view, Seams seams)
    : m_view(view),
      m_seams(std::move(seams)),
      m_layout(kPanes, view,
               [this](const std::string& procedure, const std::string& d) { Log(procedure, d); }),
      m_tileEvents(
          view, m_layout, [this](int pane) -> livegrid::ITilePane& { return Pane(pane); },
          [this](int16_t pane) { CheckOSD(pane); }) {
    m_attemptsFor.fill(-1);
}

void WallWindowLogic::Log(const std::string& procedure, const std::string& description) const {
    livegrid::LogUnder(kFormName, m_seams.log, procedure, description);
}

VideoWallInfo& WallWindowLogic::Record() const {
    // The index is -1 until SetVideoWallIndex has run, so use of an unbound window ends here in an
    // exception. The message counts walls from 1, the tables from 0.
    if (m_videoWallIndex < 0 || size_t(m_videoWallIndex) >= g_VideoWallInfo.size())
        throw std::out_of_range("no record for video wall " + std::to_string(m_videoWallIndex + 1));
    return g_VideoWallInfo[size_t(m_videoWallIndex)];
}

WallTileInfo& WallWindowLogic::Panes() const {
    if (m_videoWallIndex < 0 || size_t(m_videoWallIndex) >= g_VideoWallTileState.size())
        throw std::out_of_range("no pane table for video wall " + std::to_string(m_videoWallIndex + 1));
    return g_VideoWallTileState[size_t(m_videoWallIndex)];
}

// A pane number outside the range and a tile that was never supplied raise different exceptions,
// so the log line tells a wrong index from missing wiring.
livegrid::ITilePane& WallWindowLogic::Pane(int pane) const {
    if (pane < 0 || pane >= kPanes)
        throw std::out_of_range("pane " + std::to_string(pane) + " lies outside 0-8");
    livegrid::ITilePane* p = m_seams.panes[size_t(pane)];
    if (!p) throw std::logic_error("pane " + std::to_string(pane) + " has no tile");
    return *p;
}

livegrid::ITilePane& WallWindowLogic::Tile(int pane) {
    return Pane(pane);
}

void WallWindowLogic::DisconnectVideo(int pane) {
    if (pane < 0 || pane >= kPanes) throw std::out_of_range("the wall has no pane " + std::to_string(pane));
    Streams().DisconnectVideo(pane);
}

livegrid::ILiveStreams& WallWindowLogic::Streams() const {
    if (!m_seams.streams) throw std::logic_error("no streaming control");
    return *m_seams.streams;
}

int16_t WallWindowLogic::Monitor() const {
    if (m_videoWallIndex < 0 || size_t(m_videoWallIndex) >= g_ScreenVideoWall.size())
        throw std::out_of_range("no monitor for video wall " + std::to_string(m_videoWallIndex + 1));
    return g_ScreenVideoWall[size_t(m_videoWallIndex)];
}

std::string WallWindowLogic::Caption() const {
    // The wall pop-up's title is the same text.
    return fullscreen::FullScreenMenuLogic::VideoWallTitle(m_videoWallIndex);
}

// ---------------------------------------------------------------- binding

void WallWindowLogic::SetVideoWallIndex(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("SetVideoWallIndex", d); });
    // Index 2 binds table element 1. This step comes first because the record, pane table, monitor
    // and caption are all looked up through the member it sets.
    step([&] { m_videoWallIndex = int16_t(Index - 1); });
    step([&] {
        // A monitor the station does not have gives the first.
        const int16_t m = Monitor();
        if (g_MonitorInfo.empty()) throw std::runtime_error("no monitor is known");
        m_view.PlaceWindow(Module_GetMonitorInfo::MonitorForNumber(m));
    });
    step([&] { m_view.TakeProgramIcon(); });
    step([&] { m_view.SetCaption(Caption()); });
    step([&] {
        livegrid::WriteOpeningLine(kOpenText + std::to_string(Monitor()), m_seams.mainViewerSystemLogRec,
                                   m_seams.saveSystemLog);
    });
    // The size is read after the window was placed, so it is the size on the wall's monitor, and
    // before the start layout, which computes the tile positions from it.
    step([&] {
        const auto [width, height] = m_view.WindowSize();
        iWallWidth = int16_t(width);
        iWallHeight = int16_t(height);
    });
    // The wall sequence passes over a wall whose flag is 0, so from here on it can step this one.
    step([&] { g_VideoWallOpen.at(size_t(m_videoWallIndex)) = kFlagTrue; });
    for (int i = 0; i < kPanes; ++i) {
        step([&] { ShowPaneNumber(i); });
        // Separate from the step above, so a pane whose number cannot be drawn is still emptied.
        step([&] {
            ClearPane(i);
            Panes().lConnectRet[size_t(i)] = -1;
        });
    }
    // The layout must precede VideoConnect, which queues the record's channels for the panes below
    // the split applied here.
    step([&] { StartLayout(); });
    step([&] { VideoConnect(); });
}

void WallWindowLogic::ShowPaneNumber(int pane) {
    livegrid::ShowPaneNumber(m_view, Pane(pane), pane);
}

// The first two values are in the pane table shared with the console, the attempt counters belong
// to this window. Both are reset together so that the pane's next channel gets its full number of
// tries.
void WallWindowLogic::ClearPane(int pane) {
    WallTileInfo& panes = Panes();
    panes.lChannel.at(size_t(pane)) = -1;
    panes.bConnected.at(size_t(pane)) = 0;
    m_attempts.at(size_t(pane)) = 0;
    m_attemptsFor.at(size_t(pane)) = -1;
}

// No handling of its own: an error ends it and reaches the caller.
void WallWindowLogic::StartLayout() {
    const VideoWallInfo& rec = Record();
    // The split stays 0 here, and WallSequence::SaveLayout takes that as a wall with no layout to
    // give back.
    if (StartsInSequence(rec)) return;  // the wall sequence's
    // Mode 1 gets this far only with fewer than two names; any other non-zero mode arrives here as
    // well.
    if (rec.iDS_DisplayMode != 0) {
        // Nothing else would ever lay the wall out.
        Log("SetVideoWallIndex", "display mode " + std::to_string(rec.iDS_DisplayMode) +
                                     (rec.iDS_DisplayMode == 1 ? " with fewer than two patterns" : "") +
                                     ": the wall starts in split mode");
        FixSplitAssign(false);
        return;
    }
    switch (rec.iDS_FixDisplayMode) {
        case 0:
            FixSplitAssign(false);
            break;
        case 1:
            FixPatternAssign();
            break;
        case 2:
            // Only the split is applied; the channels already in the record are left as they are,
            // which is what brings back the layout from the last exit.
            StartSplit(rec.iLastSplit);
            break;
        default:
            break;  // no layout
    }
}

// No handling of its own: an error ends it and reaches the caller.
void WallWindowLogic::FixSplitAssign(bool bUseLastSplit) {
    VideoWallInfo& rec = Record();
    const int16_t split = bUseLastSplit ? rec.iLastSplit : rec.iSplit;
    // Only the cells of the nine panes are rewritten, even for a larger split such as 16; the
    // record's further cells keep their values.
    livegrid::FillConfiguredChannels(std::span<int32_t>(rec.Channel).first(kPanes), split);
    StartSplit(split);
}

// No handling of its own: an error ends it and reaches the caller.
void WallWindowLogic::FixPatternAssign() {
    VideoWallInfo& rec = Record();
    const PatternInfo* pattern = livegrid::LastPattern(rec.sDS_Pattern);
    if (!pattern) {
        FixSplitAssign(false);
        return;
    }
    const int16_t split = pattern->iSplit;
    const std::vector<std::string> items = livegrid::PatternItems(pattern->sCHSequence);
    for (int p = 0; p < kPanes; ++p) {
        int32_t& cell = rec.Channel[size_t(p)];
        // Emptied before the item is read, so a pane beyond the split or with an unusable item
        // ends up without a channel instead of keeping an old one. For a pattern of split 4, panes
        // 4 to 8 become -1.
        cell = -1;
        if (p >= split) continue;
        try {
            cell = livegrid::PatternItemChannel(items, p);
        } catch (const std::exception& e) {
            Log("SetVideoWallIndex", e.what());
        }
    }
    StartSplit(split);
}

void WallWindowLogic::StartSplit(int16_t split) {
    // ChangeSplitMode drops such a split without a word, so this line is the only trace of a wall
    // that starts with nothing laid out.
    if (!livegrid::IsSplitMode(split))
        Log("SetVideoWallIndex", "the start split " + std::to_string(split) + " is none of the nine");
    ChangeSplitMode(split, 0);
}

// ---------------------------------------------------------------- the split

void WallWindowLogic::ChangeSplitMode(int16_t iSplit, int16_t iVideo) {
    (void)iVideo;  // split 1 always shows pane 0
    if (!livegrid::IsSplitMode(iSplit)) return;
    const LoadGuard step([this](const std::string& d) { Log("ChangeSplitMode", d); });
    step([&] { ChangePosition(iSplit, 0); });
    // Outside the guarded step, so the new split is recorded even when placing the tiles failed,
    // and VideoConnect then works with it.
    m_splitTmp = iSplit;
}

void WallWindowLogic::ChangeVideoWallSplit(int16_t iSplit, int16_t iVideo) {
    (void)iVideo;
    // The split goes first because VideoConnect reads it. A refused split leaves the old one in
    // force, and the panes are still queued again under it.
    ChangeSplitMode(iSplit, 0);
    VideoConnect();
}

void WallWindowLogic::ChangePosition(int16_t split, int16_t pane) {
    m_layout.ChangePosition(split, pane, iWallWidth, iWallHeight);
}

// ---------------------------------------------------------------- unload

void WallWindowLogic::Form_Unload() {
    const LoadGuard step([this](const std::string& d) { Log("Form_Unload", d); });
    step([&] {
        VideoWallInfo& rec = Record();
        if (rec.iDS_FixDisplayMode != 2) {
            Module_DB_Access::SaveVideoWall(m_videoWallIndex, kFlagTrue, 0);
            // Leaves only this step; the panes below are still stopped and the flag is still
            // cleared.
            return;
        }
        // A wall that never had a split keeps the one it had stored.
        if (m_splitTmp != 0) rec.iLastSplit = m_splitTmp;
        // The call receives just the wall's index and two flags, so the last split has to be in
        // the record before it.
        Module_DB_Access::SaveVideoWall(m_videoWallIndex, kFlagTrue, kFlagTrue);
    });
    // One step per pane, so a stream that fails to stop does not keep the remaining ones running.
    for (int i = 0; i < kPanes; ++i) step([&] { Streams().DisconnectVideo(i); });
    // For a window that was never bound, -1 becomes a huge index and at() throws, which ends as a
    // log line instead of a write outside the table.
    step([&] { g_VideoWallOpen.at(size_t(m_videoWallIndex)) = 0; });
}

}  // namespace wall

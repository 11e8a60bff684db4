// One video wall's window without its widgets: a borderless window over a
// wall monitor carrying nine video panes, laid out in one of the nine split
// modes (splits above nine show panes 0 to 8 in the first nine cells of
// their grid). The wall's record (g_VideoWallInfo) says which channel each
// pane shows and how the wall starts; its pane table (g_VideoWallTileState)
// says which panes wait for the connect timer, and is shared with the
// console, which drops channels on it.
//
//   WallWindowLogic logic(view, seams);   // panes, streams, console, menu as seams
//   logic.SetVideoWallIndex(2);           // wall 1: monitor, caption, start layout
//   ... the window's 10 ms timer calls Timer_ChkConnect_Timer, its tiles'
//   events the Video_On... handlers, a pane's press Video_MouseDown ...
//   logic.PatternVideo_Connect("Doors");  // the console or the sequence
//   logic.Form_Unload();                  // saves the row, stops the panes
//
// The start layout, by the record's display modes: "Split Mode" (the
// first configured channels in the record's split), "Pattern Mode" (the
// record's pattern, or "Split Mode" when it is gone), "Keep exit layout"
// (the split and channels the wall had when it closed), or the wall
// sequence, which lays the wall out with its patterns (a sequence of fewer
// than two patterns, or a display mode that is neither, starts as "Split
// Mode").
//
// The panes connect one per tick: a pane whose channel the streaming
// control refuses is tried on three ticks in all, then left without a
// stream (one log line; its last result stays in lConnectRet, its
// bConnected is -1 as for a connected pane) and the later panes go on; a
// channel the group may not see is never connected and never holds the
// others back. Neither the binding nor a split change nor a pattern calls
// the streaming control's connect itself.
//
// Bad input: a cell or pattern item that is no channel (no number, or
// outside -1 to 1023) leaves its pane empty, one log line; a pattern name
// no pattern bears, or a pattern whose split is none of the nine, leaves
// the wall as it was, one log line.
//
// Every procedure runs on the UI thread and guards its steps: a failing step
// is one system-log line under "Form_VideoWall - <procedure>" and the next
// step runs.
#pragma once

#include "client/grid/LiveGridSeams.h"
#include "client/grid/MonitorPanes.h"
#include "client/wall/IWallWindow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct VideoWallInfo;
struct WallTileInfo;

namespace wall {

// The string-table texts the window writes.
inline constexpr int32_t kTextEventTrigger = 112;  // "Event Trigger"
inline constexpr int32_t kTextConnecting = 113;    // "Connecting"
inline constexpr int32_t kTextVideoLoss = 114;     // "Video Loss"

// What a right press on a pane hands the wall's pop-up menu, whose title,
// items and commands (fullscreen::FullScreenMenuLogic) then act on this
// wall and pane.
struct WallPaneMenu {
    int16_t wall = -1;
    int16_t pane = -1;
    // The pointer, in the tile's pixels.
    int x = 0;
    int y = 0;
};

class WallWindowLogic final : public IWallWindow {
public:
    static constexpr const char* kFormName = "Form_VideoWall";
    static constexpr const char* kOpenText = "Open VideoWall ";
    static constexpr int kConnectIntervalMs = 10;  // Timer_ChkConnect
    static constexpr int kConnectAttempts = 3;

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    struct Seams {
        // The nine panes' display tiles and the streaming control by pane.
        std::array<livegrid::ITilePane*, kPanes> panes{};
        livegrid::ILiveStreams* streams = nullptr;
        LogFn log;  // the system log when empty
        // The main viewer's system log, false when it is not loaded.
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        livegrid::SaveSystemLogFn saveSystemLog;  // Module_DB_Access::SaveSystemLog when empty
        // While the console is loaded: its split change of a wall (it
        // stores the split, redraws the wall's cells and, when the window's
        // split or panes differ from the record, calls ChangeVideoWallSplit).
        std::function<void(int16_t wall, int16_t split)> consoleChangeSplitMode;
        // Whether the service window's wall sequence timer runs.
        std::function<bool()> wallSequenceRunning;
        // Opens the wall's pop-up menu at the pointer; returns at once.
        std::function<void(const WallPaneMenu& menu)> popupPaneMenu;
    };

    WallWindowLogic(livegrid::MonitorWindowView& view, Seams seams);
    WallWindowLogic(const WallWindowLogic&) = delete;
    WallWindowLogic& operator=(const WallWindowLogic&) = delete;

    // ---- the life cycle
    // Binds the window to wall Index - 1 and its monitor and starts its
    // video: caption, opening line, open flag, every pane empty, the start
    // layout, the panes handed to the connect timer.
    void SetVideoWallIndex(int16_t Index);
    // Saves the wall's row (with its layout in "Keep exit layout"), stops
    // every pane and clears the open flag.
    void Form_Unload();
    // Text 752, a blank and the wall's monitor number.
    std::string Caption() const;

    // ---- the split
    // Applies one of the nine split modes; any other changes nothing.
    void ChangeSplitMode(int16_t iSplit, int16_t iVideo);

    // ---- IWallWindow
    int16_t VideoWallIndex() const override { return m_videoWallIndex; }
    int16_t SplitTmp() const override { return m_splitTmp; }
    void ChangeVideoWallSplit(int16_t iSplit, int16_t iVideo) override;
    void PatternVideo_Connect(const std::string& sPatternName) override;
    livegrid::ITilePane& Tile(int pane) override;
    void DisconnectVideo(int pane) override;

    // ---- the panes' channels
    // Every pane stopped and emptied, then the record's channels of the
    // panes below SplitTmp handed to the connect timer.
    void VideoConnect();
    // One connect step: the first waiting pane.
    void Timer_ChkConnect_Timer();

    // ---- the tiles' events
    void Video_OnConnectionStatus(int16_t Index, int32_t lChannelIndex, int32_t lStatus);
    void Video_OnFrameRate(int16_t Index, int32_t lChannelIndex, int32_t lFrameRate);
    // As the full-screen window handles them (livegrid::MonitorTileEvents):
    // the state text of a video loss, the caption written again when the
    // video returns, the red frame during a detection.
    void Video_OnVideoLoss(int16_t Index, int32_t) { m_tileEvents.Video_OnVideoLoss(Index); }
    void Video_OnVideoReturn(int16_t Index, int32_t) { m_tileEvents.Video_OnVideoReturn(Index); }
    void Video_OnIMDetect(int16_t Index) { m_tileEvents.Video_OnIMDetect(Index); }
    void Video_OnIMDetectStart(int16_t Index) { m_tileEvents.Video_OnIMDetectStart(Index); }
    // Those handlers, as the window wires its tiles to them.
    const livegrid::MonitorTileEvents& TileEvents() const { return m_tileEvents; }
    // A press on a pane: the right button opens the wall's pop-up menu.
    void Video_MouseDown(int16_t Index, int16_t Button, int16_t Shift, int32_t x, int32_t y);

    // ---- state
    int16_t iWallWidth = 0;
    int16_t iWallHeight = 0;
    const livegrid::PanePlace& Place(int pane) const { return m_layout.Place(pane); }
    bool Visible(int pane) const { return m_layout.Visible(pane); }

private:
    void Log(const std::string& procedure, const std::string& description) const;
    VideoWallInfo& Record() const;
    WallTileInfo& Panes() const;
    livegrid::ITilePane& Pane(int pane) const;
    livegrid::ILiveStreams& Streams() const;
    int16_t Monitor() const;
    void StartLayout();
    void FixSplitAssign(bool bUseLastSplit);
    void FixPatternAssign();
    // A split of the start layout; one that is none of the nine lays
    // nothing out, with one log line.
    void StartSplit(int16_t split);
    void ChangePosition(int16_t split, int16_t pane);
    void ShowPaneNumber(int pane);
    // The pane without a channel, not connected, its attempts anew.
    void ClearPane(int pane);
    void CheckOSD(int16_t Index);
    int32_t Connect(int pane, int32_t g);

    livegrid::MonitorWindowView& m_view;
    Seams m_seams;
    livegrid::MonitorPanes m_layout;
    livegrid::MonitorTileEvents m_tileEvents;
    int16_t m_videoWallIndex = -1;
    int16_t m_splitTmp = 0;
    // Connect calls per pane, and the channel they were made for: a pane
    // the console queues again starts afresh.
    std::array<int16_t, kPanes> m_attempts{};
    std::array<int32_t, kPanes> m_attemptsFor{};
};

}  // namespace wall

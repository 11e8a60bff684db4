// One full-screen window without its widgets: a borderless window over one
// monitor carrying 64 video panes, laid out in one of the nine split modes,
// whose cells (the login user's, g_FullScreenInfo) say which channel each
// pane shows. The window's number (FullscreenIndex) is its index in every
// per-window table: g_FullScreenInfo, g_FullScreenTileState,
// g_ScreenFullScreen, g_FullScreenOpen and g_FullScreenSEQMode.
//
//   FullScreenLogic logic(view, seams);   // panes, streams and log as seams
//   logic.Form_Load();                    // OSD flags, sequence lists
//   logic.SetFullscreenIndex(1);          // monitor, caption, cells, split
//   ... the window's 10 ms timer calls Timer_ChkConnect_Timer, its 200 ms
//   timer Timer1000_Timer, its tiles' events the Video_On... handlers ...
//   logic.Form_Unload();                  // saves the cells, stops the panes
//
// The panes connect one per tick of the connect timer: a pane whose channel
// the streaming control refuses is tried on three ticks in all and then
// counts as finished, and the later panes go on. Neither the binding nor a
// split change nor a pattern calls the streaming control's connect itself;
// they mark panes pending, so a 64-pane window never asks for 64 streams in
// one burst.
//
// Bad input: a cell, pattern item or pane channel that is no number or lies
// outside 0-1023 leaves its pane empty, with one log line; a stored split
// other than the nine changes no pane.
//
// Every procedure runs on the UI thread and guards its steps: a failing step
// is one system-log line under "Form_FullScreen - <procedure>" and the next
// step runs, unless the procedure's comment says it ends there.
#pragma once

#include "client/fullscreen/FullScreenSequence.h"
#include "client/grid/LiveGridSeams.h"
#include "client/grid/MonitorPanes.h"
#include "client/grid/PaneChannels.h"
#include "common/runtime/Module_GetMonitorInfo.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct FullScreenInfo;
struct FullScreenTileState;
class PtzCommands;
struct PtzSteering;

namespace fullscreen {

inline constexpr int kPanes = livegrid::kTiles;
// One OSD flag per GlobalChannel 0 to 1023, and one more.
inline constexpr int kOsdFlags = 1025;
inline constexpr int32_t kLastChannel = 1023;

// The string-table texts the window writes.
inline constexpr int32_t kTextFullScreen = 438;    // "FullScreen"
inline constexpr int32_t kTextEventTrigger = 112;  // "Event Trigger"
inline constexpr int32_t kTextConnecting = 113;    // "Connecting"
inline constexpr int32_t kTextVideoLoss = 114;     // "Video Loss"

// Where a pane lies and what the logic asks of its window: the same as for
// the video walls.
using PanePlace = livegrid::PanePlace;
using FullScreenView = livegrid::MonitorWindowView;

class FullScreenLogic {
public:
    static constexpr const char* kFormName = "Form_FullScreen";
    static constexpr const char* kOpenText = "Open Fullscreen ";
    static constexpr int kConnectIntervalMs = 10;  // Timer_ChkConnect
    static constexpr int kStepIntervalMs = 200;    // Timer1000
    static constexpr int kConnectAttempts = 3;
    // The periodic reconnection comes at every ten-minute mark of the local clock.
    static constexpr int kReconnectSeconds = 600;

    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    using SaveLogFn = std::function<void(int32_t utc, const std::string& user, const std::string& text)>;

    struct Seams {
        // The 64 panes' display tiles and the streaming control by pane.
        std::array<livegrid::ITilePane*, kPanes> panes{};
        livegrid::ILiveStreams* streams = nullptr;
        LogFn log;  // the system log when empty
        // The main viewer's system log, false when it is not loaded.
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        SaveLogFn saveSystemLog;  // Module_DB_Access::SaveSystemLog when empty
        // The main viewer's tiles stopped (true) or set to reconnect (false).
        std::function<void(bool stop)> mainViewerVideoStop;
        // The program's PTZ command path; without it the panes steer nothing.
        PtzCommands* ptz = nullptr;
        // An information box of the window with string-table text n.
        std::function<void(int32_t text)> ptzMessage;
        // A right click on pane `pane`: the service window's pop-up opens
        // for this window and pane at the pointer.
        std::function<void(int pane)> paneMenu;
        // True while the streaming control is busy; a sequence steps
        // only while it is idle. Idle when empty.
        std::function<bool()> isBusy;
        // An information box of the window with string-table text n (a
        // sequence that cannot start).
        std::function<void(int32_t text)> message;
        // The marks of the sequence items: kind 1-3 checked alone, 0 none.
        std::function<void(int16_t kind)> sequenceMarks;
    };

    FullScreenLogic(FullScreenView& view, Seams seams);
    FullScreenLogic(const FullScreenLogic&) = delete;
    FullScreenLogic& operator=(const FullScreenLogic&) = delete;

    // ---- the life cycle
    void Form_Load();
    // Binds the loaded window to its monitor and shows its cells.
    void SetFullscreenIndex(int16_t Index);
    // Reconnects the main viewer's tiles when the window covered monitor 1,
    // saves the cells, stops every pane; never cancelled.
    void Form_Unload();
    // The caption in the current language: text 438, a blank and the
    // window's number counted from 1.
    std::string Caption() const;
    void ChangeLanguage();

    // ---- the split (the panes shown and where)
    // Applies one of the nine split modes; any other changes nothing.
    void ChangeSplitMode(int16_t Index, int16_t iVideo);
    // Shows the panes of `iSplit` (pane iVideo alone for split 1) and lays
    // them out; iSplitMode stays.
    void ChangePosition(int16_t iSplit, int16_t iVideo);

    // ---- the panes' channels
    // Every pane stopped, then the cells below iSplitMode marked pending.
    void VideoConnect();
    // Shows the login user's pattern of that name (the last one of the name).
    void PatternVideo_Connect(const std::string& sPatternName);
    // Back to the stored cells, or to the default layout when all are empty.
    void InitialVideo();
    // One connect step: the first pending pane.
    void Timer_ChkConnect_Timer();
    // The 200 ms step: the sequence's next step when it is due, and while
    // no sequence runs the periodic reconnection at each ten-minute mark of
    // the local clock (once per mark).
    void Timer1000_Timer();
    // Disconnects and connects again every tile that carries a channel.
    void proAutoReconnectVideo();

    // ---- the tiles' events
    void Video_OnConnectionStatus(int16_t Index, int32_t lChannelIndex, int32_t lStatus);
    // As a video wall handles them (livegrid::MonitorTileEvents): the state
    // text of a video loss; when the video returns, that text goes and the
    // pane's caption is written again (CheckOSD); a detection on the pane's
    // stream begins (a red frame) and is reported (the frame goes), a pane
    // without a channel left alone.
    void Video_OnVideoLoss(int16_t Index, int32_t) { m_tileEvents.Video_OnVideoLoss(Index); }
    void Video_OnVideoReturn(int16_t Index, int32_t) { m_tileEvents.Video_OnVideoReturn(Index); }
    void Video_OnIMDetectStart(int16_t Index, int32_t, int32_t, int32_t) {
        m_tileEvents.Video_OnIMDetectStart(Index);
    }
    void Video_OnIMDetect(int16_t Index, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
        m_tileEvents.Video_OnIMDetect(Index);
    }
    // Those handlers, as the window wires its tiles to them.
    const livegrid::MonitorTileEvents& TileEvents() const { return m_tileEvents; }

    // ---- the pointer on the panes (FullScreenLogic_Ptz.cpp): X and Y in
    // twips from the pane's top-left corner; Button 1 left, 2 right. A pane
    // outside the split, or one whose channel lies outside 0-1023, does
    // nothing (one log line).
    // A left press on a PTZ camera's pane (the login user's group has the
    // PTZ right, no sequence runs here, digital PTZ is off) makes it the PTZ
    // pane: its frame blue, every other frame off, and its camera moves one
    // step towards the point (the sector around the centre its direction,
    // the distance its speed, 0 to 10). Any other left press changes
    // nothing. A right press ends mouse PTZ (every frame off) and opens the
    // pane's pop-up, unless the program closes.
    void Video_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    // Any release stops the camera that moves.
    void Video_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    // The wheel zooms the PTZ pane's camera at speed 10, over any pane: out
    // for zDelta > 0, else in; nothing without a PTZ pane.
    void Video_OnMouseWheelEvent(int16_t Index, int32_t lChannelIndex, int32_t nFlags, int32_t zDelta,
                                 int32_t lPosX, int32_t lPosY);
    // Action Index (0-21) on GlobalChannel lChannel at iSpeed through the
    // program's PTZ command path; -1 does nothing.
    void GetPTZ_Act(int16_t Index, int32_t lChannel, int16_t iSpeed);

    // ---- the sequences (FullScreenLogic_Sequence.cpp), the window's kind
    // in g_FullScreenSEQMode
    // Reloads the login user's records of the window and runs kind iMode
    // (0 none, 1 by channel, 2 by recorder, 3 by pattern) from its lists'
    // first entries, the cells' OSD codes back to size 1 and colour 0. A
    // kind without content shows text 85, 86 or 87 and changes nothing.
    void StartSEQ(int16_t iMode);
    // No sequence any more; the panes keep the last step.
    void StopSEQ();
    // Whether kind iMode's record (as last loaded) has content.
    bool CheckSEQContent(int16_t iMode) const { return m_sequence.CheckSEQContent(iMode); }
    // Every pane stopped, cleared and hidden, then the panes of `split`
    // placed and shown; any other number shows none. iSplitMode stays.
    void ResizeVideoLocation(int16_t split);
    // Every pane emptied, then entry i of the step for pane i (64 at most)
    // when it names a configured channel the login user's group may see;
    // the connect timer connects them.
    void SEQVideoConnect(const SeqStep& list);
    const FullScreenSequence& Sequence() const { return m_sequence; }

    // ---- on-screen texts (FullScreenLogic_Captions.cpp)
    // Sets the flag of one GlobalChannel, or of all for a negative one; draws nothing.
    void OSDOnOff(int16_t iCHIndex, bool bOn);
    // The caption and its style of every pane, and of one, from its cell:
    // an empty cell shows its pane number in grey at the centre; a channel
    // whose flag is off shows nothing; one whose flag is on its channel
    // caption in the cell's size and colour. Never logged: a step that
    // cannot be done is passed over.
    void UpdateOSDonVideo();
    void UpdateOSDonInSingleVideo(int16_t Index);

    // ---- what the pop-up menus reach of the window
    // The pane's display tile; throws for a pane outside 0-63.
    livegrid::ITilePane& Pane(int pane) const;
    // The window's cells (g_FullScreenInfo) and pane states
    // (g_FullScreenTileState); throw for a window without them.
    FullScreenInfo& Cells() const;
    FullScreenTileState& Tiles() const;
    void SetPaneOsdPosition(int pane, int32_t position) { m_view.SetOsdPosition(pane, position); }
    // Stops the pane's stream.
    void DisconnectPane(int pane);

    // ---- default channels
    // The configured channels in recorder and channel order, each once, in
    // the cells below the window's split; the others -1.
    void FillDefaultChannels();
    // The configured channels of every recorder.
    static int16_t GetValidCHCount();

    // ---- state (one set per window)
    int16_t FullscreenIndex = -1;
    int16_t iScreenWidth = 0;
    int16_t iScreenHeight = 0;
    int16_t iSplitMode = 0;
    int16_t bConnectReady = 0;
    int16_t iValidCHCount = 0;
    std::array<bool, kOsdFlags> bOSDOn{};
    // The channel of the PTZ pane, -1 none.
    int32_t lPTZChannel = -1;

    const PanePlace& Place(int pane) const { return m_layout.Place(pane); }
    bool Visible(int pane) const { return m_layout.Visible(pane); }

private:
    void Log(const std::string& procedure, const std::string& description) const;
    livegrid::ILiveStreams& Streams() const;
    void ScreenLayout(int16_t Index);
    void FormInit();
    // The step timer's part while kind 1-3 runs: the next step when due.
    void SequenceStep(int16_t kind);
    void WriteSystemLog(const std::string& text);
    // The connect call of a pane for GlobalChannel g.
    int32_t Connect(int pane, int32_t g);
    // The pane's connection-state caption style; its text is the caller's.
    void SetStatusOSDStyle(int16_t Index);
    // The caption of the pane's cell again when its tile shows a channel
    // whose flag is on; an empty text when the flag is off.
    void CheckOSD(int16_t Index);
    // sOnText or sOffText by the flag of the channel the tile shows.
    void PrintOSD(int16_t Index, const std::string& sOnText, const std::string& sOffText);
    // The pane's text size by a size code (any other code: unchanged), then
    // its text and background colours.
    void SetOSDSizeColor(int16_t Index, int16_t size, int32_t R, int32_t G, int32_t B, int32_t BkR,
                         int32_t BkG, int32_t BkB);
    // One pane's part of the updates.
    void WritePaneOsd(int pane);
    // This window's lens choices and message box for a PTZ command.
    PtzSteering Steering();
    // Pane Index is one of the split's and its tile's channel (put in
    // `channel`) is -1 or 0-1023; else false, one line under `procedure`.
    bool PaneUnderPointer(const char* procedure, int16_t Index, int32_t& channel) const;

    FullScreenView& m_view;
    Seams m_seams;
    livegrid::MonitorPanes m_layout;
    livegrid::MonitorTileEvents m_tileEvents;
    FullScreenSequence m_sequence;
    // The local second of the last ten-minute mark reconnected at.
    int64_t m_lastReconnectMark = -1;
    // The PTZ commands' callbacks reach the window while it lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

using livegrid::ApplyOsdColour;
using livegrid::ApplyOsdSize;
using livegrid::IsChannelValue;
using livegrid::IsConfigured;
using livegrid::MayView;

// The channel caption of GlobalChannel g (0 to 1023; throws for any
// other): "NVR # " recorder number, " Video : " channel number, " [ ", the
// channel's name, " ] ".
std::string ChannelCaption(int32_t g);

}  // namespace fullscreen

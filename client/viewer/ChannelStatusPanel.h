// The STATUS page of the main viewer's side panel without widgets: the
// recorder grid (one cell per recorder slot, blue when reachable) and the
// channel grid of the recorder chosen there, coloured from the channel
// status store (common/command/ChannelStatusStore.h) every second while the
// page shows, with one status request a second to that recorder.
//
// Requests never wait: a plain-family recorder is asked "/camstatus.cgi"
// (its answer reaches the store through the service window's reply routing,
// tag "camstatus_mv"), a Vorn-family recorder ("CaddowVorn", "Zelm740")
// GetCHSt (its reply reaches the store through the command layer's parser).
// Each request holds an entry of the pending transmit table; while the
// request of a recorder is pending, a tick sends that recorder nothing more,
// so a silent recorder has one request outstanding, never a pile. A request
// the device command control refuses is one log line; the tick repaints all
// the same.
//
// A request that is not answered within its time-out (the plain family's
// 2 s, kGetChStAnswerSec for the other) or that completes as failed turns
// the recorder's channel cells and its own cell grey, the legend's
// "Connecting", until an answer comes: a silent recorder that still takes
// connections never stays "connected".
//
// The channel grid shows 4 columns up to 16 channels, else 8, and as many
// rows as the channels fill (a last row partly filled shows too).
//
//   ChannelStatusPanel panel(model, log);       // lives with the model
//   panel.Attach(&view, &transport);             // at each load of the window
//   panel.Grid_ZelmStatus_Click(row, col);       // grid rows/columns, separators included
//   panel.Timer_CH_Status_Timer();               // every second
//   panel.Timer_Zelm_Status_Timer();             // every ten seconds
//   panel.Detach();                              // at unload
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/LiveGridSeams.h"
#include "client/viewer/StatusRequests.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mainviewer {

class MainViewerModel;

// The colour of a channel state code: 0 black (not connected), 1 blue
// (connected), 2-5 and 8 green (recording), 16 grey (connecting), 99 and
// 256 up red (event); nullopt leaves the cell as it is (other codes).
std::optional<livegrid::Rgb> ChannelStatusColour(int32_t code);

inline constexpr livegrid::Rgb kStatusBlack{1, 0, 0};
inline constexpr livegrid::Rgb kStatusGrey{128, 128, 128};
// How long a GetCHSt request (sent with the control's own time-out) is
// waited for before its recorder counts as not answering.
inline constexpr int32_t kGetChStAnswerSec = 5;
inline constexpr livegrid::Rgb kStatusBlue{0, 0, 255};

// The channel grid's layout (G_Grid_Draw's arguments) for a channel count,
// and the cell rows the channels fill; the grid is cut to those rows.
struct ChannelGridPlan {
    int16_t rows = 4;  // cell rows drawn
    int16_t cols = 4;
    int16_t rowsShown = 4;
    int32_t heightTwips = 2100;
    int32_t widthTwips = 2895;
    float fill = 0.85F;
    int16_t fontSize = 8;
    bool operator==(const ChannelGridPlan&) const = default;
};
ChannelGridPlan ChannelGridLayout(int16_t channels);

// How a device type is asked for its channel states.
StatusFamily StatusFamilyOf(const std::string& deviceType);
// The pending entries' kind and the plain request's user-data tag.
inline constexpr const char* kCamStatusTag = "camstatus_mv";
std::string CamStatusUserData(int16_t slot);

// The page's widgets as the panel drives them. Cells are numbered from 0,
// row by row; k is the cell number minus 1.
class StatusPanelView {
public:
    virtual ~StatusPanelView() = default;
    // The side panel shows its STATUS page.
    virtual bool StatusPageShown() = 0;
    virtual void LayOutChannelGrid(const ChannelGridPlan& plan) = 0;
    // Label2 and Grid_CHStatus shown with Label2's caption, or both hidden.
    virtual void ShowChannelGrid(bool shown, const std::string& caption) = 0;
    virtual void SetChannelRedraw(bool on) = 0;
    virtual void PaintChannelCell(int k, livegrid::Rgb colour) = 0;
    virtual void SetZelmRedraw(bool on) = 0;
    virtual void PaintZelmCell(int k, livegrid::Rgb colour) = 0;
    // The channel tile `tile` shows (lCurrentChannel), -1 none.
    virtual int32_t TileChannel(int tile) = 0;
    // A line of the system log list.
    virtual void SystemLogRec(const std::string& text) = 0;
};

class ChannelStatusPanel {
public:
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    // Reachable (g_ZelmAlive -1 and bAlive set) by default.
    using ReachableFn = std::function<bool(int16_t slot)>;
    // The event-snapshot storage's change not reported yet: nullopt when
    // none, else whether space is now short; taking it clears it.
    using SnapSpaceFn = std::function<std::optional<bool>()>;

    ChannelStatusPanel(MainViewerModel& model, LogFn log);
    ChannelStatusPanel(const ChannelStatusPanel&) = delete;
    ChannelStatusPanel& operator=(const ChannelStatusPanel&) = delete;

    void Attach(StatusPanelView* view, StatusTransport* transport);
    void Detach();
    void SetReachable(ReachableFn fn) { m_reachable = std::move(fn); }
    void SetSnapSpace(SnapSpaceFn fn) { m_snapSpace = std::move(fn); }

    // ---- events (row and col are grid rows and columns, separators included)
    void Grid_ZelmStatus_Click(int row, int col);
    void Grid_CHStatus_Click();
    void Grid_CHStatus_DblClick(int row, int col);
    // A completed request of any window (the service window reports them
    // all): the panel's own, by their kind, answer or fail its recorder.
    void RequestCompleted(const std::string& kind, int16_t rec, int32_t status);
    void Timer_CH_Status_Timer();
    void Timer_Zelm_Status_Timer();

    // ---- procedures
    void ChangeZelmState();
    // The tab strip's repaint as the STATUS page comes up: each recorder
    // cell with an address blue or black; the others keep their colour.
    void RepaintReachableCells();
    void RequestChannelStatus(int16_t slot);
    void DrawChannelStatus(int16_t slot);
    // True while the last request to `slot` is pending.
    bool RequestPending(int16_t slot) const;

    // ---- state
    int16_t iCHGridRows = 0;
    int16_t iCHGridCols = 0;
    bool bZelmGridBusy = false;

    static constexpr const char* kSnapshotStartText = "Start event snapshot procedure!";
    static constexpr int32_t kSnapshotShortText = 777;

private:
    void Log(const char* procedure, const std::string& description) const;
    bool Reachable(int16_t slot) const;
    // A recorder cell's colour: black unreachable, grey when it is the
    // chosen recorder and its status request went unanswered, else blue.
    livegrid::Rgb ReachableColour(int16_t slot) const;
    void PaintZelm(int k, livegrid::Rgb colour);
    void RepaintChosenCell(int16_t slot);

    MainViewerModel& m_model;
    LogFn m_log;
    ReachableFn m_reachable;
    SnapSpaceFn m_snapSpace;
    StatusPanelView* m_view = nullptr;
    StatusTransport* m_transport = nullptr;
    StatusRequests m_requests{kCamStatusTag};
    // The colours painted, so a cell is only written when it changes.
    std::array<std::optional<livegrid::Rgb>, 64> m_channelColours{};
    // Per recorder: when its outstanding request went out (process clock,
    // microseconds), and whether it has not answered since.
    std::array<int64_t, 16> m_askedAtUs{};
    std::array<bool, 16> m_unanswered{};
    std::array<std::optional<livegrid::Rgb>, 16> m_zelmColours{};
};

}  // namespace mainviewer

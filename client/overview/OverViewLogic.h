// The recorder overview without widgets: one row per recorder slot up to
// the highest configured one, one cell per channel up to the largest
// channel count, coloured by the channels' states; a click on a channel
// cell shows that recorder's and channel's settings and the cell's state in
// the detail grid.
//
// The poll: while the window is open its timer runs the tick once at once
// and then every 10 seconds. A tick asks every configured recorder for its
// channel states without waiting for any answer:
//   - device type "Zelm" exactly: "/camstatus.cgi", tag
//     "camstatus_overview"; the answer comes back through the service
//     window's reply routing to GetNVRStatus, which stores the codes and
//     repaints the row at once;
//   - any other type: GetCHSt, unless its session reports a status above 0
//     other than 16 (the session's own channel notifications keep the
//     store then); the row is repainted from the store on every tick, and
//     as soon as the reply was parsed into the store.
// At most one request per recorder is outstanding (StatusRequests), so a
// silent recorder never gathers a pile. A plain-family recorder configured
// by host name is resolved without blocking (NameResolver); it is asked in
// the resolver's continuation, and skipped for the cycle with one log line
// while its name is unresolved or does not resolve, never sent an empty
// address.
//
// The logic outlives the window: an answer that arrives after the window
// closed only updates the store. Everything runs on the UI thread.
//
//   OverViewLogic logic(transport, resolver, log);   // with the service window
//   logic.Attach(&view);                              // the window's load
//   logic.Timer_GetNVRStatus_Timer();                 // its timer; false: stop it
//   logic.Info_Click(0, row, col);
//   logic.Detach();                                   // the window closes
#pragma once

#include "client/grid/LiveGridSeams.h"
#include "client/viewer/StatusRequests.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace overview {

using livegrid::Rgb;

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kHeaderGrey{150, 150, 150};  // headers, recorder column of even rows
inline constexpr Rgb kOddRowGrey{200, 200, 200};

inline constexpr const char* kOverviewTag = "camstatus_overview";
inline constexpr int kFirstPollMs = 1;
inline constexpr int kPollMs = 10000;

// The overview grid's size in twips (15 to a pixel).
inline constexpr int32_t kInfoWidth = 15015;
inline constexpr int32_t kInfoHeight = 8175;

// ---------------------------------------------------------------- layout

// The overview grid's layout, sizes in twips.
struct OverViewLayout {
    int16_t rows = 0;  // N
    int16_t cols = 1;  // M + 1
    int16_t fontSize = 10;
    int32_t rowHeight = 0;
    int32_t firstColumnWidth = 360;
    int32_t channelWidth = 0;
    bool operator==(const OverViewLayout&) const = default;
};

// The layout for N recorder rows and M channel columns in a grid of
// width x height twips. The font is 10 pt up to 16 channels, 8 up to 32,
// else 6. Rows are as tall as the channel cells are wide when they fit, and
// never below 195; when all rows fit, the recorder column is 615 wide, else
// 360 and 255 stay for the scroll bar. With no channel anywhere (M 0) only
// the recorder column shows, 615 wide, and rows are no taller than it.
OverViewLayout LayOutOverview(int n, int m, int32_t width = kInfoWidth, int32_t height = kInfoHeight);

// N: the number of the highest recorder slot with an address; M: the
// largest channel count among the slots with an address (0 and 0 when none).
struct OverViewSpan {
    int16_t recorders = 0;
    int16_t channels = 0;
};
OverViewSpan SpanOfRecorders();

// ---------------------------------------------------------------- states

// What a cell of the detail grid's state shows.
struct DetailLook {
    Rgb background;
    Rgb foreground;
    int32_t text = 0;  // string-table number
    bool operator==(const DetailLook&) const = default;
};

// How a channel state code paints, by family; nullopt leaves a cell as it is.
struct CodeLook {
    std::optional<Rgb> vornGrid;
    std::optional<Rgb> plainGrid;
    std::optional<DetailLook> vornDetail;
    std::optional<DetailLook> plainDetail;
};
CodeLook LookOfCode(int32_t code);
// The state a clicked cell's colour tells: white, blue, green, red; nullopt
// for any other colour.
std::optional<DetailLook> LookOfColour(Rgb colour);

// True for the plain family: the device type "Zelm" exactly.
bool IsPlainFamily(const std::string& deviceType);

// ---------------------------------------------------------------- detail grid

inline constexpr int kDetailRows = 10;
inline constexpr int kDetailCols = 4;
inline constexpr int kStateRow = 9;
inline constexpr int kStateCol = 3;

struct DetailGrid {
    std::array<std::array<std::string, kDetailCols>, kDetailRows> cells{};
    Rgb stateBackground = kWhite;
    Rgb stateForeground = kBlack;
    bool operator==(const DetailGrid&) const = default;
};
// The labels in the current language, "-" in every value cell.
DetailGrid BlankDetail();
// The settings of channel ch of recorder rec (state cell "-").
DetailGrid DetailOf(int16_t rec, int16_t ch);

// ---------------------------------------------------------------- seams

// The window's grids as the logic drives them; rows and columns of the
// overview grid are recorder index and channel index + 1.
class OverViewView {
public:
    virtual ~OverViewView() = default;
    virtual void LayOut(const OverViewLayout& layout) = 0;
    virtual void SetRedraw(bool on) = 0;
    // Text of a cell and, when given, its background.
    virtual void SetCell(int row, int col, const std::string& text, std::optional<Rgb> background) = 0;
    virtual void PaintCell(int row, int col, Rgb colour) = 0;
    virtual void ShowDetail(const DetailGrid& detail) = 0;
};

// Resolves host names without blocking: `done` runs later on the UI thread
// (never inside Resolve) with the first IPv4 address, or empty when the
// name does not resolve.
class NameResolver {
public:
    virtual ~NameResolver() = default;
    virtual void Resolve(const std::string& name, std::function<void(const std::string& address)> done) = 0;
};

// ---------------------------------------------------------------- the logic

class OverViewLogic {
public:
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;

    OverViewLogic(mainviewer::StatusTransport& transport, NameResolver& resolver, LogFn log);
    OverViewLogic(const OverViewLogic&) = delete;
    OverViewLogic& operator=(const OverViewLogic&) = delete;

    // The window's load: no selection, both grids drawn.
    void Attach(OverViewView* view);
    // The window closes: later answers only update the store.
    void Detach();
    bool Attached() const { return m_view != nullptr; }

    void DrawGrid4ZelmStatus();
    void DrawGrid4Detail();
    // index 0 the overview grid, 1 the detail grid.
    void Info_Click(int16_t index, int row, int col);
    // One poll cycle; false when the timer is to stop (the client closes,
    // or no window).
    bool Timer_GetNVRStatus_Timer();
    // A "camstatus_overview" answer of recorder iZelm (iCH is not used).
    void GetNVRStatus(int16_t iZelm, int16_t iCH, const std::string& sReturn);
    // A transmit request completed (any kind): when it was this window's
    // GetCHSt, its reply is in the store, and the row shows it at once
    // rather than at the next tick.
    void RequestCompleted(const std::string& kind, int16_t rec, int32_t status);

    int16_t iSelectedZelm = -1;
    int16_t iSelectedCH = -1;

    const OverViewLayout& Layout() const { return m_layout; }
    // The background of an overview cell (white until painted).
    Rgb CellColour(int row, int col) const;
    const DetailGrid& Detail() const { return m_detail; }
    bool RequestPending(int16_t slot) const { return m_requests.Pending(slot); }
    // A host name being looked up: the next tick skips the recorder.
    bool Resolving(int16_t slot) const { return m_resolving.at(size_t(slot)); }

private:
    void Log(const char* procedure, const std::string& description) const;
    void AskPlain(int16_t rec, const std::string& address);
    void NameResolved(int16_t rec, const std::string& name, const std::string& address);
    void RepaintRow(int16_t rec, bool plain, int64_t now);
    void Paint(int row, int col, Rgb colour);
    void RefreshStateCell();
    void ShowDetail();

    mainviewer::StatusTransport& m_transport;
    NameResolver& m_resolver;
    LogFn m_log;
    OverViewView* m_view = nullptr;
    mainviewer::StatusRequests m_requests{kOverviewTag};
    OverViewLayout m_layout;
    // Backgrounds of the overview grid, row by row.
    std::vector<Rgb> m_colours;
    DetailGrid m_detail;
    // Recorders whose host name is being resolved.
    std::array<bool, 16> m_resolving{};
};

}  // namespace overview

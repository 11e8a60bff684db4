// The split panel of the main viewer without widgets: its page of monitor
// buttons (GridFullscreen, one numbered button per full-screen window), the
// highlight that follows the mouse over them, the click that opens a
// full-screen window, and the two tab buttons that switch the panel
// between the monitor buttons and the split buttons.
//
// Rules of this panel that go beyond the bare steps:
// - Before a window on monitor 1 opens, the live tiles stop (they share the
//   screen); when that window closes, or fails to open, they reconnect.
// - The buttons are drawn again whenever the number of screens changes.
// - A mouse position that rounds onto the end of the button area counts as
//   no column (or row), so no cell outside the grid is ever addressed.
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace livegrid {

class LiveGrid;

// The full-screen windows as the split panel opens them.
class IFullScreenWindows {
public:
    virtual ~IFullScreenWindows() = default;
    // The number of full-screen windows (one per monitor).
    virtual int Count() const = 0;
    // The monitor (from 1) full-screen window `index` opens on.
    virtual int MonitorOf(int index) const = 0;
    // Loads window `index` when it is not loaded, gives it its index (its
    // monitor and the user's settings for it), starts no sequence and shows
    // it, not modal; a loaded window gets the same calls again. False when
    // it could not be opened.
    virtual bool Open(int index) = 0;
};

// The full-screen windows until they are built: counted and placed by the
// screen layout, and each opening refused with one log line.
class StandInFullScreenWindows final : public IFullScreenWindows {
public:
    int Count() const override;
    int MonitorOf(int index) const override;
    bool Open(int index) override;
};

// Pictures of the split panel (ImageList1) that the panel's tabs and
// monitor buttons show.
inline constexpr int16_t kMonitorButtonPicture = 27;
inline constexpr int16_t kMonitorButtonHoverPicture = 28;
inline constexpr Rgb kMonitorButtonInk{0, 0, 0};
inline constexpr Rgb kMonitorButtonHoverInk{236, 100, 31};

class FullscreenGrid {
public:
    static constexpr int kRows = 4;
    static constexpr int kCols = 10;
    static constexpr int kButtonTwips = 600;
    static constexpr int kGapTwips = 75;

    // One cell of the grid. Button places are the cells of an even row and
    // an even column; the others are gaps.
    struct Cell {
        enum class Ink : uint8_t { Default, Normal, Hover };
        std::string text;     // the window's number from 1, empty for none
        int16_t picture = 0;  // of ImageList1, 0 none
        Ink ink = Ink::Default;
        bool operator==(const Cell&) const = default;
    };

    FullscreenGrid(LiveGrid& grid, IFullScreenWindows& windows);
    // The windows the buttons open from now on.
    void SetWindows(IFullScreenWindows& windows) { m_windows = &windows; }

    // Builds the buttons: one per full-screen window and monitor, at most ten.
    void DrawFullscreenGrid(int monitorCount);
    // The mouse at (x, y) twips in the grid: highlights the button under it.
    void GridFullscreen_MouseMove(double x, double y);
    // A click on cell (row, col).
    void GridFullscreen_Click(int row, int col);
    // The mouse left the buttons for the rest of the panel.
    void Tab_Split_MouseMove();
    // A full-screen window closed: the tiles reconnect when it was on monitor 1.
    void FullScreenClosed(int index);

    // The column (row) under x (y) twips, -1 past the button area.
    static int HoverColumn(double x);
    static int HoverRow(double y);

    // The panel's tab buttons: Img_Split(0) and Img_Split(1)'s pictures and
    // the page shown (0 the monitor buttons, 1 the split buttons); none for
    // another button.
    struct TabChoice {
        int16_t above = 0;
        int16_t below = 0;
        int page = 1;
        bool operator==(const TabChoice&) const = default;
    };
    static std::optional<TabChoice> Img_Split_Click(int16_t button);

    const Cell& CellAt(int row, int col) const { return m_cells[size_t(row)][size_t(col)]; }
    // Called with every cell whose look changed; by default nothing.
    std::function<void(int row, int col, const Cell& cell)> cellChanged;

    int16_t iMonitorHoverRow = -1;
    int16_t iMonitorHoverCol = -1;

private:
    static int HoverIndex(double at, int count);
    void SetLook(int row, int col, bool hover);
    void Changed(int row, int col);
    void Log(const char* step, const std::string& description);

    LiveGrid& m_grid;
    IFullScreenWindows* m_windows;
    std::array<std::array<Cell, kCols>, kRows> m_cells{};
};

}  // namespace livegrid

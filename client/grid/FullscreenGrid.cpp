/*
 * Keeps a table of cells that hold the numbered monitor buttons, and turns mouse positions and
 * clicks into highlights and full-screen windows. DrawFullscreenGrid has to run first, since a
 * cell without text is no button to SetLook or GridFullscreen_Click. Changed looks go out through
 * cellChanged, and the number in a cell's text leads back to the window's index. A window on
 * monitor 1 borrows the screen from the live tiles through LiveGrid::proVideoStop, and
 * FullScreenClosed gives it back.
 */
#include "client/grid/FullscreenGrid.h"

#include "client/grid/LiveGrid.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <cmath>
#include <exception>

namespace livegrid {

namespace {

constexpr int32_t kTextNoFullScreenInSequence = 137;
constexpr int kPeriod = FullscreenGrid::kButtonTwips + FullscreenGrid::kGapTwips;
// Rows 0 and 2 with columns 0, 2, 4, 6 and 8 make 2 x 5 = 10 button places, so a higher limit
// would find no cell.
constexpr int kMaxButtons = 10;
constexpr int16_t kTabNotChosenAbove = 23;
constexpr int16_t kTabNotChosenBelow = 24;
constexpr int16_t kTabChosenAbove = 25;
constexpr int16_t kTabChosenBelow = 26;

bool IsButtonPlace(int row, int col) {
    return row >= 0 && col >= 0 && row % 2 == 0 && col % 2 == 0;
}

}  // namespace

int StandInFullScreenWindows::Count() const {
    return Module_DB_Access::FullScreenWindowCount();
}

// Past the end of the screen layout a window falls back to the monitor of its own number: index 2
// gives monitor 3.
int StandInFullScreenWindows::MonitorOf(int index) const {
    if (index >= 0 && size_t(index) < g_ScreenFullScreen.size()) return g_ScreenFullScreen[size_t(index)];
    return index + 1;
}

bool StandInFullScreenWindows::Open(int index) {
    Module_Log::LogError("Form_FullScreen - Form_Load",
                         "full-screen window " + std::to_string(index + 1) + " is not available yet");
    return false;
}

FullscreenGrid::FullscreenGrid(LiveGrid& grid, IFullScreenWindows& windows)
    : m_grid(grid), m_windows(&windows) {}

void FullscreenGrid::Log(const char* step, const std::string& description) {
    m_grid.LogError(step, description);
}

void FullscreenGrid::Changed(int row, int col) {
    if (cellChanged) cellChanged(row, col, m_cells[size_t(row)][size_t(col)]);
}

// Numbers run along the rows, so with ten windows cell (0, 8) holds 5 and cell (2, 0) holds 6.
// Gaps are reset and reported too, and a Count that throws leaves the panel without buttons.
void FullscreenGrid::DrawFullscreenGrid(int monitorCount) {
    int windows = 0;
    try {
        windows = m_windows->Count();
    } catch (const std::exception& e) {
        Log("DrawFullscreenGrid", e.what());
    }
    int m = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            Cell& cell = m_cells[size_t(r)][size_t(c)];
            cell = Cell{};
            if (IsButtonPlace(r, c) && m < windows && m < monitorCount && m < kMaxButtons) {
                cell.text = std::to_string(++m);
                cell.picture = kMonitorButtonPicture;
            }
            Changed(r, c);
        }
    }
}

// A button and its gap repeat every 675 twips. Ten columns span 3000 + 375 = 3375 twips; 700 gives
// 2 * 1 + 25 / 600 = 2, the second button, and 610 gives 0 + 1, the gap after the first. The
// negated test also turns NaN away.
int FullscreenGrid::HoverIndex(double at, int count) {
    const int area = (count * kButtonTwips) / 2 + (count * kGapTwips) / 2;
    if (!(at >= 0 && at < area)) return -1;
    const auto x = int(std::lround(at));
    const int index = 2 * (x / kPeriod) + (x % kPeriod) / kButtonTwips;
    // Half a twip before the end rounds onto the end of the area.
    return index < count ? index : -1;
}

int FullscreenGrid::HoverColumn(double x) {
    return HoverIndex(x, kCols);
}

int FullscreenGrid::HoverRow(double y) {
    return HoverIndex(y, kRows);
}

void FullscreenGrid::SetLook(int row, int col, bool hover) {
    Cell& cell = m_cells[size_t(row)][size_t(col)];
    if (cell.text.empty()) return;
    const Cell before = cell;
    cell.ink = hover ? Cell::Ink::Hover : Cell::Ink::Normal;
    cell.picture = hover ? kMonitorButtonHoverPicture : kMonitorButtonPicture;
    if (!(cell == before)) Changed(row, col);
}

void FullscreenGrid::GridFullscreen_MouseMove(double x, double y) {
    const int col = HoverColumn(x);
    const int row = HoverRow(y);
    // Moves inside one cell end here, so the buttons are walked again only when the pointer
    // reaches another cell or leaves the area.
    if (row == iMonitorHoverRow && col == iMonitorHoverCol) return;
    iMonitorHoverRow = int16_t(row);
    iMonitorHoverCol = int16_t(col);
    const bool onButton = IsButtonPlace(row, col);
    if (onButton) SetLook(row, col, true);
    for (int r = 0; r < kRows; r += 2)
        for (int c = 0; c < kCols; c += 2)
            if (!onButton || r != row || c != col) SetLook(r, c, false);
}

void FullscreenGrid::Tab_Split_MouseMove() {
    for (int r = 0; r < kRows; r += 2)
        for (int c = 0; c < kCols; c += 2) SetLook(r, c, false);
    // Forgetting the last cell makes a return to the same button count as a change, so it lights
    // up again.
    iMonitorHoverRow = iMonitorHoverCol = -1;
}

void FullscreenGrid::GridFullscreen_Click(int row, int col) {
    if (m_grid.bSEQEnter != 0) {
        m_grid.GetHooks().showInfo(Module_PublicFunction::GetLangText(kTextNoFullScreenInSequence),
                                   Module_PublicFunction::GetLangText(kInformationText));
        return;
    }
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
    const std::string& text = m_cells[size_t(row)][size_t(col)].text;
    if (text.empty()) return;
    // DrawFullscreenGrid writes nothing but numbers from 1 into the texts, so the conversion
    // cannot throw.
    const int index = std::stoi(text) - 1;
    // Stays false when MonitorOf throws; the window is still tried, and the tiles keep running.
    bool onFirst = false;
    try {
        onFirst = m_windows->MonitorOf(index) == 1;
    } catch (const std::exception& e) {
        Log("GridFullscreen_Click", e.what());
    }
    // The full-screen window takes the first monitor from the live tiles.
    if (onFirst) m_grid.proVideoStop(true);
    bool opened = false;
    try {
        opened = m_windows->Open(index);
        if (!opened) Log("GridFullscreen_Click", "full-screen window " + text + " did not open");
    } catch (const std::exception& e) {
        Log("GridFullscreen_Click", e.what());
    }
    if (onFirst && !opened) m_grid.proVideoStop(false);
}

void FullscreenGrid::FullScreenClosed(int index) {
    try {
        if (m_windows->MonitorOf(index) == 1) m_grid.proVideoStop(false);
    } catch (const std::exception& e) {
        Log("GridFullscreen_Click", e.what());
    }
}

std::optional<FullscreenGrid::TabChoice> FullscreenGrid::Img_Split_Click(int16_t button) {
    if (button == 0) return TabChoice{kTabChosenAbove, kTabNotChosenBelow, 1};
    if (button == 1) return TabChoice{kTabNotChosenAbove, kTabChosenBelow, 0};
    return std::nullopt;
}

}  // namespace livegrid

#include "client/wall/ConsolePatternList.h"

#include <algorithm>
#include <cmath>

namespace wall {

void ConsolePatternList::Layout(const ConsoleRect& grid, const ConsoleRect& editButton) {
    m_splitWidth = std::round(grid.w * 0.3F);
    m_nameWidth = std::round(grid.w * 0.7F);
    // At least the header, whatever the frame leaves.
    m_iPatternRows = std::max(1, int(std::round(grid.h)) / int(kRowHeight));
    m_grid = {grid.x, grid.y, grid.w, float(m_iPatternRows) * kRowHeight};
    m_editButton = {m_grid.x + m_grid.w + 100, m_grid.y + m_grid.h - editButton.h, editButton.w,
                    editButton.h};
    Clear();
}

void ConsolePatternList::Clear() {
    m_rows.assign(size_t(m_iPatternRows - 1), PatternListRow{});
    m_topRow = 1;
    m_scrollBar = false;
}

void ConsolePatternList::Fill(std::vector<PatternListRow> rows) {
    Clear();
    if (rows.size() > m_rows.size()) {
        m_scrollBar = true;
        m_rows = std::move(rows);
        return;
    }
    std::copy(rows.begin(), rows.end(), m_rows.begin());
}

void ConsolePatternList::Highlight(const std::string& name, bool scroll) {
    for (PatternListRow& row : m_rows) row.highlighted = !name.empty() && row.name == name;
    if (!scroll || name.empty()) return;
    for (int r = 1; r < Rows(); ++r) {
        if (!Row(r).highlighted) continue;
        // The row becomes the last one in view when it lies below it.
        m_topRow = r > m_iPatternRows - 1 ? r - m_iPatternRows + 2 : 1;
    }
}

}  // namespace wall

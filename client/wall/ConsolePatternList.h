// The console's pattern list (Grid_PatternList4SEQ) as plain values: a
// header row and one row per name of the current wall's sequence list,
// with the pattern's split and name, every row 255 twips high and the grid
// a whole number of rows; the highlighted rows, the top row and whether the
// grid needs a vertical scroll bar. The console fills it (ConsoleLogic);
// the window draws it.
#pragma once

#include "client/wall/ConsoleLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wall {

inline constexpr int32_t kTextSplit = 105;        // "Split"
inline constexpr int32_t kTextPatternName = 106;  // "Pattern Name"

struct PatternListRow {
    std::string split;  // empty for a name no pattern bears
    std::string name;
    bool highlighted = false;
};

class ConsolePatternList final {
public:
    static constexpr float kRowHeight = 255;

    // Grid_PatternList_Draw: the empty grid in `grid` (twips in its frame),
    // shrunk to whole rows, the edit button beside its bottom right.
    void Layout(const ConsoleRect& grid, const ConsoleRect& editButton);
    // The rows that fit, header included (m_iPatternRows).
    int RowsThatFit() const { return m_iPatternRows; }
    // Clears the data rows back to the empty grid of the layout.
    void Clear();
    // One data row per name; more than fit give a scroll bar.
    void Fill(std::vector<PatternListRow> rows);
    // Takes every highlight off, then lights the rows named `name` (none for
    // an empty name); with `scroll` a lit row below the view becomes its
    // last row.
    void Highlight(const std::string& name, bool scroll);

    // Rows, header included; data row r (1-based) is Row(r).
    int Rows() const { return int(m_rows.size()) + 1; }
    const PatternListRow& Row(int r) const { return m_rows.at(size_t(r - 1)); }
    int TopRow() const { return m_topRow; }
    bool ScrollBar() const { return m_scrollBar; }
    const ConsoleRect& Grid() const { return m_grid; }
    const ConsoleRect& EditButton() const { return m_editButton; }
    float ColumnWidth(int col) const { return col == 0 ? m_splitWidth : m_nameWidth; }

private:
    std::vector<PatternListRow> m_rows;
    int m_iPatternRows = 1;
    int m_topRow = 1;
    bool m_scrollBar = false;
    ConsoleRect m_grid;
    ConsoleRect m_editButton;
    float m_splitWidth = 0, m_nameWidth = 0;
};

}  // namespace wall

/*
 * Adds rows and grows their cells in place, so a returned reference holds only until a later call
 * makes the vector reallocate.
 */
#include "setup/grid/GridSpec.h"

GridSpec::Row& GridSpec::AddRow() {
    Row& row = rows.emplace_back();
    row.cells.resize(columns.size());
    return row;
}

GridSpec::Cell& GridSpec::At(size_t r, size_t c) {
    std::vector<Cell>& cells = rows.at(r).cells;
    if (cells.size() <= c) cells.resize(c + 1);
    return cells[c];
}

int32_t GridSpec::RowHeight(size_t r) const {
    const int32_t own = rows.at(r).twips;
    return own > 0 ? own : rowTwips;
}

// The motion grid of a picture size and a channel's mask of motion cells.
//
// The grid divides a source picture into square cells whose side is the
// smallest multiple of 16 that keeps it within 32 columns and 24 rows (22 ×
// 18 cells for 704 × 576, 20 × 15 for 640 × 480). The setup editor draws a
// channel's region on this grid, and the mask (25 rows × 32 columns, as the
// hosts store and load it) lies on the same grid: cell (row, column) of the
// mask covers source pixels [column × side, (column + 1) × side) ×
// [row × side, (row + 1) × side). Mask cells beyond the grid of the
// channel's picture size never count.
//
// Qt-free.
#pragma once

#include <array>
#include <cstdint>

namespace dravik {

struct MotionGrid {
    int side = 0;  // source pixels; 0 for a size that has no grid
    int columns = 0;
    int rows = 0;
    bool Valid() const { return side > 0; }
};

// The grid of a source picture; invalid when a side is below 32 or above 8192.
MotionGrid MotionGridOf(int width, int height);

class MotionMask {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 32;

    static bool Inside(int row, int column) {
        return row >= 0 && row < kRows && column >= 0 && column < kColumns;
    }
    // Cells outside 25 × 32 are ignored (false).
    bool Set(int row, int column, bool counts);
    bool Get(int row, int column) const;
    // Bit c of word r: cell (r, c).
    const std::array<uint32_t, kRows>& Bits() const { return m_bits; }

private:
    std::array<uint32_t, kRows> m_bits{};
};

}  // namespace dravik

/*
 * Picks the cell side for a picture size and reads and writes mask bits, one 32-bit word a row,
 * with Inside guarding each shift and index.
 */
#include "streaming/MotionGrid.h"

namespace dravik {

MotionGrid MotionGridOf(int w, int h) {
    if (w < 32 || h < 32 || w > 8192 || h > 8192) return {};
    // For 1920 × 1080, sides 16, 32 and 48 give 120, 60 and 40 columns; 64 gives 30 × 17 and ends
    // the search.
    int side = 16;
    while ((w + side - 1) / side > 32 || (h + side - 1) / side > 24) side += 16;
    return {side, (w + side - 1) / side, (h + side - 1) / side};
}

bool MotionMask::Set(int row, int column, bool counts) {
    if (!Inside(row, column)) return false;
    const uint32_t bit = 1u << column;
    m_bits[size_t(row)] = counts ? (m_bits[size_t(row)] | bit) : (m_bits[size_t(row)] & ~bit);
    return true;
}

bool MotionMask::Get(int row, int column) const {
    return Inside(row, column) && (m_bits[size_t(row)] >> column & 1u) != 0;
}

}  // namespace dravik

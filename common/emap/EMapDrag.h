// The rules of a drag over the e-map's map area as pure functions, in map
// twips: which of the eight places around its icon an information box
// snaps to for a pointer position, where the box then stands, which
// in-memory record keeps the place, and how far the overview map may be
// pushed.
//
//   const int16_t place = InfoDragPlace(icon, X, Y);    // 0: keep the place
//   if (place) box = InfoDragBoxPlace(icon, boxSize, place);
//   const InfoPositionField f = InfoPositionRecord(set, k, iMapMode, iMapID, iMapZelm);
#pragma once

#include "common/emap/EMapGeometry.h"

#include <cstddef>
#include <cstdint>

namespace emap {

// The place 1 to 8 (1 upper right, 2 above, 3 upper left, 4 right, 5 left,
// 6 lower right, 7 below, 8 lower left) of the pointer (X, Y) around
// `icon`; 0 inside the icon or exactly on the line through one of its
// edges. Every comparison is strict.
int16_t InfoDragPlace(const TwRect& icon, float X, float Y);

// The top-left corner of a dragged box of size `box` at `place` (1 to 8)
// around `icon`: the corner places touch the icon at a corner, 2 and 7 are
// centred on it horizontally, 4 and 5 vertically (halves in single
// precision). Any other place leaves the box at `current`.
TwPoint InfoDragBoxPlace(const TwRect& icon, TwSize box, int16_t place, TwPoint current);

// Where the place of dragged box k is kept in memory: an item of
// g_EMapGroup, channel `element` of recorder `recorder`'s g_EMapIcon block,
// or nowhere.
struct InfoPositionField {
    enum class Table : uint8_t { None, Group, Icon };
    Table table = Table::None;
    int recorder = 0;    // Icon: the recorder's number (its block is recorder - 1)
    size_t element = 0;  // Group: the item; Icon: the channel
    bool operator==(const InfoPositionField&) const = default;
};
// Set 0 (ImgInfo): on the main and group maps item k + 1, on a recorder map
// channel k of recorder iMapID, on a sub-map channel k of recorder
// iMapZelm. Set 1 (ImgInfo_): item k + 1 on a recorder map. Nowhere else.
InfoPositionField InfoPositionRecord(int set, int16_t k, int16_t iMapMode, int16_t iMapID, int16_t iMapZelm);

// The overview frame's top-left corner for a pointer at (X, Y): pushed back
// to 0 before the map area's left or top edge, and to area - frame past its
// right or bottom edge. X and Y are clamped in place.
void ClampOverviewCorner(TwSize area, TwSize frame, float& X, float& Y);

}  // namespace emap

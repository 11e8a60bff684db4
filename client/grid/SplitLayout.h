// The live grid's split layouts (SplitLayout): for each split mode the panes
// of the video area, as blocks of cells of a square grid, and their
// rectangles.
//
// Rectangles come in two forms. In twips (15 to the pixel) they are the
// exact shares of the area, unrounded: pane p of split 4 on a 551-pixel-high
// area is 4132.5 twips high. On screen every edge is rounded once from its
// share of the area (left = round(l·A), right = round((l+w)·A)), so two
// neighbouring panes compute their common edge from the same share: the
// panes of a split cover the area exactly, with no gap and no overlap,
// whatever its size.
#pragma once

#include <cstdint>
#include <span>

namespace livegrid {

inline constexpr int kTiles = 64;
inline constexpr int kTwipsPerPixel = 15;

// One pane: the block of `cols` × `rows` cells whose top-left cell is
// (`col`, `row`) of a grid of `grid` × `grid` cells.
struct PaneCells {
    int8_t col = 0;
    int8_t row = 0;
    int8_t cols = 1;
    int8_t rows = 1;
};

// One split mode: its number of panes, its grid and its panes in pane order.
struct SplitRow {
    int16_t split = 0;
    int8_t grid = 0;
    std::span<const PaneCells> panes;
};

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwipsRect&) const = default;
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const PixelRect&) const = default;
};

// The split modes in button order: 1, 4, 6, 9, 13, 16, 25, 36, 64.
std::span<const SplitRow> SplitLayouts();
// The row of a split mode; null for any other number.
const SplitRow* SplitLayout(int split);
bool IsSplitMode(int split);

// A pane's rectangle in twips inside an area of `areaWidth` × `areaHeight`
// pixels, relative to the area's top-left corner.
TwipsRect PaneTwips(const SplitRow& split, int pane, int areaWidth, int areaHeight);
// The same pane in whole pixels, edges rounded from their shares.
PixelRect PanePixels(const SplitRow& split, int pane, int areaWidth, int areaHeight);

}  // namespace livegrid

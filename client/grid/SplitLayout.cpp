#include "client/grid/SplitLayout.h"

#include <array>
#include <cmath>

namespace livegrid {

namespace {

// Pane p of a regular k × k split lies in row p div k and column p mod k.
template <int K>
constexpr std::array<PaneCells, K * K> Regular() {
    std::array<PaneCells, K * K> panes{};
    for (int p = 0; p < K * K; ++p) panes[size_t(p)] = {int8_t(p % K), int8_t(p / K), 1, 1};
    return panes;
}

constexpr auto kSplit1 = Regular<1>();
constexpr auto kSplit4 = Regular<2>();
constexpr auto kSplit9 = Regular<3>();
constexpr auto kSplit16 = Regular<4>();
constexpr auto kSplit25 = Regular<5>();
constexpr auto kSplit36 = Regular<6>();
constexpr auto kSplit64 = Regular<8>();

// Pane 0 covers the top-left 2 × 2 cells; panes 1 and 2 run down the right
// column, panes 3 to 5 along the bottom row.
constexpr PaneCells kSplit6[] = {
    {0, 0, 2, 2}, {2, 0, 1, 1}, {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1},
};

// Pane 0 covers the central 2 × 2 cells; the twelve others ring it in
// reading order.
constexpr PaneCells kSplit13[] = {
    {1, 1, 2, 2}, {0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}, {0, 1, 1, 1}, {3, 1, 1, 1},
    {0, 2, 1, 1}, {3, 2, 1, 1}, {0, 3, 1, 1}, {1, 3, 1, 1}, {2, 3, 1, 1}, {3, 3, 1, 1},
};

const SplitRow kSplits[] = {
    {1, 1, kSplit1},   {4, 2, kSplit4},   {6, 3, kSplit6},   {9, 3, kSplit9},   {13, 4, kSplit13},
    {16, 4, kSplit16}, {25, 5, kSplit25}, {36, 6, kSplit36}, {64, 8, kSplit64},
};

// The place of grid line `cells` of a `grid`-cell grid over `size`: the
// same expression for every pane that shares the line.
double Share(int cells, int grid, double size) {
    return cells * size / grid;
}
int Edge(int cells, int grid, int size) {
    return int(std::lround(Share(cells, grid, size)));
}

}  // namespace

std::span<const SplitRow> SplitLayouts() {
    return kSplits;
}

const SplitRow* SplitLayout(int split) {
    for (const auto& row : kSplits)
        if (row.split == split) return &row;
    return nullptr;
}

bool IsSplitMode(int split) {
    return SplitLayout(split) != nullptr;
}

TwipsRect PaneTwips(const SplitRow& split, int pane, int areaWidth, int areaHeight) {
    const PaneCells& c = split.panes[size_t(pane)];
    const double a = double(areaWidth) * kTwipsPerPixel;
    const double b = double(areaHeight) * kTwipsPerPixel;
    return {Share(c.col, split.grid, a), Share(c.row, split.grid, b), Share(c.cols, split.grid, a),
            Share(c.rows, split.grid, b)};
}

PixelRect PanePixels(const SplitRow& split, int pane, int areaWidth, int areaHeight) {
    const PaneCells& c = split.panes[size_t(pane)];
    const int left = Edge(c.col, split.grid, areaWidth);
    const int top = Edge(c.row, split.grid, areaHeight);
    return {left, top, Edge(c.col + c.cols, split.grid, areaWidth) - left,
            Edge(c.row + c.rows, split.grid, areaHeight) - top};
}

}  // namespace livegrid

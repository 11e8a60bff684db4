// Shrinking a planar 4:2:0 picture by a factor between one half and one in
// each direction by area averaging (each output sample the mean of the
// source area it covers: up to three source samples in each direction,
// weighted by how much of each it covers), into a small picture of its own.
// A side to shrink further is first halved (each sample the mean of two)
// until what remains is at most one half: a D1 or 1080p camera shown in a
// 480 × 270 or 240 × 135 tile. Averaging the area, fine detail (a fence, a
// text) comes out grey where it is too fine for the tile, as the eye sees
// it from afar, instead of as coarse false stripes that sampling the two
// nearest samples makes of it.
//
// The decoders' pictures for small tiles (a 64-tile grid shows 320 × 240
// streams at 240 × 135) need this on every picture. The library's scaled
// conversion to packed RGB runs as generic per-pixel code, three times as
// long as its same-size conversion; shrinking the planes here first (a few
// vector instructions per eight samples) and then converting at the small
// size keeps the whole under half of that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cod {

class PlaneShrinker {
public:
    // True when a `sourceWidth` × `sourceHeight` picture can be shrunk to
    // `width` × `height` here: no side grows, none shrinks below one half
    // (also for the chroma planes) after its halvings, and the sizes differ.
    static bool Handles(int sourceWidth, int sourceHeight, int width, int height);

    // For tests: false makes every shrinker filter rows sample by sample,
    // as on processors without the vector instructions.
    static void UseVectorCode(bool use);

    // Shrinks the three planes (luma, then the two chroma planes at half
    // size, rounded up) of a picture of the source size; false when
    // Handles() is false for the sizes. The result stays valid until the
    // next call.
    bool Shrink(const uint8_t* const planes[3], const int strides[3], int sourceWidth, int sourceHeight,
                int width, int height);

    // The same a band of rows at a time, for a caller that converts the
    // small picture band by band: only a band is kept, not the shrunk
    // picture whole (some 130 kB for each stream a tile shows). Begin takes
    // the picture (false as Shrink) and sets Strides(); Rows shrinks luma
    // rows `first` (even) to `first + count - 1` and the chroma rows they
    // take, and Planes() then point at row `first` of each plane and the
    // chroma row `first / 2`. A band that begins inside the one before it
    // takes the rows both share from it, so bands in order shrink each row
    // once. The rows stay valid until the next Rows or Begin; the source
    // planes must stay until the picture's last band.
    bool Begin(const uint8_t* const planes[3], const int strides[3], int sourceWidth, int sourceHeight,
               int width, int height);
    void Rows(int first, int count);

    const uint8_t* const* Planes() const { return m_planes; }
    const int* Strides() const { return m_strides; }
    // Bytes of picture rows the shrinker keeps: the shrunk planes and the
    // rows it works on.
    std::size_t RowBytes() const;

    // One direction's filter: for each output sample the source samples it
    // covers (first, second, third; one of no weight repeats the one before
    // it) and their weights out of 128, which add up to 128.
    struct Taps {
        std::vector<int> first, second, third;
        std::vector<uint8_t> weight, secondWeight, thirdWeight;
    };
    static Taps MakeTaps(int source, int size);

private:
    // A halving of the plane being shrunk: its rows are made as the filter
    // asks for them (in order, the three it blends at most two apart), each
    // from one or two rows of the level before, and the last few kept; not
    // the halved plane whole (half a megabyte for each 1080p stream shown
    // in a tile, kept by every decoder).
    static constexpr int kLevelRows = 4;
    struct Level {
        int fromWidth = 0, fromHeight = 0, width = 0;
        bool across = false, down = false;
        std::vector<uint8_t> rows;  // kLevelRows rows of `width`, row r in slot r % kLevelRows
        int held[kLevelRows] = {-1, -1, -1, -1};
    };
    struct Plane {
        int sourceWidth = 0, sourceHeight = 0, width = 0, height = 0;
        Taps columns, rows;
        // For each group of eight output samples: the source offset the
        // group's sixteen bytes are read from, their byte shuffle and
        // weights (the first two source samples of each output side by
        // side), and those of each output's third sample (beside a zero
        // weight).
        std::vector<int> groupBase;
        std::vector<uint8_t> groupShuffle, groupWeights, groupThirdShuffle, groupThirdWeights;
        bool vector = true;  // every group fits sixteen bytes
        // The source plane and its halvings (each plane its own, as the
        // planes are shrunk band by band in turn).
        const uint8_t* source = nullptr;
        int sourceStride = 0;
        std::vector<Level> levels;
        int halvings = 0;
        // The shrunk rows held: `count` rows from row `first` on.
        std::vector<uint8_t> pixels;
        int stride = 0;
        int first = 0, count = 0;
    };
    // Row `row` of plane p halved `level` times (0: the source plane).
    const uint8_t* HalvedRow(Plane& p, int level, int row);
    void PrefetchSource(const Plane& p, const Level& l, int row) const;
    void Prepare(Plane& p, int sourceWidth, int sourceHeight, int width, int height);
    // Rows [lo, hi) of plane p into its held rows, those it holds already kept.
    void PlaneRows(Plane& p, int lo, int hi);
    void ShrinkRows(Plane& p, int from, int to);

    Plane m_plane[3];
    std::vector<uint8_t> m_row;  // one vertically filtered source row
    const uint8_t* m_planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_strides[4] = {0, 0, 0, 0};
};

}  // namespace cod

// Shrinking a planar 4:2:0 picture by a factor between one half and one in
// each direction, with bilinear filtering (the two nearest source samples in
// each direction, centres aligned), into a small picture of its own. A
// side to shrink further is first halved (each sample the mean of two)
// until what remains is at most one half: a D1 or 1080p camera shown in a
// 480 × 270 or 240 × 135 tile.
//
// The decoders' pictures for small tiles (a 64-tile grid shows 320 × 240
// streams at 240 × 135) need this on every picture. The library's scaled
// conversion to packed RGB runs as generic per-pixel code, three times as
// long as its same-size conversion; shrinking the planes here first (a few
// vector instructions per eight samples) and then converting at the small
// size keeps the whole under half of that.
#pragma once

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

    const uint8_t* const* Planes() const { return m_planes; }
    const int* Strides() const { return m_strides; }

    // One direction's filter: for each output sample the first source
    // sample, the second (the next, or the same at the edge) and the
    // second's weight out of 128.
    struct Taps {
        std::vector<int> first, second;
        std::vector<uint8_t> weight;
    };
    static Taps MakeTaps(int source, int size);

private:
    struct Plane {
        int sourceWidth = 0, sourceHeight = 0, width = 0, height = 0;
        Taps columns, rows;
        // For each group of eight output samples: the source offset the
        // group's sixteen bytes are read from, their byte shuffle and
        // weights (the two source samples of each output side by side).
        std::vector<int> groupBase;
        std::vector<uint8_t> groupShuffle, groupWeights;
        bool vector = true;  // every group fits sixteen bytes
        std::vector<uint8_t> pixels;
        int stride = 0;
    };
    void Prepare(Plane& p, int sourceWidth, int sourceHeight, int width, int height);
    void ShrinkPlane(Plane& p, const uint8_t* source, int sourceStride);

    Plane m_plane[3];
    std::vector<uint8_t> m_row;        // one vertically filtered source row
    std::vector<uint8_t> m_halved[2];  // a plane halved, and halved again
    const uint8_t* m_planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_strides[4] = {0, 0, 0, 0};
};

}  // namespace cod

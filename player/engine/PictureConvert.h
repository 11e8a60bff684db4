// A decoded picture converted to the packed pixels the tiles, snapshots and
// event pictures take: the codec glue's one conversion of each picture,
// kept apart so that its cost can be measured picture by picture against
// the library's own scaled conversion.
#pragma once

#include "player/engine/PlaneShrink.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct AVFrame;

namespace cod {

// Same-size conversion keeps every pixel; a scaled one averages.
inline constexpr int kSameSizeFlags = SWS_X;
inline constexpr int kScaledFlags = SWS_BILINEAR;
// Bytes the library's converters may read or write past a picture's rows.
inline constexpr std::size_t kConverterSlack = 64;

// A converter lent for one conversion (it goes back when this ends): the
// process keeps converters by what they were set up for and lends each to
// one conversion at a time, so decoders converting to the same size share
// the few that convert at once instead of keeping some 100 kB of tables
// each (a library converter keeps state of its own while it converts: it
// is never used by two threads at once).
class LentConverter {
public:
    LentConverter() = default;
    LentConverter(const std::array<int, 7>& made, SwsContext* context) : m_made(made), m_context(context) {}
    LentConverter(LentConverter&& other) noexcept
        : m_made(other.m_made), m_context(std::exchange(other.m_context, nullptr)) {}
    LentConverter& operator=(LentConverter&&) = delete;
    LentConverter(const LentConverter&) = delete;
    LentConverter& operator=(const LentConverter&) = delete;
    ~LentConverter();

    operator SwsContext*() const { return m_context; }

private:
    std::array<int, 7> m_made{};
    SwsContext* m_context = nullptr;
};

// What a converter is set up for, as one user of the process's converters
// of that set-up: they are kept while it has users. The library's own cache
// of a converter compares what it is asked for with what the converter
// holds after its set-up, which for the full-range formats a JPEG decoder
// gives (and the JPEG encoder takes) is another format: it would set the
// converter up anew for every picture, at 30 to 90 microseconds each from
// 176 x 144 to D1, a quarter of a small JPEG picture's decoding.
struct KeptConverter {
    std::array<int, 7> made{};
    bool counted = false;  // among the users of `made`
    uint64_t setUps = 0;   // times the set-up asked for changed

    LentConverter For(int fromWidth, int fromHeight, AVPixelFormat from, int toWidth, int toHeight,
                      AVPixelFormat to, int flags);
    void Free();
};

// What converting a decoder's pictures keeps from one picture to the next.
// Plain data: Free() lets go of what it holds.
struct PictureConverter {
    KeptConverter scaler;
    KeptConverter lastRows;       // a picture's last rows, converted exactly
    PlaneShrinker shrinker;       // for shrunk 4:2:0 pictures
    std::vector<uint8_t> narrow;  // a narrow picture's conversion, with room behind it
    std::vector<uint8_t> roomy;   // a band of rows with room behind each (SameSize)

    // `f` as `w` × `h` pixels of `px` bytes (3 BGR24, 4 BGRA), rows of
    // exactly w × px bytes at `out`. A shrunk 4:2:0 picture has its planes
    // shrunk first (halved, then filtered), then converted at the small
    // size: the library's scaled conversion to packed pixels costs three
    // times its same-size one.
    bool ToPacked(const AVFrame& f, uint8_t* out, int w, int h, int px);
    void Free();

private:
    bool Scaled(const uint8_t* const* from, const int* fromStrides, int fromWidth, int fromHeight,
                AVPixelFormat format, uint8_t* out, int w, int h, int px);
    bool SameSize(const uint8_t* const* from, const int* fromStrides, AVPixelFormat format, uint8_t* out,
                  int w, int h, int px, PlaneShrinker* banded = nullptr);
};

}  // namespace cod

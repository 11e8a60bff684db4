#include "player/engine/PictureConvert.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace cod {
namespace {

// The converters write packed pixels in blocks of up to 16 (48 bytes); a
// picture at least that wide takes what is written past a row in the next
// row (converted after it) or in the exact conversion of its last rows.
constexpr int kNarrowWidth = 16;
// Rows converted at a time where they are converted with room behind them
// (even: whole chroma rows).
constexpr int kBandRows = 32;

// The packed format of 3- or 4-byte pixels: blue, green, red (and 255).
AVPixelFormat PackedFormat(int pixelSize) {
    return pixelSize == 4 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24;
}

// The rows of `from` (planar YUV, `d` its format) from row `first` on (even:
// a whole chroma row starts there).
void RowsFrom(const uint8_t* const* from, const int* fromStrides, const AVPixFmtDescriptor* d, int first,
              const uint8_t* rows[4]) {
    for (int i = 0; i < 4; ++i) {
        const int down = d && (i == 1 || i == 2) ? d->log2_chroma_h : 0;
        rows[i] = from[i] ? from[i] + static_cast<std::ptrdiff_t>(first >> down) * fromStrides[i] : nullptr;
    }
}

}  // namespace

namespace {

// The converters of the process by set-up: how many converters ask for
// each set-up, and those of it no conversion holds now. A set-up's
// converters go once its last user lets go of it, as a decoder's own
// converter went with the decoder.
class SharedConverters {
public:
    void Use(const std::array<int, 7>& made) {
        std::lock_guard lk(m_lock);
        ++Find(made).users;
    }
    void Leave(const std::array<int, 7>& made) {
        std::vector<SwsContext*> unused;
        {
            std::lock_guard lk(m_lock);
            Kind& k = Find(made);
            if (--k.users > 0) return;
            unused.swap(k.idle);
            m_kinds.erase(m_kinds.begin() + (&k - m_kinds.data()));
        }
        for (SwsContext* c : unused) sws_freeContext(c);
    }
    // One of the set-up's converters no one converts with, else a new one
    // (made outside the lock: a set-up takes up to a millisecond).
    SwsContext* Lend(const std::array<int, 7>& made) {
        {
            std::lock_guard lk(m_lock);
            Kind& k = Find(made);
            if (!k.idle.empty()) {
                SwsContext* c = k.idle.back();
                k.idle.pop_back();
                return c;
            }
        }
        return sws_getContext(made[0], made[1], AVPixelFormat(made[2]), made[3], made[4],
                              AVPixelFormat(made[5]), made[6], nullptr, nullptr, nullptr);
    }
    void GiveBack(const std::array<int, 7>& made, SwsContext* c) {
        std::lock_guard lk(m_lock);
        Find(made).idle.push_back(c);
    }

private:
    struct Kind {
        std::array<int, 7> made{};
        int users = 0;
        std::vector<SwsContext*> idle;
    };
    // A lent or used set-up's entry (made for a first user): a few set-ups
    // at a time, the tiles' sizes and the event pictures'.
    Kind& Find(const std::array<int, 7>& made) {
        for (Kind& k : m_kinds)
            if (k.made == made) return k;
        m_kinds.push_back(Kind{made, 0, {}});
        return m_kinds.back();
    }

    std::mutex m_lock;
    std::vector<Kind> m_kinds;
};

// Never destroyed: decoders may let go of their converters on their own
// threads while the program ends.
SharedConverters& Shared() {
    static auto* shared = new SharedConverters;
    return *shared;
}

}  // namespace

LentConverter::~LentConverter() {
    if (m_context) Shared().GiveBack(m_made, m_context);
}

LentConverter KeptConverter::For(int fromWidth, int fromHeight, AVPixelFormat from, int toWidth, int toHeight,
                                 AVPixelFormat to, int flags) {
    const std::array<int, 7> asked{fromWidth, fromHeight, from, toWidth, toHeight, to, flags};
    if (!counted || asked != made) {
        Free();
        Shared().Use(asked);
        made = asked;
        counted = true;
        ++setUps;
    }
    return LentConverter(made, Shared().Lend(made));
}

void KeptConverter::Free() {
    if (counted) Shared().Leave(made);
    counted = false;
}

void PictureConverter::Free() {
    scaler.Free();
    lastRows.Free();
    shrinker = PlaneShrinker{};
    std::vector<uint8_t>().swap(narrow);
    std::vector<uint8_t>().swap(roomy);
}

bool PictureConverter::Scaled(const uint8_t* const* from, const int* fromStrides, int fromWidth,
                              int fromHeight, AVPixelFormat format, uint8_t* out, int w, int h, int px) {
    const LentConverter s = scaler.For(fromWidth, fromHeight, format, w, h, PackedFormat(px), kScaledFlags);
    if (!s) return false;
    uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
    const int strides[4] = {w * px, 0, 0, 0};
    sws_scale(s, from, fromStrides, 0, fromHeight, planes, strides);
    return true;
}

// Converts a picture at the output size to rows of exactly w × px bytes.
// The library's fast code for planar YUV to packed pixels takes an even
// number of rows only (an odd one falls back to code five times as slow),
// writes up to 24 bytes past each row when the width is no multiple of 16
// (past the buffer on the last row), leaves an odd width's last column
// unconverted, and where a row's block of 8 pixels rounded up would pass
// the row's stride it stops a block short: with rows packed, a width 2 to 6
// past a multiple of 16 keeps its last 2 to 6 columns unconverted (whatever
// the buffer held: a strip of old pixels along a tile's right edge). So: an
// odd width goes through the exact general code whole; otherwise the fast
// code converts the even rows, straight into `out` when the width is a
// multiple of 16, else a band of rows at a time into rows with room behind
// them that are then copied packed (a band, not the whole picture: every
// decoder keeps this buffer; the last band's room takes what is written
// past the last row too); and the exact code an odd height's last row, so
// a picture of even size needs one set-up (a converter holds some 100 kB
// of tables, and one is lent for each conversion at once). A shrunk picture is
// shrunk a band at a time as its bands are converted (`banded`; `from` is
// then unused), also where the width lets the rows go straight to `out`,
// so that its decoder keeps a band of shrunk rows and not the shrunk
// picture whole.
bool PictureConverter::SameSize(const uint8_t* const* from, const int* fromStrides, AVPixelFormat format,
                                uint8_t* out, int w, int h, int px, PlaneShrinker* banded) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    const bool planarYuv = d && (d->flags & AV_PIX_FMT_FLAG_PLANAR) && !(d->flags & AV_PIX_FMT_FLAG_RGB);
    int tail = h;
    if (planarYuv && w % 2 == 0) tail = h % 2;
    const int lead = h - tail;
    if (lead < 2) tail = h;
    const int strides[4] = {w * px, 0, 0, 0};
    // Rows `at` (even) to `at + count - 1` of the picture to convert.
    const auto rowsAt = [&](int at, int count, const uint8_t* rows[4]) {
        if (!banded) return RowsFrom(from, fromStrides, d, at, rows);
        banded->Rows(at, count);
        for (int i = 0; i < 3; ++i) rows[i] = banded->Planes()[i];
        rows[3] = nullptr;
    };
    if (tail < h && w % 16 == 0 && !banded) {
        const LentConverter c = scaler.For(w, lead, format, w, lead, PackedFormat(px), kSameSizeFlags);
        if (!c) return false;
        uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
        sws_scale(c, from, fromStrides, 0, lead, planes, strides);
    } else if (tail < h) {
        // Every band as tall (one converter): the last one starts early
        // enough to end at `lead`, converting a few rows twice.
        const int band = std::min(lead, kBandRows);
        const LentConverter c = scaler.For(w, band, format, w, band, PackedFormat(px), kSameSizeFlags);
        if (!c) return false;
        const bool straight = w % 16 == 0;
        const int room = ((w + 15) & ~15) * px + static_cast<int>(kConverterSlack);
        if (!straight) roomy.resize(static_cast<std::size_t>(band) * room);
        uint8_t* planes[4] = {roomy.data(), nullptr, nullptr, nullptr};
        const int bandStrides[4] = {room, 0, 0, 0};
        for (int first = 0; first < lead; first += band) {
            const int at = std::min(first, lead - band);
            const uint8_t* rows[4];
            rowsAt(at, band, rows);
            if (straight) {
                uint8_t* into[4] = {out + static_cast<std::ptrdiff_t>(at) * w * px, nullptr, nullptr,
                                    nullptr};
                sws_scale(c, rows, fromStrides, 0, band, into, strides);
                continue;
            }
            sws_scale(c, rows, fromStrides, 0, band, planes, bandStrides);
            for (int y = 0; y < band; ++y)
                std::memcpy(out + static_cast<std::ptrdiff_t>(at + y) * w * px,
                            roomy.data() + static_cast<std::ptrdiff_t>(y) * room,
                            static_cast<std::size_t>(w) * px);
        }
    }
    if (tail == 0) return true;
    const int first = h - tail;  // even: a whole chroma row starts there
    const LentConverter exact =
        lastRows.For(w, tail, format, w, tail, PackedFormat(px), kSameSizeFlags | SWS_ACCURATE_RND);
    if (!exact) return false;
    const uint8_t* rows[4];
    rowsAt(first, tail, rows);
    uint8_t* planes[4] = {out + static_cast<std::ptrdiff_t>(first) * w * px, nullptr, nullptr, nullptr};
    sws_scale(exact, rows, fromStrides, 0, tail, planes, strides);
    return true;
}

bool PictureConverter::ToPacked(const AVFrame& f, uint8_t* out, int w, int h, int px) {
    const auto format = static_cast<AVPixelFormat>(f.format);
    const uint8_t* const* from = f.data;
    const int* fromStrides = f.linesize;
    int fromWidth = f.width, fromHeight = f.height;
    const bool scaled = w != f.width || h != f.height;
    PlaneShrinker* banded = nullptr;
    if (scaled && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) &&
        shrinker.Begin(f.data, f.linesize, f.width, f.height, w, h)) {
        banded = &shrinker;  // shrunk as it is converted
        fromStrides = shrinker.Strides();
        fromWidth = w;
        fromHeight = h;
    }
    // The library's converters write whole blocks of pixels: a picture
    // narrower than one block (a damaged or hostile stream's, or a tiny
    // wanted size) is converted where the bytes past its rows do no harm,
    // then copied.
    const std::size_t needed = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * px;
    const bool small = w < kNarrowWidth;
    if (small) narrow.resize(needed + kConverterSlack);
    uint8_t* to = small ? narrow.data() : out;
    const bool resized = fromWidth != w || fromHeight != h;
    if (resized ? !Scaled(from, fromStrides, fromWidth, fromHeight, format, to, w, h, px)
                : !SameSize(from, fromStrides, format, to, w, h, px, banded))
        return false;
    if (small) std::memcpy(out, to, needed);
    return true;
}

}  // namespace cod

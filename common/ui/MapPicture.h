// A map's background picture as the e-map windows paint it: read only from
// a regular file of at most 10,000,000 bytes and of at most kMaxPixels
// pixels, and decoded straight at the size of the map area (a large
// photograph never sits in memory at its full size). The decode runs on the
// caller's thread, the windows' own: the pixel bound, read from the
// picture's header before anything is decoded, keeps it short (a small file
// may hold a huge picture, a PNG of one colour most of all). Widget-free:
// the window paints Image().
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>

namespace emap {

class MapPicture {
public:
    static constexpr int64_t kMaxFileBytes = 10'000'000;
    static constexpr int64_t kMaxPixels = 25'000'000;

    // Reads `path` decoded at `size` pixels (its own size when `size` is
    // empty). False, with why, for a missing, special, oversized or
    // undecodable file, or a picture of more pixels than kMaxPixels; the
    // picture held before is dropped either way.
    bool Load(const std::string& path, QSize size, std::string& why);
    void Clear() { m_image = QImage(); }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};

}  // namespace emap

// A picture whose bytes another part of the program keeps (a decoder's
// cache block) and lends to the tiles that show it, so that a tile shows
// it without copying it first. The bytes stay valid and unchanged while the
// object lives; the lender gets its memory back when the last holder lets
// the object go, or earlier through Detach, which copies the bytes into
// memory of the picture's own (a stream that closes while tiles still show
// its last picture). Used on one thread (the UI thread).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>

namespace pellion {

class LentPicture {
public:
    // `pixelSize` 3 (BGR24) or 4 (BGRA), rows `stride` bytes apart;
    // `giveBack` is called once, when the bytes are no longer read.
    LentPicture(const uint8_t* data, int width, int height, int stride, int pixelSize,
                std::function<void()> giveBack)
        : m_data(data),
          m_width(width),
          m_height(height),
          m_stride(stride),
          m_pixelSize(pixelSize),
          m_giveBack(std::move(giveBack)) {}
    ~LentPicture() { GiveBack(); }
    LentPicture(const LentPicture&) = delete;
    LentPicture& operator=(const LentPicture&) = delete;

    const uint8_t* Data() const { return m_data; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    int PixelSize() const { return m_pixelSize; }
    // Whether the bytes are still the lender's.
    bool Lent() const { return !m_own && m_data; }

    // The bytes copied into the picture's own memory (rows packed), the
    // lender's given back. Without memory for the copy the picture becomes
    // empty (Data() nullptr): its holders show it no more.
    void Detach() {
        if (!Lent()) return;
        const size_t row = size_t(m_width) * size_t(m_pixelSize);
        m_own.reset(new (std::nothrow) uint8_t[row * size_t(m_height)]);
        if (m_own)
            for (int y = 0; y < m_height; ++y)
                std::memcpy(m_own.get() + size_t(y) * row, m_data + size_t(y) * size_t(m_stride), row);
        m_data = m_own.get();
        m_stride = int(row);
        GiveBack();
    }

private:
    void GiveBack() {
        if (!m_giveBack) return;
        auto giveBack = std::exchange(m_giveBack, nullptr);
        giveBack();
    }

    const uint8_t* m_data;
    int m_width;
    int m_height;
    int m_stride;
    int m_pixelSize;
    std::function<void()> m_giveBack;
    std::unique_ptr<uint8_t[]> m_own;
};

}  // namespace pellion

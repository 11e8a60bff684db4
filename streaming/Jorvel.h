// The picture encoder: turns a bitmap file into a JPEG file.
//
// Reads uncompressed 24- and 32-bit bitmaps (either row order, any width)
// and writes a baseline JPEG at quality 90 through libjpeg-turbo. The JPEG
// is written beside its final name and renamed into place, so a reader
// never sees half a file and a failed conversion leaves an older file as
// it was.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace jorvel {

// A picture read from a bitmap file: rows top to bottom, BGR, no padding.
struct BgrPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
};

// false (and `error` says why) for a file that is not such a bitmap.
bool ReadBitmap(const std::string& path, BgrPicture& out, std::string* error = nullptr);

class Jorvel {
public:
    static constexpr int kQuality = 90;
    // true when the JPEG file was written.
    bool ConvertBMPToJPG(const QString& bitmapPath, const QString& jpegPath);
    // Why the last conversion failed ("" after a success).
    const std::string& LastError() const { return m_error; }

private:
    std::string m_error;
};

}  // namespace jorvel

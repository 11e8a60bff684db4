#include "streaming/Jorvel.h"
#include "platform/rt/PrivateFiles.h"

#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace jorvel {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool ReadBitmap(const std::string& path, BgrPicture& out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, "cannot open the bitmap");
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return Fail(error, "not a bitmap file");
    const uint32_t offset = U32(b, 10);
    const uint32_t headerSize = U32(b, 14);
    if (headerSize < 40) return Fail(error, "unsupported bitmap header");
    const int32_t width = int32_t(U32(b, 18));
    const int32_t rawHeight = int32_t(U32(b, 22));
    const uint16_t bits = U16(b, 28);
    const uint32_t compression = U32(b, 30);
    if (width < 1 || width > 65500 || rawHeight == 0 || rawHeight == INT32_MIN || std::abs(rawHeight) > 65500)
        return Fail(error, "bad bitmap size");
    if ((bits != 24 && bits != 32) || (compression != 0 && !(compression == 3 && bits == 32)))
        return Fail(error, "only uncompressed 24- and 32-bit bitmaps are read");
    const int height = std::abs(rawHeight);
    const size_t pixel = bits / 8;
    const size_t stride = (size_t(width) * pixel + 3) & ~size_t(3);
    if (offset > b.size() || (b.size() - offset) / stride < size_t(height))
        return Fail(error, "short bitmap file");
    out.width = width;
    out.height = height;
    out.bgr.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const int srcRow = rawHeight > 0 ? height - 1 - y : y;  // positive height: bottom-up rows
        const uint8_t* s = b.data() + offset + size_t(srcRow) * stride;
        uint8_t* d = out.bgr.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, s += pixel, d += 3) std::memcpy(d, s, 3);
    }
    return true;
}

bool Jorvel::ConvertBMPToJPG(const QString& bitmapPath, const QString& jpegPath) {
    m_error.clear();
    BgrPicture pic;
    if (!ReadBitmap(bitmapPath.toStdString(), pic, &m_error)) return false;
    tjhandle tj = tjInitCompress();
    if (!tj) {
        m_error = "the JPEG encoder did not start";
        return false;
    }
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int r = tjCompress2(tj, pic.bgr.data(), pic.width, pic.width * 3, pic.height, TJPF_BGR, &jpeg,
                              &size, TJSAMP_420, kQuality, TJFLAG_ACCURATEDCT);
    bool ok = r == 0;
    if (!ok) m_error = tjGetErrorStr2(tj);
    if (ok) {
        const std::filesystem::path final(jpegPath.toStdString());
        std::filesystem::path part = final;
        part += ".part";
        if (std::FILE* o = rt::CreateFile(part, "wb")) {
            ok = std::fwrite(jpeg, 1, size, o) == size;
            ok = std::fclose(o) == 0 && ok;
        } else {
            ok = false;
        }
        std::error_code ec;
        if (ok) std::filesystem::rename(part, final, ec);
        if (!ok || ec) {
            ok = false;
            m_error = "cannot write the JPEG file";
            std::filesystem::remove(part, ec);
        }
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return ok;
}

}  // namespace jorvel

#include "core/BMP_WriteFile24.h"
#include "platform/rt/PrivateFiles.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int BMP_WriteFile24(int width, int height, const std::filesystem::path& path, const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return -1;
    const uint32_t rowBytes = static_cast<uint32_t>(width) * 3;
    const uint32_t stride = (rowBytes + 3) & ~3u;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
    std::FILE* f = rt::CreateFile(path, "wb");
    if (!f) {
        std::printf("[ITL] create file failed %s\n", path.string().c_str());
        return -1;
    }
    std::vector<uint8_t> header;
    header.reserve(54);
    header.push_back('B');
    header.push_back('M');
    PutU32(header, imageBytes + 54);
    PutU32(header, 0);
    PutU32(header, 54);
    PutU32(header, 40);
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(-height));  // negative: rows top to bottom
    PutU16(header, 1);
    PutU16(header, 24);
    PutU32(header, 0);
    PutU32(header, imageBytes);
    PutU32(header, 0);
    PutU32(header, 0);
    PutU32(header, 0);
    PutU32(header, 0);
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    // The picture goes out in one write: row by row through the stream's
    // buffer it would be one system call for every few KB. Rows that need
    // padding are laid out padded in a buffer the thread keeps.
    const uint8_t* image = pixels;
    if (stride > rowBytes) {
        thread_local std::vector<uint8_t> padded;
        padded.assign(imageBytes, 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(padded.data() + std::size_t(y) * stride, pixels + std::size_t(y) * rowBytes,
                        rowBytes);
        image = padded.data();
    }
    ok = ok && std::fwrite(image, 1, imageBytes, f) == imageBytes;
    ok = (std::fclose(f) == 0) && ok;
    return ok ? 0 : -1;
}

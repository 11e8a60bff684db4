#include "core/BMP_WriteFile24.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kMaxBuffer = 4u << 20;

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
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::printf("[ITL] create file failed %s\n", path.string().c_str());
        return -1;
    }
    // The file goes out in as few writes as its size allows: with the
    // default buffer a picture's rows would go in pieces of a few KB, each
    // a system call.
    std::setvbuf(f, nullptr, _IOFBF, std::min<std::size_t>(std::size_t(imageBytes) + 54, kMaxBuffer));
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
    const uint8_t pad[3] = {0, 0, 0};
    for (int y = 0; ok && y < height; ++y) {
        ok = std::fwrite(pixels + std::size_t(y) * rowBytes, 1, rowBytes, f) == rowBytes;
        if (ok && stride > rowBytes) ok = std::fwrite(pad, 1, stride - rowBytes, f) == stride - rowBytes;
    }
    ok = (std::fclose(f) == 0) && ok;
    return ok ? 0 : -1;
}

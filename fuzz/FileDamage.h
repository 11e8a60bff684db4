// The damage a store target does to one of its files: the bytes given
// written at an offset (the file grows to hold them, up to 64 bytes past
// its end), or the file cut at the offset.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<uint8_t> Damaged(std::vector<uint8_t> file, bool cut, uint32_t offset,
                                    std::string_view bytes) {
    if (cut) {
        file.resize(std::min<std::size_t>(file.size(), offset));
    } else if (offset <= file.size() + 64) {
        if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), 0);
        std::memcpy(file.data() + offset, bytes.data(), bytes.size());
    }
    return file;
}

}  // namespace fuzz

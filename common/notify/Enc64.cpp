#include "common/notify/Enc64.h"

#include "platform/rt/Codec.h"

#include <algorithm>

namespace Enc64 {

std::string EncodeInLines(std::string_view bytes, std::size_t width, bool closeLastLine) {
    const std::string flat = rt::Base64Encode(bytes);
    std::string out;
    out.reserve(flat.size() + (flat.size() / width + 1) * 2);
    for (std::size_t at = 0; at < flat.size(); at += width) {
        const std::size_t n = std::min(width, flat.size() - at);
        out.append(flat, at, n);
        if (n == width || closeLastLine) out += "\r\n";
    }
    return out;
}

std::string Base64Encode(std::string_view text) {
    return EncodeInLines(text, 72, false);
}

std::string EncodeLine(std::string_view bytes) {
    return rt::Base64Encode(bytes);
}

std::string EncodeLines60(std::string_view bytes) {
    return EncodeInLines(bytes, 60, true);
}

}  // namespace Enc64

#include "player/engine/FrameTag.h"

#include <cstring>

namespace {

constexpr size_t kFrameTagFixed = 8;  // tag, N, value
constexpr size_t kFrameTagConfigBytes = 4;

void PutLe(uint8_t* at, uint32_t v, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLe(const uint8_t* at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}

// The fixed length of a known item type, 0 for an unknown one.
size_t KnownItemLength(uint8_t type) {
    switch (type) {
        case FRAME_TAG_CHANNELS:
        case FRAME_TAG_BITS:
            return 2;
        case FRAME_TAG_SAMPLE_RATE:
        case FRAME_TAG_CONFIG:
            return 4;
        case FRAME_TAG_PARAM_A:
        case FRAME_TAG_PARAM_B:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

int ComposeFrameTagHeader(FrameTagItems& items, uint8_t* buffer, size_t capacity) {
    if (buffer == nullptr || capacity < kFrameTagFixed) return -1;
    std::memcpy(buffer, "BRNT", 4);
    PutLe(buffer + 6, static_cast<uint16_t>(items.value), 2);
    size_t at = kFrameTagFixed;
    auto item = [&](uint8_t type, uint32_t v) {
        const size_t len = KnownItemLength(type);
        if (capacity - at < len + 2) return false;
        buffer[at] = type;
        buffer[at + 1] = static_cast<uint8_t>(len);
        PutLe(buffer + at + 2, v, len);
        at += len + 2;
        return true;
    };
    if (items.channels != -1 && !item(FRAME_TAG_CHANNELS, static_cast<uint16_t>(items.channels))) return -1;
    if (items.sampleRate != -1 && !item(FRAME_TAG_SAMPLE_RATE, static_cast<uint32_t>(items.sampleRate)))
        return -1;
    if (items.bitsPerSample != -1 && !item(FRAME_TAG_BITS, static_cast<uint16_t>(items.bitsPerSample)))
        return -1;
    if (items.paramA != -1 && !item(FRAME_TAG_PARAM_A, static_cast<uint8_t>(items.paramA))) return -1;
    if (items.paramB != -1 && !item(FRAME_TAG_PARAM_B, static_cast<uint8_t>(items.paramB))) return -1;
    if (items.configLength != -1) {
        if (items.configLength < 0 || static_cast<size_t>(items.configLength) > kFrameTagConfigBytes ||
            (items.configLength > 0 && items.config == nullptr))
            return -1;
        if (!item(FRAME_TAG_CONFIG, 0)) return -1;
        if (items.configLength > 0)
            std::memcpy(buffer + at - kFrameTagConfigBytes, items.config, items.configLength);
    }
    items.headerLength = static_cast<int32_t>(at);
    PutLe(buffer + 4, static_cast<uint32_t>(at - 6), 2);
    return 0;
}

int ParseFrameTagHeader(FrameTagItems& items, const uint8_t* data, size_t length) {
    items = FrameTagItems{};
    if (data == nullptr || length < 4 || std::memcmp(data, "BRNT", 4) != 0) return -1;
    if (length < kFrameTagFixed) return -2;
    const size_t n = GetLe(data + 4, 2);
    if (n < 2 || n + 6 > length) return -2;
    items.headerLength = static_cast<int32_t>(n + 6);
    items.value = static_cast<int16_t>(GetLe(data + 6, 2));
    size_t at = kFrameTagFixed;
    size_t remaining = n - 2;
    while (remaining > 0) {
        if (remaining < 2) return -2;
        const uint8_t type = data[at];
        const size_t len = data[at + 1];
        if (len + 2 > remaining) return -2;
        const size_t known = KnownItemLength(type);
        if (known != 0 && len != known) return -2;
        const uint8_t* v = data + at + 2;
        switch (type) {
            case FRAME_TAG_CHANNELS:
                items.channels = static_cast<int16_t>(GetLe(v, 2));
                break;
            case FRAME_TAG_SAMPLE_RATE:
                items.sampleRate = static_cast<int32_t>(GetLe(v, 4));
                break;
            case FRAME_TAG_BITS:
                items.bitsPerSample = static_cast<int16_t>(GetLe(v, 2));
                break;
            case FRAME_TAG_PARAM_A:
                items.paramA = v[0];
                break;
            case FRAME_TAG_PARAM_B:
                items.paramB = v[0];
                break;
            case FRAME_TAG_CONFIG:
                items.configLength = static_cast<int16_t>(len);
                items.config = v;
                break;
            default:
                break;
        }
        at += len + 2;
        remaining -= len + 2;
    }
    return 0;
}

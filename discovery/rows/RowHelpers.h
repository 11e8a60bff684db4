// Small helpers the row files share: composing a probe from pieces and the
// fields every accepted record sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "discovery/ProbeReader.h"
#include "discovery/ProbeRows.h"
#include "discovery/SearchTypes.h"

namespace veskor::rows {

// Writes a probe of `length` zero bytes into the engine's buffer; the row
// then places its pieces with Put.
inline void Zero(uint8_t* buffer, std::size_t length, std::size_t* out) {
    std::memset(buffer, 0, length);
    *out = length;
}
inline void Put(uint8_t* buffer, std::size_t offset, std::string_view bytes) {
    std::memcpy(buffer + offset, bytes.data(), bytes.size());
}
inline void Put(uint8_t* buffer, std::size_t offset, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) buffer[offset++] = b;
}

// A probe that is one fixed string of bytes.
inline int ComposeFixed(uint8_t* buffer, std::size_t* length, std::string_view bytes) {
    Zero(buffer, bytes.size(), length);
    Put(buffer, 0, bytes);
    return 0;
}

inline void ClearRecord(SearchDeviceRecord& record) {
    std::memset(&record, 0, sizeof record);
}

inline int Accept(SearchDeviceRecord& record, std::string_view manufacturer, int32_t brandCode) {
    if (!manufacturer.empty()) SetField(record.manufacturer, manufacturer);
    record.deviceType = kDeviceCamera;
    record.brandCode = brandCode;
    return 0;
}

inline constexpr int kRejected = -1;

// The layout ALinking and 3S devices share (rows 14 and 24).
int ParseCamHeader(const ProbeReader& r, SearchDeviceRecord& record);

}  // namespace veskor::rows

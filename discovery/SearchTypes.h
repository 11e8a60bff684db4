// The records of a discovery search: one found device, the service ports an
// own recorder announces, and the sizes every list keeps to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veskor {

// A list holds at most this many records; what does not fit is dropped.
inline constexpr std::size_t kMaxResults = 256;
// Port-type list of the engine and port pairs of one description.
inline constexpr std::size_t kPortTypeSlots = 16;
inline constexpr uint16_t kFreePortType = 0xFFFF;

// Device types; a search's device-type mask selects them bit by bit.
inline constexpr int32_t kDeviceUnknown = 0;
inline constexpr int32_t kDeviceCamera = 1;             // cameras and video encoders
inline constexpr int32_t kDeviceAvtechKind = 2;         // AVTECH kinds 83, 85, 87
inline constexpr int32_t kDeviceOwnRecorderGroup0 = 4;  // shifted left by the service group
inline constexpr uint32_t kMaskEverything = 0xFFFF;

// One found device: a plain fixed-size record that callers copy whole.
// Texts end with a NUL (a setter cuts them to the field less one).
struct SearchDeviceRecord {
    char manufacturer[64];
    char model[64];
    char deviceName[128];
    char address[16];
    char netMask[16];
    uint8_t hardwareAddress[6];
    uint16_t httpPort;
    int32_t deviceType;
    int32_t fetched;
    int32_t brandCode;
    uint16_t portType;
};

// Service ports of one UPnP record: type k pairs with port k; a type of 0
// ends the list.
struct PortPairs {
    uint16_t types[kPortTypeSlots];
    uint16_t ports[kPortTypeSlots];
};

struct UpnpRecord {
    SearchDeviceRecord record;
    PortPairs pairs;
};

// Writes `text` into a fixed text field, cut to the field less one, the rest
// of the field cleared.
template <std::size_t N>
void SetField(char (&field)[N], std::string_view text) noexcept {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (std::size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// The text of a field up to its first NUL (or its whole width).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) noexcept {
    std::size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return {field, n};
}

}  // namespace veskor

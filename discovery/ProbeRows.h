// The brand sub-search table: one row per camera family, each with its local
// ports, the destination of its probe, and two plain operations:
//
//   compose(buffer of kProbeBufferSize, &length) → 0   writes the probe once
//   parse(datagram, length, &record) → 0 accepted     fills the record
//
// A parse is handed a record of zeros whose address holds the sender's dotted
// address; it reads the reply only through ProbeReader, rejects (non-zero) a
// reply shorter than its last fixed field or whose items run past its end,
// and cuts every text to its field. The engine walks the table; a row whose
// operations are null is not probed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "discovery/SearchTypes.h"

namespace veskor {

inline constexpr std::size_t kProbeRowCount = 27;
inline constexpr std::size_t kProbeBufferSize = 1500;
inline constexpr const char* kBroadcastGroup = "NULL";
inline constexpr const char* kBroadcastAddress = "255.255.255.255";

using ProbeComposeFn = int (*)(uint8_t* buffer, std::size_t* length);
using ProbeParseFn = int (*)(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

struct ProbeRow {
    const char* tag;
    uint16_t portA;     // local port of socket A (0: ephemeral)
    uint16_t portB;     // local port of socket B (0: ephemeral); replies arrive here when not 0
    uint16_t portC;     // destination port of the probe
    const char* group;  // kBroadcastGroup, or a dotted multicast group
    ProbeComposeFn compose;
    ProbeParseFn parse;
};

// Row i of the table, 0 ≤ i < kProbeRowCount.
const ProbeRow& ProbeRowAt(std::size_t index) noexcept;

// Rows 0, 1 and 3 to 7.
int ComposeActi(uint8_t* buffer, std::size_t* length);
int ParseActi(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeAlpha(uint8_t* buffer, std::size_t* length);
int ParseAlpha(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeCanon(uint8_t* buffer, std::size_t* length);
int ParseCanon(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeHunt(uint8_t* buffer, std::size_t* length);
int ParseHunt(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeNtic(uint8_t* buffer, std::size_t* length);
int ParseNtic(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposePanasonic(uint8_t* buffer, std::size_t* length);
int ParsePanasonic(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeSony(uint8_t* buffer, std::size_t* length);
int ParseSony(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

}  // namespace veskor

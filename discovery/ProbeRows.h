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
//
// Two tables: the station's own 27 rows, and the session component's, which
// reads more of the multicast DNS answers (row 2) and adds two families
// (FUHO and SMAX, rows 27 and 28). The session's table also reads more of
// the UPnP descriptions (DescriptionParse's session additions).
#pragma once

#include <cstddef>
#include <cstdint>

#include "discovery/SearchTypes.h"

namespace veskor {

inline constexpr std::size_t kProbeRowCount = 27;         // the station's table
inline constexpr std::size_t kSessionProbeRowCount = 29;  // the session component's table
inline constexpr std::size_t kMaxProbeRowCount = kSessionProbeRowCount;

enum class SearchTable { Station, Session };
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
    // Another row bound to the same local port (-1: none). The kernel hands
    // a unicast datagram for a shared port to one socket only, so a datagram
    // on either row's socket is offered to both rows' parses, the lower row
    // first.
    int sharesPortWith = -1;
};

// Row i of a table, 0 ≤ i < ProbeRowCount(table).
const ProbeRow& ProbeRowAt(std::size_t index, SearchTable table = SearchTable::Station) noexcept;
std::size_t ProbeRowCount(SearchTable table) noexcept;

// The rows' operations, in table order.
int ComposeActi(uint8_t* buffer, std::size_t* length);
int ParseActi(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeAlpha(uint8_t* buffer, std::size_t* length);
int ParseAlpha(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int CANON_ComposeSearchMessage(uint8_t* buffer, std::size_t* length);
int ParseCanon(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeAxis(uint8_t* buffer, std::size_t* length);
int ParseAxis(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
// Row 2 of the session's table: the same answers and a few more names.
int ParseAxisSession(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeHunt(uint8_t* buffer, std::size_t* length);
int ParseHunt(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeNtic(uint8_t* buffer, std::size_t* length);
int ParseNtic(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposePanasonic(uint8_t* buffer, std::size_t* length);
int ParsePanasonic(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeSony(uint8_t* buffer, std::size_t* length);
int ParseSony(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

int ComposeSyaciph(uint8_t* buffer, std::size_t* length);
int ParseSyaciph(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

// Rows 9 to 17.
int ComposeAvtech(uint8_t* buffer, std::size_t* length);
int ParseAvtech(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeVivotek(uint8_t* buffer, std::size_t* length);
int ParseVivotek(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeEtrovision(uint8_t* buffer, std::size_t* length);
int ParseEtrovision(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeArecont(uint8_t* buffer, std::size_t* length);
int ParseArecont(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeIngrasys(uint8_t* buffer, std::size_t* length);
int ParseIngrasys(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeAlinking(uint8_t* buffer, std::size_t* length);
int ParseAlinking(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeIqinvision(uint8_t* buffer, std::size_t* length);
int ParseIqinvision(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeEdimax(uint8_t* buffer, std::size_t* length);
int ParseEdimax(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposePixord(uint8_t* buffer, std::size_t* length);
int ParsePixord(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

// Rows 18 to 26.
int ComposeNadatel(uint8_t* buffer, std::size_t* length);
int ParseNadatel(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeTrendnet(uint8_t* buffer, std::size_t* length);
int ParseTrendnet(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeFoscam(uint8_t* buffer, std::size_t* length);
int ParseFoscam(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeSanyo(uint8_t* buffer, std::size_t* length);
int ParseSanyo(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeDynaColor(uint8_t* buffer, std::size_t* length);
int ParseDynaColor(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeSolvitec(uint8_t* buffer, std::size_t* length);
int ParseSolvitec(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeTripleS(uint8_t* buffer, std::size_t* length);
int ParseTripleS(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeRaylios(uint8_t* buffer, std::size_t* length);
int ParseRaylios(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeFlexWatch(uint8_t* buffer, std::size_t* length);
int ParseFlexWatch(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

// Rows 27 and 28, the session's table only.
int ComposeFuho(uint8_t* buffer, std::size_t* length);
int ParseFuho(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);
int ComposeSmax(uint8_t* buffer, std::size_t* length);
int ParseSmax(const uint8_t* data, std::size_t length, SearchDeviceRecord* record);

}  // namespace veskor

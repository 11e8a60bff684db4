// The discovery engine's reply parsers, one per probe row: the first byte
// picks the table (its high bit: the session component's) and the row
// (the rest, modulo the table), the rest is the datagram as it arrived.
#include <vector>

#include "discovery/ProbeRows.h"
#include "discovery/SearchDiagnostics.h"
#include "fuzz/FuzzInput.h"

namespace {

template <std::size_t N>
bool Ended(const char (&field)[N]) {
    return field[N - 1] == '\0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    veskor::SEARCH_SetDiagnostics(false);
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const auto table = (pick & 0x80) != 0 ? veskor::SearchTable::Session : veskor::SearchTable::Station;
    const std::size_t row = (pick & 0x7F) % veskor::ProbeRowCount(table);
    const auto rest = in.Rest();
    // A copy of exactly the datagram's size, so a read past it is caught.
    const std::vector<uint8_t> datagram(rest.begin(), rest.end());
    veskor::SearchDeviceRecord record{};
    veskor::SetField(record.address, "198.51.100.7");
    if (veskor::ProbeRowAt(row, table).parse(datagram.data(), datagram.size(), &record) == 0) {
        FUZZ_CHECK(Ended(record.manufacturer) && Ended(record.model) && Ended(record.deviceName) &&
                   Ended(record.address) && Ended(record.netMask));
    }
    return 0;
}

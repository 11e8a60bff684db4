// A UPnP device description as the discovery engine reads it from a device
// or an own recorder's answer: record fields and announced service ports.
#include <vector>

#include "discovery/DescriptionParse.h"
#include "discovery/SearchDiagnostics.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    veskor::SEARCH_SetDiagnostics(false);
    const std::vector<char> text(data, data + size);
    // Both readings: the station's and the session component's.
    for (bool session : {false, true}) {
        veskor::SearchDeviceRecord record{};
        veskor::PortPairs pairs{};
        veskor::DescriptionParse(text.data(), text.size(), &record, &pairs, session);
        FUZZ_CHECK(record.manufacturer[sizeof record.manufacturer - 1] == '\0');
        FUZZ_CHECK(record.model[sizeof record.model - 1] == '\0');
        FUZZ_CHECK(record.address[sizeof record.address - 1] == '\0');
        FUZZ_CHECK(record.deviceName[sizeof record.deviceName - 1] == '\0');
    }
    return 0;
}

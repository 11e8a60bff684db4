// Time texts from recorders and stored settings: "year:month:day:hour:
// minute:second", the comma form the session component reports, and POSIX
// time-zone rules.
#include <stdexcept>
#include <string>

#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/modTimeZone.h"
#include "fuzz/FuzzInput.h"

using namespace Module_PublicFunction;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    const std::string text(in.Rest());
    switch (which % 3) {
        case 0:
            try {
                const std::int32_t seconds = TimeStringToUnix(text);
                // What was read prints back as a text that reads the same.
                FUZZ_CHECK(TimeStringToUnix(UnixToTimeString(seconds)) == seconds);
            } catch (const std::invalid_argument&) {
            } catch (const std::out_of_range&) {
            }
            break;
        case 1:
            ConverStringtoTimeFormat(text);
            break;
        default: {
            modTimeZone::TimeZoneInfo zone;
            if (modTimeZone::ParsePosixRule(text, zone)) {
                for (int month : {1, 3, 6, 10, 12})
                    modTimeZone::IsDaylightTime(zone, modTimeZone::MakeDateTime(2026, month, 28, 1, 30, 0));
            }
            break;
        }
    }
    return 0;
}

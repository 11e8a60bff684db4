// A zone file as TZ or /etc/localtime may name it: any bytes. The reader
// takes the rule at the end of a TZif file apart by the counts its headers
// claim, and the rule text found becomes the zone record every conversion
// uses; no count may make it read past the file, and a rule it accepts must
// convert every time of the 32-bit range without failing.
//
// Input: the zone file itself.
#include <cstdio>
#include <string>

#include "common/runtime/modTimeZone.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string file = (fuzz::RunFolder("zone_file") / "localtime").string();
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const std::string rule = modTimeZone::RuleOfZoneFile(file);
    // The rule text alone as well: TZ may hold one.
    fuzz::Input in(data, size);
    for (const std::string& text : {rule, std::string(in.Rest())}) {
        modTimeZone::TimeZoneInfo zone;
        if (!modTimeZone::ParsePosixRule(text, zone)) continue;
        modTimeZone::SetRuleSource([&text] { return text; });
        for (const int64_t t : {INT64_C(-2147483648), INT64_C(0), INT64_C(1743296400), INT64_C(2147483647)}) {
            const modTimeZone::DateTime at{t};
            modTimeZone::IsDaylightTime(zone, at);
            modTimeZone::UTCtoLocal(at);
            modTimeZone::LocalToUTC_L(at);
        }
        modTimeZone::SetRuleSource({});
    }
    return 0;
}

// A language file of the string table: entries, escapes, comments, order.
#include "common/runtime/StringTable.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const StringTable::ParseResult r = StringTable::Parse(text);
    FUZZ_CHECK(r.ok() || r.texts.empty());
    for (const auto& [number, entry] : r.texts) {
        FUZZ_CHECK(number >= 0 && number <= StringTable::kMaxTextNumber);
        StringTable::EdgesOf(entry);
    }
    return 0;
}

// The texts a camera answers with: the status table, the event list, the
// preset list and the lines of a search by time. The first byte picks the
// reader, the second bounds its count; the rest is the answer, in a buffer
// of exactly its size (no terminating zero) so that a read past it shows.
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "session/control/CameraTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t pick = in.Byte();
    const int count = in.Byte();
    const std::string_view rest = in.Rest();
    auto text = std::make_unique<char[]>(rest.size() ? rest.size() : 1);
    std::memcpy(text.get(), rest.data(), rest.size());
    switch (pick % 4) {
        case 0:
            ParseCameraStatus(text.get(), rest.size());
            break;
        case 1:
            ParseCameraEvents(text.get(), rest.size(), count);
            break;
        case 2:
            ParseCameraPresets(std::string(rest));
            break;
        default:
            for (const CameraRecordedLine& line : ParseCameraRecordedLines(text.get(), rest.size(), count)) {
                CameraTimeText(line.begin);
                CameraTimeText(line.end);
            }
            break;
    }
    return 0;
}

// A camera brand's alarm stream as the receiver reads it: the first bytes
// pick the brand row, the trigger mode and the channel; then each read is a
// length byte and that many bytes (below 128 as they stand, above in steps
// of 128 up to the 16 KiB buffer), added after the tail the parser kept. A
// read of 0 bytes, a parser's refusal or a full buffer end the connection,
// and the next read starts a new one, as a reconnect does. Every event must
// be one the receiver can send, and the buffer must hold what the parser
// kept and nothing after it.
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/camera/EventBrands.h"
#include "session/camera/EventStreams.h"

namespace {

constexpr int kTriggerModes[] = {kTriggerNormallyClosed, kTriggerNormallyOpen, kTriggerEither};

void CheckEvent(const EventStreamEvent& e) {
    FUZZ_CHECK(e.kind == kEventKindInput || e.kind == kEventKindMotion || e.kind == kEventKindVmf);
    if (e.kind == kEventKindInput) {
        FUZZ_CHECK(e.triggerType == 1 || e.triggerType == 2 || e.triggerType == 4);
        FUZZ_CHECK(e.inputIndex >= 0);
    } else {
        FUZZ_CHECK(e.triggerType == 0 && e.inputIndex == 0);
    }
}

// A new connection: cleared, with the brand's request.
void Open(const EventBrandRow& row, EventStream& s) {
    s.Clear();
    s.request.clear();
    if (row.buildStreamRequest) row.buildStreamRequest(s);
    if (!s.request.empty() && s.request.starts_with("GET ")) FUZZ_CHECK(s.request.ends_with("\r\n\r\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const auto table = EventBrand_Table();
    const EventBrandRow& row = table[in.Byte() % table.size()];
    static std::vector<char> buffer(kEventStreamBufferSize);
    std::memset(buffer.data(), 0, buffer.size());
    EventStream s;
    s.data = buffer.data();
    s.host = "192.168.0.90";
    s.user = "admin";
    s.password = "secret";
    s.triggerMode = kTriggerModes[in.Byte() % 3];
    s.channel = in.Byte() % 5;
    s.onEvent = CheckEvent;
    Open(row, s);
    while (in.Left() > 0) {
        const uint8_t code = in.Byte();
        const std::size_t want = code < 128 ? code : (code - 127u) * 128u;
        if (want == 0) {
            Open(row, s);  // the camera closed the connection
            continue;
        }
        const std::string_view read = in.Take(std::min(want, kEventStreamBufferSize - s.length));
        std::memcpy(s.data + s.length, read.data(), read.size());
        s.length += read.size();
        const std::size_t before = s.length;
        if (row.parseStream(s) != 0 || s.length >= kEventStreamBufferSize) {
            Open(row, s);
            continue;
        }
        FUZZ_CHECK(s.length <= before);
        FUZZ_CHECK(s.boundary.size() <= kEventBoundaryMax + 16);
        for (std::size_t i = s.length; i < before; ++i) FUZZ_CHECK(s.data[i] == 0);
    }
    return 0;
}

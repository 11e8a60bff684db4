// Each camera brand's checks at each step of its set-up and its probes, fed
// the replies the input holds. The first bytes pick the brand, the probe or
// set-up and its query kind, the event mask, trigger mode and channel; the
// rest are the replies, one per request, separated by zero bytes. Every
// request the rows compose must be a path the exchange can send, and every
// end a status the exchange knows, a finished set-up with a port.
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "session/camera/EventBrands.h"
#include "session/camera/EventHttp.h"

namespace {

constexpr int kMaxRequests = 64;

void CheckPath(const std::string& path) {
    FUZZ_CHECK(!path.empty() && path[0] == '/');
    FUZZ_CHECK(path.size() < 512);
}

void SetUp(const EventBrandRow& row, fuzz::Input& in, uint8_t mask, uint8_t trigger, uint8_t channel) {
    EventSetupState s;
    s.httpPort = 8080;
    s.eventMask = mask % 8;
    s.triggerMode = 1 << (trigger % 3);
    s.channel = channel;
    const EventHttpLines lines = EventHttp_Lines("127.0.0.1", "admin", "secret");
    for (int i = 0; i < kMaxRequests; ++i) {
        std::string path, request;
        FUZZ_CHECK(row.buildSetupPath(s, path) == 0);
        CheckPath(path);
        FUZZ_CHECK(EventHttp_SetupRequest(path, lines, request) == 0);
        const EventSetupStep step = row.checkSetupReply(s, in.Field());
        if (step.next) continue;
        FUZZ_CHECK(step.status == 0 || step.status == kEventStepNoText || step.status == kEventStepMotionOff);
        if (step.status == 0) FUZZ_CHECK(step.port != 0);
        return;
    }
}

void Probe(const EventBrandRow& row, fuzz::Input& in, int kind) {
    EventProbeState p{kind, 0};
    for (int i = 0; i < kMaxRequests; ++i) {
        std::string path;
        FUZZ_CHECK(row.buildProbePath(p, path) == 0);
        CheckPath(path);
        const EventProbeStep step = row.parseProbeReply(p, in.Field());
        if (step.next) continue;
        FUZZ_CHECK(step.status == 0 || step.status == kEventStepNoText);
        FUZZ_CHECK(step.found.inputCount >= 0);
        if (step.status != 0) FUZZ_CHECK(!step.found.supported);
        return;
    }
    FUZZ_CHECK(false);  // a probe has one or two requests
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const auto table = EventBrand_Table();
    const EventBrandRow& row = table[in.Byte() % table.size()];
    const uint8_t what = in.Byte();
    const uint8_t mask = in.Byte();
    const uint8_t trigger = in.Byte();
    const uint8_t channel = in.Byte();
    switch (what % 3) {
        case 0:
            SetUp(row, in, mask, trigger, channel);
            break;
        case 1:
            Probe(row, in, kEventQueryInputs);
            break;
        default:
            Probe(row, in, kEventQueryMotion);
            break;
    }
    return 0;
}

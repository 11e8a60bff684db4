// The bounded reader of whole DNS messages (the discovery engine's mDNS
// row reads camera answers with it): the first byte picks the options.
#include <vector>

#include "core/DnsReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    dnsmsg::Options options;
    options.mdnsDepartures = (choice & 1) != 0;
    options.checkClass = (choice & 2) != 0;
    options.rejectReservedLabels = (choice & 4) != 0;
    options.maxPointers = (choice & 8) != 0 ? 32 : 10;
    const auto rest = in.Rest();
    const std::vector<uint8_t> packet(rest.begin(), rest.end());
    dnsmsg::Message message;
    if (dnsmsg::ParseMessage(packet.data(), packet.size(), message, options) == dnsmsg::kOk) {
        FUZZ_CHECK(message.questions.size() == message.questionCount);
        for (const auto& r : message.answers) FUZZ_CHECK(r.name.size() <= dnsmsg::kMaxNameLength);
    }
    return 0;
}

// The session transport's packet reader over a stream of packets, as the
// listening side reads a logged-in control link (the body follows from the
// header) or as the client reads one (the body chosen by the first byte).
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/transport/VtcWire.h"

using namespace vtc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    // The bytes under test in a buffer of their own, so any read past them is caught.
    const std::vector<uint8_t> bytes(in.Here(), in.Here() + in.Left());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t* p = bytes.data() + at;
        const std::size_t available = bytes.size() - at;
        VtcBody body = static_cast<VtcBody>(mode % 7);
        if (mode & 0x80) {
            if (available < VTC_HEADER_SIZE) break;
            body = VtcServerBody(VtcParseHeader(p));
        }
        Packet packet;
        const int n = VtcParsePacket(p, available, body, packet);
        if (n <= 0) break;
        FUZZ_CHECK(static_cast<std::size_t>(n) <= available);
        FUZZ_CHECK(static_cast<std::size_t>(n) >= VTC_HEADER_SIZE);
        if (body == VtcBody::Data || body == VtcBody::Login) {
            FUZZ_CHECK(packet.data >= p && packet.data + packet.length <= p + n);
            FUZZ_CHECK(body != VtcBody::Data || packet.length <= VTC_MAX_DATA);
            FUZZ_CHECK(body != VtcBody::Login || packet.length <= VTC_MAX_LOGIN_BODY);
        }
        at += static_cast<std::size_t>(n);
    }
    return 0;
}

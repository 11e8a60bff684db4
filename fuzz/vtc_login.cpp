// The login packet as the listening side reads it (its body and the encoded
// credentials) and the login reply as the client reads it.
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/transport/VtcWire.h"

using namespace vtc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const std::vector<uint8_t> bytes(in.Here(), in.Here() + in.Left());
    if (mode & 1) {
        VtcConnectReply reply;
        uint16_t keepAlive = 0;
        VtcParseConnectReply(bytes.data(), bytes.size(), reply, (mode & 2) ? &keepAlive : nullptr);
        Packet packet;
        VtcParsePacket(bytes.data(), bytes.size(), VtcBody::ConnectReply, packet);
        return 0;
    }
    // A whole login packet, or (mode bit 1) the body on its own.
    const uint8_t* body = bytes.data();
    std::size_t length = bytes.size();
    if (!(mode & 2)) {
        Packet packet;
        if (VtcParsePacket(bytes.data(), bytes.size(), VtcBody::Login, packet) <= 0) return 0;
        body = packet.data;
        length = packet.length;
    }
    VtcConnectRequest request;
    if (VtcParseConnect(body, length, request) != 0) return 0;
    std::string password;
    if (VtcDecodeCredentials(request, password)) {
        // What was read composes back into a login the peer would take.
        uint8_t out[VTC_MAX_LOGIN_PACKET];
        VtcComposeConnect(request.linkType, request.sessionId, request.ack, request.mode, request.user,
                          password, out, sizeof out);
    }
    return 0;
}

#include "session/transport/VtcWire.h"

#include <algorithm>
#include <cstring>

#include "platform/rt/Codec.h"

namespace vtc {

std::size_t VtcComposeHeader(uint8_t* out, uint8_t cls, uint8_t code, uint16_t seq) {
    out[0] = cls;
    out[1] = code;
    PutU16(out + 2, seq);
    return VTC_HEADER_SIZE;
}

VtcPacketHeader VtcParseHeader(const uint8_t* in) {
    return {in[0], in[1], GetU16(in + 2)};
}

std::size_t VtcComposeData(uint8_t* out, uint8_t cls, uint8_t code, uint16_t seq, const void* data,
                           std::size_t length) {
    length = std::min(length, VTC_MAX_DATA);
    VtcComposeHeader(out, cls, code, seq);
    PutU16(out + 4, static_cast<uint16_t>(length));
    if (length) std::memcpy(out + 6, data, length);
    return 6 + length;
}

std::size_t VtcComposeChannelReply(uint8_t* out, uint8_t status, uint16_t seq) {
    return VtcComposeHeader(out, VTC_CLASS_CHANNEL_REPLY, status, seq);
}

std::size_t VtcComposeChannelRequest(uint8_t* out, uint8_t op, uint16_t seq, uint16_t ch) {
    VtcComposeHeader(out, VTC_CLASS_CHANNEL_REQUEST, op, seq);
    PutU16(out + 4, ch);
    return 6;
}

std::size_t VtcComposeChannelClosed(uint8_t* out, uint16_t seq, uint16_t ch) {
    VtcComposeHeader(out, VTC_CLASS_CHANNEL_CLOSED, 0, seq);
    PutU16(out + 4, ch);
    return 6;
}

std::size_t VtcComposeAnnounce(uint8_t* out, uint16_t seq, uint16_t tag, uint32_t total) {
    VtcComposeHeader(out, VTC_CLASS_TRANSFER_ANNOUNCE, 0, seq);
    PutU16(out + 4, tag);
    PutU32(out + 6, total);
    return 10;
}

std::size_t VtcComposeTransferAnswer(uint8_t* out, uint8_t refuse, uint16_t seq, uint16_t id) {
    VtcComposeHeader(out, VTC_CLASS_TRANSFER_ANSWER, refuse, seq);
    PutU16(out + 4, refuse ? 0 : id);
    return 6;
}

std::size_t VtcComposeTransferData(uint8_t* out, uint16_t seq, uint16_t id) {
    VtcComposeHeader(out, VTC_CLASS_TRANSFER_DATA, 0, seq);
    PutU16(out + 4, id);
    return 6;
}

int VtcComposeConnect(uint8_t linkType, uint16_t sessionId, uint8_t ack, uint16_t mode,
                      const std::string& user, const std::string& password, uint8_t* out,
                      std::size_t capacity) {
    if (linkType > VTC_LINK_DATA) return -1;
    if (linkType == VTC_LINK_DATA && sessionId == 0) return -1;
    const std::string joined = user + ":" + password;
    if (joined.size() > VTC_MAX_JOINED_CREDENTIALS) return -1;
    const std::string encoded = rt::Base64Encode(joined);
    const std::size_t n = user.size(), m = encoded.size();
    const std::size_t total = 2 + n + m + 12;
    if (total > capacity) return -1;
    uint8_t* p = out;
    PutU16(p, static_cast<uint16_t>(n + m + 12));
    p[2] = linkType;
    PutU16(p + 3, sessionId);
    p[5] = ack;
    PutU16(p + 6, mode);
    PutU16(p + 8, static_cast<uint16_t>(n));
    std::memcpy(p + 10, user.data(), n);
    PutU16(p + 10 + n, static_cast<uint16_t>(m));
    std::memcpy(p + 12 + n, encoded.data(), m);
    PutU16(p + 12 + n + m, 0);
    return static_cast<int>(total);
}

int VtcParseConnect(const uint8_t* body, std::size_t length, VtcConnectRequest& out) {
    // link type, session id, ack flag, mode, then user name length.
    if (length < 8) return -1;
    out.linkType = body[0];
    out.sessionId = GetU16(body + 1);
    out.ack = body[3];
    out.mode = GetU16(body + 4);
    std::size_t pos = 6;
    const std::size_t n = GetU16(body + pos);
    pos += 2;
    if (n > length - pos) return -1;
    out.user.assign(reinterpret_cast<const char*>(body + pos), n);
    pos += n;
    if (length - pos < 2) return -1;
    const std::size_t m = GetU16(body + pos);
    pos += 2;
    if (m > length - pos) return -1;
    out.credentials.assign(reinterpret_cast<const char*>(body + pos), m);
    pos += m;
    if (length - pos < 2) return -1;  // the reserved field
    return 0;
}

bool VtcDecodeCredentials(const VtcConnectRequest& request, std::string& password) {
    constexpr std::size_t kDecodedArea = 68;
    if (request.credentials.size() > (kDecodedArea + 2) / 3 * 4) return false;
    auto decoded = rt::Base64Decode(request.credentials);
    if (!decoded || decoded->size() > kDecodedArea) return false;
    const std::string& user = request.user;
    if (decoded->size() < user.size() + 1) return false;
    if (decoded->compare(0, user.size(), user) != 0) return false;
    password = decoded->substr(user.size() + 1);
    return true;
}

std::size_t VtcComposeConnectReply(uint8_t* out, const VtcConnectReply& reply) {
    out[0] = reply.linkType;
    PutU16(out + 1, reply.sessionId);
    out[3] = reply.ack;
    PutU16(out + 4, reply.keepAlive);
    return VTC_CONNECT_REPLY_SIZE;
}

int VtcParseConnectReply(const uint8_t* in, std::size_t length, VtcConnectReply& out, uint16_t* keepAlive) {
    if (length < VTC_CONNECT_REPLY_SIZE) return -1;
    out.linkType = in[0];
    out.sessionId = GetU16(in + 1);
    out.ack = in[3];
    out.keepAlive = GetU16(in + 4);
    if (out.linkType == VTC_LINK_CONTROL) {
        if (!keepAlive) return -1;
        *keepAlive = out.keepAlive;
    }
    return 0;
}

namespace {

// The packets a client may send on a logged-in control link and the body
// after each header; a class with code kAnyCode takes every code. Anything
// else (a second login included) may not come.
constexpr int kAnyCode = -1;
struct ServerPacketRule {
    uint8_t cls;
    int code;
    VtcBody body;
};
constexpr ServerPacketRule kServerPackets[] = {
    {VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE, VtcBody::None},
    {VTC_CLASS_REQUEST, VTC_CODE_CLOSE, VtcBody::None},
    {VTC_CLASS_REQUEST, VTC_CODE_CMD, VtcBody::Data},
    {VTC_CLASS_REQUEST, VTC_CODE_CMD_ALT, VtcBody::Data},
    {VTC_CLASS_REPLY_ACK, kAnyCode, VtcBody::None},
    {VTC_CLASS_NOTIFY_ACK, kAnyCode, VtcBody::None},
    {VTC_CLASS_CHANNEL_REQUEST, kAnyCode, VtcBody::U16},
    {VTC_CLASS_TRANSFER_ANSWER, kAnyCode, VtcBody::U16},
};

}  // namespace

VtcBody VtcServerBody(const VtcPacketHeader& h) {
    for (const ServerPacketRule& r : kServerPackets)
        if (r.cls == h.cls && (r.code == kAnyCode || r.code == h.code)) return r.body;
    return VtcBody::Invalid;
}

int VtcParsePacket(const uint8_t* in, std::size_t available, VtcBody body, Packet& out) {
    if (body == VtcBody::Invalid) return -1;
    if (available < VTC_HEADER_SIZE) return 0;
    out = Packet{};
    out.header = VtcParseHeader(in);
    const uint8_t* p = in + VTC_HEADER_SIZE;
    const std::size_t rest = available - VTC_HEADER_SIZE;
    switch (body) {
        case VtcBody::None:
            return VTC_HEADER_SIZE;
        case VtcBody::ConnectReply:
            if (rest < VTC_CONNECT_REPLY_SIZE) return 0;
            out.reply.linkType = p[0];
            out.reply.sessionId = GetU16(p + 1);
            out.reply.ack = p[3];
            out.reply.keepAlive = GetU16(p + 4);
            return VTC_HEADER_SIZE + VTC_CONNECT_REPLY_SIZE;
        case VtcBody::Login:
        case VtcBody::Data: {
            if (rest < 2) return 0;
            const std::size_t len = GetU16(p);
            if (body == VtcBody::Data && len > VTC_MAX_DATA) return -1;
            if (body == VtcBody::Login && (len < VTC_MIN_LOGIN_BODY || len > VTC_MAX_LOGIN_BODY)) return -1;
            if (rest - 2 < len) return 0;
            out.data = p + 2;
            out.length = static_cast<uint16_t>(len);
            return static_cast<int>(VTC_HEADER_SIZE + 2 + len);
        }
        case VtcBody::U16:
            if (rest < 2) return 0;
            out.value = GetU16(p);
            return VTC_HEADER_SIZE + 2;
        case VtcBody::Announce:
            if (rest < 6) return 0;
            out.value = GetU16(p);
            out.total = GetU32(p + 2);
            return VTC_HEADER_SIZE + 6;
        case VtcBody::Invalid:
            break;
    }
    return -1;
}

}  // namespace vtc

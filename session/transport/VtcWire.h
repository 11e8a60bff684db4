// The bytes of the session transport on the wire.
//
// A session is two TCP links from the client to one host and port: the
// control link, which carries every packet below, and the data link, which
// logs in with the same login packet and then carries media. Every packet
// starts with a 4-byte header (class, code, u16 seq); every multi-byte
// integer is big-endian; every variable data part holds at most 512 bytes.
//
// The parsers never read past what they are given: VtcParsePacket answers
// "need more bytes" (0), "malformed" (-1) or the size of one whole packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtc {

// Packet classes (byte 0 of the header).
inline constexpr uint8_t VTC_CLASS_REQUEST = 0;
inline constexpr uint8_t VTC_CLASS_REPLY = 1;
inline constexpr uint8_t VTC_CLASS_REQUEST_ACK = 2;
inline constexpr uint8_t VTC_CLASS_REPLY_ACK = 3;
inline constexpr uint8_t VTC_CLASS_NOTIFY = 4;
inline constexpr uint8_t VTC_CLASS_NOTIFY_ACK = 5;
inline constexpr uint8_t VTC_CLASS_CHANNEL_REPLY = 6;
inline constexpr uint8_t VTC_CLASS_CHANNEL_REQUEST = 7;
inline constexpr uint8_t VTC_CLASS_CHANNEL_CLOSED = 8;
inline constexpr uint8_t VTC_CLASS_TRANSFER_ANNOUNCE = 9;
inline constexpr uint8_t VTC_CLASS_TRANSFER_ANSWER = 10;
inline constexpr uint8_t VTC_CLASS_TRANSFER_DATA = 11;

// Request codes of class 0 (byte 1).
inline constexpr uint8_t VTC_CODE_OPEN = 11;
inline constexpr uint8_t VTC_CODE_KEEPALIVE = 21;
inline constexpr uint8_t VTC_CODE_CLOSE = 31;
inline constexpr uint8_t VTC_CODE_CMD = 41;
inline constexpr uint8_t VTC_CODE_CMD_ALT = 51;

// Login link types.
inline constexpr uint8_t VTC_LINK_CONTROL = 0;
inline constexpr uint8_t VTC_LINK_DATA = 1;

// Statuses that the listening side puts in byte 1 of classes 1 and 6.
inline constexpr uint8_t VTC_STATUS_OK = 0;
inline constexpr uint8_t VTC_STATUS_CHANNEL_FAILED = 1;
inline constexpr uint8_t VTC_STATUS_CHANNEL_CLOSING = 27;
inline constexpr uint8_t VTC_STATUS_UNKNOWN_CHANNEL = 29;
inline constexpr uint8_t VTC_STATUS_BAD_CREDENTIALS = 32;
inline constexpr uint8_t VTC_STATUS_REFUSED = 33;

inline constexpr std::size_t VTC_HEADER_SIZE = 4;
inline constexpr std::size_t VTC_MAX_DATA = 512;
inline constexpr std::size_t VTC_CONNECT_REPLY_SIZE = 6;
// Largest login body (the length field's value) that the listening side takes.
inline constexpr std::size_t VTC_MAX_LOGIN_BODY = 1024;
// Smallest login body that can hold the fields after the length.
inline constexpr std::size_t VTC_MIN_LOGIN_BODY = 6;
// The longest "user:password" text a login carries.
inline constexpr std::size_t VTC_MAX_JOINED_CREDENTIALS = 67;
// A whole data packet: header, u16 length, 512 data bytes.
inline constexpr std::size_t VTC_MAX_DATA_PACKET = VTC_HEADER_SIZE + 2 + VTC_MAX_DATA;
// A whole login packet at its largest.
inline constexpr std::size_t VTC_MAX_LOGIN_PACKET = VTC_HEADER_SIZE + 2 + VTC_MAX_LOGIN_BODY;

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t GetU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// True when sequence number `a` comes after `b`, following the wrap of the
// u16 counter (serial-number order: up to 32767 ahead counts as later).
inline bool SeqAfter(uint16_t a, uint16_t b) {
    return static_cast<int16_t>(uint16_t(a - b)) > 0;
}

struct VtcPacketHeader {
    uint8_t cls = 0;
    uint8_t code = 0;
    uint16_t seq = 0;
};

// The 4-byte header; returns 4.
std::size_t VtcComposeHeader(uint8_t* out, uint8_t cls, uint8_t code, uint16_t seq);
VtcPacketHeader VtcParseHeader(const uint8_t* in);

// A packet with a data part: header, u16 length, data. The data is cut to
// 512 bytes. Used for commands (class 0 codes 41 and 51), command replies
// (class 1) and notifications (class 4). `out` holds VTC_MAX_DATA_PACKET.
// Returns the packet's byte count.
std::size_t VtcComposeData(uint8_t* out, uint8_t cls, uint8_t code, uint16_t seq, const void* data,
                           std::size_t length);

// Fixed-size packets; each returns its byte count.
std::size_t VtcComposeChannelReply(uint8_t* out, uint8_t status, uint16_t seq);                 // class 6, 4
std::size_t VtcComposeChannelRequest(uint8_t* out, uint8_t op, uint16_t seq, uint16_t ch);      // class 7, 6
std::size_t VtcComposeChannelClosed(uint8_t* out, uint16_t seq, uint16_t ch);                   // class 8, 6
std::size_t VtcComposeAnnounce(uint8_t* out, uint16_t seq, uint16_t tag, uint32_t total);       // class 9, 10
std::size_t VtcComposeTransferAnswer(uint8_t* out, uint8_t refuse, uint16_t seq, uint16_t id);  // class 10, 6
std::size_t VtcComposeTransferData(uint8_t* out, uint16_t seq, uint16_t id);  // class 11 header, 6

// The login body (class 0 code 11), as read by the listening side.
struct VtcConnectRequest {
    uint8_t linkType = 0;
    uint16_t sessionId = 0;
    uint8_t ack = 0;
    uint16_t mode = 0;
    std::string user;
    std::string credentials;  // Base64 of "user:password"
};

// Builds the login body (the u16 length L and the L bytes after it) into
// `out`, which holds at least `capacity` bytes. Returns L + 2, or -1 when the
// link type is not 0 or 1, a data link has session id 0, the joined
// "user:password" text is longer than 67 bytes, or `capacity` is too small.
int VtcComposeConnect(uint8_t linkType, uint16_t sessionId, uint8_t ack, uint16_t mode,
                      const std::string& user, const std::string& password, uint8_t* out,
                      std::size_t capacity);

// Reads a login body: `body` holds the L bytes after the length field.
// 0, or -1 when the fields and their length prefixes do not fit in L.
int VtcParseConnect(const uint8_t* body, std::size_t length, VtcConnectRequest& out);

// The listening side's check of the encoded credentials: they must decode
// (at most 68 bytes) to a text that begins with the user name and is at
// least one byte longer; the byte after the name separates the password.
// True with `password` set when they do.
bool VtcDecodeCredentials(const VtcConnectRequest& request, std::string& password);

struct VtcConnectReply {
    uint8_t linkType = 0;
    uint16_t sessionId = 0;
    uint8_t ack = 0;
    uint16_t keepAlive = 0;
};

std::size_t VtcComposeConnectReply(uint8_t* out, const VtcConnectReply& reply);  // 6
// 0, or -1 when fewer than 6 bytes are given, or the link type is 0 (control)
// and the caller gave no place for the keep-alive.
int VtcParseConnectReply(const uint8_t* in, std::size_t length, VtcConnectReply& out, uint16_t* keepAlive);

// What follows a header, as the receiver decides from the class, the code
// and (for class 1) the request that the packet answers.
enum class VtcBody : uint8_t {
    None,          // header only
    ConnectReply,  // 6 bytes
    Login,         // u16 length (6..1024), then that many bytes
    Data,          // u16 length (at most 512), then that many bytes
    U16,           // u16 (channel number or transfer id)
    Announce,      // u16 tag, u32 total
    Invalid,       // the packet may not arrive here
};

// The body of a packet that the listening side receives on a logged-in
// control link.
VtcBody VtcServerBody(const VtcPacketHeader& h);

struct Packet {
    VtcPacketHeader header;
    const uint8_t* data = nullptr;  // Data and Login bodies: points into the input
    uint16_t length = 0;            // their length
    uint16_t value = 0;             // U16 body, or the tag of Announce
    uint32_t total = 0;             // Announce
    VtcConnectReply reply;          // ConnectReply
};

// Parses one packet of body kind `body` at the front of `in`. Returns the
// packet's size when all of it is there, 0 when more bytes are needed, -1
// when it is malformed (Invalid body, a data length over 512, a login body
// length outside 6..1024).
int VtcParsePacket(const uint8_t* in, std::size_t available, VtcBody body, Packet& out);

}  // namespace vtc

// The requests that modules post to the session transport and the events it
// posts back: message ids and payload records (integers in the machine's own
// byte order; texts zero-terminated inside their fixed fields).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace vtc {

// ---------------------------------------------------------------- requests
inline constexpr uint16_t VTC_MSG_WAKE = 0x1900;
inline constexpr uint16_t VTC_MSG_REQUEST_CONNECT = 0x1901;
inline constexpr uint16_t VTC_MSG_REQUEST_DISCONNECT = 0x1902;
inline constexpr uint16_t VTC_MSG_SEND_CMD = 0x1903;
inline constexpr uint16_t VTC_MSG_SEND_CMD_ALT = 0x192B;
inline constexpr uint16_t VTC_MSG_LINK_MEMORY = 0x190C;
inline constexpr uint16_t VTC_MSG_TRANSFER_MEMORY = 0x190E;
inline constexpr uint16_t VTC_MSG_STOP_TRANSFER = 0x190F;
inline constexpr uint16_t VTC_MSG_DESTROY_MEMORY = 0x1910;
inline constexpr uint16_t VTC_MSG_TRANSFER_ANSWER = 0x1922;
inline constexpr uint16_t VTC_MSG_SERVER_REPLY = 0x1904;
inline constexpr uint16_t VTC_MSG_SERVER_REPLY_ALT = 0x192C;
inline constexpr uint16_t VTC_MSG_SERVER_NOTIFY = 0x1905;
inline constexpr uint16_t VTC_MSG_SERVER_ADD_CHANNEL = 0x190A;
inline constexpr uint16_t VTC_MSG_SERVER_CLOSE_CHANNEL = 0x1919;
inline constexpr uint16_t VTC_MSG_SERVER_ANNOUNCE = 0x191F;

// ---------------------------------------------------------------- events
inline constexpr uint16_t VTC_EVT_SEND_CMD_RESPONSE = 0x1908;
inline constexpr uint16_t VTC_EVT_SEND_CMD_RESPONSE_ALT = 0x1930;
inline constexpr uint16_t VTC_EVT_REMOTE_NOTIFY = 0x1909;
inline constexpr uint16_t VTC_EVT_LINK_MEMORY_RESPONSE = 0x190D;
inline constexpr uint16_t VTC_EVT_TRANSFER_MEMORY_RESPONSE = 0x1911;
inline constexpr uint16_t VTC_EVT_STOP_TRANSFER_RESPONSE = 0x1912;
inline constexpr uint16_t VTC_EVT_DESTROY_MEMORY_RESPONSE = 0x1913;
inline constexpr uint16_t VTC_EVT_CONNECT_RESPONSE = 0x1915;
inline constexpr uint16_t VTC_EVT_DISCONNECT_RESPONSE = 0x1916;
inline constexpr uint16_t VTC_EVT_SESSION_ERROR = 0x1918;
inline constexpr uint16_t VTC_EVT_TRANSFER_ANNOUNCE = 0x1921;
inline constexpr uint16_t VTC_EVT_TRANSFER_DONE = 0x1923;
inline constexpr uint16_t VTC_EVT_SERVER_COMMAND = 0x1907;
inline constexpr uint16_t VTC_EVT_SERVER_COMMAND_ALT = 0x192F;
inline constexpr uint16_t VTC_EVT_SERVER_CHANNEL_ADDED = 0x190B;
inline constexpr uint16_t VTC_EVT_SERVER_CHANNEL_CLOSED = 0x1914;
inline constexpr uint16_t VTC_EVT_SERVER_CLOSE_RESULT = 0x191A;
inline constexpr uint16_t VTC_EVT_SERVER_SESSION_OPENED = 0x191B;
inline constexpr uint16_t VTC_EVT_SERVER_SESSION_CLOSED = 0x191C;
inline constexpr uint16_t VTC_EVT_SERVER_ANNOUNCE_RESULT = 0x1920;

// ---------------------------------------------------------------- client statuses
inline constexpr uint32_t VTC_OK = 0;
inline constexpr uint32_t VTC_ERR_LOGIN_LINK = 10;  // a link ended or failed while logging in
inline constexpr uint32_t VTC_ERR_CONNECT = 31;     // TCP connect failed, or the open time-out
inline constexpr uint32_t VTC_ERR_LOGIN_REPLY =
    34;                                          // unexpected login reply, a link or query could not start
inline constexpr uint32_t VTC_ERR_ADDRESS = 35;  // no address could be formed, or the name did not resolve
inline constexpr uint32_t VTC_ERR_FIELD_TOO_LONG = 38;  // host (> 255), user name or password (> 31) too long
inline constexpr uint32_t VTC_ERR_NO_SESSION = 100;     // no free session
inline constexpr uint32_t VTC_ERR_UNKNOWN_HOST = 22;    // DisconnectResponse: unknown HostID
// SessionError codes
inline constexpr uint32_t VTC_SE_LOST = 1;  // connection ended, keep-alive lost, or a bad packet
inline constexpr uint32_t VTC_SE_NOT_OPEN = 4;
inline constexpr uint32_t VTC_SE_UNKNOWN_HOST = 5;
inline constexpr uint32_t VTC_SE_NO_BUFFER = 6;
inline constexpr uint32_t VTC_SE_NO_BUFFER_ALT = 16;
inline constexpr uint32_t VTC_SE_WRITE_FAILED = 9;
inline constexpr uint32_t VTC_SE_REPLY_TIMEOUT = 17;  // a command's reply did not come in time (context A)
// Listening side SessionError codes
inline constexpr uint32_t VTC_SE_NO_REPLY_RECORD = 6;  // value: the reply key; offer the reply again
inline constexpr uint32_t VTC_SE_NO_NOTIFY_RECORD = 7;
inline constexpr uint32_t VTC_SE_UNKNOWN_SESSION = 8;

// Media channel statuses (LinkMemoryResponse, TransferMemoryResponse,
// StopTransferResponse, DestroyMemoryResponse) and SessionError codes.
inline constexpr uint32_t VTC_CH_BAD_HANDLE = 20;
inline constexpr uint32_t VTC_CH_BAD_STATE = 21;
inline constexpr uint32_t VTC_CH_UNKNOWN_HOST = 22;
inline constexpr uint32_t VTC_CH_NOT_OPEN = 23;
inline constexpr uint32_t VTC_CH_NO_MEMORY_CHANNEL = 25;
inline constexpr uint32_t VTC_CH_REFUSED = 26;  // also SessionError: the server closed a channel
inline constexpr uint32_t VTC_CH_CLOSING_OK = 27;
inline constexpr uint32_t VTC_CH_OVERTAKEN = 28;  // also SessionError: a memory-channel error
inline constexpr uint32_t VTC_CH_IN_USE = 100;
inline constexpr uint32_t VTC_TRANSFER_DONE_OK = 0;
inline constexpr uint32_t VTC_TRANSFER_FAILED = 0xFFFFFFFFu;  // -1

inline constexpr std::size_t VTC_HOST_FIELD = 256;
inline constexpr std::size_t VTC_NAME_FIELD = 128;
inline constexpr std::size_t VTC_MAX_HOST_TEXT = 255;
inline constexpr std::size_t VTC_MAX_CREDENTIAL_TEXT = 31;

// ---------------------------------------------------------------- payloads

struct RequestConnect {  // 0x1901
    char host[VTC_HOST_FIELD];
    char user[VTC_NAME_FIELD];
    char password[VTC_NAME_FIELD];
    uint16_t port;
    uint8_t ctrlAck;
    uint8_t dataAck;
    uint32_t RHostUD;
    uint32_t mode;
};
static_assert(sizeof(RequestConnect) == 524);

struct SendCmdRequest {  // 0x1903, 0x192B
    uint32_t contextA;
    uint32_t contextB;
    uint16_t hostId;
    uint16_t length;
    uint8_t data[512];
};
static_assert(sizeof(SendCmdRequest) == 524);

struct ConnectResponse {  // 0x1915
    uint32_t status;
    uint32_t RHostUD;
    uint16_t hostId;  // success only (a failure carries a u32 0 here)
    uint8_t ctrlAck;
    uint8_t dataAck;
};

struct StatusPair {  // 0x1916, 0x1918
    uint32_t status;
    uint32_t value;
};

// The reply's data start at byte 16, two bytes after its length: openers
// read their fields at fixed offsets of the 528-byte event.
struct SendCmdResponse {  // 0x1908, 0x1930
    uint32_t RHostUD;
    uint32_t contextA;
    uint32_t contextB;
    uint16_t length;
    uint16_t reserved;
    uint8_t data[512];
};
static_assert(sizeof(SendCmdResponse) == 528 && offsetof(SendCmdResponse, data) == 16);

struct RemoteNotify {  // 0x1909
    uint32_t RHostUD;
    uint16_t length;
    uint8_t data[512];
};

struct ServerReplyRequest {  // 0x1904, 0x192C
    uint32_t replyKey;
    uint32_t length;
    uint8_t data[512];
};
static_assert(sizeof(ServerReplyRequest) == 520);

struct ServerNotifyRequest {  // 0x1905
    uint16_t sessionId;
    uint16_t length;
    uint8_t data[512];
    uint32_t value;
};
static_assert(sizeof(ServerNotifyRequest) == 520);

struct ServerCommand {  // 0x1907, 0x192F
    uint32_t replyKey;  // command seq * 65536 + session id
    uint16_t sessionId;
    uint16_t length;
    uint8_t data[512];
};

struct ServerSessionOpened {  // 0x191B
    uint16_t sessionId;
    uint16_t mode;
    char user[VTC_NAME_FIELD];
    char password[VTC_NAME_FIELD];
    char peer[16];
};

struct ServerSessionClosed {  // 0x191C
    uint16_t sessionId;
};

struct LinkMemoryRequest {  // 0x190C
    uint16_t hostId;
    uint16_t memoryId;
    uint16_t CacheID;    // the media cache (kind 1) or frame cache (kind 2) at this end
    uint16_t kind;       // 1 media, 2 data
    uint32_t parameter;  // orientation: 1 reader priority, 2 writer priority
    uint32_t userData;
};
static_assert(sizeof(LinkMemoryRequest) == 16);

struct LinkMemoryResponse {  // 0x190D
    uint32_t status;
    uint32_t userData;
    uint32_t handle;  // the channel handle (0 unless the status is 0)
};

// A channel handle as the requests 0x190E, 0x190F and 0x1910 carry it.
struct ChannelRequest {
    uint32_t handle;
};

struct TransferAnnounce {  // 0x1921
    uint32_t total;
    uint32_t RHostUD;
    uint16_t tag;
    uint16_t reserved;
    uint32_t handle;  // the transfer handle for TransferAnswer
};

// 0x1922. The destination is an address in this process; it must hold
// `capacity` bytes, and a block larger than that is refused unwritten.
struct TransferAnswer {
    uint32_t refuse;  // 0 accept
    uint32_t handle;
    uint64_t destination;
    uint32_t capacity;
    uint32_t value;  // echoed in TransferDone
};
static_assert(sizeof(TransferAnswer) == 24);

struct ServerAddChannelRequest {  // 0x190A
    uint16_t CacheID;
    uint16_t kind;       // 1 media, 2 data
    uint32_t parameter;  // orientation
    uint32_t userValue;
    uint32_t listSelector;
};
static_assert(sizeof(ServerAddChannelRequest) == 16);

struct ServerChannelAdded {  // 0x190B
    uint32_t status;         // 0, or 100 when no channel record is free
    uint32_t userValue;
    uint16_t memoryId;
    uint16_t reserved;
    uint32_t listSelector;
};

struct ServerChannelClosed {  // 0x1914: a channel ended by the client's close, an error or a failed open
    uint32_t status;          // always 0
    uint32_t userValue;
};

struct ServerCloseChannelRequest {  // 0x1919
    uint16_t memoryId;
    uint16_t reserved;
    uint32_t value;
};

struct ServerCloseResult {  // 0x191A
    uint32_t status;        // 0, or 1 when no channel has the MemoryID
    uint32_t userValue;
    uint32_t value;
};

// 0x1920: the status of an announced block and the request's user value.
using ServerAnnounceResult = StatusPair;

// 0x191F. The block is an address in this process; it must stay valid until
// ServerAnnounceResult.
struct ServerAnnounceRequest {
    uint16_t sessionId;
    uint16_t tag;
    uint32_t total;
    uint64_t block;
    uint32_t userValue;
    uint32_t reserved;
};
static_assert(sizeof(ServerAnnounceRequest) == 24);

inline constexpr uint32_t VTC_ANNOUNCE_SENT = 0;
inline constexpr uint32_t VTC_ANNOUNCE_REFUSED = 1;
inline constexpr uint32_t VTC_ANNOUNCE_NOT_OPEN = 30;
inline constexpr uint32_t VTC_ANNOUNCE_NO_RECORD = 100;

// Copies `text` into a fixed field, cut to leave room for the ending zero.
inline void CopyField(char* field, std::size_t size, const std::string& text) {
    const std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}
// The text of a fixed field (up to its first zero, or the whole field).
inline std::string FieldText(const char* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size && field[n]) ++n;
    return std::string(field, n);
}

// A payload record out of the bytes a module received: what is missing
// of a shorter payload stays zero, what is beyond the record is ignored.
template <class Rec>
Rec PayloadAs(const void* bytes, std::size_t length) {
    Rec r{};
    std::memcpy(&r, bytes, length < sizeof r ? length : sizeof r);
    return r;
}

// How the transport hands an event to a module: (destination module, message
// id, payload, length) → true when the module's queue took it.
using PostFn = std::function<bool(uint16_t destination, uint16_t id, const void* payload, uint32_t length)>;

}  // namespace vtc

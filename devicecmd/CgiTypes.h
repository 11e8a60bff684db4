// Records and numbers shared by the device command control and its CGI engine.
//
// The control fills a request record and hands the engine its address in a
// framework message; the engine reads it, writes results into it and answers
// with EngineReply messages that echo the record's tag and address. The
// client leaves a record untouched until the final reply for it came.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamblet {

// Fixed text fields (one byte is kept for the terminating zero).
inline constexpr std::size_t kIpAddressSize = 256;
inline constexpr std::size_t kUserNameSize = 128;
inline constexpr std::size_t kPasswordSize = 32;
inline constexpr std::size_t kItemValueSize = 256;
inline constexpr std::size_t kItemValueMax = kItemValueSize - 1;  // characters of a value
inline constexpr std::size_t kPathSize = 512;
inline constexpr int kGroupItemCount = 38;

// Messages to and from the engine's module.
inline constexpr uint16_t kMsgGroupRequest = 0x1801;
inline constexpr uint16_t kMsgGroupFirstReply = 0x1802;
inline constexpr uint16_t kMsgGroupFinalReply = 0x1803;
inline constexpr uint16_t kMsgTransmitRequest = 0x1804;
inline constexpr uint16_t kMsgTransmitFirstReply = 0x1805;
inline constexpr uint16_t kMsgTransmitFinalReply = 0x1806;
inline constexpr uint16_t kMsgCameraInitRequest = 0x180A;
inline constexpr uint16_t kMsgCameraInitFirstReply = 0x180B;
inline constexpr uint16_t kMsgCameraInitFinalReply = 0x180C;
// A client forgets its running requests before its records go (CGI_CancelClient).
inline constexpr uint16_t kMsgCancelClient = 0x180F;

// Module type of the engine's and the control's modules.
inline constexpr uint16_t kCgiModuleType = 9;

// Statuses of EngineReply.
inline constexpr int32_t kCgiOk = 0;
inline constexpr int32_t kCgiNoProfile = -2;  // no loaded profile has the brand
inline constexpr int32_t kCgiNoGroup = -3;    // the profile has no such group
inline constexpr int32_t kCgiNothingToSend = -4;
inline constexpr int32_t kCgiTimedOut = -5;
inline constexpr int32_t kCgiUnauthorised = -6;  // the device answered 401
inline constexpr int32_t kCgiNotSupported = -7;
inline constexpr int32_t kCgiBadReply = -8;       // another error, or an unusable reply
inline constexpr int32_t kCgiReplyTooLong = -11;  // the reply did not fit its buffer
inline constexpr int32_t kCgiCannotStart = -12;   // a connection could not be started
inline constexpr int32_t kCgiStopping = -13;      // the engine is stopping

// One per handle and pool; the engine echoes its address in every reply.
struct HandleRecord {
    int32_t handleId = 0;
    int32_t groupId = 0;  // the group of a group command; -1 in the transmit pool
    char userData[kItemValueSize] = {};
    int32_t notify = 0;  // nonzero: report a successful asynchronous completion
};

struct GroupRequest {
    HandleRecord* record;  // the client's tag
    int32_t reserved0;
    char ipAddress[kIpAddressSize];
    uint16_t httpPort;
    char userName[kUserNameSize];
    char password[kPasswordSize];
    int32_t brand;
    int32_t setFlag;  // 0 read (get), 1 write (set)
    int32_t groupId;
    int32_t videoId;
    char items[kGroupItemCount][kItemValueSize];
    char* replyBuffer;  // kept whole for some groups; none otherwise
    int32_t replySize;  // capacity in, bytes kept out
    int32_t reserved1;
    int32_t timeoutSec;  // 0 means 20 s
};

struct TransmitRequest {
    char ipAddress[kIpAddressSize];
    uint16_t httpPort;
    char userName[kUserNameSize];
    char password[kPasswordSize];
    int32_t post;  // nonzero: POST with the request text as body; 0: GET of the path
    char path[kPathSize];
    const char* requestText;
    char* replyBuffer;
    int32_t replyLength;  // capacity in, bytes received out
    int32_t reserved0;
    int32_t timeoutSec;    // 0 means 20 s
    HandleRecord* record;  // the client's tag
};

// Copied into its message whole.
struct CameraInitRequest {
    char ipAddress[kIpAddressSize];
    uint16_t httpPort;
    char userName[kUserNameSize];
    char password[kPasswordSize];
    int32_t reserved0;
    int32_t brand;
    int32_t reserved1;
    int32_t timeoutSec;  // 0 means 20 s
    int32_t channel;
    int32_t tag;  // the caller's tag, echoed in the replies
};

// Payload of every reply of the engine.
struct EngineReply {
    int32_t status;
    char text[32];
    uintptr_t value;   // the request's tag
    uintptr_t record;  // the request record's address, or 0
};

// Copies `text` into a fixed field, cut to the field and zero-terminated.
void CopyField(char* field, std::size_t size, const char* text) noexcept;
template <std::size_t N>
void CopyField(char (&field)[N], const char* text) noexcept {
    CopyField(field, N, text);
}

// The time-out a request runs with: its own, or 20 s for 0 (and below).
int EffectiveTimeout(int32_t timeoutSec) noexcept;

}  // namespace tamblet

// The live stream manager: up to 64 streams between the component and
// devices over the session transport, each its own login carrying one
// channel, of two kinds:
//   - a channel stream (kind 0): the device's channel is written into a
//     local media cache (commands 0x9003/0x9005 start, 0x9004/0x9006 stop);
//   - a media stream (kind 1): a local media cache is sent to the device
//     (talk-back audio; 0x9053 start with the codec, 0x9054 stop).
// Callers only record what they want; one thread ("VPM_Main_Thread") steps
// every stream towards it, logs in again after a drop and backs off after
// refusals (2, 4 ... 64 s), and waits at most about 10 s for any answer.
//
// Owners named by VPM_SetStreamOption receive notices from the manager's
// module: 0x2201 logged in, 0x2202 transfer running, 0x2203 login refused
// (its status; 100 is never notified), logged out (0), an answer missing
// (256) or the login dropped (the transport's error code), 0x2204 media
// stream refused or ended by the device, 0x2205 a device notice (36 bytes),
// 0x2206 media stream started. Payload: u32 code, u32 owner value, u32
// stream id (then the 24 notice bytes for 0x2205).
//
// Start and stop are reference counted; every operation answers -1 while
// the manager is not started and for ids that name no stream in use.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kVpmStreams = 64;

// Stream states (VPM_GetStreamState).
enum VpmState : uint32_t {
    VPM_FREE = 0,
    VPM_LOGGED_OUT = 16,
    VPM_LOGIN_SENT = 17,
    VPM_LOGOUT_SENT = 18,
    VPM_LOGGED_IN = 32,
    VPM_START_SENT = 33,
    VPM_STOP_SENT = 34,
    VPM_STARTED = 48,
    VPM_LINK_SENT = 49,
    VPM_DESTROY_SENT = 50,
    VPM_LINKED = 64,
    VPM_TRANSFER_SENT = 65,
    VPM_TRANSFER_STOP_SENT = 66,
    VPM_RUNNING = 80,
    VPM_CHANGE_SENT = 81,
};

// Notices to a stream's owner.
inline constexpr uint16_t VPM_NOTE_LOGIN = 0x2201;
inline constexpr uint16_t VPM_NOTE_RUNNING = 0x2202;
inline constexpr uint16_t VPM_NOTE_LOGIN_LOST = 0x2203;
inline constexpr uint16_t VPM_NOTE_MEDIA_REFUSED = 0x2204;
inline constexpr uint16_t VPM_NOTE_DEVICE = 0x2205;
inline constexpr uint16_t VPM_NOTE_MEDIA_STARTED = 0x2206;
// The code of 0x2203 when a login or logout answer did not come.
inline constexpr uint32_t VPM_CODE_NO_ANSWER = 256;

// Stream commands of the 24-byte command block (u32 parameter 1, u32
// parameter 2, u32 value / result, u32 channel mask, u16 command, u16
// channel; in the answer the channel word holds the device's memory id).
inline constexpr uint16_t VPM_CMD_START = 0x9003;
inline constexpr uint16_t VPM_CMD_STOP = 0x9004;
inline constexpr uint16_t VPM_CMD_START_MASK = 0x9005;
inline constexpr uint16_t VPM_CMD_STOP_MASK = 0x9006;
inline constexpr uint16_t VPM_CMD_CLIENT = 0x900D;
inline constexpr uint16_t VPM_CMD_CHANGE = 0x9052;
inline constexpr uint16_t VPM_CMD_MEDIA_START = 0x9053;
inline constexpr uint16_t VPM_CMD_MEDIA_STOP = 0x9054;
inline constexpr uint16_t VPM_COMMAND_BLOCK = 24;

// Client command pass-through: a client module sends 0x900E (u16 stream,
// u16 channel, u32 0, u32 parameter 1, u32 parameter 2, u32 its value),
// receives 0x900F (u32 result, u32 its value, u32 total, u32 tag, u32
// transfer handle, u32 stream reference) when the device announces data,
// accepts it with 0x9010 (u32 refuse, u32 transfer handle, u64 destination
// in this process, u32 capacity, u32 stream reference) and gets 0x9011
// (u32 result, u32 its value) when the data is in.
inline constexpr uint16_t VPM_MSG_CLIENT_REQUEST = 0x900E;
inline constexpr uint16_t VPM_MSG_CLIENT_ANSWER = 0x900F;
inline constexpr uint16_t VPM_MSG_CLIENT_ACCEPT = 0x9010;
inline constexpr uint16_t VPM_MSG_CLIENT_DONE = 0x9011;

// 0 started, -1 failed (the transport could not start).
int VPM_Init();
// 0; -1 when not started. The last stop logs out every stream (waiting at
// most about 2 s) and ends the thread.
int VPM_Deinit();
// → stream id 1..64 (a media stream), -1 when none is free or the host is empty.
int VPM_OpenStream(const std::string& host, uint16_t port, const std::string& user,
                   const std::string& password);
// As VPM_OpenStream, for a channel stream.
int VPM_OpenChannelStream(const std::string& host, uint16_t port, const std::string& user,
                          const std::string& password);
// The thread takes the stream down, logs out and frees it.
int VPM_CloseStream(int stream);
int VPM_ConnectChannelStream(int stream, uint16_t channel, int mediaCache);
int VPM_ConnectChannelStreamEx(int stream, uint16_t channel, uint32_t mask, int mediaCache);
int VPM_ConnectMediaStream(uint16_t channel, int stream, int mediaCache, uint32_t codec);
int VPM_DisconnectMediaStream(int stream);
// The stream's state (VpmState); 0 for an id that names no stream in use.
uint32_t VPM_GetStreamState(int stream);
int VPM_SetStreamOption(int stream, uint16_t ownerModule, uint32_t ownerValue);
// The manager's message module (0 while not started).
uint16_t VPM_ModuleId();
int VPM_UserCount();

// The media receiver: fills local media caches with the media of recorder
// channels.
//
// A user names a media server (address, port, login) once and then asks for
// a receive cache of (server, channel, group); behind each receive cache a
// state machine (MEDR_Machine.cpp) logs in over the session transport, asks
// the recorder for the stream (command 0xA001), links the recorder's stream
// to the cache and starts the transfer; it backs off and retries on its own
// when something fails. Users asking for the same (server, channel, group)
// share one cache. A session that is still open when something fails is
// logged out before the next login; a recorder that never answers the
// stream command fills the session's command trackers, which counts as a
// lost answer (log out, log in again after the pause).
//
// Threads: any thread may call; the tables are serialised with the state
// machines' engine. Failures never reach callers as results: MEDR_GetState
// gives the machine's state and MEDR_GetFailure the last failure's reason.
#pragma once

#include <cstdint>

// Machine states.
inline constexpr uint16_t MEDR_STATE_IDLE = 16;
inline constexpr uint16_t MEDR_STATE_LOGIN = 18;
inline constexpr uint16_t MEDR_STATE_SEND_CMD = 32;
inline constexpr uint16_t MEDR_STATE_CMD_SENT = 33;
inline constexpr uint16_t MEDR_STATE_LINK = 48;
inline constexpr uint16_t MEDR_STATE_LINK_SENT = 50;
inline constexpr uint16_t MEDR_STATE_TRANSFER = 64;
inline constexpr uint16_t MEDR_STATE_TRANSFER_SENT = 66;
inline constexpr uint16_t MEDR_STATE_RUNNING = 80;
inline constexpr uint16_t MEDR_STATE_STOP_SENT = 73;
inline constexpr uint16_t MEDR_STATE_DESTROY = 65;
inline constexpr uint16_t MEDR_STATE_DESTROY_SENT = 57;
inline constexpr uint16_t MEDR_STATE_LOGOUT = 49;
inline constexpr uint16_t MEDR_STATE_LOGOUT_SENT = 19;

// Why the last attempt of a receive cache failed.
enum class MedrFailure : uint8_t {
    None = 0,
    LoginRefused,     // status: the transport's login status
    StreamRefused,    // status: the recorder's result for 0xA001
    LinkRefused,      // status: the link answer's status
    TransferRefused,  // status: the transfer answer's status
    TransportError,   // status: the transport's error code
    NoAnswer,         // a request timed out
};

int MEDR_Init(uint16_t cacheCount, uint32_t serverCount);
int MEDR_Shutdown();
// A recorder entry; one at "127.0.0.1" ("localhost", empty) is this
// machine's, served through shared caches another process fills, unless
// `overNetwork` asks for a session to its port like any other recorder.
int MEDR_SetServer(const char* user, const char* host, uint16_t port, const char* password,
                   bool overNetwork = false);
int MEDR_FindServer(const char* host, uint16_t port);
int MEDR_RemoveServer(int server);
uint32_t MEDR_IsLocalServer(int server);
int MEDR_RetrieveCache(int server, int type, uint16_t channel, uint32_t group);
int MEDR_FreeCache(int cacheId);
uint16_t MEDR_GetState(int cacheId);
// The failure of the last attempt (None once a transfer runs) and its status.
MedrFailure MEDR_GetFailure(int cacheId, uint32_t* status);
// Transfers started on the cache's link since it was asked for: a transfer
// lost and started again between two looks at the state shows here.
uint32_t MEDR_GetRunCount(int cacheId);
// Starts not yet matched by a shutdown.
int MEDR_UserCount();
// How many receive-cache entries are in use or being released (for tests).
int MEDR_EntriesInUse();
// Runs the machines' next cycle now instead of after their idle sleep (for
// tests that step the clock).
void MEDR_Wake();

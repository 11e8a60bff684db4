// The camera event receiver: a module of the message framework that, for
// IP cameras of the brands in EventBrands.h, answers capability questions
// (inputs, motion detection), programs a camera to publish its alarms and
// keeps its alarm stream connected, reconnecting every 5 s when it drops.
//
// A requester sends the request messages below to the receiver's module;
// every answer, status change and loss goes back as a message to the module
// that sent the request (events to the module a watch names). Message
// values are 0; payloads are the records below, little-endian, and a request
// of another length is ignored.
//
//   probe  → EventTCP_Rsp_Probe {0, 0 accepted | -4 | -7, user}, then (when
//            accepted) EventTCP_Rsp_ProbeResult with the findings and status
//            0, -6 (credentials refused) or -8 (any other failure)
//   watch  → EventTCP_Rsp_Watch {handle, 0 accepted | error, status user};
//            an accepted watch then reports EventTCP_Ntf_Status {handle, 0 |
//            error, status user} once its stream is started (0) or its set-up
//            failed (the camera is then gone), and EventTCP_Ntf_Lost {handle,
//            -8, status user} when the stream fails for good. A drop or a
//            time-out is retried every 5 s without a message, for as long as
//            it lasts. An update (flag 1) of a connected camera answers
//            EventTCP_Rsp_Watch and EventTCP_Ntf_Status, both 0.
//   stop   → EventTCP_Rsp_Stop {handle, 0 | -1 not connected | -3, user}
//   events → while a watch is connected, every event its stream parser
//            reports that the watch asks for (EventCamera_FilterEvent) goes
//            to its event module as EventTCP_Ntf_Event, stamped with the
//            local time at which it was parsed
//
// Each watch is one camera of a pool (the start setting, 64 by default),
// known by the handle its request gives (a handle already watched is
// refused with -1); its messages carry that handle.
//
// Threads: the message thread takes requests and hands them to the poll
// thread, which owns every camera, connection and timer (an rt::IoLoop on
// the injected clock: a test steps the clock for time-outs and reconnects).
// Any thread may call the functions below.
//
// Result codes of the answers:
//    0  accepted / connected / probe read
//   -1  the camera is not in a state that allows the request (a stop while
//       it is being set up or connecting); the handle is watched already
//   -2  the set-up timed out
//   -3  unknown handle
//   -4  empty host, credentials longer than 15 characters, a probe that
//       could not start (two run at most)
//   -5  the stream could not be started; the set-up could not connect
//   -6  the camera refused the credentials
//   -7  the brand is not in the table; the set-up socket could not be made
//   -8  the stream failed other than by closing or timing out; a set-up
//       reply failed its brand's check; any probe failure but -6
//   -9  no free camera; a set-up reply not 200 under the strict flag
//  -10  motion detection is switched off while motion events were asked for
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t EventTCP_Req_Probe = 0x2101;
inline constexpr uint16_t EventTCP_Req_Watch = 0x2102;
inline constexpr uint16_t EventTCP_Req_Stop = 0x2103;
inline constexpr uint16_t EventTCP_Rsp_Probe = 0x2104;
inline constexpr uint16_t EventTCP_Rsp_ProbeResult = 0x2105;
inline constexpr uint16_t EventTCP_Rsp_Watch = 0x2106;
inline constexpr uint16_t EventTCP_Ntf_Status = 0x2107;
inline constexpr uint16_t EventTCP_Rsp_Stop = 0x2108;
inline constexpr uint16_t EventTCP_Ntf_Lost = 0x2109;
inline constexpr uint16_t EventTCP_Ntf_Event = 0x210A;

inline constexpr uint16_t kEventTcpModuleType = 9;
inline constexpr int kEventTcpDefaultCameras = 64;
inline constexpr std::size_t kEventTcpTextSize = 16;  // host, user name, password: 15 characters

struct EventTcpProbeRequest {
    char host[16];
    uint16_t port;
    uint16_t reserved0;
    int32_t brand;
    char user[16];
    char password[16];
    uint32_t reserved1;
    int32_t queryKind;  // kEventQueryInputs, kEventQueryMotion
    uint32_t user_value;
};

struct EventTcpWatchRequest {
    char host[16];
    uint16_t httpPort;
    uint16_t reserved0;
    int32_t brand;
    char user[16];
    char password[16];
    int32_t channel;  // 1-based
    int32_t eventMask;
    int32_t inputIndex;
    int32_t triggerMode;
    int32_t handle;
    uint32_t statusUser;
    uint16_t eventModule;  // 0: the sender
    uint16_t reserved1;
    uint32_t eventUser;  // 0: the status user value
    int32_t update;      // 1 changes a watched camera; anything else adds one
};

struct EventTcpStopRequest {
    uint32_t handle;
    uint32_t user_value;
};

struct EventTcpReply {
    int32_t handle;
    int32_t result;
    uint32_t user_value;
};

struct EventTcpProbeResult {
    int32_t queryKind;
    uint16_t supported;
    uint16_t inputCount;
    int32_t triggerModes;
    uint32_t extra;
    int32_t status;
    uint32_t user_value;
};

struct EventTcpEvent {
    int32_t handle;
    int32_t kind;
    uint16_t triggerType;
    uint16_t inputIndex;
    uint32_t seconds;
    uint32_t milliseconds;
    uint32_t extra;
    uint32_t eventUser;
};

static_assert(sizeof(EventTcpProbeRequest) == 68 && offsetof(EventTcpProbeRequest, queryKind) == 60);
static_assert(sizeof(EventTcpWatchRequest) == 92 && offsetof(EventTcpWatchRequest, eventModule) == 80 &&
              offsetof(EventTcpWatchRequest, update) == 88);
static_assert(sizeof(EventTcpStopRequest) == 8);
static_assert(sizeof(EventTcpReply) == 12);
static_assert(sizeof(EventTcpProbeResult) == 24 && offsetof(EventTcpProbeResult, status) == 16);
static_assert(sizeof(EventTcpEvent) == 28 && offsetof(EventTcpEvent, eventUser) == 24);

// → 0 with the module id; -9 when the module cannot be made (nothing is
// left behind). Only the first call starts (with `cameras` watches at most,
// the default for 0 or less); every call counts.
int EventTCPClient_Init(uint16_t* moduleId, int cameras = kEventTcpDefaultCameras);
// → 0; -1 when not started. The call that balances the first stops the
// threads and releases every camera without a message.
int EventTCPClient_DeInit();
// The module's id; 0xFFFF while not started.
uint16_t EventTCPClient_ModuleId();

// Diagnostics: the watched camera of that handle.
struct EventCameraInfo {
    int32_t state = 0;  // EventCameraState
    int32_t brand = 0;
    uint16_t httpPort = 0;
    uint16_t streamPort = 0;  // 0 until its set-up reported one
    int32_t stream = 0;       // its connection: EventReceiver::State (0 idle: a reconnect is due)
    uint32_t connects = 0;    // stream connections started for this watch
};
// → 0; -3 for a handle not watched; -1 when not started.
int EventTCPClient_Describe(int handle, EventCameraInfo* info);

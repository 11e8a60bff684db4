// Playback time control: several channels of a media database played in
// step on one clock. A caller makes a group, registers one session per
// channel (the manager that reads it, its input cache that the manager
// fills, its output cache that the decoder reads), then asks the group to go
// to a time, play at a speed either way, single-step, pause or stop. The
// module's thread carries the requests out one at a time per group and
// tells the owner module each result by a PtcNotice; it moves every frame
// from its input to its output cache when the group clock reaches the
// frame's time ("now" is the injected clock, platform/rt/Clock.h).
// Calls may come from any thread; none of them waits.
#pragma once

#include <cstdint>

inline constexpr uint16_t PTC_MODULE_TYPE = 90;

inline constexpr uint32_t PTC_Request_CreateGroup = 1;
inline constexpr uint32_t PTC_Request_ReleaseGroup = 2;
inline constexpr uint32_t PTC_Request_Register = 3;
inline constexpr uint32_t PTC_Request_Unregister = 4;
inline constexpr uint32_t PTC_Request_Play = 5;
inline constexpr uint32_t PTC_Request_Stop = 6;
inline constexpr uint32_t PTC_Request_Pause = 7;
inline constexpr uint32_t PTC_Request_Goto = 8;
inline constexpr uint32_t PTC_Request_SetStopTime = 9;

inline constexpr uint16_t PTC_Ack_ReleaseGroup = 0x1D01;
inline constexpr uint16_t PTC_Ack_Register = 0x1D02;
inline constexpr uint16_t PTC_Ack_Unregister = 0x1D03;
inline constexpr uint16_t PTC_Ack_Goto = 0x1D04;
inline constexpr uint16_t PTC_Ack_Play = 0x1D05;
inline constexpr uint16_t PTC_Ack_Stop = 0x1D06;
inline constexpr uint16_t PTC_Ack_Pause = 0x1D07;
inline constexpr uint16_t PTC_Ack_ReachEnd = 0x1D08;
// A registered channel could not be read (the manager's read error): the
// owner tells the user; the group plays on with what can be read. The
// notice's session is the channel's session index.
inline constexpr uint16_t PTC_Ack_ReadError = 0x1D09;

enum PtcGroupState : uint8_t {
    PTC_GroupState_Stop = 0,
    PTC_GroupState_Play = 1,
    PTC_GroupState_Pause = 2,
    PTC_GroupState_DataPreparing = 3,
    PTC_GroupState_Stopping = 4,
    PTC_GroupState_DataChecking = 5,
};

inline constexpr int PTC_MAX_GROUPS = 2048;  // live groups at once
inline constexpr int PTC_QUEUE_SIZE = 20;

// The payload of every notice; unused fields are 0.
struct PtcNotice {
    uint32_t msec = 0;  // play notices: the start time; goto: the goto time
    uint32_t sec = 0;
    uint32_t notifyValue = 0;
    uint32_t groupId = 0;
    uint32_t session = 0;  // register and unregister
    int8_t direction = 0;  // play
    uint8_t speed = 0;
    int8_t result = 0;  // 0, or a negative code
    uint8_t pad = 0;
};
static_assert(sizeof(PtcNotice) == 24);

struct PtcRequest {
    uint32_t type = 0;  // 0: cancelled
    uint32_t value[6] = {};
};

// A group's ring of requests. Put fails when full; Replace overwrites the
// first queued request of the same type, else puts; Cancel empties the
// first queued one of a type (taken as type 0, then skipped).
struct PtcRequestQueue {
    PtcRequest entries[PTC_QUEUE_SIZE];
    uint8_t filled[PTC_QUEUE_SIZE] = {};
    int write = 0, read = 0;
    bool Put(const PtcRequest& r);
    bool Take(PtcRequest* r);
    bool Replace(const PtcRequest& r);
    void Cancel(uint32_t type);
    bool Exists(uint32_t type) const;
    // A caller's request: a play cancels a queued pause, and a queued stop
    // unless a goto is queued, then replaces a queued play; a goto replaces
    // a queued goto; others are put.
    bool Queue(const PtcRequest& r);
};

// 0 on start; -1 when it runs already (counted: each needs an Exit).
int PlayTimeCtrl_Init(uint16_t ownerModule, uint32_t ownerValue);
void PlayTimeCtrl_Exit();
// → a group id (1024 and up), or -1 (not running, or PTC_MAX_GROUPS live).
// Released groups are used again, with their ids.
int PlayTimeCtrl_CreateGroup(uint32_t holdToWrite);
int PlayTimeCtrl_ReleaseGroup(int group);
// → the session index at once (the registration follows, PTC_Ack_Register),
// -1 not running, -3 unknown or released group, -2 queue full.
int PlayTimeCtrl_Register(int group, uint16_t managerModule, uint16_t channel, int inputCache,
                          int outputCache);
int PlayTimeCtrl_Unregister(int group, uint32_t session);
// Speed 1 real time, n n times, 0 one frame per session per play.
int PlayTimeCtrl_Play(int group, uint8_t speed, int8_t direction);
int PlayTimeCtrl_Stop(int group);
int PlayTimeCtrl_Pause(int group);
int PlayTimeCtrl_Goto(int group, uint32_t msec, uint32_t sec);
int PlayTimeCtrl_SetStopTime(int group, uint32_t msec, uint32_t sec);
// 0 queued; -1 not running; -3 unknown or released group; -2 queue full.
int PlayTimeCtrl_SendRequest(int group, uint32_t type, uint32_t first, uint32_t second);
// The group's state (for callers that show it), or -1.
int PlayTimeCtrl_GetState(int group);

// For the session component's backup jobs. Notices of the group go to
// `module` with `value` (0xFFFF: none); 0, or -1 / -3 as SendRequest.
int PlayTimeCtrl_SetNotify(int group, uint16_t module, uint32_t value);
// The time of the last frame delivered (0 before the first); 0, or -1 / -3.
int PlayTimeCtrl_GetPosition(int group, uint32_t* msec, uint32_t* sec);
// Delivers every frame as soon as it is there instead of on the group
// clock; a stop time (PlayTimeCtrl_SetStopTime) then ends the play with
// PTC_Ack_ReachEnd. 0, or -1 / -3.
int PlayTimeCtrl_SetUnpaced(int group);

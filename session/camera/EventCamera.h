// The life of one watched camera, as plain rules the receiver applies:
//
//   Idle ──add──> Configuring ──set-up 0──> Configured ──stream started──> Connecting
//   Connecting ──connected──> Connected        (the requester hears status 0)
//   Connecting / Connected ──closed or timed out──> Reconnecting   (retried every 5 s)
//   Reconnecting ──connected──> Connected      (silently)
//   any failure that is neither a close nor a time-out, a stop ──> Idle
//
// and the filter that decides which events of its stream reach the event
// module: only while it is connected, only kinds in its event mask, and of
// the inputs only its one input, with a trigger type within its mode.
#pragma once

#include <cstdint>

enum class EventCameraState : int32_t {
    Idle = 0,
    Configuring = 1,
    Configured = 2,
    Connecting = 3,
    Connected = 4,
    Reconnecting = 5,
};

// What the receiver does with a status of the stream connection.
struct EventStreamAction {
    enum class Notice { None, Status, Lost };
    EventCameraState next = EventCameraState::Idle;
    Notice notice = Notice::None;
    int code = 0;  // the notice's result
    bool reconnect = false;
    bool release = false;
    bool operator==(const EventStreamAction&) const = default;
};

// `status` as EventReceiver reports it (0, -2, -3, -5).
EventStreamAction EventCamera_OnStreamStatus(EventCameraState state, int status);

// The result a failed set-up is reported with (a set-up status of
// EventHttp.h); 0 for statuses no exchange ends with.
int EventCamera_SetupResult(int setupStatus);

// What the watch asked for, as the filter reads it.
struct EventWatchFilter {
    EventCameraState state = EventCameraState::Idle;
    int eventMask = 0;    // bits of kEventKind...
    int inputIndex = 0;   // the one input reported
    int triggerMode = 0;  // 1 normally closed, 2 normally open, 4 either
};
// An event as it is sent: the trigger type and index it carries.
struct EventPass {
    bool send = false;
    int triggerType = 0;
    int inputIndex = 0;
    bool operator==(const EventPass&) const = default;
};
// Whether an event the stream parser reported is sent, and how. An input
// carries trigger type 4 when the watch's mode is 4, else the parser's; it
// must lie within the mode's bits and name the watched input. Other kinds
// carry type and index 0.
EventPass EventCamera_FilterEvent(const EventWatchFilter& watch, int kind, int triggerType, int inputIndex);

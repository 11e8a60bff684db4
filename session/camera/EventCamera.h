// The life of one watched camera, as plain rules the receiver applies:
//
//   Idle ──add──> Configuring ──set-up 0──> Configured ──stream started──> Connecting
//   Connecting ──connected──> Connected        (the requester hears status 0)
//   Connecting / Connected ──closed or timed out──> Reconnecting   (retried every 5 s)
//   Reconnecting ──connected──> Connected      (silently)
//   any failure that is neither a close nor a time-out, a stop ──> Idle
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

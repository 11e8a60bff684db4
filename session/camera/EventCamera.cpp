#include "session/camera/EventCamera.h"

#include "session/camera/EventBrands.h"

EventStreamAction EventCamera_OnStreamStatus(EventCameraState state, int status) {
    using S = EventCameraState;
    using N = EventStreamAction::Notice;
    const bool retry = status == -5 || status == -2;  // closed or timed out
    switch (state) {
        case S::Connecting:
            if (status == 0) return {S::Connected, N::Status, 0, false, false};
            // The requester hears the watch is on; the receiver keeps trying.
            if (retry) return {S::Reconnecting, N::Status, 0, true, false};
            return {S::Idle, N::Status, -8, false, true};
        case S::Connected:
        case S::Reconnecting:
            if (status == 0) return {S::Connected, N::None, 0, false, false};
            if (retry) return {S::Reconnecting, N::None, 0, true, false};
            return {S::Idle, N::Lost, -8, false, true};
        default:
            return {S::Idle, N::None, 0, false, true};
    }
}

int EventCamera_SetupResult(int s) {
    switch (s) {
        case -8:
            return -10;  // motion detection is off in the camera
        case -7:
            return -5;  // no connection
        case -6:
            return -6;  // credentials refused
        case -4:
        case -3:
            return -8;
        case -2:
            return -2;  // timed out
        case -1:
            return -9;
        default:
            return 0;
    }
}

EventPass EventCamera_FilterEvent(const EventWatchFilter& w, int kind, int triggerType, int inputIndex) {
    if (w.state != EventCameraState::Connected || (w.eventMask & kind) == 0) return {};
    if (kind != kEventKindInput) return {true, 0, 0};
    const int type = w.triggerMode == kTriggerEither ? kTriggerEither : triggerType;
    if ((type & w.triggerMode) != type || inputIndex != w.inputIndex) return {};
    return {true, type, inputIndex};
}

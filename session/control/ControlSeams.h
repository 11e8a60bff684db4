// Where the incoming-message side of the session control hands over to the
// display, playback and talk-back side: replies it routes there and the
// display calls that detection events and channel resets make. Every hook
// does nothing by default; the other side overrides what it serves.
//
// All hooks run on the control's main thread with the service-table lock
// held, except where said otherwise.
#pragma once

#include <cstddef>

#include "session/control/ServiceInfo.h"

struct ServiceSlot;

class ControlSeams {
public:
    virtual ~ControlSeams() = default;

    // Replies with tag 512: playback, segment maps, playback tunnel answers.
    virtual void OnPlaybackReply(ServiceSlot& service, const char* text, std::size_t length) {}
    // The tag 768 answer of command 22545 (talk-back audio format).
    virtual void OnTalkbackAnswer(ServiceSlot& service, const char* text, std::size_t length) {}

    // Draws a channel's event overlay of a display kind (0..11) from its
    // detection record; `simulation` 0 for the live channel, else 1..4.
    virtual void ShowEventItem(int service, int channel, int kind, int simulation,
                               const DetectionRecord& record) {}
    // The face items of notification 2103.
    virtual void SetFaceList(int service, int channel, int simulator, const FaceItem* items, int count) {}
    virtual void RefreshStatusText(int service, int channel) {}
    // A blank frame for the channel's live views.
    virtual void BlankLiveViews(int service, int channel) {}
    virtual void RedrawFaceCountText(int service, int channel) {}
    virtual void RedrawDirectionRegions(int service, int channel) {}
    virtual void RedrawObjectRegions(int service, int channel) {}
};

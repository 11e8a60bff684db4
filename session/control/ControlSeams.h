// Where the incoming-message side of the session control hands over to the
// display, playback and talk-back side: replies it routes there and the
// display calls that detection events and channel resets make. Every hook
// does nothing by default; the other side overrides what it serves.
//
// All hooks run on the control's main thread with the service-table lock
// held, except where said otherwise. The display side installs itself
// with the control's SetSeams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "session/control/ServiceInfo.h"

struct CameraBackupAnswer;

class ControlSeams {
public:
    virtual ~ControlSeams() = default;

    // Replies with tag 512: playback, segment maps, playback tunnel answers.
    virtual void OnPlaybackReply(int service, const char* text, std::size_t length) {}
    // Replies with tag 768: the answers of the media-link commands (22539,
    // 22541..22545), which the owner of the playback tunnels and talk-back
    // serves.
    virtual void OnMediaLinkReply(int service, const char* text, std::size_t length) {}
    // Module message 8708: a talk-back slot ended on its own.
    virtual void OnTalkbackSlotEnded(int slot) {}
    // Replies and notifications served elsewhere: backup data (tags 514,
    // 515), preview (769), detection simulation (1280, notification 4101).
    virtual void OnOtherReply(int service, uint32_t tag, const char* text, std::size_t length) {}
    virtual void OnOtherNotification(int service, uint32_t code, const char* text, std::size_t length) {}
    // A camera service's backup answer, on the host's thread (drain).
    virtual void OnCameraBackupAnswer(const CameraBackupAnswer& answer) {}
    // The service's open and linked playback tunnel, 0 when none (any thread).
    virtual int PlaybackTunnel(int service) { return 0; }

    // Channel facts from the information poll, as they change.
    virtual void SetChannelName(int service, int channel, const std::string& name) {}
    virtual void SetFrameRate(int service, int channel, int fps) {}
    virtual void SetChannelStatusWord(int service, int channel, uint32_t word) {}
    virtual void SetPostAlarm(int service, int channel, int seconds) {}
    virtual void SetTalkbackFormat(int service, int channel, const ChannelInfo& info) {}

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

class DVornControlCOM;
// Installs the display side on a control made by CreateVornControl
// (nullptr: none). Host thread.
void VornControl_SetSeams(DVornControlCOM* control, ControlSeams* seams);
// A decoded picture of a service's playback group for the control's
// snapshot requests (the frame thread). → 1 drawn into a request, else 0.
int VornControl_MatchSnapshotFrame(DVornControlCOM* control, int service, int channel, int64_t frameTime,
                                   const unsigned char* rgb, int width, int height);

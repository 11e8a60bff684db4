// The recorder's information replies and notifications that the session
// control consumes itself: the information poll and its schedule, channel
// status words, channel names, time zone, post-alarm lengths, the
// configuration value, detection settings and events, and the reset of a
// service's channels. Runs on the control's main thread under the
// service-table lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "session/control/ControlSeams.h"
#include "session/control/ServiceInfo.h"

// Records of the control-message channel posted from here.
inline constexpr uint16_t kRecChannelStatusWord = 13066;
inline constexpr uint16_t kRecConfigValue = 13086;

// Reply tags of the information poll: 256 + slot.
inline constexpr uint32_t kTagPollFirst = 256;
inline constexpr uint32_t kTagTypeListReply = 320;

// What the handlers need of the control.
class IncomingPort {
public:
    virtual ~IncomingPort() = default;
    // A record for the host's drain (dropped when the channel is full).
    virtual void Post(uint16_t type, const void* data, uint32_t length) = 0;
    // pcc_SendServiceXml: 1 sent, 0 not sent, -1 not linked.
    virtual int Send(int service, const std::string& text, uint32_t tag) = 0;
};

class InfoHandler {
public:
    InfoHandler(IncomingPort& port, ControlSeams*& seams) : m_port(port), m_seams(seams) {}

    // A reply with a tag of the poll (256..264) or the type list (320);
    // false for any other tag. `shutdown`: the recorder announced it shuts
    // down (its channel status replies are ignored until the link drops).
    bool OnReply(int service, ServiceInfo& info, bool shutdown, uint32_t tag, const char* text,
                 std::size_t length, int64_t nowMs);
    // Notifications 4099 and 4100.
    void OnDetection(int service, ServiceInfo& info, bool end, const char* text, std::size_t length,
                     int64_t nowMs);
    // One pass of the poll for one service (now: session clock seconds).
    // `state` is the service's state; nothing is sent unless it is 9.
    // → true when a request was due and could not be sent (it is tried
    // again on the next pass).
    bool Poll(int service, int state, ServiceInfo& info, int64_t now);
    // Ends the detection events whose expiry time (ms of the monotonic
    // clock) has passed: their areas and status bits are cleared, the kind
    // redrawn empty, and a changed status word reported. → the earliest
    // expiry time still set (0: none), so the caller may sleep until it.
    int64_t ExpireDetectionItems(int service, ServiceInfo& info, int64_t nowMs);
    // Clears the channel state of a service and asks its lists again.
    void pcc_ResetChannels(int service, ServiceInfo& info);

private:
    void PostStatus(int service, int channel, uint32_t status);
    void ChannelStatusList(int service, ServiceInfo& info, struct XmluParser& parser);
    void ChannelNames(int service, ServiceInfo& info, XmluParser& parser);
    void PostAlarmLengths(int service, ServiceInfo& info, XmluParser& parser);
    void TypeList(int service, ServiceInfo& info, XmluParser& parser);

    IncomingPort& m_port;
    ControlSeams*& m_seams;
};

// A camera service's backup answer (record 13108): the camera translator
// composes it in the form of a recorder's reply to command 28677.
struct CameraBackupAnswer {
    int ret = -1;
    int userData = 0;                           // the AVI slot of an AVI export
    bool avi = false;                           // from the first channel item; false: the database backup
    std::vector<std::pair<int, int>> endTimes;  // (channel id, end time), at most 64
};
// → false for another command or an unparsable text.
bool ParseCameraBackupAnswer(const char* text, std::size_t length, CameraBackupAnswer* answer);

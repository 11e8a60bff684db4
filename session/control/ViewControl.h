// The session control's display side: binding display objects to live and
// playback streams, the shared and single playbacks with the segment maps,
// pre-connects, manual recording, the motion grid and talk-back.
//
// It reaches the rest of the control only through ViewHost (the service
// table, the send path, the control core's stream links, the
// control-message channel and the talk-back slots), so that tests can run it
// against a fake host. The display objects themselves are reached only
// through the registry (CVideoDisp).
//
// Threads: the members run on the host's thread; the reply handlers, the
// keep-alive and the pre-connect expiry on the control's main thread; the
// frame delivery on the media frame tunnel's thread. The view lock guards
// the state kept here; it is never held while the host's service table is
// asked or a command is sent (the main thread calls in with the service
// table's lock held, so that order is the only one).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/VornControlCOM.h"
#include "session/control/ControlSeams.h"
#include "session/control/LocalService.h"
#include "session/control/ServiceRecord.h"
#include "session/control/VideoDisp.h"
#include "session/media/AudioFmt.h"

inline constexpr int kViewServices = 128;
inline constexpr int kViewChannels = 64;
inline constexpr uint32_t kPlaybackTunnelChannel = 0xFFF8;
// Record types of the control-message channel used here.
inline constexpr uint16_t kViewRecChannelStatus = 13066;
inline constexpr uint16_t kViewRecAudioPost = 13096;
// Reply tags.
inline constexpr uint32_t kTagPlayback = 512;
inline constexpr uint32_t kTagManualRecord = 513;

// What the display side needs to know of a service slot.
struct ViewService {
    ServiceRecord record;  // address empty: the slot is free (disconnected)
    int state = 0;
    int type = -1;
    bool local = false;
    uint32_t generation = 0;
};

// Talk-back slots: the audio capture, encoding and sending of one channel.
class TalkbackSlots {
public:
    virtual ~TalkbackSlots() = default;
    // → slot id 0 or more, or -1 when none could be opened.
    virtual int Open(const ServiceRecord& service, const AudioFormat& format, uint16_t port, int channel) = 0;
    virtual void Close(int slot) = 0;
};
// The control core's talk-back slots (APC).
std::shared_ptr<TalkbackSlots> MakeCoreTalkbackSlots();

// A camera service's playback and segment requests go to the camera
// translator (→ 0 issued); unset: refused.
struct ViewCameraRequests {
    std::function<int(int id)> openPlayback;
    std::function<int(int id, int group, int code, int time)> controlPlayback;
    std::function<int(int id, int channel, long begin, long end, long count)> segmentData;
};

class ViewHost {
public:
    virtual ~ViewHost() = default;
    ViewCameraRequests camera;
    // false when the slot has no record (or the id is outside 0..127).
    virtual bool Service(int id, ViewService* out) = 0;
    // The send path: 1 sent, 0 not sent, -1 the service is not linked yet.
    virtual int SendXml(int id, const std::string& text, uint32_t tag) = 0;
    // The control core's stream links (a channel, or the service's playback
    // tunnel 0xFFF8, of a group: 0 live). → 0 taken, -1 no control core.
    virtual int pcc_LinkMediaTunnel(int id, uint32_t channel, int32_t group) = 0;
    virtual int pcc_UnlinkMediaTunnel(int id, uint32_t channel, int32_t group) = 0;
    // A playback action on a channel of a group, for the control core's
    // silence watch of that stream: `seconds` without a picture before it
    // reports no data, 0 none (a paused or playing group may send nothing).
    // → 0 taken, -1 no control core.
    virtual int NotifyPlaybackAction(int id, int channel, int32_t group, int seconds) = 0;
    // Audio of a remote service's channel; true when the core took it.
    virtual bool pcc_StartAudioPlay(int id, int channel, int32_t group) = 0;
    virtual bool pcc_StopAudioPlay(int id, int channel, int32_t group) = 0;
    // The audio format of a remote service's channel; false when unknown.
    virtual bool AudioFormatOf(int id, int channel, int32_t group, AudioFormat* format) = 0;
    // A record for the host's tick (a full channel drops it).
    virtual void Post(uint16_t type, const void* data, uint32_t length) = 0;
    virtual TalkbackSlots& Talkback() = 0;
    // Session clock, seconds.
    virtual int64_t Now() = 0;
    // A copy of a channel's detection record and the states of the
    // service's information poll; false when there is none.
    virtual bool Detection(int id, int channel, DetectionRecord* record, std::array<int, kPollSlots>* poll) {
        return false;
    }
};

// The send path a core host uses: (service, text, tag) → 1 sent, 0 not, -1 not linked.
using ViewSender = std::function<int(int, const std::string&, uint32_t)>;
// What the core host reads of the incoming side's records: (service, channel, record, poll states).
using ViewDetection = std::function<bool(int, int, DetectionRecord*, std::array<int, kPollSlots>*)>;
class ControlCore;
struct MediaFrameTunnelContext;
struct BfcBlockHeader;
class ViewControl;
std::unique_ptr<ViewHost> MakeCoreViewHost(ControlCore& core, ViewSender send,
                                           std::shared_ptr<TalkbackSlots> talkback,
                                           ViewDetection detection = {});
// The control core (its tunnel's owner) whose pictures go to `views`; null unbinds.
void ViewControl_Bind(const void* owner, ViewControl* views);
// The decoded-frame callback of the control core's tunnel.
void ViewControl_FrameCallback(MediaFrameTunnelContext* context, const BfcBlockHeader* header, int serverSlot,
                               uint32_t channel, int32_t viewKey, const uint8_t* data,
                               const uint32_t* length);

// The overlay of a display kind (0..11) drawn from a detection record.
VdOverlay OverlayOf(int kind, const DetectionRecord& record);

// Also the control's display seam: the incoming side hands it the
// playback and media-link replies, the channel facts and the overlays.
class ViewControl final : public ControlSeams {
public:
    explicit ViewControl(ViewHost& host);
    ~ViewControl() override;
    ViewControl(const ViewControl&) = delete;
    ViewControl& operator=(const ViewControl&) = delete;

    CVideoDisp& Registry() { return m_disp; }
    // Where a simulation's detection events are drawn (the simulation views'
    // owner): (service, display kind, simulation 1..4, its record).
    void SetSimulationEvents(std::function<void(int, int, int, const DetectionRecord&)> draw) {
        std::lock_guard lk(m_lock);
        m_simulationEvents = std::move(draw);
    }
    // The face count's text from the current and average counts (with the
    // host's prefixes); without it the counts stand alone.
    void SetFaceCountText(std::function<std::string(int current, int average)> text) {
        std::lock_guard lk(m_lock);
        m_faceCountText = std::move(text);
    }

    // ---- live binding
    long RegisterDrawCOM(DrawCOM* object, long type, long channel, long service, int childView = 0);
    long UnregisterDrawCOM(DrawCOM* object);
    long LinkChannel(DrawCOM* object);
    long LinkType(DrawCOM* object);
    long PlayAudio(DrawCOM* object, bool play);
    long AudioPlayStatus(DrawCOM* object);
    long AudioPostStatus(DrawCOM* object);
    long ChannelStatus(long service, long channel);
    long PreConnect(long channel, long service, long timeoutSec);
    long CancelPreConnect(long channel, long service);
    long ShowStatusBar(DrawCOM* object, long enable, long type);
    long EventDisplayStatus(DrawCOM* object);
    long SetEventDisplayMode(DrawCOM* object, long mode, long param);

    // ---- playback
    long Playback(long action, long direction, long time);
    long Playback_Single(DrawCOM* object, long action, long direction, long time);
    long PlaybackTimeSec();
    long PlaybackTimeMSec();
    long PlaybackAction();
    long PlaybackDirection();
    long PlaybackSpeed();
    long Playback_Single_Action(DrawCOM* object);
    long Playback_Single_Direction(DrawCOM* object);
    long Playback_Single_Speed(DrawCOM* object);
    long Playback_Single_TimeSec(DrawCOM* object);
    long Playback_Single_TimeMSec(DrawCOM* object);
    long Playback_RequestData(long service, long channel, long begin, long end, long count);
    long Event_RequestData(long service, long channel, long begin, long end, long count);
    long Playback_RetrieveData(long service, long channel, long begin, long end, long count, long* firstTime,
                               unsigned char* out, std::size_t outSize);
    long Event_RetrieveData(long service, long channel, long begin, long end, long count, unsigned char* out,
                            std::size_t outSize);

    // ---- manual record, motion grid, picture size
    long ControlManualRecord(DrawCOM* object, long enable);
    long ManualRecord(DrawCOM* object);
    long CheckMotionSupport(long width, long height);
    long SetMotionROIInfo(DrawCOM* object);
    std::string GetVideoResolution(DrawCOM* object);

    // ---- talk-back
    long AudioPost(DrawCOM* object, bool start);

    // ---- for the rest of the control
    // Reply handlers (main thread).
    void OnPlaybackReply(int service, const char* text, std::size_t length) override;
    // A camera service's answers: the playback group the camera opened (on
    // the host's thread), the recorded segments of a channel.
    void OnCameraPlaybackGroup(int service, int group);
    void OnCameraSegments(int service, int channel, int64_t begin, int64_t end, int64_t first,
                          const std::string& range);
    void OnMediaLinkReply(int service, const char* text, std::size_t length) override;
    // Module message 8708: a talk-back slot ended by itself.
    void OnTalkbackSlotEnded(int slot) override;
    // The service's link dropped (main thread): unlinks its streams.
    void OnLinkLoss(int service);
    // Each pass of the main thread: the manual-record keep-alive of every service.
    void pcc_ManualRecordKeepAlive();
    // Once a second from the main thread.
    void PreConnectTimeOut(int64_t now);
    // From the host's tick: relinks the playback tunnels and live channels
    // of reconnected services. → true when it did something.
    bool pcc_RelinkStreams(int64_t now);
    // The decoded-frame callback's delivery (tunnel thread): a picture
    // (24-bit, width × height) for a channel of a group, or none.
    void DeliverFrame(int service, uint32_t channel, int32_t group, uint32_t seconds, uint16_t milliseconds,
                      const uint8_t* picture, int width, int height);

    // Channel facts from the recorders' replies.
    void SetChannelName(int service, int channel, const std::string& name) override;
    void SetFrameRate(int service, int channel, int fps) override;
    void SetChannelStatusWord(int service, int channel, uint32_t word) override;
    void SetPostAlarm(int service, int channel, int seconds) override;
    void SetTalkbackFormat(int service, int channel, const AudioFormat& format);
    // The format as the recorder names it in its channel list.
    void SetTalkbackFormat(int service, int channel, const ChannelInfo& info) override;
    int PlaybackTunnel(int service) override;
    // A channel's overlay of a display kind from its detection record
    // (simulations are drawn by the detection simulation's views).
    void ShowEventItem(int service, int channel, int kind, int simulation,
                       const DetectionRecord& record) override;
    void BlankLiveViews(int service, int channel) override;
    // The detection items of a channel, from its record, on every unowned
    // live view (or on the view with the key).
    void RedrawDirectionRegions(int service, int channel) override;
    void RedrawObjectRegions(int service, int channel) override;
    void RedrawFaceCountText(int service, int channel) override;
    // The faces of notification 2103, drawn as boxes with the next pictures.
    void SetFaceList(int service, int channel, int simulator, const FaceItem* items, int count) override;
    void RefreshStatusText(int service, int channel) override;

    // One PLAYBACK_CONTROL command.
    struct PlayCmd {
        int action = 0, direction = 0, speed = 0, time = 0;
    };

    // Operations of the other parts of the control.
    void StopOneChannel(int service, int group, int channel);
    void FreeSinglePB(const DrawCOM* key, int channel);
    int SendPlaybackCmd(int service, int group, const PlayCmd& cmd);
    // SendServiceCommand: 0 sent; -1 no record, not linked or a camera
    // service; -2 the link refused it.
    int SendServiceCommand(int service, const std::string& text);
    void AssignPlaybackGroup(int group);
    int RequestMediaFrameTunnel(int service);
    int ReleaseMediaFrameTunnel(int service, int tunnel);
    // The service's playback tunnel, when it has one, goes back to its
    // recorder and its link ends. → true when there was one.
    bool ReleaseServiceTunnel(int service);
    int pcc_RequestLocalTunnel(int service, int group, int channel);
    int pcc_ReleaseLocalTunnel(int service, int group, int channel);

    struct Channel;
    struct ServiceState;
    struct SegmentMap {
        int32_t begin = 0, end = 0, first = 0, count = 0;
        std::vector<char> data;  // capacity = data.size()
    };
    struct PlayState {
        int lastDirection = 0, direction = 0, speed = 0;
    };
    struct SinglePlayback {
        const DrawCOM* key = nullptr;
        int service = 0, view = 0, group = -2, channel = 0, action = 0, time = 0;
        PlayState state;
    };

private:
    ServiceState& State(int service, uint32_t generation);
    Channel* ChannelOf(int service, int channel, ViewService* info = nullptr);
    int Send(int service, const std::string& text, uint32_t tag);
    int SendLinkCommand(int id, int service, int group, int channel);
    bool pcc_PlayAudio(int service, int channel, int group, bool play);
    long pcc_StartTalkback(const ViewService& v, Channel* ch, int service, int channel, int group,
                           std::unique_lock<std::mutex>& lk);
    int pcc_OpenTalkbackSlot(const ViewService& v, Channel* ch, int service, int channel,
                             const AudioFormat& format, bool pendingOnly);
    long RegisterLive(DrawCOM* object, int service, int channel, int childView);
    long RegisterShared(DrawCOM* object, int service, int channel, int childView);
    long RegisterSingle(DrawCOM* object, int service, int channel, int childView);
    int OpenPlaybackGroup(int service);
    void ReleasePlaybackGroup(int service, int group);
    void AddPlaybackChannel(int user, int service, int group, int channel);
    void RemovePlaybackChannel(int service, int group, int channel);
    static bool pcc_Playback(long action, long direction, long time, PlayState& state, PlayCmd* cmd,
                             int* settle, bool* changed);
    long Playback_Single_Tunnel(SinglePlayback& entry);
    void ApplyPlaybackAction(int service, int group, int channel, bool changed, int settle);
    long RequestData(int command, long service, long channel, long begin, long end, long count);
    long RetrieveData(std::vector<SegmentMap>& maps, long service, long channel, long begin, long end,
                      long count, long* firstTime, unsigned char* out, std::size_t outSize);
    void SendManualRecord(int service, int channel, bool start, int* result);
    void PostAudioPostFailure(int service, int channel);
    SinglePlayback* SingleOf(const DrawCOM* key);
    void DrawKind(int service, int channel, int kind, const DetectionRecord& record, const DrawCOM* key);
    // Which of the redraws run: bits 1 direction, 2 objects, 4 counting line, 8 face text.
    void Redraw(int service, int channel, int which, const DrawCOM* key);
    long SharedTime(bool milliseconds);

    ViewHost& m_host;
    CVideoDisp m_disp;
    std::recursive_mutex m_lock;  // the view lock
    std::function<void(int, int, int, const DetectionRecord&)> m_simulationEvents;
    std::function<std::string(int, int)> m_faceCountText;
    std::mutex m_audioLock;  // talk-back state and slots of every channel
    std::vector<std::unique_ptr<ServiceState>> m_services;
    struct PreConnectEntry {
        int service = -1, channel = 0;
        int64_t expiry = 0;
    };
    std::array<PreConnectEntry, 64> m_preconnect{};
    std::mutex m_preconnectLock;
    // The shared playback.
    int m_pbService = -1;
    int m_groupId = 0;
    PlayState m_ppsPlaybackState;
    std::array<SinglePlayback, 64> SinglePlaybackTable{};
    std::mutex m_segmentLock;
    // Per service and channel (service × 65 + channel).
    std::vector<SegmentMap> m_recordMaps, m_eventMaps;
};

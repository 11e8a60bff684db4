// The display side's view of the control: the service table, the send path,
// the media frame tunnel and the control-message channel of a control core;
// and the frame callback that hands the tunnel's pictures to the views.
#include <map>
#include <mutex>

#include "platform/rt/Clock.h"
#include "session/control/ControlCore.h"
#include "session/control/ViewControl.h"

namespace {

// Service and Detection both lock this index of the core's mutexes, so neither can run while the
// other is reading a slot.
constexpr int kHostServiceLock = 4;  // the control core's service-table mutex

// Holds the core by reference, so the core must outlive this object. The tunnel calls pass the
// core's own tunnel along and fold its result codes: the link and notify calls into 0 or -1, the
// audio calls into true or false.
class CoreViewHost final : public ViewHost {
public:
    CoreViewHost(ControlCore& core, ViewSender send, std::shared_ptr<TalkbackSlots> talkback,
                 ViewDetection detection)
        : m_core(core),
          m_send(std::move(send)),
          m_talkback(std::move(talkback)),
          m_detection(std::move(detection)) {}

    // Copies the slot's fields out under the service-table mutex, so the caller works on a
    // snapshot that may be out of date as soon as it returns. The generation lets the caller
    // notice that the slot has since been given to a new session. On false, out is left untouched.
    bool Service(int id, ViewService* out) override {
        if (id < 0 || id >= kServiceSlots || !m_core.Started()) return false;
        std::lock_guard lk(m_core.Mutex(kHostServiceLock));
        const ServiceSlot& s = m_core.Slot(id);
        if (!s.used) return false;
        out->record = s.record;
        out->state = s.state;
        out->type = s.type;
        out->local = s.local;
        out->generation = s.generation;
        return true;
    }
    int SendXml(int id, const std::string& text, uint32_t tag) override { return m_send(id, text, tag); }
    int pcc_LinkMediaTunnel(int id, uint32_t channel, int32_t group) override {
        return vcc_TunnelLink(id, channel, group, m_core.Tunnel()) == 0 ? 0 : -1;
    }
    int pcc_UnlinkMediaTunnel(int id, uint32_t channel, int32_t group) override {
        return vcc_TunnelUnlink(id, channel, group, m_core.Tunnel()) == 0 ? 0 : -1;
    }
    int NotifyPlaybackAction(int id, int channel, int32_t group, int seconds) override {
        return pcc_NotifyPlaybackAction(id, static_cast<uint32_t>(channel), m_core.Tunnel(), group,
                                        seconds) == 0
                   ? 0
                   : -1;
    }
    bool pcc_StartAudioPlay(int id, int channel, int32_t group) override {
        return vcc_TunnelStartAudio(id, static_cast<uint32_t>(channel), group, m_core.Tunnel()) == 0;
    }
    bool pcc_StopAudioPlay(int id, int channel, int32_t group) override {
        return vcc_TunnelStopAudio(id, static_cast<uint32_t>(channel), group, m_core.Tunnel()) == 0;
    }
    // The media player keeps no audio format of a live channel yet.
    bool AudioFormatOf(int, int, int32_t, AudioFormat*) override { return false; }
    void Post(uint16_t type, const void* data, uint32_t length) override {
        LocalCtrlMsg_Send(m_core.ServerEnd(), type, data, length);
    }
    TalkbackSlots& Talkback() override { return *m_talkback; }
    int64_t Now() override { return rt::GetClock().Now().sec; }
    // The callback runs with the service-table mutex held, so a slow one holds up every Service
    // call. An empty callback counts as no detection data.
    bool Detection(int id, int channel, DetectionRecord* record, std::array<int, kPollSlots>* poll) override {
        if (id < 0 || id >= kServiceSlots || !m_detection || !m_core.Started()) return false;
        std::lock_guard lk(m_core.Mutex(kHostServiceLock));
        return m_detection(id, channel, record, poll);
    }

private:
    ControlCore& m_core;
    ViewSender m_send;
    std::shared_ptr<TalkbackSlots> m_talkback;
    ViewDetection m_detection;
};

// Guards g_bound, which maps the owner pointer found in a tunnel's context to the views that take
// its pictures.
std::mutex g_bindLock;
std::map<const void*, ViewControl*> g_bound;

}  // namespace

std::unique_ptr<ViewHost> MakeCoreViewHost(ControlCore& core, ViewSender send,
                                           std::shared_ptr<TalkbackSlots> talkback, ViewDetection detection) {
    if (!talkback) talkback = MakeCoreTalkbackSlots();
    return std::make_unique<CoreViewHost>(core, std::move(send), std::move(talkback), std::move(detection));
}

// Binding an owner again replaces its views; a null views pointer removes the entry.
void ViewControl_Bind(const void* owner, ViewControl* views) {
    std::lock_guard lk(g_bindLock);
    if (views)
        g_bound[owner] = views;
    else
        g_bound.erase(owner);
}

// The lock covers only the lookup, so drawing does not hold up other tunnels or a bind. Unbinding
// therefore does not wait for a delivery already under way, and the views must live until such
// deliveries are over.
void ViewControl_FrameCallback(MediaFrameTunnelContext* context, const BfcBlockHeader* header, int serverSlot,
                               uint32_t channel, int32_t viewKey, const uint8_t* data,
                               const uint32_t* length) {
    ViewControl* views = nullptr;
    {
        std::lock_guard lk(g_bindLock);
        auto it = g_bound.find(context ? context->owner : nullptr);
        if (it != g_bound.end()) views = it->second;
    }
    // Bound until the control's core has stopped its tunnel.
    if (!views) return;
    if (header && data && length) {
        // Three bytes a pixel, multiplied in 64 bits so that a large header cannot wrap round and
        // pass the length test. 704 by 576 needs 1216512 bytes.
        const uint64_t bytes = static_cast<uint64_t>(header->width) * header->height * 3;
        if (bytes == 0 || bytes > *length) return;  // not a whole picture
        views->DeliverFrame(serverSlot, channel, viewKey, header->time[0],
                            static_cast<uint16_t>(header->time[1]), data, static_cast<int>(header->width),
                            static_cast<int>(header->height));
    } else if (!header && !data) {
        // Header and data both null means the picture is to be cleared. A call with just one of
        // them is ignored.
        views->DeliverFrame(serverSlot, channel, viewKey, 0, 0, nullptr, 0, 0);
    }
}

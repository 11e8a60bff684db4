// Talk-back: the host speaks to the device behind a view's channel through
// a talk-back slot, opened at once when the channel's output format is
// known, or when a local service has answered with it.
#include "session/control/APC.h"
#include "session/control/ViewControl_Internal.h"

namespace {

// Keeps no state of its own: a slot id is the APC module's, handed through unchanged, so the id
// that OnTalkbackSlotEnded receives can be compared directly with a channel's talkSlot.
class CoreTalkbackSlots final : public TalkbackSlots {
public:
    int Open(const ServiceRecord& service, const AudioFormat& format, uint16_t port, int channel) override {
        return APC_OpenSlot(&service, format, port, static_cast<uint16_t>(channel), 0, true);
    }
    void Close(int slot) override { APC_CloseSlot(slot); }
};

}  // namespace

std::shared_ptr<TalkbackSlots> MakeCoreTalkbackSlots() {
    return std::make_shared<CoreTalkbackSlots>();
}

// Format and flag change together under the audio lock, so pcc_StartTalkback, which reads both
// under it, cannot meet the flag without its format. A service or channel that is not found is
// ignored.
void ViewControl::SetTalkbackFormat(int service, int channel, const AudioFormat& format) {
    if (Channel* ch = ChannelOf(service, channel)) {
        std::lock_guard lk(m_audioLock);
        ch->format = format;
        ch->formatKnown = true;
    }
}

void ViewControl::PostAudioPostFailure(int service, int channel) {
    const int32_t p[2] = {service, channel};
    m_host.Post(kViewRecAudioPost, p, sizeof p);
}

// Under the audio-slot lock.
// The service and channel are looked up before the lock is taken.
int ViewControl::pcc_OpenTalkbackSlot(const ViewService& v, Channel* ch, int service, int channel,
                                      const AudioFormat& format, bool pendingOnly) {
    // With pendingOnly, a state other than 1 means talk-back was switched off while the request
    // was out. That is no failure, so nothing is opened and nothing is reported.
    if (ch->talkState != 1 && pendingOnly) return 1;
    ch->talkSlot = m_host.Talkback().Open(v.record, format, v.record.port, channel);
    // Whatever negative code the open gives is stored as -1, the mark for no slot. The failure
    // record goes out only on the answer path; a direct caller gets a return value instead. State
    // 0 lets the next AudioPost try again rather than being taken as already on.
    if (ch->talkSlot < 0) {
        ch->talkSlot = -1;
        if (pendingOnly) PostAudioPostFailure(service, channel);
        ch->talkState = 0;
        return -1;
    }
    return 1;
}

long ViewControl::AudioPost(DrawCOM* object, bool start) {
    int service, channel, group;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, &group, nullptr)) return -1;
    ViewService v;
    Channel* ch = ChannelOf(service, channel, &v);
    if (!ch) return -5;
    const int requested = start ? 1 : 0;
    std::unique_lock lk(m_audioLock);
    // State 1 also covers a request still waiting for its answer, so a repeated start sends no
    // second one. A stop during that wait sets state 0, and the late answer then opens nothing.
    if (requested == ch->talkState) return 1;
    if (!requested) {
        if (ch->talkSlot >= 0) m_host.Talkback().Close(ch->talkSlot);
        ch->talkSlot = -1;
        ch->talkState = 0;
        return 1;
    }
    if (ch->talkSlot >= 0) return 1;
    return pcc_StartTalkback(v, ch, service, channel, group, lk);
}

// With the audio-slot lock held by `lk` (released while a request is out):
// opens the channel's slot with the format known, asked of a local service
// or read from the service's stream.
long ViewControl::pcc_StartTalkback(const ViewService& v, Channel* ch, int service, int channel, int group,
                                    std::unique_lock<std::mutex>& lk) {
    if (ch->formatKnown) {
        const AudioFormat format = ch->format;
        if (pcc_OpenTalkbackSlot(v, ch, service, channel, format, false) < 0) return -5;
        ch->talkState = 1;
        return 1;
    }
    if (v.local) {
        // The answer opens the slot while the state is still 1. The request
        // goes out without the audio-slot lock, which the answer takes.
        ch->talkState = 1;
        lk.unlock();
        const int sent = SendLinkCommand(kCmdTalkbackFormat, service, group, channel);
        // A result of 1 here means only that the question was sent. The outcome comes through
        // OnMediaLinkReply, and a refusal reaches the host as a record.
        if (sent == 1) return 1;
        lk.lock();
        ch->talkState = 0;
        return -5;
    }
    lk.unlock();
    AudioFormat format{};
    if (service < 0 || channel < 0 || group < 0 || !m_host.AudioFormatOf(service, channel, group, &format))
        return -5;
    lk.lock();
    // The lock was free while the format was read, so another call may have opened the slot
    // meanwhile. Opening again would overwrite its id and leave that slot with nobody to close it.
    if (ch->talkSlot >= 0) return 1;
    if (pcc_OpenTalkbackSlot(v, ch, service, channel, format, false) < 0) return -5;
    ch->talkState = 1;
    return 1;
}

void ViewControl::OnMediaLinkReply(int service, const char* text, std::size_t length) {
    const viewcmd::Reply r(text, length);
    if (!r.Valid()) return;
    const int id = r.Attr("ID", 0);
    const long result = r.Int("Result", -1);
    ViewService v;
    if (!m_host.Service(service, &v)) return;
    if (id == kCmdTalkbackFormat) {
        const long ch = r.Int("CH", 0);
        if (ch < 1 || ch > kViewChannels) return;
        Channel* c = ChannelOf(service, static_cast<int>(ch), &v);
        if (!c) return;
        std::lock_guard lk(m_audioLock);
        // A refusal withdraws only a start that is still pending; a channel already switched off
        // or already open is left as it is.
        if (result != 1) {
            if (c->talkState == 1 && c->talkSlot < 0) {
                PostAudioPostFailure(service, static_cast<int>(ch));
                c->talkState = 0;
            }
            return;
        }
        if (c->talkState != 1 || c->talkSlot >= 0) return;
        AudioFormat f{};
        f.codec = static_cast<uint32_t>(r.Int("FMT", 0));
        f.channels = static_cast<uint16_t>(r.Int("Channels", 0));
        f.sampleRate = static_cast<uint32_t>(r.Int("SampleRate", 0));
        f.blockSize = static_cast<uint16_t>(r.Int("BufferSize", 0));
        f.reserved[0] = static_cast<uint8_t>(r.Int("ByteOrder", 0));
        f.reserved[1] = static_cast<uint8_t>(r.Int("DataSign", 0));
        f.reserved[2] = static_cast<uint8_t>(r.Int("Header", 0));
        pcc_OpenTalkbackSlot(v, c, service, static_cast<int>(ch), f, true);
        return;
    }
    if (result != 1) return;
    ServiceState& st = State(service, v.generation);
    if (id == 22539) {
        std::lock_guard lk(m_lock);
        st.relinkTime = 0;
    } else if (id == 22541) {
        const long ch = r.Int("CH", 0), group = r.Int("GroupID", -1);
        if (group < 0 || ch != 65528) return;
        int tunnel;
        {
            // The tunnel id is copied and m_lock released before the host is called; the lock is
            // taken again only to record the result.
            std::lock_guard lk(m_lock);
            tunnel = st.tunnelId;
        }
        m_host.pcc_LinkMediaTunnel(service, kPlaybackTunnelChannel, tunnel);
        std::lock_guard lk(m_lock);
        st.tunnelFlag = true;
        st.relinkTime = 0;
    }
}

void ViewControl::OnTalkbackSlotEnded(int slot) {
    if (slot < 0) return;
    std::lock_guard lk(m_audioLock);
    m_host.Talkback().Close(slot);
    std::vector<std::pair<int, int>> holders;
    {
        // Lock order is the audio lock first, then m_lock; taking them the other way round
        // elsewhere could deadlock. A service entry that is null has no channels to look at.
        std::lock_guard vl(m_lock);
        for (int s = 0; s < kViewServices; ++s) {
            auto& st = m_services[static_cast<std::size_t>(s)];
            for (int c = 1; st && c <= kViewChannels; ++c)
                if (st->channels[c].talkSlot == slot) {
                    st->channels[c].talkSlot = -1;
                    st->channels[c].talkState = 0;
                    holders.emplace_back(s, c);
                }
        }
    }
    for (auto [s, c] : holders) PostAudioPostFailure(s, c);
}

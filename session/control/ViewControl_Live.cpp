// Live binding: registration of display objects, the streams they need,
// pre-connects, audio, the status bar and the event display mode; the
// relinks after a dropped link and the frame delivery.
#include <algorithm>
#include <cstdio>

#include "core/LOG.h"
#include "session/control/ViewControl_Internal.h"

namespace {

// Takes a long so that a caller's value is checked before it is narrowed to int. Channels count
// from 1, which leaves element 0 of the per-service channel array unused.
bool ValidViewChannel(long c) {
    return c >= 1 && c <= kViewChannels;
}

// The display kinds in the order a view's overlays are cleared.
constexpr int kClearOrder[kVdKinds] = {2, 1, 4, 5, 6, 0, 3, 7, 8, 10, 9, 11};

}  // namespace

// The service table gets its full size here with empty pointers; State fills an entry on its first
// use.
ViewControl::ViewControl(ViewHost& host) : m_host(host), m_services(kViewServices) {}

ViewControl::~ViewControl() {
    m_disp.Clear();
}

// Returns the record of a service for the given session. The reference stays usable after the lock
// is released, because a record is reset in place and not replaced. The caller must have checked
// the service index, and must take m_lock again before it touches the fields.
ViewControl::ServiceState& ViewControl::State(int service, uint32_t generation) {
    std::lock_guard lk(m_lock);
    auto& s = m_services[static_cast<std::size_t>(service)];
    if (!s) s = std::make_unique<ServiceState>();
    // A new session of the slot starts from a clean record, cleared in place:
    // other threads may hold its channels.
    if (s->generation != generation) {
        for (Channel& c : s->channels) c = Channel{};
        s->tunnelId = 0;
        s->tunnelFlag = false;
        s->relinkTime = 0;
        s->relinkNeeded = false;
        s->generation = generation;
    }
    return *s;
}

// Looks up a channel of a live service, or gives null for a bad index or a service the host does
// not know. State takes m_lock itself, so callers fetch the pointer first and lock afterwards:
// m_lock for most fields, m_audioLock for the talk fields. When info is given, it receives the
// host's record of the service too.
ViewControl::Channel* ViewControl::ChannelOf(int service, int channel, ViewService* info) {
    ViewService local;
    ViewService& v = info ? *info : local;
    if (service < 0 || service >= kViewServices || !m_host.Service(service, &v)) return nullptr;
    if (!ValidViewChannel(channel)) return nullptr;
    return &State(service, v.generation).channels[channel];
}

int ViewControl::Send(int service, const std::string& text, uint32_t tag) {
    return m_host.SendXml(service, text, tag);
}

int ViewControl::SendLinkCommand(int id, int service, int group, int channel) {
    return Send(service, LocalServiceCommand(id, service, group, channel), kTagMediaLink);
}

// Answers 1 for a service that is not local, as there is nothing to ask for. Callers can thus pair
// this with pcc_LinkMediaTunnel without testing the kind of service, and treat only a negative
// result as failure.
int ViewControl::pcc_RequestLocalTunnel(int service, int group, int channel) {
    ViewService v;
    if (!m_host.Service(service, &v) || !v.local) return 1;
    return SendLinkCommand(kCmdLocalTunnelOpen, service, group, channel) == 1 ? 1 : -1;
}

// A failed release gives 0 here, not -1 as the request does; the callers in these sources ignore
// it.
int ViewControl::pcc_ReleaseLocalTunnel(int service, int group, int channel) {
    ViewService v;
    if (!m_host.Service(service, &v) || !v.local) return 1;
    return SendLinkCommand(kCmdLocalTunnelRelease, service, group, channel) == 1 ? 1 : 0;
}

// A local service is told by command to start or stop its audio; for other services the host
// switches the audio on the tunnel itself.
bool ViewControl::pcc_PlayAudio(int service, int channel, int group, bool play) {
    ViewService v;
    if (!m_host.Service(service, &v)) return false;
    if (v.local)
        return SendLinkCommand(play ? kCmdLocalAudioStart : kCmdLocalAudioStop, service, group, channel) == 1;
    return play ? m_host.pcc_StartAudioPlay(service, channel, group)
                : m_host.pcc_StopAudioPlay(service, channel, group);
}

// ------------------------------------------------------------ registration

long ViewControl::RegisterDrawCOM(DrawCOM* object, long type, long channel, long service, int childView) {
    ViewService v;
    // Display objects are bound only to a service in state 9. The long arguments are checked in
    // full before they are narrowed below.
    if (!object || service < 0 || service >= kViewServices ||
        !m_host.Service(static_cast<int>(service), &v) || channel <= 0 || v.state != 9 ||
        channel > kViewChannels)
        return -1;
    // An unknown link type is refused before anything changes.
    if (type < 0 || type > 2) return -1;
    // An object shows one view at a time, so its old binding is taken down first, along with any
    // stream only that view needed. From here on, a failed registration leaves the object with no
    // view.
    if (m_disp.LocateDrawCOM(object, nullptr, nullptr, nullptr, nullptr)) UnregisterDrawCOM(object);
    const int s = static_cast<int>(service), c = static_cast<int>(channel);
    if (type == 0) return RegisterLive(object, s, c, childView);
    if (type == 1) return RegisterShared(object, s, c, childView);
    return RegisterSingle(object, s, c, childView);
}

// The first live view of a channel opens its stream and later ones share it. A waiting pre-connect
// has opened the stream already, so its entry is used up instead of linking again.
long ViewControl::RegisterLive(DrawCOM* object, int service, int channel, int childView) {
    bool consumed = false, linked = false;
    {
        std::lock_guard lk(m_preconnectLock);
        for (PreConnectEntry& e : m_preconnect)
            if (e.service == service && e.channel == channel) {
                e = PreConnectEntry{};  // its stream now serves this view
                consumed = true;
                break;
            }
    }
    // This has to be asked before SetDrawCOM, since afterwards the new view itself would make the
    // channel count as shown and no link would be opened.
    if (!consumed && !m_disp.IsChannelShown(service, channel, 0)) {
        m_host.pcc_LinkMediaTunnel(service, static_cast<uint32_t>(channel), 0);
        pcc_RequestLocalTunnel(service, 0, channel);
        linked = true;
    }
    if (m_disp.SetDrawCOM(object, service, channel, 0, childView, kVdLive) > 0) return 1;
    // Refused: the stream opened for it (or kept for the pre-connect) goes
    // again unless another view still shows the channel.
    if ((linked || consumed) && !m_disp.IsChannelShown(service, channel, 0)) {
        m_host.pcc_UnlinkMediaTunnel(service, static_cast<uint32_t>(channel), 0);
        pcc_ReleaseLocalTunnel(service, 0, channel);
    }
    return -10;
}

long ViewControl::UnregisterDrawCOM(DrawCOM* object) {
    int service = -1, channel = 0, group = 0;
    uint32_t mode = 0;
    if (!object || !m_disp.LocateDrawCOM(object, &service, &channel, &group, &mode)) return -1;
    // Only live views, group 0, have their overlays cleared, and this happens while the display
    // still holds the view.
    if (group == 0)
        for (int kind : kClearOrder) m_disp.ShowEventItem(kind, object, service, channel, nullptr);
    // The view must be gone before StopOneChannel runs, because that asks whether any view still
    // shows the channel. The call also writes service, channel and group again for the steps
    // below.
    if (m_disp.RemoveDrawCOM(object, &service, &channel, &group) != 1) return -1;
    // Finds nothing for live and shared views, so it can be called for every kind.
    FreeSinglePB(object, channel);
    StopOneChannel(service, group, channel);
    return 1;
}

// Gives back what a removed view used. A live channel is stopped only when no other view shows it,
// a channel of a granted group at once. For a negative group, one still waiting for its answer,
// nothing has been linked and nothing is done here; the answer handler releases a group nobody
// waits for any more.
void ViewControl::StopOneChannel(int service, int group, int channel) {
    if (group > 0 || (group == 0 && !m_disp.IsChannelShown(service, channel, 0))) {
        ViewService v;
        Channel* ch = ChannelOf(service, channel, &v);
        if (ch) {
            bool audioOff = false;
            {
                std::lock_guard lk(m_lock);
                // Live and playback sound of one channel have separate flags. The flag is cleared
                // under the lock, and the stop command goes out after the lock is released.
                int& flag = group > 0 ? ch->playbackAudio : ch->liveAudio;
                audioOff = flag != 0;
                flag = 0;
            }
            if (audioOff) pcc_PlayAudio(service, channel, group, false);
            std::lock_guard lk(m_audioLock);
            // A talkback slot can be held before the state turns to 1, so either one is reason
            // enough to clean up.
            if (ch->talkState != 0 || ch->talkSlot >= 0) {
                if (ch->talkSlot >= 0) m_host.Talkback().Close(ch->talkSlot);
                ch->talkSlot = -1;
                ch->talkState = 0;
            }
        }
        // A pre-connect entry for the same live channel still needs the stream, so the link stays
        // up until that entry is used, cancelled or runs out.
        bool held = false;
        if (group == 0) {
            std::lock_guard lk(m_preconnectLock);
            for (const PreConnectEntry& e : m_preconnect)
                held |= e.service == service && e.channel == channel;
        }
        if (!held) {
            m_host.pcc_UnlinkMediaTunnel(service, static_cast<uint32_t>(channel), group);
            pcc_ReleaseLocalTunnel(service, group, channel);
        }
    }
    if (group <= 0) return;
    // The channel leaves the group first; the group itself is closed only when no view uses it any
    // more.
    RemovePlaybackChannel(service, group, channel);
    if (!m_disp.IsGroupInUse(service, group)) {
        ReleasePlaybackGroup(service, group);
        std::lock_guard lk(m_lock);
        // Only the shared group resets the shared state. The group of a single playback has a
        // different number and leaves it alone.
        if (group == m_groupId) {
            m_pbService = -1;
            m_groupId = 0;
            m_ppsPlaybackState = PlayState{};
        }
    }
}

long ViewControl::LinkChannel(DrawCOM* object) {
    int channel = 0;
    return m_disp.LocateDrawCOM(object, nullptr, &channel, nullptr, nullptr) ? channel : -1;
}

// Gives 0 for live, 1 for a view in the current shared group and 2 for the rest, which includes
// views whose group has not been granted yet.
long ViewControl::LinkType(DrawCOM* object) {
    int group = 0;
    if (!m_disp.LocateDrawCOM(object, nullptr, nullptr, &group, nullptr)) return -1;
    if (group == 0) return 0;
    std::lock_guard lk(m_lock);
    return group > 0 && group == m_groupId ? 1 : 2;
}

// ------------------------------------------------------------ audio and status

long ViewControl::PlayAudio(DrawCOM* object, bool play) {
    int service, channel, group;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, &group, nullptr)) return -1;
    Channel* ch = ChannelOf(service, channel);
    if (!ch) return -5;
    {
        std::lock_guard lk(m_lock);
        // Already in the wanted state: succeeds without sending a second command.
        if ((group != 0 ? ch->playbackAudio : ch->liveAudio) == (play ? 1 : 0)) return 1;
    }
    if (!pcc_PlayAudio(service, channel, group, play)) return -5;
    // The new state is noted only after the command was accepted, so a failed call can simply be
    // repeated.
    std::lock_guard lk(m_lock);
    (group != 0 ? ch->playbackAudio : ch->liveAudio) = play ? 1 : 0;
    return 1;
}

long ViewControl::AudioPlayStatus(DrawCOM* object) {
    int service, channel;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, nullptr, nullptr)) return -1;
    Channel* ch = ChannelOf(service, channel);
    if (!ch) return -5;
    std::lock_guard lk(m_lock);
    return ch->liveAudio;
}

long ViewControl::AudioPostStatus(DrawCOM* object) {
    int service, channel;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, nullptr, nullptr)) return -1;
    Channel* ch = ChannelOf(service, channel);
    if (!ch) return -5;
    std::lock_guard lk(m_audioLock);
    return ch->talkState;
}

long ViewControl::ChannelStatus(long service, long channel) {
    Channel* ch = ChannelOf(static_cast<int>(service), static_cast<int>(channel));
    if (!ch) return -1;
    std::lock_guard lk(m_lock);
    return static_cast<long>(ch->status);
}

namespace {
// Gives for example "CH 3 - Door - [25 fps]" for live and "CH 3 - Door" for playback. The callers
// hold m_lock, as the name is passed by reference out of the channel record. A name of 63
// characters fits the buffer, and snprintf would cut anything longer.
std::string StatusText(int channel, const std::string& name, int fps, bool live) {
    char text[128];
    if (live)
        std::snprintf(text, sizeof text, "CH %d - %s - [%d fps]", channel, name.c_str(), fps);
    else
        std::snprintf(text, sizeof text, "CH %d - %s", channel, name.c_str());
    return text;
}
}  // namespace

long ViewControl::ShowStatusBar(DrawCOM* object, long enable, long type) {
    int service, channel, group;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, &group, nullptr)) return -1;
    ViewService v;
    Channel* ch = ChannelOf(service, channel, &v);
    if (!ch || v.record.address.empty()) return -5;
    std::string text;
    // The text is composed under the lock but handed to the display after it is released. When the
    // bar is switched off, the text stays empty.
    if (enable) {
        std::lock_guard lk(m_lock);
        text = StatusText(channel, ch->name, ch->fps, group == 0);
    }
    m_disp.SetStatusBar(service, channel, group != 0, object, static_cast<int>(type), enable != 0, text);
    return 1;
}

// Builds the live form of the text, with the frame rate. It takes m_lock, so callers must have let
// go of it first.
void ViewControl::RefreshStatusText(int service, int channel) {
    Channel* ch = ChannelOf(service, channel);
    if (!ch) return;
    std::string text;
    {
        std::lock_guard lk(m_lock);
        text = StatusText(channel, ch->name, ch->fps, true);
    }
    m_disp.UpdateStatusText(service, channel, text);
}

// Cuts the name to 63 bytes. The status bars are not redrawn here; they pick up the name at the
// next refresh.
void ViewControl::SetChannelName(int service, int channel, const std::string& name) {
    if (Channel* ch = ChannelOf(service, channel)) {
        std::lock_guard lk(m_lock);
        ch->name = name.substr(0, 63);
    }
}

void ViewControl::SetFrameRate(int service, int channel, int fps) {
    Channel* ch = ChannelOf(service, channel);
    if (!ch) return;
    {
        std::lock_guard lk(m_lock);
        // Only the low byte counts, so 300 is kept as 44. An unchanged rate returns early, which
        // spares the views a redraw for each repeated report.
        if (ch->fps == (fps & 0xFF)) return;
        ch->fps = fps & 0xFF;
    }
    RefreshStatusText(service, channel);
}

void ViewControl::SetChannelStatusWord(int service, int channel, uint32_t word) {
    if (Channel* ch = ChannelOf(service, channel)) {
        std::lock_guard lk(m_lock);
        ch->status = word;
    }
}

void ViewControl::SetPostAlarm(int service, int channel, int seconds) {
    if (Channel* ch = ChannelOf(service, channel)) {
        std::lock_guard lk(m_lock);
        ch->postAlarm = seconds;
    }
}

long ViewControl::EventDisplayStatus(DrawCOM* object) {
    int service, channel;
    uint32_t mode = 0;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, nullptr, &mode)) return -1;
    if (!ChannelOf(service, channel)) return -5;
    return static_cast<long>(mode);
}

long ViewControl::SetEventDisplayMode(DrawCOM* object, long mode, long param) {
    int service, channel, group;
    uint32_t current = 0;
    if (!m_disp.LocateDrawCOM(object, &service, &channel, &group, &current)) return -1;
    ViewService v;
    if (!ChannelOf(service, channel, &v) || v.record.address.empty()) return -5;
    // With param 1 the bits of mode are added, with 0 they are taken away, and any other value
    // leaves the mask as it was. A mask of 5 with mode 4 and param 0 becomes 1. The mask is
    // written and the view redrawn in each of these cases.
    if (param == 1) current |= static_cast<uint32_t>(mode);
    if (param == 0) current &= ~static_cast<uint32_t>(mode);
    m_disp.SetEventMode(service, channel, 0, object, current);
    // The view's detection items, as far as the poll has brought them.
    DetectionRecord r;
    std::array<int, kPollSlots> poll{};
    if (m_host.Detection(service, channel, &r, &poll)) {
        // Bit 16 is always set; the others follow the polled slots that hold 2. When slots 3 and 6
        // both hold 2 and slots 4 and 5 do not, the result is 16 + 8 + 4 = 28.
        int which = 16;
        if (poll[5] == 2) which |= 1;
        if (poll[4] == 2) which |= 2;
        if (poll[3] == 2 && poll[6] == 2) which |= 4;
        if (poll[3] == 2) which |= 8;
        Redraw(service, channel, which, object);
    }
    return 1;
}

// ------------------------------------------------------------ pre-connect

long ViewControl::PreConnect(long channel, long service, long timeoutSec) {
    ViewService v;
    // The timeout is checked for a negative value here, before anything is opened; zero is allowed
    // and means the longest time.
    if (service < 0 || service >= kViewServices || !m_host.Service(static_cast<int>(service), &v) ||
        !ValidViewChannel(channel) || v.state != 9 || timeoutSec < 0)
        return -1;
    const int s = static_cast<int>(service), c = static_cast<int>(channel);
    // Held until the entry is written, so that a view registering meanwhile cannot search the
    // table between the opening of the stream and its entry.
    std::lock_guard lk(m_preconnectLock);
    PreConnectEntry* free = nullptr;
    for (PreConnectEntry& e : m_preconnect)
        if (e.service < 0 && !free) free = &e;
    // A full table is found out before any stream is opened, so nothing has to be undone.
    if (!free) return -2;
    if (!m_disp.IsChannelShown(s, c, 0)) {
        // The local request goes first because it is the step that can refuse; on failure no
        // tunnel has been linked and the entry is still free.
        if (pcc_RequestLocalTunnel(s, 0, c) < 0) return -11;
        m_host.pcc_LinkMediaTunnel(s, static_cast<uint32_t>(c), 0);
    }
    // The wait is limited to 20 seconds: 5 stays 5, while 0 and 60 both become 20.
    if (timeoutSec == 0 || timeoutSec > 20) timeoutSec = 20;
    *free = {s, c, m_host.Now() + timeoutSec};
    return 1;
}

long ViewControl::CancelPreConnect(long channel, long service) {
    ViewService v;
    if (service < 0 || service >= kViewServices || !m_host.Service(static_cast<int>(service), &v) ||
        !ValidViewChannel(channel) || v.state != 9)
        return -1;
    const int s = static_cast<int>(service), c = static_cast<int>(channel);
    std::lock_guard lk(m_preconnectLock);
    PreConnectEntry* pick = nullptr;
    // A channel may have been pre-connected more than once; the entry that would run out first is
    // the one cancelled.
    for (PreConnectEntry& e : m_preconnect)
        if (e.service == s && e.channel == c && (!pick || e.expiry < pick->expiry)) pick = &e;
    if (!pick) return -1;
    *pick = PreConnectEntry{};
    // A view that shows the channel uses the same stream, so the stream is closed only when there
    // is none.
    if (!m_disp.IsChannelShown(s, c, 0)) {
        pcc_ReleaseLocalTunnel(s, 0, c);
        m_host.pcc_UnlinkMediaTunnel(s, static_cast<uint32_t>(c), 0);
    }
    return 1;
}

void ViewControl::PreConnectTimeOut(int64_t now) {
    std::lock_guard lk(m_preconnectLock);
    for (PreConnectEntry& e : m_preconnect) {
        // An entry lives through the whole second of its expiry: one that expires at 100 is
        // dropped at 101. A negative service marks a free entry.
        if (e.service < 0 || e.expiry >= now) continue;
        // The entry is copied and then cleared, so that the search below for other holders of the
        // channel cannot find the entry itself.
        const PreConnectEntry gone = e;
        e = PreConnectEntry{};
        bool again = false;  // another entry still holds the channel
        for (const PreConnectEntry& o : m_preconnect)
            again |= o.service == gone.service && o.channel == gone.channel;
        if (!again && !m_disp.IsChannelShown(gone.service, gone.channel, 0)) {
            pcc_ReleaseLocalTunnel(gone.service, 0, gone.channel);
            m_host.pcc_UnlinkMediaTunnel(gone.service, static_cast<uint32_t>(gone.channel), 0);
        }
    }
}

// ------------------------------------------------------------ link loss and relinks

void ViewControl::OnLinkLoss(int service) {
    // Takes down the links of a service whose connection dropped, but leaves the views registered,
    // so that pcc_RelinkStreams can find out from them which channels to bring back.
    ViewService v;
    if (!m_host.Service(service, &v)) return;
    if (!v.local)
        for (int c = 1; c <= kViewChannels; ++c)
            if (m_disp.IsChannelShown(service, c, 0))
                m_host.pcc_UnlinkMediaTunnel(service, static_cast<uint32_t>(c), 0);
    {
        std::lock_guard lk(m_preconnectLock);
        for (PreConnectEntry& e : m_preconnect)
            if (e.service == service) {
                // A channel that is shown belongs to the loop above; unlinking it here too would
                // do so twice.
                if (!m_disp.IsChannelShown(service, e.channel, 0))
                    m_host.pcc_UnlinkMediaTunnel(service, static_cast<uint32_t>(e.channel), 0);
                // Pre-connects do not survive the loss. Only channels with a view are linked
                // again.
                e = PreConnectEntry{};
            }
    }
    ServiceState& st = State(service, v.generation);
    int tunnel = 0;
    bool linked = false;
    {
        std::lock_guard lk(m_lock);
        tunnel = st.tunnelId;
        linked = st.tunnelFlag;
        // With no tunnel and a relink time of 0, the next pass of pcc_RelinkStreams asks for a new
        // tunnel without waiting out its ten seconds.
        st.tunnelId = 0;
        st.tunnelFlag = false;
        st.relinkTime = 0;
        st.relinkNeeded = true;
    }
    // Works on the copies taken under the lock, as the record has been cleared by now.
    if (linked) {
        LogDiscard("[VornCC] VPM_DisconnectMediaStream Srv %d, CH %d", service, int(kPlaybackTunnelChannel));
        m_host.pcc_UnlinkMediaTunnel(service, kPlaybackTunnelChannel, tunnel);
    }
}

// Meant to be called again and again with the current time. The playback tunnel comes up over
// several calls: one asks for it, the reply stores its id, and a later one links it. Live channels
// are linked again once after each loss. Returns whether anything was attempted.
bool ViewControl::pcc_RelinkStreams(int64_t now) {
    bool did = false;
    for (int i = 0; i < kViewServices; ++i) {
        ViewService v;
        if (!m_host.Service(i, &v)) break;
        // Only services of type 0 in state 9 take part; the others are passed over until their
        // state changes.
        if (v.record.address.empty() || v.type != 0 || v.state != 9) continue;
        ServiceState& st = State(i, v.generation);
        int tunnel;
        bool flag;
        int64_t relink;
        {
            std::lock_guard lk(m_lock);
            tunnel = st.tunnelId, flag = st.tunnelFlag, relink = st.relinkTime;
        }
        // At least ten full seconds lie between attempts: after one at 100, the next is made at
        // 111, not at 110.
        if (tunnel <= 0 && relink + 10 < now) {
            // The time is noted only when the command went out, so a failed send is tried again on
            // the next call.
            if (RequestMediaFrameTunnel(i) == 0) {
                std::lock_guard lk(m_lock);
                st.relinkTime = now;
            }
            did = true;
        } else if (tunnel > 0 && !flag && relink + 10 < now) {
            if (v.local) {
                pcc_RequestLocalTunnel(i, tunnel, static_cast<int>(kPlaybackTunnelChannel));
            } else {
                LogDiscard("[VornCC] connect media frame tunnel Srv %d, Group %d", i, tunnel);
                m_host.pcc_LinkMediaTunnel(i, kPlaybackTunnelChannel, tunnel);
                // This guard ends with the branch, before the one below locks the same mutex.
                std::lock_guard lk(m_lock);
                st.tunnelFlag = true;
            }
            std::lock_guard lk(m_lock);
            st.relinkTime = now;
            did = true;
        }
        // The live channels come back whether or not the recorder gives a
        // playback tunnel.
        bool relinkLive;
        {
            // Read and cleared under one lock, so a loss reported while the channels are being
            // linked sets the flag anew and leads to another pass.
            std::lock_guard lk(m_lock);
            relinkLive = st.relinkNeeded;
            st.relinkNeeded = false;
        }
        if (relinkLive) {
            for (int c = 1; c <= kViewChannels; ++c)
                if (m_disp.IsChannelShown(i, c, 0)) {
                    LogDiscard("[VornCC] reconnect live Srv %d, CH %d", i, c);
                    m_host.pcc_LinkMediaTunnel(i, static_cast<uint32_t>(c), 0);
                    pcc_RequestLocalTunnel(i, 0, c);
                }
            did = true;
        }
    }
    return did;
}

// ------------------------------------------------------------ frames

void ViewControl::DeliverFrame(int service, uint32_t channel, int32_t group, uint32_t seconds, uint16_t ms,
                               const uint8_t* picture, int width, int height) {
    // The playback tunnel's own channel number is no picture channel of a view. The range is
    // tested while the number is still unsigned, so the cast below cannot give a negative channel.
    if (channel == kPlaybackTunnelChannel || channel > static_cast<uint32_t>(kVdChannels)) return;
    const int c = static_cast<int>(channel);
    // A null picture clears the view. This comes before the service check, so views can be cleared
    // after their service has gone.
    if (!picture) {
        m_disp.DrawFrame(service, c, group, nullptr, 0, 0);
        return;
    }
    ViewService v;
    if (!m_host.Service(service, &v) || v.state != 9) return;
    // The time is set before the picture is drawn, so that it already fits the picture when that
    // appears.
    m_disp.SetFrameTime(service, c, group, seconds, ms);
    m_disp.DrawFrame(service, c, group, picture, width, height);
}

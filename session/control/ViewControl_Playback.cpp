// Playback: the shared playback group and the single playbacks, their
// commands and replies, the playback time, and the segment maps.
#include <algorithm>
#include <cstring>

#include "session/control/ViewControl_Internal.h"

using viewcmd::Compose;

namespace {

// The command ids.
constexpr int PLAYBACK_OPEN = 20481, PLAYBACK_CLOSE = 20482, PLAYBACK_SETCHANNEL = 20486,
              PLAYBACK_REMOVECHANNEL = 20487, PLAYBACK_CONTROL = 20491, DATABASE_GETCHANNELDATA = 28675,
              EVENTQUERY_GETSEGMENTS = 16390, MEDIATUNNEL_OPEN = 22529, MEDIATUNNEL_CLOSE = 22530,
              MEDIATUNNEL_GETFRAME = 28676;
// A map longer than this is not kept (a recorder asks for far fewer).
constexpr long kLargestMap = 1 << 20;
// The silence a stopped, slowed or fast-moving group may keep before its
// views are told there is no data; a paused or playing one sets its own
// settle value (0: no watch).
constexpr int kPlaybackSilenceSeconds = 10;

// Maps lie in one flat array, with a row of kViewChannels + 1 elements for each service, so
// channel 3 of service 2 is at 2 * (kViewChannels + 1) + 3. MapIndex(kViewServices, 0) is the
// first index past the last row and serves as the size of the array.
std::size_t MapIndex(long service, long channel) {
    return static_cast<std::size_t>(service * (kViewChannels + 1) + channel);
}

}  // namespace

// Gives 0 when the command went out, -2 when the host's send answered 0 or the service number is
// above 127, and -1 for everything else. Services of type 1, the cameras, are refused here; they
// are served through the callbacks in m_host.camera instead. A result of 0 says nothing about the
// answer, which comes later through OnPlaybackReply.
int ViewControl::SendServiceCommand(int service, const std::string& text) {
    ViewService v;
    if (service > 127) return -2;
    if (service < 0 || !m_host.Service(service, &v) || v.state < 4 || v.type == 1) return -1;
    const int r = Send(service, text, kTagPlayback);
    return r == 1 ? 0 : r == 0 ? -2 : -1;
}

int ViewControl::OpenPlaybackGroup(int service) {
    ViewService v;
    if (m_host.Service(service, &v) && v.type == 1)
        return m_host.camera.openPlayback && m_host.camera.openPlayback(service) == 0 ? 0 : -1;
    // The recorder's answer is expected to bring this value back; OnPlaybackReply ignores an open
    // answer whose user value is 0 or absent.
    const std::string one = "1";
    return SendServiceCommand(service, Compose(PLAYBACK_OPEN, &one, {}));
}

// Does nothing for a camera, since SendServiceCommand refuses that type.
void ViewControl::ReleasePlaybackGroup(int service, int group) {
    SendServiceCommand(service, Compose(PLAYBACK_CLOSE, nullptr, {{"GroupID", group}}));
}

// The user value ties the answer to its asker: 0 stands for the shared playback, a view number for
// a single one. A single playback sends group 0, as it has none yet, and learns its group from the
// answer.
void ViewControl::AddPlaybackChannel(int user, int service, int group, int channel) {
    ViewService v;
    if (m_host.Service(service, &v) && v.type == 1) {
        // A camera streams the group's channel at once: no answer to wait for.
        if (group > 0) m_host.pcc_LinkMediaTunnel(service, static_cast<uint32_t>(channel), group);
        return;
    }
    const std::string u = std::to_string(user);
    SendServiceCommand(service, Compose(PLAYBACK_SETCHANNEL, &u, {{"GroupID", group}, {"CH", channel}}));
}

// No answer to this command is handled, so the callers treat the channel as removed at once.
void ViewControl::RemovePlaybackChannel(int service, int group, int channel) {
    SendServiceCommand(service,
                       Compose(PLAYBACK_REMOVECHANNEL, nullptr, {{"GroupID", group}, {"CH", channel}}));
}

// Gives 1 for success and 0 for failure, the other way round from SendServiceCommand. For a
// camera, an action other than stop or pause is told apart by speed and direction: speed 8
// backwards becomes code 3, while speed 1 gives code 1 in both directions.
int ViewControl::SendPlaybackCmd(int service, int group, const PlayCmd& c) {
    ViewService v;
    if (!m_host.Service(service, &v)) return 0;
    if (v.type == 1) {
        // The camera's action code: stop 0, pause 5, play 4, slow 1, fast 2 (backwards 3).
        const int code = c.action == 0      ? 0
                         : c.action == 1    ? 5
                         : c.speed == 0     ? 4
                         : c.speed == 1     ? 1
                         : c.direction >= 0 ? 2
                                            : 3;
        return m_host.camera.controlPlayback &&
                       m_host.camera.controlPlayback(service, group, code, c.time) == 0
                   ? 1
                   : 0;
    }
    const std::string text = Compose(PLAYBACK_CONTROL, nullptr,
                                     {{"GroupID", group},
                                      {"Action", c.action},
                                      {"Direction", c.direction},
                                      {"Speed", c.speed},
                                      {"Time", c.time}});
    return SendServiceCommand(service, text) == 0 ? 1 : 0;
}

// The tunnel's id arrives with the MEDIATUNNEL_OPEN reply; pcc_RelinkStreams links it afterwards.
int ViewControl::RequestMediaFrameTunnel(int service) {
    return SendServiceCommand(service, Compose(MEDIATUNNEL_OPEN, nullptr, {}));
}

int ViewControl::ReleaseMediaFrameTunnel(int service, int tunnel) {
    SendServiceCommand(service, Compose(MEDIATUNNEL_CLOSE, nullptr, {{"TunnelID", tunnel}}));
    return 0;
}

bool ViewControl::ReleaseServiceTunnel(int service) {
    ViewService v;
    if (service < 0 || service >= kViewServices || !m_host.Service(service, &v)) return false;
    ServiceState& st = State(service, v.generation);
    int tunnel;
    bool linked;
    {
        std::lock_guard lk(m_lock);
        tunnel = st.tunnelId, linked = st.tunnelFlag;
        // Cleared together with the reading, so a second caller finds no tunnel and cannot release
        // it twice. The relink time of 0 lets pcc_RelinkStreams ask for a new one on its next
        // pass.
        st.tunnelId = 0, st.tunnelFlag = false, st.relinkTime = 0;
    }
    if (tunnel <= 0) return false;
    ReleaseMediaFrameTunnel(service, tunnel);
    if (linked) m_host.pcc_UnlinkMediaTunnel(service, kPlaybackTunnelChannel, tunnel);
    return true;
}

// ------------------------------------------------------------ registration

long ViewControl::RegisterShared(DrawCOM* object, int service, int channel, int childView) {
    // The shared group number has three states: 0 for none, -1 for asked and waiting, above 0 for
    // granted. The first view claims the service and asks for the group; views that come while it
    // waits are filed under -1, later ones join directly.
    int group;
    bool took = false;
    {
        std::lock_guard lk(m_lock);
        if (m_pbService < 0) {
            m_pbService = service;
            took = true;
        } else if (m_pbService != service) {
            // All shared views play from one service; a view of another one is refused until the
            // group has been given up.
            return -12;
        }
        group = m_groupId;
        if (group < -1) return 1;
        // Filed under the same lock that read the group number. If the answer could come in
        // between, the view would be left under -1 after AssignPlaybackGroup had already looked
        // for waiting views.
        const int view =
            m_disp.SetDrawCOM(object, service, channel, group == 0 ? -1 : group, childView, kVdPlayback);
        if (view <= 0) {
            if (took) m_pbService = -1;
            return -10;
        }
        // Marks the request as made, so that views registered from now on wait instead of asking
        // again.
        if (group == 0) m_groupId = -1;
    }
    if (group == 0 && OpenPlaybackGroup(service) != 0) {
        // Not asked: the next registration asks again.
        std::lock_guard lk(m_lock);
        if (m_groupId == -1) m_groupId = 0;
        int s, c, g;
        m_disp.RemoveDrawCOM(object, &s, &c, &g);
        // Other views may have joined the wait while the command was being sent. In that case the
        // service stays claimed, and the group they wait for is asked for with the next
        // registration.
        if (!m_disp.IsGroupInUse(service, -1)) m_pbService = -1;
        return -10;
    }
    // With the group still at -1 nothing is sent here; AssignPlaybackGroup adds the channel once
    // the number is known.
    if (group > 0) AddPlaybackChannel(0, service, group, channel);
    return 1;
}

// Gives -2 when the table is full and -10 when the display refuses the view. The view is filed
// under group -2, which keeps it apart from views that wait for the shared group under -1.
long ViewControl::RegisterSingle(DrawCOM* object, int service, int channel, int childView) {
    SinglePlayback* entry = nullptr;
    int view;
    {
        std::lock_guard lk(m_lock);
        for (SinglePlayback& e : SinglePlaybackTable)
            if (!e.key) {
                entry = &e;
                break;
            }
        // Checked before the display is touched, so a full table needs no undoing.
        if (!entry) return -2;
        view = m_disp.SetDrawCOM(object, service, channel, -2, childView, kVdPlayback);
        if (view <= 0) return -10;
        *entry = SinglePlayback{};
        entry->key = object;
        entry->service = service;
        // The view number is what the answer is matched by, so it must be in the table before the
        // request below goes out.
        entry->view = view;
        entry->channel = channel;
    }
    AddPlaybackChannel(view, service, 0, channel);
    return 1;
}

void ViewControl::FreeSinglePB(const DrawCOM* key, int channel) {
    std::lock_guard lk(m_lock);
    for (SinglePlayback& e : SinglePlaybackTable)
        if (e.key == key && e.channel == channel) {
            e = SinglePlayback{};
            return;
        }
}

// The caller must hold m_lock. A null key has to be refused, because free entries have a null key
// and would match it. The pointer stays inside the table, but its entry can be freed and given to
// another view once the lock is released.
ViewControl::SinglePlayback* ViewControl::SingleOf(const DrawCOM* key) {
    if (!key) return nullptr;
    for (SinglePlayback& e : SinglePlaybackTable)
        if (e.key == key) return &e;
    return nullptr;
}

// Called when the shared group has been granted. With two views waiting on channel 4, both take
// the group but a single PLAYBACK_SETCHANNEL goes out for the channel.
void ViewControl::AssignPlaybackGroup(int group) {
    int service;
    {
        std::lock_guard lk(m_lock);
        service = m_pbService;
    }
    if (service < 0) return;
    for (int c = 1; c <= kViewChannels; ++c) {
        // Every view of the channel that waits takes the group; the channel
        // is added once.
        bool any = false;
        while (m_disp.SetPendingPlaybackGroup(service, c, group) == 1) any = true;
        if (any) AddPlaybackChannel(0, service, group, c);
    }
}

// ------------------------------------------------------------ actions

bool ViewControl::pcc_Playback(long action, long direction, long time, PlayState& st, PlayCmd* cmd,
                               int* settle, bool* changed) {
    // Works on a copy that is written back at the end, so an unknown action leaves the caller's
    // state unchanged.
    PlayState n = st;
    // Pause and stop set the direction to 0, so the last real direction is kept apart. After
    // forward, pause and then backwards, lastDirection is still 1 while the new direction is -1,
    // and the turn is noticed.
    if (n.direction != 0) n.lastDirection = n.direction;
    const int d = direction >= 0 ? 1 : -1;
    const int t = static_cast<int>(time);
    switch (action) {
        case 0:
            // Direction 0 means no movement; speed then tells stop, 0, from pause, 1.
            // PlaybackAction relies on this. The settle value -2 makes ApplyPlaybackAction clear
            // the pictures as well.
            n.direction = 0, n.speed = 0;
            *cmd = {0, 0, 0, 0};
            *settle = -2;
            break;
        case 1:
            n.direction = 0, n.speed = 1;
            *cmd = {1, 0, 0, 0};
            *settle = 0;
            break;
        case 2:
            // Speed 0 is normal play, 1 is slow, and 2 or more is fast.
            n.direction = d, n.speed = 0;
            *cmd = {2, d, 0, t};
            *settle = 0;
            break;
        case 3:
            n.direction = d, n.speed = 1;
            *cmd = {2, d, 1, t};
            *settle = -1;
            break;
        case 4:
            // Each repeat in the same direction doubles the speed: 2, 4, 8, 16, 32, and then 2
            // again, as 64 is over the limit. A turn, or coming from another action, starts at 2.
            if (st.direction == d && st.speed >= 2) {
                n.speed = st.speed * 2;
                if (n.speed > 32) n.speed = 2;
            } else {
                n.speed = 2;
            }
            n.direction = d;
            *cmd = {2, d, n.speed, t};
            *settle = -1;
            break;
        default:
            return false;
    }
    *changed = n.direction != 0 && n.direction != n.lastDirection;
    st = n;
    return true;
}

// A settle value of 0 or more goes to the tunnel as it is, while a negative one becomes the ten
// seconds of silence. Below -1, which is stop, the picture is cleared too. The frame time is set
// to zero on a stop or a turn, because times from the old direction would mislead SharedTime.
void ViewControl::ApplyPlaybackAction(int service, int group, int channel, bool changed, int settle) {
    if (!m_disp.IsChannelShown(service, channel, group)) return;
    m_host.NotifyPlaybackAction(service, channel, group, settle < 0 ? kPlaybackSilenceSeconds : settle);
    if (settle < -1) m_disp.DrawFrame(service, channel, group, nullptr, 0, 0);
    if (settle < -1 || changed) m_disp.SetFrameTime(service, channel, group, 0, 0);
}

long ViewControl::Playback(long action, long direction, long time) {
    int group, service;
    PlayState state;
    {
        std::lock_guard lk(m_lock);
        group = m_groupId;
        service = m_pbService;
        state = m_ppsPlaybackState;
    }
    // No group has been granted yet, so there is nothing to command and the action is not kept for
    // later.
    if (group <= 0) return -40;
    ViewService v;
    if (service < 0 || !m_host.Service(service, &v)) return -2;
    if (v.state != 9) return -23;
    PlayCmd cmd;
    int settle = 0;
    bool changed = false;
    // Changes only the local copy of the state; the shared one follows after the command has been
    // sent.
    if (!pcc_Playback(action, direction, time, state, &cmd, &settle, &changed)) return -1;
    // A command that did not go out leaves the state as it was.
    if (SendPlaybackCmd(service, group, cmd) != 1) return -5;
    {
        std::lock_guard lk(m_lock);
        // The lock was open while the command was sent. If the group has been closed or replaced
        // since then, the state belongs to the old one and is dropped.
        if (m_groupId == group) m_ppsPlaybackState = state;
    }
    for (int c = 1; c <= kViewChannels; ++c) ApplyPlaybackAction(service, group, c, changed, settle);
    return 1;
}

// Sends the action stored in the entry. It works on a copy, so m_lock is not held while sending.
long ViewControl::Playback_Single_Tunnel(SinglePlayback& entry) {
    SinglePlayback e;
    {
        std::lock_guard lk(m_lock);
        e = entry;
    }
    // The group has not been granted yet. The action and time stay in the entry, and the
    // PLAYBACK_SETCHANNEL reply calls this again with the group set.
    if (e.group <= 0) return -40;
    PlayCmd cmd;
    int settle = 0;
    bool changed = false;
    PlayState state = e.state;
    if (!pcc_Playback(e.action, e.state.direction, e.time, state, &cmd, &settle, &changed)) return -5;
    if (SendPlaybackCmd(e.service, e.group, cmd) != 1) return -5;
    {
        std::lock_guard lk(m_lock);
        // The entry may have been freed or given to another object during the send, in which case
        // the state must not be written into it.
        if (entry.key == e.key) entry.state = state;
    }
    ApplyPlaybackAction(e.service, e.group, e.channel, changed, settle);
    return 1;
}

long ViewControl::Playback_Single(DrawCOM* object, long action, long direction, long time) {
    int group;
    if (!object || !m_disp.LocateDrawCOM(object, nullptr, nullptr, &group, nullptr)) return -1;
    SinglePlayback* entry;
    {
        std::lock_guard lk(m_lock);
        // Lets through a view that still waits for its group, -2, and one with a group of its own.
        // Live views, shared views and those waiting for the shared group are refused.
        if (group != -2 && (group <= 0 || group == m_groupId)) return -1;
        entry = SingleOf(object);
        if (!entry) return -1;
        // Stored before anything is sent, so that an action given while the group is pending is
        // the one played when it arrives. Of several such actions, the last one counts.
        entry->action = static_cast<int>(action);
        entry->time = static_cast<int>(time);
        entry->state.direction = direction > 0 ? 1 : direction < 0 ? -1 : 0;
    }
    return Playback_Single_Tunnel(*entry);
}

// Turns the stored direction and speed back into the action numbers pcc_Playback takes. Forward at
// speed 8 gives 4, and a pause, direction 0 with speed 1, gives 1.
long ViewControl::PlaybackAction() {
    std::lock_guard lk(m_lock);
    if (m_groupId <= 0) return 0;
    if (m_ppsPlaybackState.direction == 0) return m_ppsPlaybackState.speed == 1 ? 1 : 0;
    return m_ppsPlaybackState.speed == 0 ? 2 : m_ppsPlaybackState.speed == 1 ? 3 : 4;
}

long ViewControl::PlaybackDirection() {
    std::lock_guard lk(m_lock);
    return m_groupId > 0 ? m_ppsPlaybackState.direction : 0;
}

long ViewControl::PlaybackSpeed() {
    std::lock_guard lk(m_lock);
    // A paused group holds speed 1 only as its mark of pause, so 0 is reported whenever there is
    // no direction.
    return m_groupId > 0 && m_ppsPlaybackState.direction != 0 ? m_ppsPlaybackState.speed : 0;
}

// Gives one time for the whole group: the latest frame time of its channels when it runs forward
// or is paused, the earliest when it runs backwards. With channels at 100 and 103, that is 103
// forward and 100 backwards.
long ViewControl::SharedTime(bool milliseconds) {
    int group, service, direction;
    {
        std::lock_guard lk(m_lock);
        group = m_groupId, service = m_pbService, direction = m_ppsPlaybackState.direction;
    }
    // PlaybackAction takes m_lock itself, so the block above has to release it first. A stopped
    // group has no time.
    if (group <= 0 || PlaybackAction() == 0) return 0;
    uint32_t best = 0;
    uint16_t bestMs = 0;
    bool found = false;
    for (int c = 1; c <= kViewChannels; ++c) {
        uint32_t s = 0;
        uint16_t ms = 0;
        if (!m_disp.GetFrameTime(service, c, group, &s, &ms)) continue;
        if (direction >= 0) {
            // Milliseconds decide only between equal seconds, so both values come from the same
            // channel.
            if (s > best || (s == best && ms > bestMs)) best = s, bestMs = ms;
        } else if (s != 0 && (!found || s < best || (s == best && ms < bestMs))) {
            // Times of 0 were reset or never set and are left out. The found flag is needed
            // because best starts at 0, which no real time would be below.
            best = s, bestMs = ms, found = true;
        }
    }
    return milliseconds ? bestMs : static_cast<long>(best);
}

long ViewControl::PlaybackTimeSec() {
    return SharedTime(false);
}
long ViewControl::PlaybackTimeMSec() {
    return SharedTime(true);
}

long ViewControl::Playback_Single_Action(DrawCOM* object) {
    std::lock_guard lk(m_lock);
    SinglePlayback* e = SingleOf(object);
    // The action last asked for, which may still be waiting for its group; -1 when the object has
    // no entry.
    return e && e->channel ? e->action : -1;
}
long ViewControl::Playback_Single_Direction(DrawCOM* object) {
    std::lock_guard lk(m_lock);
    SinglePlayback* e = SingleOf(object);
    return e && e->channel ? e->state.direction : -1;
}
long ViewControl::Playback_Single_Speed(DrawCOM* object) {
    std::lock_guard lk(m_lock);
    SinglePlayback* e = SingleOf(object);
    return e && e->channel ? e->state.speed : -1;
}
long ViewControl::Playback_Single_TimeSec(DrawCOM* object) {
    uint32_t s = 0;
    return m_disp.GetPlaybackTimeOf(object, &s, nullptr) ? static_cast<long>(s) : -1;
}
long ViewControl::Playback_Single_TimeMSec(DrawCOM* object) {
    uint16_t ms = 0;
    return m_disp.GetPlaybackTimeOf(object, nullptr, &ms) ? ms : -1;
}

// ------------------------------------------------------------ segment maps

long ViewControl::RequestData(int command, long service, long channel, long begin, long end, long count) {
    ViewService v;
    if (channel < 1 || channel > kViewChannels || service < 0 || service >= kViewServices ||
        !m_host.Service(static_cast<int>(service), &v))
        return 0;
    // The answer is stored by OnPlaybackReply and fetched later with the matching RetrieveData
    // call, which must name the same begin, end and count.
    SendServiceCommand(
        static_cast<int>(service),
        Compose(command, nullptr,
                {{"CH", channel}, {"BeginTime", begin}, {"EndTime", end}, {"SegCount", count}}));
    return 1;
}

long ViewControl::Playback_RequestData(long service, long channel, long begin, long end, long count) {
    ViewService v;
    // Cameras are served by the callback because SendServiceCommand would refuse them.
    if (channel >= 1 && channel <= kViewChannels && service >= 0 && service < kViewServices &&
        m_host.Service(static_cast<int>(service), &v) && v.type == 1) {
        if (m_host.camera.segmentData)
            m_host.camera.segmentData(static_cast<int>(service), static_cast<int>(channel), begin, end,
                                      count);
        return 1;
    }
    return RequestData(DATABASE_GETCHANNELDATA, service, channel, begin, end, count);
}

// Stores a camera's map in the same table as the recorder's, so Playback_RetrieveData serves both.
// The count is the length of range, and a caller must ask with exactly that count to get the map.
void ViewControl::OnCameraSegments(int service, int channel, int64_t begin, int64_t end, int64_t first,
                                   const std::string& range) {
    if (service < 0 || service >= kViewServices || channel < 1 || channel > kViewChannels) return;
    if (range.size() > static_cast<std::size_t>(kLargestMap)) return;
    std::lock_guard lk(m_segmentLock);
    // The table is created at full size with the first map; an empty one means that no map has
    // come yet.
    if (m_recordMaps.empty()) m_recordMaps.resize(MapIndex(kViewServices, 0));
    SegmentMap& m = m_recordMaps[MapIndex(service, channel)];
    m.begin = static_cast<int32_t>(begin);
    m.end = static_cast<int32_t>(end);
    // A first time of 0 keeps the value from an earlier call.
    if (first != 0) m.first = static_cast<int32_t>(first);
    m.data.assign(range.begin(), range.end());
    // A closing zero that is not counted: a range of 3 bytes gives 4 bytes of data and a count of
    // 3.
    m.data.push_back(0);
    m.count = static_cast<int32_t>(range.size());
}

void ViewControl::OnCameraPlaybackGroup(int service, int group) {
    {
        std::lock_guard lk(m_lock);
        // Only the shared playback's service, and only while it waits for a group.
        if (m_pbService != service || m_groupId != -1) return;
        // A refusal puts the number back to 0, so the next registration asks again.
        m_groupId = group > 0 ? group : 0;
    }
    if (group > 0) AssignPlaybackGroup(group);
}
long ViewControl::Event_RequestData(long service, long channel, long begin, long end, long count) {
    return RequestData(EVENTQUERY_GETSEGMENTS, service, channel, begin, end, count);
}

long ViewControl::RetrieveData(std::vector<SegmentMap>& maps, long service, long channel, long begin,
                               long end, long count, long* firstTime, unsigned char* out,
                               std::size_t outSize) {
    if (channel < 1 || channel > kViewChannels || service < 0 || service >= kViewServices || count < 0 ||
        !out)
        return 0;
    std::lock_guard lk(m_segmentLock);
    if (maps.empty()) return 0;
    const SegmentMap& m = maps[MapIndex(service, channel)];
    // Gives data only for exactly the request it belongs to. A newer answer for the channel
    // overwrites the old map, and a dropped map has no data; in both cases the caller gets 0 and
    // has to ask again.
    if (m.begin != begin || m.end != end || m.count != count || m.data.empty()) return 0;
    // At most what the caller's buffer holds, and what the map holds.
    const std::size_t n = std::min({static_cast<std::size_t>(count), outSize, m.data.size()});
    std::memcpy(out, m.data.data(), n);
    if (firstTime) *firstTime = m.first;
    return 1;
}

long ViewControl::Playback_RetrieveData(long service, long channel, long begin, long end, long count,
                                        long* firstTime, unsigned char* out, std::size_t outSize) {
    return RetrieveData(m_recordMaps, service, channel, begin, end, count, firstTime, out, outSize);
}
long ViewControl::Event_RetrieveData(long service, long channel, long begin, long end, long count,
                                     unsigned char* out, std::size_t outSize) {
    return RetrieveData(m_eventMaps, service, channel, begin, end, count, nullptr, out, outSize);
}

// ------------------------------------------------------------ replies (tag 512)

void ViewControl::OnPlaybackReply(int service, const char* text, std::size_t length) {
    const viewcmd::Reply r(text, length);
    if (!r.Valid() || service < 0 || service >= kViewServices) return;
    const int id = r.Attr("ID", 0), ret = r.Attr("RET", -1);
    ViewService v;
    if (!m_host.Service(service, &v)) return;
    switch (id) {
        case DATABASE_GETCHANNELDATA:
        case EVENTQUERY_GETSEGMENTS: {
            const long ch = r.Int("CH", 0);
            if (ch < 1 || ch > kViewChannels) return;
            // A negative count is treated as 0, so the size computed below cannot wrap.
            long count = std::max(0L, r.Int("SegCount", 0));
            std::lock_guard lk(m_segmentLock);
            auto& maps = id == DATABASE_GETCHANNELDATA ? m_recordMaps : m_eventMaps;
            if (maps.empty()) maps.resize(MapIndex(kViewServices, 0));
            SegmentMap& m = maps[MapIndex(service, ch)];
            if (count > kLargestMap) {
                m = SegmentMap{};  // dropped, as a map that could not be held
                return;
            }
            m.begin = static_cast<int32_t>(r.Int("BeginTime", 0));
            m.end = static_cast<int32_t>(r.Int("EndTime", 0));
            // Event answers carry no first time, so the beginning of the range is used.
            m.first = id == DATABASE_GETCHANNELDATA ? static_cast<int32_t>(r.Int("FirstTime", 0)) : m.begin;
            const std::string seg = r.Text("SegData");
            // Filled with zeros first, so short data is padded and long data is cut. A count of 10
            // with 6 bytes of SegData gives those 6 bytes followed by 5 zeros, the last of which
            // is not counted.
            m.data.assign(static_cast<std::size_t>(count) + 1, 0);
            std::memcpy(m.data.data(), seg.data(),
                        std::min<std::size_t>(seg.size(), static_cast<std::size_t>(count)));
            m.count = static_cast<int32_t>(count);
            return;
        }
        case PLAYBACK_OPEN: {
            const long user = r.Int("UserData", 0), group = r.Int("GroupID", 0);
            if (user == 0) return;
            int oldGroup, shared;
            {
                std::lock_guard lk(m_lock);
                oldGroup = m_groupId, shared = m_pbService;
            }
            // The answer is the shared playback's only when it comes from its service.
            if (shared != service) return;
            // A new group replaces the old one: its views are removed and each of their channels
            // is stopped before the new number is stored.
            if (oldGroup > 0)
                for (int c = 1; c <= kViewChannels; ++c)
                    if (m_disp.RemovePlaybackViewByGroup(shared, c, oldGroup) == 1)
                        StopOneChannel(shared, oldGroup, c);
            {
                std::lock_guard lk(m_lock);
                // Stopping the last channel above may have closed the old group and set the
                // service to -1, so it is put back here.
                m_pbService = shared;
                m_groupId = group > 0 ? static_cast<int>(group) : 0;
            }
            if (group <= 0) {
                // Refused: the waiting views ask again with the next registration.
                return;
            }
            AssignPlaybackGroup(static_cast<int>(group));
            // The views may have been unregistered while the answer was on its way.
            // AssignPlaybackGroup then moved nobody, and the group is closed again.
            if (!m_disp.IsGroupInUse(shared, static_cast<int>(group))) {
                // Every view that waited is gone: the group is not kept.
                ReleasePlaybackGroup(shared, static_cast<int>(group));
                std::lock_guard lk(m_lock);
                // Reset only if the number is still this one, as the lock was open in between.
                if (m_groupId == group) m_pbService = -1, m_groupId = 0, m_ppsPlaybackState = PlayState{};
            }
            return;
        }
        case PLAYBACK_SETCHANNEL: {
            // The user value falls back to -1, so a missing one is not taken for 0, the shared
            // playback.
            const long user = r.Int("UserData", -1), group = r.Int("GroupID", 0), ch = r.Int("CH", 0);
            if (group <= 0) return;
            // An answer that names a group but no asker or no channel cannot be given to any view,
            // so the group is closed.
            if (user < 0 || ch <= 0) {
                ReleasePlaybackGroup(service, static_cast<int>(group));
                return;
            }
            SinglePlayback* replay = nullptr;
            if (user > 0) {
                bool known = false;
                {
                    std::lock_guard lk(m_lock);
                    // View number, service and channel must all match, so a late answer for a view
                    // that has since moved to another channel is not accepted.
                    for (SinglePlayback& e : SinglePlaybackTable)
                        if (e.key && e.view == user && e.service == service && e.channel == ch) {
                            known = true;
                            // Only the first answer stores the group and sets off the waiting
                            // action.
                            if (e.group <= 0) {
                                e.group = static_cast<int>(group);
                                replay = &e;
                            }
                            break;
                        }
                }
                // Its view left before the answer: the group is not kept.
                if (!known) {
                    ReleasePlaybackGroup(service, static_cast<int>(group));
                    return;
                }
                // The display must know the group before the replay, because ApplyPlaybackAction
                // passes over a channel that is not shown under that group.
                m_disp.SetSinglePlaybackGroup(service, static_cast<int>(ch), static_cast<int>(user),
                                              static_cast<int>(group));
            }
            // Runs after the lock is released, since it takes m_lock itself.
            if (replay) Playback_Single_Tunnel(*replay);
            // Shared and single playback both end here: with the channel in its group, its stream
            // is opened. For a service that is not local, the first call does nothing.
            pcc_RequestLocalTunnel(service, static_cast<int>(group), static_cast<int>(ch));
            m_host.pcc_LinkMediaTunnel(service, static_cast<uint32_t>(ch), static_cast<int32_t>(group));
            return;
        }
        case MEDIATUNNEL_OPEN: {
            const long tunnel = r.Int("TunnelID", 0);
            ServiceState& st = State(service, v.generation);
            std::lock_guard lk(m_lock);
            if (tunnel > 0) {
                // Only the id is stored here. The relink time of 0 makes the next pass of
                // pcc_RelinkStreams link the tunnel without a wait.
                st.tunnelId = static_cast<int>(tunnel);
                st.relinkTime = 0;
            } else if (ret == 1001) {
                // Shortens the wait from ten seconds to two. A request made at 100 now counts as
                // made at 92, so the next one goes out at 103 instead of 111.
                st.relinkTime -= 8;
            }
            return;
        }
        case MEDIATUNNEL_GETFRAME:
            if (ret == 1001) ReleaseServiceTunnel(service);  // the recorder lost it
            return;
        default:
            return;
    }
}

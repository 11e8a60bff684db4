/*
 * Sends host commands to a camera as camera-control requests and turns the answers into XML
 * records for the host. An issuing method queues a PendingCommand on the slot, sends the request
 * with that entry's serial as its mark, and takes the entry back when the send fails. The reply
 * arrives in OnCameraReply, which finds the translator by camera, does its blocking requests
 * unlocked, then answers and erases the entry under the service-table lock. The camera map and the
 * reply buffers are shared by all translators, each with its own lock. Where locks nest, the
 * service-table lock is taken first.
 */
#include "session/control/CameraTranslator.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "session/control/CameraTexts.h"
#include "session/control/CommandIds.h"
#include "session/control/QvLock.h"

namespace {

// With kSearchBufferPerChannel this also limits a search buffer to 16 * 1024 = 16384 bytes.
constexpr int kMaxListedChannels = 16;
constexpr int kSearchBufferPerChannel = 1024;
constexpr int kStatusBufferSize = 13312;
constexpr int kSmallBufferSize = 1024;
// Kept as text because Response converts its status with std::stoul, which throws on anything that
// does not start with a number.
constexpr const char* kFailed = "1001";

// ---------------------------------------------------------------- camera map

struct MapEntry {
    // Not owned. Detach takes a translator's entries out before the object goes, so a pointer
    // found under the map lock is still alive.
    CZelmCmdTranslater* translator = nullptr;
    int slot = -1;
    // Copied from the slot when the camera is added. A reply compares it again after its unlocked
    // work, which reveals a camera pointer that has come to stand for a later session.
    uint32_t generation = 0;
};

CQvCriticalSection& CameraMapLock() {
    static CQvCriticalSection lock;
    return lock;
}
// The reference carries no protection of its own: hold CameraMapLock for as long as the map or an
// iterator into it is used.
std::map<CameraRecord*, MapEntry>& CameraMap() {
    static std::map<CameraRecord*, MapEntry> map;
    return map;
}

// ---------------------------------------------------------------- reply buffers
// The buffers camera control writes a whole answer into. They live until the
// request's final answer came (the engine writes into them until then), even
// when the service or its translator went meanwhile.

std::mutex g_bufferLock;
// Keyed by the bare pointer the request carries, so a reply can read and free its buffer without
// knowing which translator made it.
std::map<const char*, std::unique_ptr<char[]>> g_buffers;

char* NewBuffer(int size) {
    // One zeroed byte more than the size handed to camera control, so an answer that fills the
    // whole size still ends in a zero.
    auto b = std::make_unique<char[]>(static_cast<std::size_t>(size) + 1);
    std::memset(b.get(), 0, static_cast<std::size_t>(size) + 1);
    // Taken before the move, which leaves `b` empty.
    char* p = b.get();
    std::lock_guard lk(g_bufferLock);
    g_buffers[p] = std::move(b);
    return p;
}
// Null and unknown pointers are ignored, so error paths and replies without a buffer can call this
// without asking first.
void FreeBuffer(const char* p) {
    if (!p) return;
    std::lock_guard lk(g_bufferLock);
    g_buffers.erase(p);
}
// The answer in a request's buffer, bounded by the bytes kept.
std::string BufferText(const CamRequest* r) {
    const char* p = r ? r->group.replyBuffer : nullptr;
    if (!p) return {};
    // The lock is held through the copy, so the buffer cannot be freed halfway. A pointer that is
    // no longer in the map, or never was, reads as an empty answer.
    std::lock_guard lk(g_bufferLock);
    if (!g_buffers.count(p)) return {};
    const int n = r->group.replySize;
    return std::string(p, strnlen(p, n > 0 ? static_cast<std::size_t>(n) : 0));
}

PendingCommand Entry(uint32_t id, int value = 0) {
    PendingCommand e;
    e.commandId = id;
    e.value = value;
    return e;
}

// The function handed to camera control for its callbacks. `extra` is the mark by which
// OnCameraReply finds the waiting command.
void OnReply(int status, CamRequest* request, CameraRecord* camera, int type, int extra) {
    CZelmCmdTranslater::OnCameraReply(status, request, camera, type, extra);
}

// ---------------------------------------------------------------- composing

struct Response {
    // One answer being built: the constructor writes the command's id, user data and status, the
    // handler appends elements below Top, and Text prints the whole. When the composer fails, Text
    // is empty and PostReply then sends nothing.
    XmluComposer c;
    bool ok = false;
    Response(const PendingCommand& front, const char* ret) {
        ok = XMLU_StartComposer(&c) && XMLU_StartResponse(&c, {front.commandId, front.userData},
                                                          static_cast<uint32_t>(std::stoul(ret)));
    }
    // Nodes taken from Top live in this document and must not be used after it.
    ~Response() { XMLU_ReleaseDoc(&c.pool); }
    pugi::xml_node Top() const { return pugi::xml_node(c.top); }
    std::string Text() const { return ok ? XMLU_Print(&c) : std::string(); }
};

void AddText(pugi::xml_node n, const char* name, const std::string& text) {
    n.append_child(name).text().set(text.c_str());
}
void AddInt(pugi::xml_node n, const char* name, long long v) {
    n.append_child(name).text().set(std::to_string(v).c_str());
}

// Keeps the host's order and its duplicates; items beyond `limit` are dropped without an error.
std::vector<int> ChannelList(pugi::xml_node cmd, int limit) {
    std::vector<int> out;
    for (pugi::xml_node c : cmd.child("Param").child("CHList").children("CH")) {
        if (static_cast<int>(out.size()) >= limit) break;
        out.push_back(XMLU_ToInt(c.child_value()));
    }
    return out;
}

// `present` tells a missing element from one that holds the fallback value. PTZ commands need
// this, since 0 is a usable Direction.
int ParamInt(pugi::xml_node cmd, const char* name, int fallback, bool* present = nullptr) {
    pugi::xml_node c = cmd.child("Param").child(name);
    if (present) *present = static_cast<bool>(c);
    return c ? XMLU_ToInt(c.child_value()) : fallback;
}
std::string ParamText(pugi::xml_node cmd, const char* name, std::size_t size) {
    std::string t = cmd.child("Param").child(name).child_value();
    // `size` counts a terminating zero as well: with 8, at most 7 characters are kept and
    // "position" becomes "positio".
    if (t.size() > size - 1) t.resize(size - 1);
    return t;
}

// A request the translator builds itself, sent asynchronously.
int SendOwn(CameraRecord* camera, int type, int group, int video, int extra) {
    CamRequest* r = CAMCTRL_NewTypedRequest(type);
    if (!r) return -2;
    r->extra = extra;
    // 0 means that the request concerns no single channel, and the request's own videoId is left
    // alone.
    if (video > 0) r->group.videoId = video;
    const int rc = CAMCTRL_SendRequestAsync(camera, r, group, 0);
    // Only a refused request is freed here; an accepted one is still needed when the reply comes.
    if (rc != 0) CAMCTRL_FreeRequest(r);
    return rc;
}

// Blocking request of one channel's information.
bool AskChannelInfo(CameraRecord* camera, int channel, CamChannelInfo* info) {
    // Waits for the camera, so it must not run under the service-table lock; OnCameraReply calls
    // it before taking that lock.
    CamRequest* r = CAMCTRL_NewTypedRequest(kCamTypeChannel);
    if (!r) return false;
    r->group.videoId = channel;
    const bool ok =
        CAMCTRL_SendRequestSync(camera, r, kGroupChannel, 0) == 0 && CAMCTRL_ParseChannelInfo(r, info) == 0;
    CAMCTRL_FreeRequest(r);
    return ok;
}

}  // namespace

// ------------------------------------------------------------------ life

CZelmCmdTranslater::~CZelmCmdTranslater() {
    Detach();
}

// Must not be called with the service-table lock held: a reply counted in m_busy may still need
// that lock, and the wait at the end would never finish.
void CZelmCmdTranslater::Detach() {
    {
        CQvAutoLock m(&CameraMapLock());
        // The entries go before the wait. Replies raise m_busy only after finding an entry, so
        // from here on the count can only fall unless a camera is added again.
        for (auto it = CameraMap().begin(); it != CameraMap().end();)
            it = it->second.translator == this ? CameraMap().erase(it) : std::next(it);
    }
    // A reply that found this translator before its entries went is let
    // finish; it holds no lock this thread holds.
    while (m_busy.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The type is not known on return. State 2 lasts until the brand reply, where HandleInit sets the
// type and state 3.
int CZelmCmdTranslater::DetermineServiceType(int slot, int timeoutSec) {
    if (!m_host || slot < 0 || slot >= kServiceSlots) return -1;
    CQvPJMutex table(&m_host->ServiceTableLock());
    CQvAutoLock tl(&table);
    // Held from before the camera exists until it is in the map. A reply arriving at once on
    // another thread waits at its lookup instead of finding no entry and being dropped; the
    // service-table lock likewise keeps state 3 from being overwritten by state 2.
    CQvAutoLock ml(&CameraMapLock());
    ServiceSlot& s = m_host->CameraSlot(slot);
    CameraRecord* camera = CAMCTRL_AddCamera(s.record.address, s.record.port, s.record.user,
                                             s.record.password, 0, OnReply, OnReply, timeoutSec);
    if (!camera) {
        // IssueHostCommand refuses a slot whose address is empty.
        s.record.address.clear();
        return -1;
    }
    s.camera = camera;
    s.cameraRefused = false;
    // Entries still waiting belong to an earlier camera of this slot.
    m_pending[static_cast<std::size_t>(slot)].clear();
    CameraMap()[camera] = {this, slot, s.generation};
    s.state = 2;
    return 0;
}

int CZelmCmdTranslater::ReleaseCamera(int slot) {
    if (!m_host || slot < 0 || slot >= kServiceSlots) return 0;
    CQvPJMutex table(&m_host->ServiceTableLock());
    CQvAutoLock tl(&table);
    ServiceSlot& s = m_host->CameraSlot(slot);
    m_pending[static_cast<std::size_t>(slot)].clear();
    if (!s.camera) return 0;
    {
        CQvAutoLock ml(&CameraMapLock());
        // Taken out of the map before the camera is released, so a reply that comes late finds no
        // entry and merely frees its buffer.
        CameraMap().erase(s.camera);
    }
    CAMCTRL_ReleaseCamera(s.camera);
    s.camera = nullptr;
    return 0;
}

std::size_t CZelmCmdTranslater::PendingCount(int slot) {
    if (!m_host || slot < 0 || slot >= kServiceSlots) return 0;
    std::lock_guard lk(m_host->ServiceTableLock());
    return m_pending[static_cast<std::size_t>(slot)].size();
}

// The caller must hold the service-table lock from here until its request is sent. m_mark is
// shared by all slots and names only the entry pushed last, and a reply cannot search the list
// before the lock is released.
int CZelmCmdTranslater::Push(int slot, PendingCommand entry) {
    auto& q = m_pending[static_cast<std::size_t>(slot)];
    // Nothing is queued when the list is full. Callers pass the -2 on before they make a buffer or
    // send anything.
    if (q.size() >= kCameraPendingMax) return -2;
    if (entry.userData.size() > 31) entry.userData.resize(31);
    // The mark travels with the camera request and names this entry in its
    // reply: a camera's requests may complete out of order.
    if (++m_serial > 0x7FFFFFFF) m_serial = 1;
    // The serial stays in 1..2147483647 and then starts again at 1: it has to fit an int, and a
    // mark of 0 matches no entry in OnCameraReply.
    entry.serial = m_serial;
    m_mark = static_cast<int>(m_serial);
    q.push_back(std::move(entry));
    return 0;
}

// Undoes the Push just made. The last entry is that one only if the service-table lock has been
// held since.
void CZelmCmdTranslater::PopBack(int slot) {
    auto& q = m_pending[static_cast<std::size_t>(slot)];
    if (!q.empty()) q.pop_back();
}

// ------------------------------------------------------------------ issuing

int CZelmCmdTranslater::TranslateRequest(std::size_t length, int slot, const char* text) {
    if (!m_host) return -1;
    XmluParser p;
    if (!text || XMLU_StartParser(&p, strnlen(text, length), text) != 1) {
        // The pool is released after a failed start too.
        XMLU_ReleaseDoc(&p.pool);
        return -1;
    }
    int id = 0;
    int rc = -1;
    if (XMLU_ParseCommand(&p, &id)) rc = IssueHostCommand(slot, id, p.userData, p);
    // Released only after the command was issued, because IssueHostCommand reads its parameters
    // from this document.
    XMLU_ReleaseDoc(&p.pool);
    return rc;
}

// Returns 0 once the request is sent, -4 for a PTZ command without Direction, -3 for an id not in
// the list, -2 when too many commands wait, and -1 for a bad slot, a missing camera or a refused
// request. After a non-zero result neither entry nor buffer of this call remains. Answers come
// later, through PostReply.
int CZelmCmdTranslater::IssueHostCommand(int slot, int id, const std::string& userData, XmluParser& p) {
    const pugi::xml_node cmd(p.top);
    const bool ptz = id >= 12289 && id <= 12293;
    int ch = 0, direction = 0, speed = 1, x = -1, y = -1;
    std::string target;
    if (ptz) {
        bool has = false;
        direction = ParamInt(cmd, "Direction", 0, &has);
        if (!has) return -4;
        target = ParamText(cmd, "Target", 8);
        x = ParamInt(cmd, "ImageSizeX", -1);
        y = ParamInt(cmd, "ImageSizeY", -1);
        ch = static_cast<int16_t>(ParamInt(cmd, "CH", 0));
        speed = ParamInt(cmd, "Speed", 1);
    }
    static const int kSupported[] = {SYSTEM_GETSERVICEINFO,
                                     4101,
                                     12289,
                                     12290,
                                     12291,
                                     12292,
                                     12293,
                                     12294,
                                     12295,
                                     12296,
                                     EVENTQUERY_LIST,
                                     CONFIG_GETCHANNELLIST,
                                     24578,
                                     SYSTEM_GETDEVICEINFO};
    // Checked before anything is queued. An id added to the list also needs a case in the switch
    // below; without one rc stays -1 and the command fails.
    if (std::find(std::begin(kSupported), std::end(kSupported), id) == std::end(kSupported)) return -3;

    if (slot < 0 || slot >= kServiceSlots) return -1;
    CQvPJMutex table(&m_host->ServiceTableLock());
    // Held until the return, so a reply cannot look for its entry before it is settled whether the
    // entry stays or is taken back.
    CQvAutoLock tl(&table);
    ServiceSlot& s = m_host->CameraSlot(slot);
    CameraRecord* camera = s.camera;
    if (!s.used || s.record.address.empty() || !camera) return -1;

    PendingCommand entry;
    entry.commandId = static_cast<uint32_t>(id);
    entry.userData = userData;
    char* buffer = nullptr;
    std::vector<int> channels;
    if (id == EVENTQUERY_LIST) {
        // Not sent to the camera: HandleReply uses it to limit the events it reads from the
        // answer.
        entry.value = ParamInt(cmd, "Count", 10);
        channels = ChannelList(cmd, kMaxListedChannels);
    }
    if (id == CONFIG_GETCHANNELLIST) {
        channels = ChannelList(cmd, kMaxListedChannels);
        // A missing CHList means channels 1 to 16. One that is present but holds no CH leaves the
        // list empty, and the command fails with -1.
        if (!cmd.child("Param").child("CHList"))
            for (int c = 1; c <= kMaxListedChannels; ++c) channels.push_back(c);
        // The request itself names the first channel; the others wait in the entry and are asked
        // one by one in OnCameraReply. For 3, 5, 6 the request names 3 and the entry keeps 5 and
        // 6.
        if (!channels.empty()) entry.channels.assign(channels.begin() + 1, channels.end());
    }
    // Has to come before the send, since it sets the m_mark that the requests below carry.
    if (const int rc = Push(slot, entry); rc != 0) return rc;

    int rc = -1;
    switch (id) {
        case SYSTEM_GETSERVICEINFO:
            rc = CAMCTRL_GetSystemInfo(camera, m_mark);
            break;
        case 4101:
            rc = CAMCTRL_GetPresetList(camera, ParamInt(cmd, "CH", 0), m_mark);
            break;
        case 12289:
            rc = CAMCTRL_PtzMove(camera, ch, direction, speed, target.c_str(), x, y, m_mark);
            break;
        case 12290:
            rc = CAMCTRL_PtzZoom(camera, ch, direction, speed, target.c_str(), x, y, m_mark);
            break;
        case 12291:
        case 12292: {
            const bool focus = id == 12291;
            // Directions up to 1 go out with the speed, 2 selects the automatic call, which takes
            // none.
            if (direction <= 1)
                rc = focus ? CAMCTRL_PtzFocus(camera, ch, direction, speed, m_mark)
                           : CAMCTRL_PtzIris(camera, ch, direction, speed, m_mark);
            else if (direction == 2)
                rc = focus ? CAMCTRL_PtzFocusAuto(camera, ch, m_mark)
                           : CAMCTRL_PtzIrisAuto(camera, ch, m_mark);
            break;  // above 2: refused
        }
        case 12293:
            rc = CAMCTRL_PtzAutoPan(camera, ch, direction, speed, m_mark);
            break;
        case 12294:
            rc = CAMCTRL_GotoPreset(camera, ParamInt(cmd, "Preset", -1), ParamInt(cmd, "Speed", 5),
                                    ParamInt(cmd, "CH", -1), m_mark);
            break;
        case 12295:
            rc = CAMCTRL_PresetSequence(camera, 1, ParamInt(cmd, "Time", 5), m_mark);
            break;
        case 12296:
            rc = CAMCTRL_PresetSequence(camera, 0, ParamInt(cmd, "CH", -1), m_mark);
            break;
        case EVENTQUERY_LIST: {
            if (channels.empty()) break;
            // Room grows with the list: three channels get 3072 bytes.
            const int size = static_cast<int>(channels.size()) * kSearchBufferPerChannel;
            buffer = NewBuffer(size);
            rc = CAMCTRL_SearchEvent(camera, channels.data(), static_cast<int>(channels.size()),
                                     ParamInt(cmd, "Time", 0), buffer, size, m_mark);
            break;
        }
        case CONFIG_GETCHANNELLIST:
            if (!channels.empty())
                rc = SendOwn(camera, kCamTypeChannel, kGroupChannel, channels.front(), m_mark);
            break;
        case 24578:
            buffer = NewBuffer(kStatusBufferSize);
            rc = CAMCTRL_GetCameraStatus(camera, buffer, kStatusBufferSize, m_mark);
            break;
        case SYSTEM_GETDEVICEINFO:
            rc = SendOwn(camera, kCamTypeCapability, kGroupCapability, 0, m_mark);
            break;
    }
    // A refused request is treated as one that gets no reply, so entry and buffer are taken back
    // here. After a successful send both are left to OnCameraReply, which erases the one and frees
    // the other.
    if (rc != 0) {
        PopBack(slot);
        FreeBuffer(buffer);
        return -1;
    }
    return 0;
}

// The playback user id does not come back from this call. It reaches the host through
// OnCameraPlaybackGroup, with group 0 when the camera's request failed.
int CZelmCmdTranslater::OpenPlayback(int slot) {
    if (!m_host || slot < 0 || slot >= kServiceSlots) return -1;
    std::lock_guard lk(m_host->ServiceTableLock());
    ServiceSlot& s = m_host->CameraSlot(slot);
    if (!s.camera) return -1;
    if (const int rc = Push(slot, Entry(20481)); rc != 0) return rc;
    if (CAMCTRL_GetPlaybackUserID(s.camera, m_mark) != 0) {
        PopBack(slot);
        return -1;
    }
    return 0;
}

int CZelmCmdTranslater::ControlPlayback(int group, int action, int time, int slot) {
    if (!m_host || slot < 0 || slot >= kServiceSlots) return -1;
    std::lock_guard lk(m_host->ServiceTableLock());
    ServiceSlot& s = m_host->CameraSlot(slot);
    if (!s.camera) return -1;
    if (const int rc = Push(slot, Entry(20491)); rc != 0) return rc;
    // Camera control needs a place for its answer, but the text is not read: the reply has nothing
    // to post and only frees the buffer.
    char* buffer = NewBuffer(kSmallBufferSize);
    if (CAMCTRL_SetPlaybackCtrl(s.camera, group, action, time, buffer, kSmallBufferSize, m_mark) != 0) {
        PopBack(slot);
        FreeBuffer(buffer);
        return -1;
    }
    return 0;
}

// The result goes to OnCameraSegments and not into a host record. A failed search, or a first line
// without range text, makes no such call.
int CZelmCmdTranslater::RequestSegmentData(int channel, int64_t begin, int64_t end, int segments, int slot) {
    if (!m_host || slot < 0 || slot >= kServiceSlots || channel < 1 || channel > 64) return -1;
    std::lock_guard lk(m_host->ServiceTableLock());
    ServiceSlot& s = m_host->CameraSlot(slot);
    if (!s.camera) return -1;
    // Shares its reply type with the backup search. The command id, here 28675 and there 28677,
    // tells OnCameraReply which of the two was answered.
    if (const int rc = Push(slot, Entry(28675)); rc != 0) return rc;
    char* buffer = NewBuffer(kSmallBufferSize);
    if (CAMCTRL_SearchByTime(s.camera, CameraTimeText(begin).c_str(), CameraTimeText(end).c_str(), false,
                             &channel, 1, segments, buffer, kSmallBufferSize, m_mark) != 0) {
        PopBack(slot);
        FreeBuffer(buffer);
        return -1;
    }
    return 0;
}

int CZelmCmdTranslater::RequestBackupRange(int slot, const char* text, std::size_t length, int avi) {
    if (!m_host || slot < 0 || slot >= kServiceSlots || !text) return -1;
    XmluParser p;
    if (XMLU_StartParser(&p, strnlen(text, length), text) != 1) {
        XMLU_ReleaseDoc(&p.pool);
        return -1;
    }
    const pugi::xml_node cmd(p.top);
    // `avi` waits in the entry's value and returns to the host as the AVI attribute of each listed
    // channel.
    PendingCommand entry = Entry(28677, avi);
    entry.userData = std::string(cmd.child("UserData").child_value()).substr(0, 31);
    std::vector<int> channels = ChannelList(cmd, kMaxListedChannels);
    // User data and channels were copied out above; the command node must not be used from here
    // on.
    XMLU_ReleaseDoc(&p.pool);
    if (channels.empty()) return -1;
    std::lock_guard lk(m_host->ServiceTableLock());
    ServiceSlot& s = m_host->CameraSlot(slot);
    if (!s.camera) return -1;
    if (const int rc = Push(slot, entry); rc != 0) return rc;
    const int size = static_cast<int>(channels.size()) * kSearchBufferPerChannel;
    char* buffer = NewBuffer(size);
    // Begin and end both go out as "0", with one segment asked for. Of each line that comes back,
    // HandleReply uses only the channel and the end time.
    if (CAMCTRL_SearchByTime(s.camera, "0", "0", false, channels.data(), static_cast<int>(channels.size()), 1,
                             buffer, size, m_mark) != 0) {
        PopBack(slot);
        FreeBuffer(buffer);
        return -1;
    }
    return 0;
}

// `entry` travels as the value of the waiting command and comes back in OnCameraPicture together
// with the path of the picture, so the host can match the two.
int CZelmCmdTranslater::RequestRecordedPicture(int channel, int time, const std::string& file, int entry,
                                               int slot) {
    if (!m_host || slot < 0 || slot >= kServiceSlots) return -1;
    std::lock_guard lk(m_host->ServiceTableLock());
    ServiceSlot& s = m_host->CameraSlot(slot);
    if (!s.camera) return -1;
    if (const int rc = Push(slot, Entry(28679, entry)); rc != 0) return rc;
    if (CAMCTRL_GetDBImage(s.camera, file.c_str(), channel, time, m_mark) != 0) {
        PopBack(slot);
        return -1;
    }
    return 0;
}

// ------------------------------------------------------------------ replies

void CZelmCmdTranslater::OnCameraReply(int status, CamRequest* request, CameraRecord* camera, int type,
                                       int mark) {
    MapEntry e;
    {
        CQvAutoLock ml(&CameraMapLock());
        auto it = CameraMap().find(camera);
        if (it == CameraMap().end()) {
            // The reply is the last user of the buffer, so it is freed even though nobody is left
            // to answer.
            if (request) FreeBuffer(request->group.replyBuffer);
            return;  // the service went meanwhile
        }
        e = it->second;
        // Raised under the same hold of the map lock as the lookup: Detach either removes the
        // entry first, and this reply ends above, or it sees the count and waits.
        ++e.translator->m_busy;
    }
    CZelmCmdTranslater* t = e.translator;
    // Still ours once the service-table lock is held: same translator, slot
    // and session, same camera on the slot.
    auto stillOurs = [&] {
        // Call it with the service-table lock held, since it reads the slot. The map lock is taken
        // inside that one, the same order as in ReleaseCamera.
        CQvAutoLock ml(&CameraMapLock());
        auto it = CameraMap().find(camera);
        return it != CameraMap().end() && it->second.translator == t && it->second.slot == e.slot &&
               it->second.generation == e.generation && t->m_host->CameraSlot(e.slot).camera == camera;
    };
    // The waiting command this reply answers (none for the brand request).
    auto entryOf = [&]() -> std::deque<PendingCommand>::iterator {
        auto& q = t->m_pending[static_cast<std::size_t>(e.slot)];
        return std::find_if(q.begin(), q.end(), [&](const PendingCommand& p) {
            return mark != 0 && p.serial == static_cast<uint64_t>(mark);
        });
    };
    // Gives a copy, usable after the lock is released and the list has changed. It is the entry
    // with this mark, which need not be the first in the list.
    auto front = [&]() -> std::optional<PendingCommand> {
        auto it = entryOf();
        if (it == t->m_pending[static_cast<std::size_t>(e.slot)].end()) return std::nullopt;
        return *it;
    };

    // Network work first, with no lock held.
    bool isCamera = false;
    int mediaPort = 0;
    std::string extraText;
    std::optional<PendingCommand> peeked;
    // These replies need their command before the network work: for the further channels to ask,
    // or to tell a backup search from a segment search. The entry itself stays queued.
    if (type == kCamTypeChannel || type == kCamTypeSearchByTime) {
        std::lock_guard lk(t->m_host->ServiceTableLock());
        if (stillOurs()) peeked = front();
    }
    if (type == kCamTypeBrand && status == 0) {
        CamRequest* r = CAMCTRL_NewTypedRequest(kCamTypeCapability);
        CamCapability cap;
        if (r) {
            // A good brand reply is not enough: the device counts as a camera only when it also
            // answers a capability request that can be parsed.
            isCamera = CAMCTRL_SendRequestSync(camera, r, kGroupCapability, 0) == 0 &&
                       CAMCTRL_ParseCapability(r, &cap) == 0;
            CAMCTRL_FreeRequest(r);
        }
        if (isCamera && CAMCTRL_GetStreamingPort(camera, &mediaPort) != 0)
            mediaPort = kCameraDefaultMediaPort;
    }
    std::vector<std::pair<int, CamChannelInfo>> listed;
    if (type == kCamTypeChannel && status == 0 && peeked) {
        CamChannelInfo info;
        if (CAMCTRL_ParseChannelInfo(request, &info) == 0) {
            listed.emplace_back(request->group.videoId, info);
            for (int c : peeked->channels) {
                // The limit includes the request's own channel. A number of 0 or less ends the
                // list early.
                if (c <= 0 || static_cast<int>(listed.size()) >= kMaxListedChannels) break;
                CamChannelInfo more;
                // The first channel that fails ends the list, and those gathered so far are still
                // sent: with 1, 2, 3 and no answer for 3, the host gets 1 and 2 with status 0.
                if (!AskChannelInfo(camera, c, &more)) break;
                listed.emplace_back(c, more);
            }
        }
    }
    int64_t firstRecorded = 0;
    if (type == kCamTypeSearchByTime && status == 0 && peeked && peeked->commandId != 28677) {
        const std::string answer = BufferText(request);
        const auto lines = ParseCameraRecordedLines(answer.data(), answer.size(), 1);
        // The first line has no begin time, so a second, blocking search is made for the same
        // channel. The begin of its first line becomes firstRecorded, which is 0 in all other
        // cases.
        if (!lines.empty() && lines[0].begin == 0 && lines[0].channel >= 1 && lines[0].channel <= 64) {
            char local[kSmallBufferSize + 1] = {};
            const int ch = lines[0].channel;
            if (CAMCTRL_SearchByTime(camera, "0", "0", true, &ch, 1, 1, local, kSmallBufferSize) == 0) {
                const auto again = ParseCameraRecordedLines(local, kSmallBufferSize, 1);
                if (!again.empty()) firstRecorded = again[0].begin;
            }
        }
    }

    {
        std::lock_guard lk(t->m_host->ServiceTableLock());
        // Asked again because the camera may have been released while no lock was held. The answer
        // is then dropped, and only the buffer and m_busy are settled.
        if (stillOurs()) {
            std::optional<PendingCommand> f = front();
            // A blocking step's peek must still be the entry at the front.
            const bool samePeek = !peeked || (f && f->serial == peeked->serial);
            // The brand reply has no waiting command, so it is handled without looking at `f`.
            if (type == kCamTypeBrand) {
                t->HandleInit(e.slot, status, isCamera, mediaPort);
            } else if (samePeek) {
                if (type == kCamTypeChannel) {
                    if (f) {
                        // The list is empty after a failed request and after an answer that could
                        // not be parsed. Both go out as the failure status without a CHList.
                        Response resp(*f, listed.empty() ? kFailed : "0");
                        if (!listed.empty()) {
                            pugi::xml_node list = resp.Top().append_child("CHList");
                            for (const auto& [no, info] : listed) {
                                pugi::xml_node c = list.append_child("CH");
                                c.append_attribute("No").set_value(std::to_string(no).c_str());
                                AddText(c, "Name", info.name);
                                AddText(c, "IP", info.ip);
                                AddInt(c, "HTTPPort", info.httpPort);
                                // audioCap 0 gives in 0 and out 0, 2 gives 1 and 1, and other
                                // values give in 1 and out 0.
                                AddInt(c, "CapAudioIn", info.audioCap != 0 ? 1 : 0);
                                AddInt(c, "CapAudioOut", info.audioCap == 2 ? 1 : 0);
                            }
                        }
                        t->PostReply(e.slot, kCameraRecordResponse, resp.Text());
                    }
                } else if (type == kCamTypeSearchByTime && status == 0 && f && f->commandId != 28677) {
                    const std::string answer = BufferText(request);
                    const auto lines = ParseCameraRecordedLines(answer.data(), answer.size(), 1);
                    if (!lines.empty() && !lines[0].range.empty() && lines[0].channel >= 1 &&
                        lines[0].channel <= 64)
                        t->m_host->OnCameraSegments(e.slot, lines[0].channel, lines[0].begin, lines[0].end,
                                                    firstRecorded, lines[0].range);
                } else if (f) {
                    // Takes the remaining types, and of the searches by time those that failed and
                    // those made for a backup.
                    t->HandleReply(e.slot, status, request, type, &*f, extraText);
                }
            }
            // Erased whether or not something was posted. An entry left behind would count against
            // kCameraPendingMax until Push refused new commands.
            if (type != kCamTypeBrand)
                if (auto it = entryOf(); it != t->m_pending[static_cast<std::size_t>(e.slot)].end())
                    t->m_pending[static_cast<std::size_t>(e.slot)].erase(it);
        }
    }
    // Only now, since the handlers above read the answer through BufferText.
    if (request) FreeBuffer(request->group.replyBuffer);
    // The last use of the translator: once the count is 0, Detach may return and the object may be
    // destroyed.
    --t->m_busy;
}

void CZelmCmdTranslater::HandleInit(int slot, int status, bool camera, int mediaPort) {
    ServiceSlot& s = m_host->CameraSlot(slot);
    if (status == kCamUnauthorised) {
        // The type stays as it was; only the refusal is noted.
        s.cameraRefused = true;
    } else if (status != 0) {
        s.type = 0;
    } else {
        s.type = camera ? 1 : 0;
        if (camera) s.mediaPort = static_cast<uint16_t>(mediaPort);
    }
    // Runs after all three outcomes, so a refused camera whose type is still 0 gets the record's
    // port as its media port too.
    if (s.type == 0) s.mediaPort = s.record.port;
    // Set on failure as well: state 3 says that the probing has ended, not that it went well.
    s.state = 3;
}

void CZelmCmdTranslater::HandleReply(int slot, int status, CamRequest* request, int type,
                                     const PendingCommand* front, const std::string&) {
    // Commands that answer the host: a failed camera request answers with a
    // failure status rather than leaving the host waiting.
    const bool answers = type == kCamTypeSystem || type == kCamTypePresetList || type == kCamTypeCapability ||
                         type == kCamTypeStatus || type == kCamTypeSearchEvent ||
                         (type == kCamTypeSearchByTime && front->commandId == 28677);
    if (status != 0) {
        // No group: the waiting views ask again with their next registration.
        if (type == kCamTypePlaybackUser) m_host->OnCameraPlaybackGroup(slot, 0);
        // Failed PTZ, preset and playback commands end here without a record.
        if (!answers) return;
        Response resp(*front, kFailed);
        // A failed backup search is posted as the same record as a successful one, so it reaches
        // whoever waits for the ranges.
        PostReply(slot, type == kCamTypeSearchByTime ? kCameraRecordBackup : kCameraRecordResponse,
                  resp.Text());
        return;
    }
    switch (type) {
        case kCamTypeSystem: {
            CamSystemInfo info;
            if (CAMCTRL_ParseSystemInfo(request, &info) != 0) break;
            Response resp(*front, "0");
            AddText(resp.Top(), "Name", info.name);
            AddInt(resp.Top(), "TimeZone", info.timeZone);
            AddInt(resp.Top(), "DSTEnable", info.dst);
            PostReply(slot, kCameraRecordResponse, resp.Text());
            break;
        }
        case kCamTypePresetList: {
            std::string text;
            if (CAMCTRL_ParsePresetInfo(request, &text) != 0) break;
            Response resp(*front, "0");
            pugi::xml_node list = resp.Top().append_child("PresetList");
            for (const CameraPreset& p : ParseCameraPresets(text)) {
                pugi::xml_node n = list.append_child("Preset");
                n.append_attribute("ID").set_value(p.id.c_str());
                AddText(n, "Name", p.name);
            }
            PostReply(slot, kCameraRecordResponse, resp.Text());
            break;
        }
        case kCamTypeCapability: {
            CamCapability cap;
            if (CAMCTRL_ParseCapability(request, &cap) != 0) break;
            Response resp(*front, "0");
            AddText(resp.Top(), "Brand", cap.brand);
            AddText(resp.Top(), "Model", cap.model);
            AddText(resp.Top(), "Version", cap.version);
            AddInt(resp.Top(), "MaxChSupport", cap.maxChannels);
            AddText(resp.Top(), "CameraBrandSupport", cap.cameraBrands);
            PostReply(slot, kCameraRecordResponse, resp.Text());
            break;
        }
        case kCamTypeStatus: {
            const std::string answer = BufferText(request);
            const CameraStatusTable table = ParseCameraStatus(answer.data(), answer.size());
            Response resp(*front, "0");
            pugi::xml_node list = resp.Top().append_child("CHList");
            // All 16 channels are listed, also those the camera gave no values for; they read as 0
            // throughout.
            for (std::size_t i = 0; i < kCameraStatusChannels; ++i) {
                pugi::xml_node c = list.append_child("CH");
                c.append_attribute("No").set_value(std::to_string(i + 1).c_str());
                // Status 1 means connected, 2 and above connected and recording. 0, which also
                // stands for a missing value, is neither.
                AddInt(c, "Connected", table.status[i] > 0 ? 1 : 0);
                AddInt(c, "InRecord", table.status[i] > 1 ? 1 : 0);
                AddInt(c, "Bitrate", table.bitrate[i]);
                AddInt(c, "FPS", table.fps[i]);
            }
            PostReply(slot, kCameraRecordResponse, resp.Text());
            break;
        }
        case kCamTypeSearchEvent: {
            const std::string answer = BufferText(request);
            Response resp(*front, "0");
            pugi::xml_node list = resp.Top().append_child("EventList");
            // front->value is the Count of the host's command, 10 when it gave none.
            for (const CameraEvent& ev : ParseCameraEvents(answer.data(), answer.size(), front->value)) {
                pugi::xml_node n = list.append_child("Event");
                n.append_attribute("CH").set_value(ev.channel.c_str());
                n.append_attribute("Time").set_value(ev.time.c_str());
                n.append_attribute("Type").set_value(ev.type.c_str());
                n.append_attribute("Index").set_value(ev.index.c_str());
            }
            PostReply(slot, kCameraRecordResponse, resp.Text());
            break;
        }
        case kCamTypeSearchByTime: {  // 28677: the recorded ranges of a backup
            const std::string answer = BufferText(request);
            Response resp(*front, "0");
            pugi::xml_node list = resp.Top().append_child("CHList");
            for (const CameraRecordedLine& line :
                 ParseCameraRecordedLines(answer.data(), answer.size(), kMaxListedChannels)) {
                // A line without a usable channel number ends the list; the channels before it are
                // still sent.
                if (line.channel <= 0) break;
                pugi::xml_node c = list.append_child("CH");
                c.append_attribute("ID").set_value(std::to_string(line.channel).c_str());
                c.append_attribute("AVI").set_value(std::to_string(front->value).c_str());
                AddInt(c, "EndTime", static_cast<int32_t>(line.end));
            }
            PostReply(slot, kCameraRecordBackup, resp.Text());
            break;
        }
        case kCamTypePlaybackUser: {
            int group = 0;
            // An id that cannot be read is reported like a failed request, as group 0.
            if (CAMCTRL_ParsePlaybackUserID(request, &group) != 0) group = 0;
            m_host->OnCameraPlaybackGroup(slot, group);
            break;
        }
        case kCamTypeDbImage: {
            // Cut at 255 bytes, so a field without a terminating zero is not read past that
            // length.
            std::string path(request->group.items[0], strnlen(request->group.items[0], 255));
            m_host->OnCameraPicture(front->value, path);
            break;
        }
        default:
            break;  // PTZ, presets, playback control: nothing to answer
    }
}

void CZelmCmdTranslater::PostReply(int slot, uint16_t record, const std::string& xml) {
    // Drops the answer without a record when the composer failed, which leaves the text empty, or
    // when the text exceeds the limit.
    if (xml.empty() || xml.size() > kCameraReplyMax) return;
    const int32_t id = m_host->CameraSlot(slot).serviceId;
    // The record holds the service id in the machine's byte order, the XML, a line feed and a
    // zero: 100 bytes of XML make 106. The id is the host's own number for the service, not the
    // slot.
    std::vector<uint8_t> p(4 + xml.size() + 2);
    std::memcpy(p.data(), &id, 4);
    std::memcpy(p.data() + 4, xml.data(), xml.size());
    p[4 + xml.size()] = '\n';
    p[5 + xml.size()] = '\0';
    m_host->PostRecord(record, p.data(), static_cast<uint32_t>(p.size()));
}

#include "session/control/MediaFrameTunnel.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Pool.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"

using namespace std::chrono_literals;

// What a linked cache's writer rings after a commit: the worker's semaphore,
// released only while the worker sleeps, so a writer pays nothing while the
// worker is busy. Bells are never freed (a writer may ring one after its
// tunnel ended; it then finds no semaphore) and are reused by later tunnels.
struct TunnelBell {
    std::atomic<bool> asleep{false};
    std::mutex lock;
    rt::Semaphore* wake = nullptr;
    BfcCommitHook hook{};
};

namespace {

std::atomic<int> g_patience{20};

BfcRecordPool<TunnelBell>& Bells() {
    static auto* p = new BfcRecordPool<TunnelBell>;  // never destroyed: writers may ring late
    return *p;
}

void Ring(void* argument) {
    auto* bell = static_cast<TunnelBell*>(argument);
    if (!bell->asleep.load() || !bell->asleep.exchange(false)) return;
    std::lock_guard g(bell->lock);
    if (bell->wake) bell->wake->Release();
}

TunnelBell* TakeBell(rt::Semaphore* wake) {
    TunnelBell* bell = Bells().Take();
    std::lock_guard g(bell->lock);
    bell->hook = BfcCommitHook{Ring, bell};
    bell->wake = wake;
    bell->asleep = false;
    return bell;
}

// Before the worker's semaphore goes: a writer that took the bell before
// the worker removed it from its caches then rings nothing.
void SilenceBell(TunnelBell* bell) {
    if (!bell) return;
    std::lock_guard g(bell->lock);
    bell->wake = nullptr;
}

void GiveBackBell(TunnelBell* bell) {
    if (!bell) return;
    SilenceBell(bell);
    Bells().GiveBack(bell);
}

struct LinkMsg {
    int32_t slot;
    int32_t channel;
    int32_t viewKey;
};
struct TimeoutMsg {
    int32_t slot;
    int32_t channel;
    int32_t viewKey;
    int32_t seconds;
};
struct ServerMsg {
    int32_t slot;
    char address[256];
    int32_t port;
    char user[256];
    char password[256];
};
static_assert(sizeof(LinkMsg) == 12 && sizeof(TimeoutMsg) == 16 && sizeof(ServerMsg) == 776);

int64_t NowSec() {
    return rt::GetClock().Now().sec;
}

// Channel → channel slot, or -1.
int SlotOf(uint32_t channel) {
    if (channel >= 1 && channel <= 4096) return static_cast<int>(channel - 1);
    if (channel == kTunnelWholeServer) return 4096;
    return -1;
}
uint32_t ChannelOf(int slot) {
    return slot == 4096 ? kTunnelWholeServer : static_cast<uint32_t>(slot + 1);
}

void CopyText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

template <class T>
int PostToWorker(MediaFrameTunnelContext* c, uint16_t id, const T& payload) {
    if (!c) return -1;
    const int tries = g_patience;
    for (int i = 0;; ++i) {
        if (MCT_SendMessage(c->worker.module, id, 0, c->worker.module, 0, 0, &payload, sizeof payload) ==
            MCT_OK)
            return 0;
        if (i + 1 >= tries) return -2;
        std::this_thread::sleep_for(100ms);
    }
}

TunnelServerSlot* Server(MediaFrameTunnelContext* c, int slot) {
    return slot >= 0 && slot < c->slotCount ? &c->slots[slot] : nullptr;
}

TunnelEntry* FindEntry(TunnelServerSlot& s, int32_t viewKey) {
    for (TunnelEntry* e = &s.defaultEntry; e; e = e->next)
        if (e->viewKey == viewKey) return e;
    return nullptr;
}

void CloseChannel(MediaFrameTunnelContext* c, TunnelEntry& e, int k) {
    if (e.session[k]) {
        // A cache that could not take the bell was looked at every 10 ms.
        if (!BFC_RemoveWatcher(e.link[k], &c->bell->hook)) --c->polled;
        BFC_CloseSession(e.session[k]);
        FreeList_Put(reinterpret_cast<TunnelSessionNode*>(reinterpret_cast<uint8_t*>(e.session[k]) -
                                                          offsetof(TunnelSessionNode, session)),
                     &c->sessions);
        e.session[k] = nullptr;
        --e.linked;
    }
    if (e.link[k]) MPR_UnlinkBuffer(e.link[k]);
    e.link[k] = nullptr;
}

void OnLink(MediaFrameTunnelContext* c, const LinkMsg& m) {
    TunnelServerSlot* s = Server(c, m.slot);
    const int k = SlotOf(static_cast<uint32_t>(m.channel));
    if (!s || k < 0 || s->ServerId() < 0 || m.viewKey < 0) return;
    TunnelEntry* e = FindEntry(*s, m.viewKey);
    if (!e) {
        e = static_cast<TunnelEntry*>(FreeList_Get(&c->entries));
        if (!e) return;
        std::memset(reinterpret_cast<uint8_t*>(e) + sizeof(FreeListNode), 0,
                    sizeof(TunnelEntry) - sizeof(FreeListNode));
        e->viewKey = m.viewKey;
        e->next = s->defaultEntry.next;
        s->defaultEntry.next = e;
    }
    e->timeout[k] = kTunnelDefaultTimeout;
    if (e->link[k]) return;
    e->link[k] = MPR_LinkBuffer(static_cast<uint32_t>(s->ServerId()), static_cast<uint16_t>(m.channel),
                                static_cast<uint16_t>(m.channel), static_cast<uint32_t>(m.viewKey));
    if (!e->link[k]) return;
    auto* node = static_cast<TunnelSessionNode*>(FreeList_Get(&c->sessions));
    // Live views (the default entry) may miss pictures; other views count.
    if (!node ||
        BFC_OpenSession(&node->session, e->link[k], BFC_READER, e == &s->defaultEntry ? 1 : 0) != 0) {
        // Without a reader the link is useless: a later link retries both.
        if (node) FreeList_Put(node, &c->sessions);
        MPR_UnlinkBuffer(e->link[k]);
        e->link[k] = nullptr;
        return;
    }
    e->session[k] = &node->session;
    e->lastDelivery[k] = 0;
    ++e->linked;
    // A shared cache's writer is another process, whose commits ring no bell
    // here: such a cache (and one without room for another watcher) is
    // looked at every 10 ms.
    if (BFC_Kind(e->link[k]) != BFC_KIND_LOCAL || !BFC_AddWatcher(e->link[k], &c->bell->hook)) ++c->polled;
}

void OnUnlink(MediaFrameTunnelContext* c, const LinkMsg& m) {
    TunnelServerSlot* s = Server(c, m.slot);
    const int k = SlotOf(static_cast<uint32_t>(m.channel));
    if (!s || k < 0) return;
    TunnelEntry* e = FindEntry(*s, m.viewKey);
    if (!e) return;
    if (e->session[k]) CloseChannel(c, *e, k);
    if (e != &s->defaultEntry && e->linked == 0) {
        TunnelEntry** at = &s->defaultEntry.next;
        while (*at && *at != e) at = &(*at)->next;
        if (*at) *at = e->next;
        e->next = nullptr;
        FreeList_Put(e, &c->entries);
    }
}

// The slot's own entry of the media player, by the id it stored: other users
// (the streaming control, another control) may hold entries of the same
// recorder and port, and theirs are not the slot's to remove.
void ForgetServer(TunnelServerSlot& s) {
    if (s.ServerId() >= 0) MPR_RemoveServer(static_cast<uint32_t>(s.ServerId()));
    s.SetServerId(-1);
}

void OnSetServer(MediaFrameTunnelContext* c, const ServerMsg& m) {
    TunnelServerSlot* s = Server(c, m.slot);
    if (!s) return;
    // A slot registered again lets its earlier entry go first.
    ForgetServer(*s);
    s->SetServerId(MPR_SetServer(0, std::string(m.address, strnlen(m.address, 256)).c_str(),
                                 static_cast<uint16_t>(m.port),
                                 std::string(m.user, strnlen(m.user, 256)).c_str(),
                                 std::string(m.password, strnlen(m.password, 256)).c_str()));
}

void OnRemoveServer(MediaFrameTunnelContext* c, const ServerMsg& m) {
    if (TunnelServerSlot* s = Server(c, m.slot)) ForgetServer(*s);
}

void OnTimeout(MediaFrameTunnelContext* c, const TimeoutMsg& m) {
    TunnelServerSlot* s = Server(c, m.slot);
    if (!s) return;
    TunnelEntry* e = FindEntry(*s, m.viewKey);
    if (!e) return;
    if (m.channel == 0) {
        for (uint32_t k = 0; k < kTunnelChannelSlots; ++k) e->timeout[k] = m.seconds;
    } else if (const int k = SlotOf(static_cast<uint32_t>(m.channel)); k >= 0) {
        e->timeout[k] = m.seconds;
    }
}

void OnSnapshot(MediaFrameTunnelContext* c, const LinkMsg& m) {
    TunnelServerSlot* s = Server(c, m.slot);
    const int k = SlotOf(static_cast<uint32_t>(m.channel));
    TunnelEntry* e = s && k >= 0 ? FindEntry(*s, m.viewKey) : nullptr;
    BfcBlockHeader empty{};
    empty.channel = static_cast<uint16_t>(m.channel);
    BfcSession temp;
    if (!e || !e->link[k] || BFC_OpenSession(&temp, e->link[k], BFC_READER, 1) != 0) {
        c->callback(c, &empty, m.slot, kTunnelSnapshotAnswer, m.viewKey, nullptr, nullptr);
        return;
    }
    uint32_t length = 0;
    uint8_t* data = nullptr;
    if (BFC_GetBuffer(&temp, 0, BFC_READ_NEWEST, &data, &length) == 0) {
        BfcBlockHeader h = BFC_SessionHeader(&temp, length);
        h.channel = static_cast<uint16_t>(m.channel);
        c->callback(c, &h, m.slot, kTunnelSnapshotAnswer, m.viewKey, data, &length);
        BFC_ReleaseBuffer(&temp, 0);
    } else {
        c->callback(c, &empty, m.slot, kTunnelSnapshotAnswer, m.viewKey, nullptr, nullptr);
    }
    BFC_CloseSession(&temp);
}

struct PollResult {
    bool delivered = false;
    // The second (of NowSec) at which the earliest silence notice is due;
    // 0 when no linked channel times its silence.
    int64_t nextSilence = 0;
};

// One round over every linked channel.
PollResult Poll(MediaFrameTunnelContext* c) {
    PollResult r;
    auto noteSilence = [&r](int64_t due) {
        if (r.nextSilence == 0 || due < r.nextSilence) r.nextSilence = due;
    };
    for (int i = 0; i < c->slotCount; ++i) {
        for (TunnelEntry* e = &c->slots[i].defaultEntry; e; e = e->next) {
            if (e->linked == 0) continue;
            for (uint32_t k = 0; k < kTunnelChannelSlots; ++k) {
                BfcSession* session = e->session[k];
                if (!session) continue;
                uint32_t length = 0;
                uint8_t* data = nullptr;
                if (BFC_GetBuffer(session, 0, BFC_READ_NEXT, &data, &length) == 0) {
                    const BfcBlockHeader header = BFC_SessionHeader(session, length);
                    // Stamped before the callback: the silence runs from when the
                    // block arrived, however long its receiver takes over it.
                    e->lastDelivery[k] = NowSec();
                    c->callback(c, &header, i, ChannelOf(static_cast<int>(k)), e->viewKey, data, &length);
                    BFC_ReleaseBuffer(session, 0);
                    r.delivered = true;
                    if (k < 4096 && e->timeout[k] != 0) noteSilence(e->lastDelivery[k] + e->timeout[k]);
                } else if (k < 4096 && e->timeout[k] != 0) {
                    const int64_t now = NowSec();
                    if (now - e->lastDelivery[k] >= e->timeout[k]) {
                        c->callback(c, nullptr, i, ChannelOf(static_cast<int>(k)), e->viewKey, nullptr,
                                    nullptr);
                        e->lastDelivery[k] = now;
                    }
                    noteSilence(e->lastDelivery[k] + e->timeout[k]);
                }
            }
        }
    }
    return r;
}

bool AnyLinked(const MediaFrameTunnelContext* c) {
    for (int i = 0; i < c->slotCount; ++i)
        for (const TunnelEntry* e = &c->slots[i].defaultEntry; e; e = e->next)
            if (e->linked != 0) return true;
    return false;
}

// A channel slot holds a link only together with its reader session, so an
// entry without sessions has nothing to close (and its tables, never
// written, stay untouched).
void CloseEverything(MediaFrameTunnelContext* c) {
    for (int i = 0; i < c->slotCount; ++i)
        for (TunnelEntry* e = &c->slots[i].defaultEntry; e; e = e->next) {
            if (e->linked == 0) continue;
            for (uint32_t k = 0; k < kTunnelChannelSlots; ++k)
                if (e->session[k] || e->link[k]) CloseChannel(c, *e, static_cast<int>(k));
        }
}

// The worker's rest between rounds. Requests (the quit among them) release
// its semaphore, and so does a linked cache's bell after a commit while the
// worker sleeps; so the worker sleeps until one of them or the next silence
// notice's second. It looks every 10 ms after a request (as it always did),
// while a linked cache rings no bell, and under a stepped clock (which moves
// without waking anyone).
void Rest(MediaFrameTunnelContext* c, bool afterRequest) {
    rt::Semaphore* wake = c->worker.semaphore;
    if (!AnyLinked(c)) {
        if (afterRequest)
            wake->AcquireFor(10ms);
        else
            wake->Acquire();
        return;
    }
    const rt::Clock& clock = rt::GetClock();
    if (afterRequest || c->polled > 0 || clock.Stepped()) {
        wake->AcquireFor(10ms);
        return;
    }
    TunnelBell* bell = c->bell;
    bell->asleep.store(true);
    // A block committed before the bell was armed rang no one: one more
    // round finds it (or times the silences afresh).
    const PollResult again = Poll(c);
    if (again.delivered) {
        bell->asleep.store(false);
        return;
    }
    if (again.nextSilence == 0) {
        wake->Acquire();
    } else {
        // Until the round can see the notice's second begun. A notice due at
        // every round (a time-out below zero) keeps the old 10 ms between
        // them.
        const std::chrono::milliseconds wait = rt::UntilPastTurnOf(clock.Now(), again.nextSilence);
        wake->AcquireFor(wait.count() > 0 ? wait : std::chrono::milliseconds(10));
    }
    bell->asleep.store(false);
}

void Body(MctWorkerContext* worker) {
    auto* c = reinterpret_cast<MediaFrameTunnelContext*>(worker);
    std::vector<uint8_t> buf(1024);
    for (;;) {
        const bool delivered = Poll(c).delivered;
        uint16_t len = static_cast<uint16_t>(buf.size()), sender = 0;
        uint16_t id = MCT_ReceiveMessage(worker->module, &len, &sender, buf.data());
        if (id != 0 && len > buf.size()) {
            // No request is that long: dropped, so that the queue goes on.
            MCT_ReceiveMessage(worker->module, nullptr, nullptr, nullptr);
            id = 0;
        }
        auto as = [&](auto& v) {
            std::memset(&v, 0, sizeof v);
            std::memcpy(&v, buf.data(), std::min<std::size_t>(sizeof v, len));
        };
        LinkMsg link;
        TimeoutMsg timeout;
        ServerMsg server;
        switch (id) {
            case MCT_MSG_QUIT:
                CloseEverything(c);
                return;
            case TUNNEL_MSG_LINK:
                as(link), OnLink(c, link);
                break;
            case TUNNEL_MSG_UNLINK:
                as(link), OnUnlink(c, link);
                break;
            case TUNNEL_MSG_SET_SERVER:
                as(server), OnSetServer(c, server);
                break;
            case TUNNEL_MSG_SET_TIMEOUT:
                as(timeout), OnTimeout(c, timeout);
                break;
            case TUNNEL_MSG_SNAPSHOT:
                as(link), OnSnapshot(c, link);
                break;
            case TUNNEL_MSG_REMOVE_SERVER:
                as(server), OnRemoveServer(c, server);
                break;
            case TUNNEL_MSG_START_AUDIO:
                as(link), MPR_StartAudioPlay(static_cast<uint32_t>(link.viewKey), link.slot, link.channel);
                break;
            case TUNNEL_MSG_STOP_AUDIO:
                as(link), MPR_StopAudioPlay(link.slot, link.channel, static_cast<uint32_t>(link.viewKey));
                break;
            default:
                break;
        }
        const bool fast = id == TUNNEL_MSG_LINK || id == TUNNEL_MSG_UNLINK || id == TUNNEL_MSG_START_AUDIO ||
                          id == TUNNEL_MSG_STOP_AUDIO;
        if (!fast && !delivered) Rest(c, id != 0);
    }
}

}  // namespace

void vcc_SetTunnelPatience(int tries) {
    g_patience = std::max(1, tries);
}

int MediaFrameTunnel_Start(MediaFrameTunnelContext** context, const TunnelConfig& config, void* owner) {
    if (!context || !config.callback || config.serverSlots <= 0) return -1;
    MctWorkerContext* w = nullptr;
    if (MCT_CreateModuleThread(&w, sizeof(MediaFrameTunnelContext), Body) != 0 || !w) return -2;
    auto* c = reinterpret_cast<MediaFrameTunnelContext*>(w);
    MEDR_Init(static_cast<uint16_t>(config.value), static_cast<uint32_t>(config.serverSlots));
    MPR_Init(68, 100, w->module);
    FreeList_Init(w->mutex, sizeof(TunnelEntry), &c->entries, w->pool);
    FreeList_Init(w->mutex, sizeof(TunnelSessionNode), &c->sessions, w->pool);
    c->slots = static_cast<TunnelServerSlot*>(w->pool->Alloc(sizeof(TunnelServerSlot) * config.serverSlots));
    c->slotCount = config.serverSlots;  // zeroed: no slot has a server yet
    c->value = config.value;
    c->callback = config.callback;
    c->owner = owner;
    c->bell = TakeBell(w->semaphore);
    *context = c;
    w->thread->Resume();
    return 0;
}

int MediaFrameTunnel_Stop(MediaFrameTunnelContext* context) {
    if (!context) return -1;
    // The worker's end removes its bell from every cache; a writer that took
    // it before still finds the bell, silenced first (the quit wakes the
    // worker by itself).
    TunnelBell* bell = context->bell;
    SilenceBell(bell);
    const int r = MCT_DestroyModuleThread(&context->worker);
    GiveBackBell(bell);
    return r;
}

int vcc_TunnelLink(int serverSlot, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context) {
    return PostToWorker(context, TUNNEL_MSG_LINK,
                        LinkMsg{serverSlot, static_cast<int32_t>(channel), viewKey});
}

int vcc_TunnelUnlink(int serverSlot, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context) {
    return PostToWorker(context, TUNNEL_MSG_UNLINK,
                        LinkMsg{serverSlot, static_cast<int32_t>(channel), viewKey});
}

int vcc_TunnelSetServer(int serverSlot, const std::string& address, uint16_t port, const std::string& user,
                        const std::string& password, MediaFrameTunnelContext* context) {
    ServerMsg m{};
    m.slot = serverSlot;
    CopyText(m.address, sizeof m.address, address);
    m.port = port;
    CopyText(m.user, sizeof m.user, user);
    CopyText(m.password, sizeof m.password, password);
    return PostToWorker(context, TUNNEL_MSG_SET_SERVER, m);
}

int vcc_TunnelSetTimeout(int serverSlot, uint32_t channel, int32_t viewKey, int32_t seconds,
                         MediaFrameTunnelContext* context) {
    return PostToWorker(context, TUNNEL_MSG_SET_TIMEOUT,
                        TimeoutMsg{serverSlot, static_cast<int32_t>(channel), viewKey, seconds});
}

int pcc_NotifyPlaybackAction(int serverSlot, uint32_t channel, MediaFrameTunnelContext* context,
                             int32_t group, int32_t value) {
    return vcc_TunnelSetTimeout(serverSlot, channel, group, value, context);
}

int vcc_TunnelSnapshot(int serverSlot, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context) {
    return PostToWorker(context, TUNNEL_MSG_SNAPSHOT,
                        LinkMsg{serverSlot, static_cast<int32_t>(channel), viewKey});
}

int vcc_TunnelRemoveServer(int serverSlot, const std::string& address, uint16_t port,
                           MediaFrameTunnelContext* context) {
    ServerMsg m{};
    m.slot = serverSlot;
    CopyText(m.address, sizeof m.address, address);
    m.port = port;
    return PostToWorker(context, TUNNEL_MSG_REMOVE_SERVER, m);
}

int vcc_TunnelStartAudio(int serverId, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context) {
    return PostToWorker(context, TUNNEL_MSG_START_AUDIO,
                        LinkMsg{serverId, static_cast<int32_t>(channel), viewKey});
}

int vcc_TunnelStopAudio(int serverId, uint32_t channel, int32_t viewKey, MediaFrameTunnelContext* context) {
    return PostToWorker(context, TUNNEL_MSG_STOP_AUDIO,
                        LinkMsg{serverId, static_cast<int32_t>(channel), viewKey});
}

#include "session/control/ServiceLink.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "platform/rt/Clock.h"
#include "platform/rt/HostAddress.h"
#include "session/control/ServiceRecord.h"
#include "session/transport/VTCD.h"
#include "session/transport/VtcMessages.h"

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kSupervise{5000};
constexpr std::chrono::milliseconds kReopen{6000};
constexpr int kAddressTries = 100;  // 10 ms apart: a second at most
std::atomic<int> g_stopPatience{334};

constexpr uint32_t kOwnEvent = 0x80000000u;

struct Target {
    ServiceLinkNode* node = nullptr;
    int half = 0;
};

std::chrono::microseconds Now() {
    return rt::GetClock().Monotonic();
}

Target FindTarget(ServiceLinkContext& c, uint32_t ud) {
    if (!(ud & kOwnEvent)) return {};
    const int half = (ud >> 30) & 1;
    const int list = static_cast<int>((ud >> 16) & 0x3FFF);
    const uint16_t id = static_cast<uint16_t>(ud & 0xFFFF);
    if (list >= kServiceLinkLists) return {};
    for (auto& n : c.lists[list])
        if (n->nodeId == id) return {n.get(), half};
    return {};
}

int ListOf(ServiceLinkContext& c, const ServiceLinkNode* node) {
    for (int l = 0; l < kServiceLinkLists; ++l)
        for (auto& n : c.lists[l])
            if (n.get() == node) return l;
    return 0;
}

template <class T>
bool Post(ServiceLinkContext& c, uint16_t id, const T& payload) {
    return MCT_SendMessage(c.module, id, 0, c.transport, 0, 0, &payload, sizeof payload) == MCT_OK;
}

void SendSetup(ServiceLinkContext& c, ServiceLinkNode& node, int half, uint16_t command, uint16_t argument) {
    vtc::SendCmdRequest r{};
    r.contextA = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&node));
    r.contextB = 4;
    r.hostId = node.half[half].hostId;
    r.length = 16;
    const uint32_t magic = kServiceSetupMagic;
    const uint16_t words[6] = {command, argument, c.paramP, c.paramQ, static_cast<uint16_t>(half), 0};
    std::memcpy(r.data, &magic, 4);
    std::memcpy(r.data + 4, words, sizeof words);
    Post(c, vtc::VTC_MSG_SEND_CMD, r);  // a refused post is recovered by the supervision
}

void Disconnect(ServiceLinkContext& c, ServiceLinkHalf& h) {
    const uint32_t host = h.hostId;
    Post(c, vtc::VTC_MSG_REQUEST_DISCONNECT, host);
}

// Destroys the caches whose channel had not let go of them yet.
void ReapCaches(ServiceLinkContext& c) {
    std::erase_if(c.closingCaches,
                  [](int cache) { return mpm_DestroyCache(cache) != MP_ERR_SESSIONS_REGISTERED; });
}

// Under the context's mutex. The transport's channel may still be
// registered on the cache for a moment after the session closed: such a
// cache is destroyed by a later pass instead of being lost.
void ReleaseMedia(ServiceLinkContext& c, ServiceLinkHalf& h) {
    if (h.mediaSession > 0) MPM_UnregisterSession(h.mediaSession);
    if (h.mediaCache > 0 && mpm_DestroyCache(h.mediaCache) == MP_ERR_SESSIONS_REGISTERED)
        c.closingCaches.push_back(h.mediaCache);
    h.mediaSession = h.mediaCache = -1;
}

void NoticeLost(ServiceLinkContext& c) {
    if (c.owner && c.connectedReported) {
        MCT_SendMessage(c.module, c.lostId, 0, c.owner, 0, 0, &c.noticeValue, sizeof c.noticeValue);
        c.connectedReported = false;
    }
}

void OnConnectResponse(ServiceLinkContext& c, const uint8_t* p, uint16_t n) {
    if (n != sizeof(vtc::ConnectResponse) || c.stopping) return;
    vtc::ConnectResponse r;
    std::memcpy(&r, p, sizeof r);
    std::lock_guard lk(c.mutex);
    const Target t = FindTarget(c, r.RHostUD);
    if (!t.node) return;
    ServiceLinkHalf& h = t.node->half[t.half];
    if (r.status == vtc::VTC_OK) {
        if (h.state > HalfState::Connecting) return;
        h.hostId = r.hostId;
        h.state = HalfState::SessionOpen;
        if (t.half == kHalfReceive) h.retry = false;
        SendSetup(c, *t.node, t.half, kSetupOpenChannel, t.half == kHalfReceive ? 0 : h.connection);
        return;
    }
    h.state = HalfState::Closed;
    if (t.half == kHalfReceive) h.retry = true;
}

void OnSetupReply(ServiceLinkContext& c, const uint8_t* p, uint16_t n) {
    if (n != sizeof(vtc::SendCmdResponse) || c.stopping) return;
    vtc::SendCmdResponse r;
    std::memcpy(&r, p, sizeof r);
    uint32_t magic = 0;
    std::memcpy(&magic, r.data, 4);
    if (r.length != 16 || magic != kServiceSetupMagic) return;
    uint16_t words[6];
    std::memcpy(words, r.data + 4, sizeof words);
    const uint16_t command = words[0], argument = words[1];
    std::lock_guard lk(c.mutex);
    const Target t = FindTarget(c, r.RHostUD);
    if (!t.node) return;
    ServiceLinkNode& node = *t.node;
    ServiceLinkHalf& h = node.half[t.half];
    if (command == kSetupOpenChannel) {
        if (t.half == kHalfReceive) node.half[kHalfSend].connection = argument;
        h.state = HalfState::ChannelRequested;
        if (t.half == kHalfReceive) vcc_OpenServiceLink(&node, &c, kHalfSend);
        SendSetup(c, node, t.half, t.half == kHalfReceive ? kSetupReceiveMemory : kSetupSendMemory, 0);
        return;
    }
    if (command != kSetupReceiveMemory && command != kSetupSendMemory) return;
    h.memoryId = argument;
    ReleaseMedia(c, h);  // a repeated answer never leaks the first cache
    if (c.mediaPools) {
        ReapCaches(c);
        h.mediaCache = MPM_Create_Media_Cache(0, 768);
        // The receive half's data notice (armed by a read that found nothing)
        // goes straight to the owner, whose thread reads the half and sleeps
        // until it; the send half's room notices stay with this context.
        const uint16_t notify = t.half == kHalfReceive && c.owner ? c.owner : c.module;
        h.mediaSession = h.mediaCache > 0 ? MPM_RegisterSessionEx(h.mediaCache, notify, 1, 2,
                                                                  t.half == kHalfReceive ? 1 : 2, 0)
                                          : -1;
        if (h.mediaCache <= 0) h.mediaCache = -1;
        if (h.mediaSession <= 0) h.mediaSession = -1;
    }
    vtc::LinkMemoryRequest link{};
    link.hostId = h.hostId;
    link.memoryId = h.memoryId;
    link.CacheID = static_cast<uint16_t>(h.mediaCache < 0 ? 0 : h.mediaCache);
    link.kind = 1;
    link.parameter = 1;
    link.userData = ServiceLinkUserData(t.half, ListOf(c, &node), node.nodeId);
    Post(c, vtc::VTC_MSG_LINK_MEMORY, link);
}

void OnLinkMemoryResponse(ServiceLinkContext& c, const uint8_t* p, uint16_t n) {
    if (n != sizeof(vtc::LinkMemoryResponse) || c.stopping) return;
    vtc::LinkMemoryResponse r;
    std::memcpy(&r, p, sizeof r);
    if (r.status != vtc::VTC_OK) return;
    std::lock_guard lk(c.mutex);
    const Target t = FindTarget(c, r.userData);
    if (!t.node) return;
    t.node->half[t.half].channelHandle = r.handle;
    const vtc::ChannelRequest go{r.handle};
    Post(c, vtc::VTC_MSG_TRANSFER_MEMORY, go);
}

void OnTransferResponse(ServiceLinkContext& c, const uint8_t* p, uint16_t n) {
    if (n != sizeof(vtc::StatusPair) || c.stopping) return;
    vtc::StatusPair r;
    std::memcpy(&r, p, sizeof r);
    if (r.status != vtc::VTC_OK) return;
    std::lock_guard lk(c.mutex);
    const Target t = FindTarget(c, r.value);
    if (!t.node) return;
    t.node->half[t.half].state = HalfState::Streaming;
    ServiceLinkNode* first = vcc_FirstNode(&c);
    if (first && first->half[0].state == HalfState::Streaming &&
        first->half[1].state == HalfState::Streaming && c.owner) {
        MCT_SendMessage(c.module, c.connectedId, 0, c.owner, 0, 0, &c.noticeValue, sizeof c.noticeValue);
        c.connectedReported = true;
    }
}

void OnClosed(ServiceLinkContext& c, const uint8_t* p, uint16_t n, bool error) {
    if (n != sizeof(vtc::StatusPair)) return;
    vtc::StatusPair r;
    std::memcpy(&r, p, sizeof r);
    std::lock_guard lk(c.mutex);
    const Target t = FindTarget(c, r.value);
    if (!t.node) return;
    if (error && (r.status == vtc::VTC_CH_REFUSED || r.status == vtc::VTC_CH_OVERTAKEN)) {
        // The recorder closed the half's channel, or it broke: the session
        // carries nothing any more, so both halves go and are reopened.
        for (ServiceLinkHalf& h : t.node->half)
            if (h.state >= HalfState::SessionOpen) Disconnect(c, h);
        t.node->half[kHalfReceive].retry = true;
        return;
    }
    if (error ? r.status != vtc::VTC_SE_LOST : r.status != vtc::VTC_OK) return;
    ServiceLinkHalf& h = t.node->half[t.half];
    h.state = HalfState::Closed;
    ReleaseMedia(c, h);
    if (error) {
        ServiceLinkHalf& other = t.node->half[1 - t.half];
        if (other.state >= HalfState::SessionOpen) Disconnect(c, other);
        if (t.half == kHalfReceive) h.retry = true;
    }
    NoticeLost(c);
}

void Handle(ServiceLinkContext& c, uint16_t id, const uint8_t* p, uint16_t n) {
    switch (id) {
        case vtc::VTC_EVT_CONNECT_RESPONSE:
            OnConnectResponse(c, p, n);
            break;
        case vtc::VTC_EVT_SEND_CMD_RESPONSE:
            OnSetupReply(c, p, n);
            break;
        case vtc::VTC_EVT_LINK_MEMORY_RESPONSE:
            OnLinkMemoryResponse(c, p, n);
            break;
        case vtc::VTC_EVT_TRANSFER_MEMORY_RESPONSE:
            OnTransferResponse(c, p, n);
            break;
        case vtc::VTC_EVT_DISCONNECT_RESPONSE:
            OnClosed(c, p, n, false);
            break;
        case vtc::VTC_EVT_SESSION_ERROR:
            OnClosed(c, p, n, true);
            break;
        default:
            break;  // the send half's room notices: the sender retries
    }
}

// → true while something is to be timed: a cache still to be destroyed, a
// node not streaming both ways (its time-out or its reopen), the stop.
bool Supervise(ServiceLinkContext& c) {
    std::lock_guard lk(c.mutex);
    ReapCaches(c);
    if (c.stopping) return true;
    bool watch = !c.closingCaches.empty();
    const auto now = Now();
    for (auto& list : c.lists) {
        for (auto& np : list) {
            ServiceLinkNode& node = *np;
            ServiceLinkHalf& rx = node.half[kHalfReceive];
            const bool both =
                rx.state == HalfState::Streaming && node.half[kHalfSend].state == HalfState::Streaming;
            if (!both && now - rx.openTime > kSupervise && c.running) {
                for (ServiceLinkHalf& h : node.half)
                    if (h.state >= HalfState::SessionOpen) Disconnect(c, h);
                rx.retry = true;
            }
            if (rx.retry && now - rx.openTime > kReopen) {
                rx.retry = false;  // a refused post sets it again
                vcc_OpenServiceLink(&node, &c, kHalfReceive);
            }
            watch |= !both || rx.retry;
        }
    }
    return watch;
}

void ServiceThread(ServiceLinkContext* c, rt::Semaphore* wake) {
    std::vector<uint8_t> buf(1024);
    while (c->running) {
        for (;;) {
            uint16_t len = static_cast<uint16_t>(buf.size()), sender = 0;
            const uint16_t id = MCT_ReceiveMessage(c->module, &len, &sender, buf.data());
            if (id == 0) break;
            if (len > buf.size()) {
                // No event of the transport is that long: dropped, so that
                // the queue goes on.
                MCT_ReceiveMessage(c->module, nullptr, nullptr, nullptr);
                continue;
            }
            Handle(*c, id, buf.data(), len);
        }
        // Every node streaming both ways and nothing to destroy: nothing is
        // timed, so the thread sleeps until the transport's next event, an
        // open or the end.
        if (Supervise(*c))
            wake->AcquireFor(50ms);
        else
            wake->Acquire();
    }
}

bool AnyOpen(ServiceLinkContext& c) {
    for (auto& list : c.lists)
        for (auto& n : list)
            for (ServiceLinkHalf& h : n->half)
                if (h.state >= HalfState::SessionOpen) return true;
    return false;
}

}  // namespace

uint32_t ServiceLinkUserData(int half, int list, uint16_t nodeId) {
    return kOwnEvent | (static_cast<uint32_t>(half & 1) << 30) |
           (static_cast<uint32_t>(list & 0x3FFF) << 16) | nodeId;
}

void vcc_SetStopPatience(int tries) {
    g_stopPatience = std::max(1, tries);
}

ServiceLinkNode* vcc_FirstNode(ServiceLinkContext* context) {
    if (!context || context->lists[0].empty()) return nullptr;
    return context->lists[0].front().get();
}

namespace {

void Unwind(ServiceLinkContext* c) {
    if (c->dispatcher) {
        vtc::VTCD_RemoveModule(c->module);
        vtc::VTCD_Shutdown();
    }
    ReapCaches(*c);  // what the transport's channels held is free now, or never will be
    if (c->mediaPools) MPM_ReleaseMemPoolMedia();
    if (c->module && c->module != MCT_NO_MODULE) MCT_UnregisterModule(c->module);
    MCT_Destroy();
    delete c;
}

}  // namespace

int vcc_CreateServiceLinks(ServiceLinkContext** context, const std::string& address, uint16_t port,
                           const std::string& user, const std::string& password, uint16_t owner) {
    if (!context) return -1;
    *context = nullptr;
    MCT_Create();
    auto* c = new ServiceLinkContext;
    c->module = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
    if (c->module == MCT_NO_MODULE) {
        c->module = 0;
        Unwind(c);
        return -1;
    }
    std::string local;
    int tries = 0;
    while (rt::HostIPv4(local) != rt::kSuccess) {
        if (++tries >= kAddressTries) {
            Unwind(c);
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    c->localAddress = local;
    c->port = port;
    auto node = std::make_unique<ServiceLinkNode>();
    node->address = Cut(address, 255);
    node->user = Cut(user, 127);
    node->password = Cut(password, 127);
    c->address = node->address;
    c->lists[0].push_back(std::move(node));
    c->owner = owner;
    c->mediaPools = MPM_InitMemPoolMedia(0, 76800, 76800) == 0;
    if (!vtc::VTCD_Init(0, 60, 9877)) {
        Unwind(c);
        return -1;
    }
    c->dispatcher = true;
    c->transport = vtc::VTCD_AddModule(4, c->module);
    if (c->transport == vtc::VTCD_REFUSED) {
        Unwind(c);
        return -1;
    }
    rt::Semaphore* wake = &c->wake;
    MCT_SetModuleEvent(c->module, wake);
    c->running = true;
    c->thread = std::make_unique<rt::Thread>(
        "vcc_ServiceThread", [c, wake] { ServiceThread(c, wake); }, rt::Thread::Start::Running,
        "vcc_Service");
    *context = c;
    return 0;
}

int vcc_OpenServiceLink(ServiceLinkNode* node, ServiceLinkContext* context, int half) {
    if (!node || !context || node->address.empty() || (half != kHalfReceive && half != kHalfSend)) return -1;
    std::lock_guard lk(context->mutex);
    ServiceLinkHalf& h = node->half[half];
    h.openTime = Now();
    if (h.state > HalfState::Connecting) return -1;
    h.state = HalfState::Connecting;
    context->wake.Release();  // the context's thread times the open from now on
    if (half == kHalfReceive) h.retry = false;
    vtc::RequestConnect r{};
    vtc::CopyField(r.host, sizeof r.host, node->address);
    vtc::CopyField(r.user, sizeof r.user, node->user);
    vtc::CopyField(r.password, sizeof r.password, node->password);
    r.port = context->port;
    r.ctrlAck = 1;
    r.dataAck = 0;
    r.RHostUD = ServiceLinkUserData(half, ListOf(*context, node), node->nodeId);
    r.mode = static_cast<uint32_t>(half);
    if (!Post(*context, vtc::VTC_MSG_REQUEST_CONNECT, r)) {
        if (half == kHalfReceive) h.retry = true;
        return -1;
    }
    return 0;
}

int vcc_SendServiceData(ServiceLinkContext* context, const uint8_t header[kServiceHeaderSize],
                        const void* data, uint32_t length) {
    if (!context || !header || (length && !data)) return -1;
    std::lock_guard lk(context->mutex);
    ServiceLinkNode* node = vcc_FirstNode(context);
    if (!node || node->half[kHalfSend].state != HalfState::Streaming) return -2;
    const int session = node->half[kHalfSend].mediaSession;
    VideoFrameRecord* frame = nullptr;
    int st = MPM_GetVideoFrame(session, &frame);
    if (st != 0 || !frame) return st == 1 ? -4 : -1;
    frame->frameType = MPM_KEY_FRAME;  // every command stands alone
    frame->totalBytes = length + static_cast<uint32_t>(kServiceHeaderSize);
    frame->firstBlock = nullptr;
    frame->blockCount = 0;
    const auto* src = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    bool first = true;
    VideoBlock* tail = nullptr;
    while (first || done < length) {
        VideoBlock* b = nullptr;
        st = MPM_GetVideoBuffer(session, &b);
        if (st != 0 || !b) {
            MPM_FreeVideoFrameBuffers(session, frame);
            return st == 1 ? -4 : -1;
        }
        b->dataStart = b->data;
        b->used = 0;
        b->next = nullptr;
        b->prev = tail;
        if (tail)
            tail->next = b;
        else
            frame->firstBlock = b;
        tail = b;
        ++frame->blockCount;
        if (first) {
            std::memcpy(b->data, header, kServiceHeaderSize);
            b->used = kServiceHeaderSize;
            first = false;
        }
        const uint32_t room = b->capacity - b->used;
        const uint32_t n = std::min(room, length - done);
        if (n) std::memcpy(b->data + b->used, src + done, n);
        b->used += n;
        done += n;
    }
    return MPM_RetVideoFrame(session, frame) == 0 ? 0 : -1;
}

int vcc_ReadServiceData(uint8_t header[kServiceHeaderSize], ServiceLinkContext* context, void* buffer,
                        uint32_t* length) {
    if (!context || !header || !length) return -1;
    std::lock_guard lk(context->mutex);
    // Every node once, from the cursor on.
    std::vector<std::pair<int, std::size_t>> order;
    for (int step = 0; step < kServiceLinkLists; ++step) {
        const int l = (context->cursorList + step) % kServiceLinkLists;
        const std::size_t from = step == 0 ? context->cursorNode : 0;
        for (std::size_t i = from; i < context->lists[l].size(); ++i) order.emplace_back(l, i);
    }
    for (std::size_t i = 0; i < context->cursorNode && i < context->lists[context->cursorList].size(); ++i)
        order.emplace_back(context->cursorList, i);
    for (auto [l, i] : order) {
        ServiceLinkNode& node = **std::next(context->lists[l].begin(), static_cast<long>(i));
        ServiceLinkHalf& rx = node.half[kHalfReceive];
        if (rx.state != HalfState::Streaming) continue;
        VideoFrameRecord* frame = nullptr;
        if (MPM_GetVideoFrame(rx.mediaSession, &frame) != 0 || !frame) continue;
        uint32_t total = 0;
        for (VideoBlock* b = frame->firstBlock; b; b = b->next) total += b->used;
        const uint32_t body =
            total >= kServiceHeaderSize ? total - static_cast<uint32_t>(kServiceHeaderSize) : 0;
        if (body > *length || !buffer) {
            MPM_PutBackVideoFrame(rx.mediaSession, frame);
            context->cursorList = l;
            context->cursorNode = i;
            *length = body;
            return -3;
        }
        uint32_t skip = 0, out = 0;
        for (VideoBlock* b = frame->firstBlock; b; b = b->next) {
            for (uint32_t k = 0; k < b->used; ++k) {
                if (skip < kServiceHeaderSize)
                    header[skip++] = b->dataStart[k];
                else
                    static_cast<uint8_t*>(buffer)[out++] = b->dataStart[k];
            }
        }
        for (; skip < kServiceHeaderSize; ++skip) header[skip] = 0;
        std::memcpy(header + 8, &node.half[kHalfSend].connection, 2);
        *length = out;
        // The cursor moves on to the next node.
        context->cursorList = l;
        context->cursorNode = i + 1;
        if (context->cursorNode >= context->lists[l].size()) {
            context->cursorList = (l + 1) % kServiceLinkLists;
            context->cursorNode = 0;
        }
        MPM_RetVideoFrame(rx.mediaSession, frame);
        return 0;
    }
    *length = 0;
    return -1;
}

int vcc_StopServiceLinks(ServiceLinkContext* context) {
    if (!context) return -1;
    {
        // The supervision runs under the mutex, so once the mark is set no
        // pass touches the nodes any more.
        std::lock_guard lk(context->mutex);
        context->stopping = true;
        context->wake.Release();  // looked at every 50 ms again until the end
        for (auto& n : context->lists[0])
            for (ServiceLinkHalf& h : n->half)
                if (h.state >= HalfState::SessionOpen) Disconnect(*context, h);
    }
    const int patience = g_stopPatience;
    for (int i = 0; i < patience; ++i) {
        {
            std::lock_guard lk(context->mutex);
            if (!AnyOpen(*context)) return 0;
        }
        std::this_thread::sleep_for(30ms);
    }
    std::lock_guard lk(context->mutex);
    for (auto& list : context->lists)
        for (auto& n : list)
            for (ServiceLinkHalf& h : n->half)
                if (h.state >= HalfState::SessionOpen) {
                    if (context->mediaPools) ReleaseMedia(*context, h);
                    h.state = HalfState::Closed;
                }
    return 0;
}

int vcc_DestroyServiceLinks(ServiceLinkContext** context) {
    if (!context || !*context) return -1;
    ServiceLinkContext* c = *context;
    vcc_StopServiceLinks(c);
    c->running = false;
    c->wake.Release();
    if (c->thread) c->thread->Join();
    c->thread.reset();
    {
        std::lock_guard lk(c->mutex);
        for (auto& list : c->lists) {
            for (auto& n : list)
                for (ServiceLinkHalf& h : n->half) ReleaseMedia(*c, h);
            list.clear();
        }
    }
    MCT_SetModuleEvent(c->module, nullptr);
    Unwind(c);
    *context = nullptr;
    return 0;
}

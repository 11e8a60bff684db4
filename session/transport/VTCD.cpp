#include "session/transport/VTCD.h"

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "platform/rt/Thread.h"
#include "session/transport/VTC.h"
#include "session/transport/VtcMessages.h"

namespace vtc {

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kVtcdModuleType = 1;
constexpr std::size_t kBuffer = 2048;
constexpr int kQuitTries = 50;  // 100 ms apart

struct Dispatcher {
    // Still started when the process ends: the thread is left to the exit.
    ~Dispatcher() {
        if (thread) (void)thread.release();
    }
    std::mutex m;  // start and stop
    std::mutex listLock;
    int count = 0;
    uint16_t module = 0;
    uint16_t transport = 0;
    std::array<std::array<uint16_t, VTCD_LIST_SIZE>, VTCD_LISTS> lists{};
    std::atomic<bool> stopping{false};
    std::unique_ptr<rt::Thread> thread;
};

Dispatcher& D() {
    static Dispatcher d;
    return d;
}

uint32_t Word(const void* payload, uint32_t length, int index) {
    uint32_t v = 0;
    if (length >= static_cast<uint32_t>(index + 1) * 4)
        std::memcpy(&v, static_cast<const uint8_t*>(payload) + index * 4, 4);
    return v;
}

void Forward(uint16_t sender, uint16_t id, const void* payload, uint32_t length) {
    Dispatcher& d = D();
    const uint32_t lists = VTCD_ListsFor(id, payload, length);
    if (!lists) return;
    std::vector<uint16_t> targets;
    {
        std::lock_guard lk(d.listLock);
        for (int l = 0; l < VTCD_LISTS; ++l)
            if (lists & (1u << l))
                for (uint16_t m : d.lists[l])
                    if (m) targets.push_back(m);
    }
    // A module whose queue is full misses the event; nothing is retried.
    for (uint16_t m : targets) MCT_SendMessage(sender, id, 0, m, 0, 0, payload, length);
}

void DispatcherThread() {
    Dispatcher& d = D();
    std::vector<uint8_t> buffer(kBuffer);
    for (;;) {
        uint16_t sender = 0;
        uint16_t length = static_cast<uint16_t>(buffer.size());
        const uint16_t id = MCT_WaitMessage(d.module, &sender, buffer.data(), &length, 0);
        if (id == MCT_MSG_QUIT) return;
        if (id == 0) {
            if (d.stopping) return;  // the module is gone
            continue;
        }
        if (length > buffer.size()) {
            // No event is that long; the framework kept it queued for a
            // larger buffer: drop it.
            MCT_ReceiveMessage(d.module, nullptr, nullptr, nullptr);
            LOG_Print("[VTCD] event 0x%04X of %u bytes from module %u dropped: longer than %u bytes", id,
                      static_cast<unsigned>(length), static_cast<unsigned>(sender),
                      static_cast<unsigned>(buffer.size()));
            continue;
        }
        Forward(sender, id, buffer.data(), length);
    }
}

}  // namespace

uint32_t VTCD_ListsFor(uint16_t id, const void* payload, uint32_t length) {
    constexpr uint32_t L1 = 1u << 1, L2 = 1u << 2, L3 = 1u << 3, L4 = 1u << 4;
    switch (id) {
        // Commands of both kinds from the listening side's clients, and the
        // results of its block announcements, go to its consumers alike.
        case VTC_EVT_SERVER_COMMAND:
        case VTC_EVT_SERVER_COMMAND_ALT:
        case VTC_EVT_SERVER_ANNOUNCE_RESULT:
            return L1 | L3;
        case VTC_EVT_SEND_CMD_RESPONSE:
            return Word(payload, length, 2) == 4 ? L4 : L2;
        case VTC_EVT_REMOTE_NOTIFY:
        case VTC_EVT_LINK_MEMORY_RESPONSE:
        case VTC_EVT_TRANSFER_MEMORY_RESPONSE:
        case VTC_EVT_STOP_TRANSFER_RESPONSE:
        case VTC_EVT_DESTROY_MEMORY_RESPONSE:
        case VTC_EVT_SERVER_CHANNEL_CLOSED:
        case VTC_EVT_CONNECT_RESPONSE:
        case VTC_EVT_DISCONNECT_RESPONSE:
            return L2 | L4;
        case VTC_EVT_SERVER_CHANNEL_ADDED:
            return Word(payload, length, 3) == 3 ? L3 : L1;
        case VTC_EVT_SESSION_ERROR:
            return L1 | L2 | L3 | L4;
        case VTC_EVT_SERVER_CLOSE_RESULT:
        case VTC_EVT_SERVER_SESSION_OPENED:
        case VTC_EVT_SERVER_SESSION_CLOSED:
            return L1 | L3;
        default:
            return 0;
    }
}

bool VTCD_Init(uint16_t serverCount, uint16_t clientCount, uint16_t port) {
    Dispatcher& d = D();
    std::lock_guard lk(d.m);
    if (d.count > 0) {
        ++d.count;
        return true;
    }
    {
        std::lock_guard l(d.listLock);
        for (auto& list : d.lists) list.fill(0);
    }
    if (PjlibAddRef() != rt::kSuccess) return false;
    MCT_Create();
    d.module = MCT_RegisterModule(kVtcdModuleType, 0, 0);
    uint16_t transport = 0;
    if (d.module == MCT_NO_MODULE ||
        VTC_Init(serverCount, clientCount, port, d.module, &transport) != rt::kSuccess) {
        if (d.module != MCT_NO_MODULE) MCT_UnregisterModule(d.module);
        d.module = 0;
        MCT_Destroy();
        PjlibRelease();
        return false;
    }
    d.transport = transport ? transport : VTC_ModuleId();
    d.stopping = false;
    d.count = 1;
    d.thread = std::make_unique<rt::Thread>("VTC_Dispatcher_Thread", DispatcherThread);
    return true;
}

uint16_t VTCD_AddModule(int list, uint16_t module) {
    Dispatcher& d = D();
    if (list < 0 || list >= VTCD_LISTS) return VTCD_REFUSED;
    {
        std::lock_guard lk(d.listLock);
        for (uint16_t& entry : d.lists[list])
            if (entry == 0) {
                entry = module;
                return d.transport;
            }
    }
    LOG_SetLevel(LOG_LEVEL_TRACE);
    LOG_SetSource(LOG_FileName(__FILE__), __LINE__);
    LOG_Print("[VTCD] VTCD_AddModule %d, %u", list, static_cast<unsigned>(module));
    return VTCD_REFUSED;
}

void VTCD_RemoveModule(uint16_t module) {
    Dispatcher& d = D();
    std::lock_guard lk(d.listLock);
    for (int l = 1; l < VTCD_LISTS; ++l)
        for (uint16_t& entry : d.lists[l])
            if (entry == module) entry = 0;
}

int VTCD_Shutdown() {
    Dispatcher& d = D();
    std::lock_guard lk(d.m);
    if (d.count == 0) return -1;
    if (--d.count > 0) return 0;
    d.stopping = true;
    // The quit message must get through; a queue that stays full is ended by
    // unregistering the module below, which releases the waiting thread.
    bool quit = false;
    for (int i = 0; i < kQuitTries && !quit; ++i) {
        quit = MCT_SendMessage(d.module, MCT_MSG_QUIT, 0, d.module, 0, 0, nullptr, 0) == MCT_OK;
        if (!quit) std::this_thread::sleep_for(100ms);
    }
    if (!quit) MCT_UnregisterModule(d.module);
    d.thread.reset();  // joins
    VTC_Shutdown();
    if (quit) MCT_UnregisterModule(d.module);
    d.module = 0;
    d.transport = 0;
    MCT_Destroy();
    PjlibRelease();
    return 0;
}

uint16_t VTCD_ModuleId() {
    Dispatcher& d = D();
    std::lock_guard lk(d.m);
    return d.module;
}

}  // namespace vtc

#include "core/MCT.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT_Internal.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"

namespace {

constexpr MctConfig kKestrunConfig{
    6, {64, 128, 256, 512, 1024, 2048}, {1024, 512, 256, 128, 64, 160}, 0xA0000, 2048};
constexpr MctConfig kCompactConfig{
    5, {64, 128, 256, 512, 1024, 0}, {1024, 512, 256, 128, 256, 0}, 0x80000, 1024};
constexpr uint32_t kClassStride = 0x10000;  // every class starts 64 KiB after the previous
constexpr std::size_t kMaxArea = 0xA0000;
constexpr std::size_t kMaxBlocks = 2176;  // the larger total of the two layouts
constexpr int kMaxClasses = 6;
constexpr int kServiceEntries = 256;
constexpr auto kQuitRetryInterval = std::chrono::milliseconds(100);

// A function attached to a module and called on a sender's thread once the
// module's mutex is let go. The function and its context are set and taken
// under the mutex (a call takes them together); the count of calls under
// way is left without it, so a call costs the sender no second lock round,
// and a detach waits for the calls it replaced outside the mutex.
template <class Fn>
struct Attachment {
    std::atomic<Fn> fn{nullptr};  // set under the mutex; read without it only as a hint
    void* context = nullptr;      // under the mutex
    std::atomic<int> users{0};    // calls under way
};

// A call of an attachment, taken under the module's mutex.
template <class Fn>
struct AttachedCall {
    std::atomic<int>* users = nullptr;
    Fn fn = nullptr;
    void* context = nullptr;

    explicit operator bool() const { return fn != nullptr; }
    // Ends the call: a detach waiting for it may go on.
    void Leave() {
        if (!users) return;
        if (users->fetch_sub(1) == 1) users->notify_all();
        users = nullptr;
    }
};

// Under the module's mutex.
template <class Fn>
AttachedCall<Fn> TakeCall(Attachment<Fn>& a) {
    const Fn fn = a.fn.load(std::memory_order_relaxed);
    if (!fn) return {};
    a.users.fetch_add(1);
    return {&a.users, fn, a.context};
}

// Under the module's mutex `lk`, which it lets go: sets the attachment, or
// with nullptr clears it and returns once no call of the one it replaced is
// under way on another thread.
template <class Fn>
void SetAttachment(Attachment<Fn>& a, Fn fn, void* context, std::unique_lock<rt::Mutex>& lk) {
    a.context = fn ? context : nullptr;
    a.fn.store(fn, std::memory_order_relaxed);
    lk.unlock();
    if (fn) return;
    for (int n; (n = a.users.load()) != 0;) a.users.wait(n);
}

struct MctModuleSlot {
    // Guarded by the module's mutex (registration and release take the
    // module list lock first, then this mutex).
    uint16_t id = 0;
    uint16_t type = 0;  // 0: free
    uint16_t flags = 0;
    // Counts registrations of this slot, so that a waiter on an earlier
    // module of the same id knows its module is gone.
    uint32_t generation = 0;
    uintptr_t owner = 0;
    rt::Semaphore* event = nullptr;
    Attachment<void (*)(void*)> hook;
    Attachment<MctSink> sink;
    uint16_t write = 0;
    uint16_t read = 0;
    bool running = false;  // module thread
    MctMessage queue[MCT_QUEUE_LENGTH] = {};

    rt::Mutex mutex;
    rt::Semaphore wake{0, 1};
    std::unique_ptr<rt::Thread> thread;  // module thread; guarded by the module list lock
};

struct ServiceEntry {
    uint16_t type;
    uint16_t messageId;
};

struct Framework {
    std::mutex startMutex;  // user count and profile
    uint16_t users = 0;
    bool started = false;  // started before: the tables hold what a run left
    MctProfile profile = MctProfile::Kestrun;
    MctConfig cfg = kKestrunConfig;
    std::atomic<bool> running{false};
    std::atomic<uint32_t> quitPatience{50};

    rt::Mutex serviceLock{"MCT_Service_Message"};
    rt::Mutex linkLock{"MCT_Message_Link"};
    rt::Mutex moduleListLock{"MCT_Module_List"};
    rt::Mutex ringLock{"MCT_UnProcess_Message"};
    rt::Mutex triggerLock{"MCT_Message_Trigger"};
    rt::Mutex parameterLock{"MCT_Parameter_List"};

    // Payload memory, under parameterLock.
    alignas(16) uint8_t area[kMaxArea];
    MctParameterBlock blocks[kMaxBlocks];
    MctParameterBlock* freeHead[kMaxClasses] = {};
    uint32_t freeCount[kMaxClasses] = {};

    MctModuleSlot slots[MCT_MAX_MODULE_ID + 1];

    // Dispatch ring; the read index is the dispatch thread's own.
    MctMessage ring[MCT_RING_LENGTH] = {};
    uint16_t ringWrite = 0;
    rt::Semaphore ringWake{0, 1};
    std::atomic<bool> stopDispatch{false};
    std::unique_ptr<rt::Thread> dispatcher;

    // Service messages. Nothing in the system links a source message to a
    // service message, so no subscription ever exists and undirected
    // messages are discarded; the table keeps its results for callers.
    ServiceEntry services[kServiceEntries] = {};
};

// Created once and kept for the life of the process: a thread that races a
// shutdown must never find freed tables. Its storage comes zeroed from the
// system, so the payload area, which has no initializer, reads as zero and
// costs no memory until payloads reach its pages.
Framework& F() {
    static Framework* f = [] {
        void* storage = std::calloc(1, sizeof(Framework));
        if (!storage) throw std::bad_alloc();
        return new (storage) Framework;
    }();
    return *f;
}

bool ValidId(uint16_t id) {
    return id >= 1 && id <= MCT_MAX_MODULE_ID;
}

// ---------------------------------------------------------------- payload blocks

void CarveBlocks(Framework& f) {
    std::size_t base = 0;
    for (int j = 0; j < kMaxClasses; ++j) {
        f.freeHead[j] = nullptr;
        f.freeCount[j] = 0;
        if (j >= f.cfg.classCount) continue;
        const uint32_t size = f.cfg.blockSize[j], count = f.cfg.blockCount[j];
        MctParameterBlock* prev = nullptr;
        for (uint32_t k = 0; k < count; ++k) {
            MctParameterBlock& b = f.blocks[base + k];
            b = {prev, nullptr, f.area + j * kClassStride + k * size, 0, 0, static_cast<uint16_t>(j)};
            if (prev) prev->next = &b;
            prev = &b;
        }
        f.freeHead[j] = count ? &f.blocks[base] : nullptr;
        f.freeCount[j] = count;
        base += count;
    }
}

// Under parameterLock.
MctParameterBlock* TakeBlock(Framework& f, int cls) {
    MctParameterBlock* b = f.freeHead[cls];
    if (!b) return nullptr;
    f.freeHead[cls] = b->next;
    if (b->next) b->next->prev = nullptr;
    b->prev = b->next = nullptr;
    b->length = 0;
    b->refCount = 1;
    --f.freeCount[cls];
    return b;
}

// Under parameterLock. Most recently freed first.
void ReturnChain(Framework& f, MctParameterBlock* b) {
    while (b) {
        MctParameterBlock* next = b->next;
        b->length = 0;
        b->refCount = 0;
        b->prev = nullptr;
        b->next = f.freeHead[b->classIndex];
        if (b->next) b->next->prev = b;
        f.freeHead[b->classIndex] = b;
        ++f.freeCount[b->classIndex];
        b = next;
    }
}

MctParameterBlock* AllocPayload(Framework& f, const void* data, uint32_t length) {
    const int largest = f.cfg.classCount - 1;
    const uint32_t chainSize = f.cfg.chainBlockSize;
    MctParameterBlock* head = nullptr;
    {
        std::lock_guard lk(f.parameterLock);
        if (length <= chainSize) {
            int cls = 0;
            while (f.cfg.blockSize[cls] < length) ++cls;
            for (; cls <= largest && !head; ++cls) head = TakeBlock(f, cls);
            if (!head) return nullptr;
        } else {
            const uint32_t n = (length + chainSize - 1) / chainSize;
            for (uint32_t i = 0; i < n; ++i) {
                MctParameterBlock* b = TakeBlock(f, largest);
                if (!b) {
                    ReturnChain(f, head);
                    return nullptr;
                }
                b->next = head;  // each new block goes before the previous ones
                head = b;
            }
        }
        head->length = length;
    }
    // The blocks are ours alone until the message is queued.
    const uint8_t* src = static_cast<const uint8_t*>(data);
    for (MctParameterBlock* b = head; b && length; b = b->next) {
        const uint32_t n = std::min(length, chainSize);
        std::memcpy(b->data, src, n);
        src += n;
        length -= n;
    }
    return head;
}

void CopyOut(const MctParameterBlock* p, void* buffer, uint32_t chainSize) {
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    uint32_t left = p->length;
    for (; p && left; p = p->next) {
        const uint32_t n = std::min(left, chainSize);
        std::memcpy(dst, p->data, n);
        dst += n;
        left -= n;
    }
}

// ---------------------------------------------------------------- queues

// Under the slot's mutex: the attached event, which its owner may detach
// and free once the mutex is let go. The slot's own wake-up is released
// after the mutex (the slot lives as long as the framework), so that the
// receiver it wakes does not find the mutex still held and sleep again.
void SignalEvent(MctModuleSlot& s) {
    if (s.event) s.event->Release();
}

using HookCall = AttachedCall<void (*)(void*)>;
using SinkCall = AttachedCall<MctSink>;

// The module's hook, taken under the slot's mutex and called once it is let
// go (the hook may take the module's messages); a detach waits for it.
void RunHook(HookCall& h) {
    if (!h) return;
    h.fn(h.context);
    h.Leave();
}

// Hands a message to the module's sink instead of its queue → MCT_OK when
// the sink took it. The payload is the sender's own bytes when it has them
// (`payload`), else the message's blocks, copied whole when they chain.
uint8_t Deliver(SinkCall& sink, const MctMessage& m, const void* payload, uint32_t length) {
    std::vector<uint8_t> whole;
    if (!payload && m.parameter) {
        length = m.parameter->length;
        if (!m.parameter->next) {
            payload = m.parameter->data;
        } else {
            whole.resize(length);
            CopyOut(m.parameter, whole.data(), F().cfg.chainBlockSize);
            payload = whole.data();
        }
    }
    const bool taken = sink.fn(sink.context, m.id, m.sender, payload, length);
    sink.Leave();
    return taken ? MCT_OK : MCT_FAILED;
}

// A direct post of `m` to module `dest`: MCT_OK, the queue then holding the
// reference `m` had on its payload; or MCT_FAILED when the module is free or
// its queue is full (the receiver is woken all the same), the reference
// staying the caller's. The sender keeps the processor: the wake-up lets the
// scheduler run the receiver on a free processor at once, whereas giving
// ours away after it costs a turn of the run queue on a busy machine
// (milliseconds under load) and, for a sender holding a lock the receiver
// takes, two sleeps.
uint8_t Post(MctModuleSlot& s, uint16_t dest, const MctMessage& m) {
    uint8_t result = MCT_FAILED;
    HookCall hook;
    SinkCall sink;
    {
        std::lock_guard lk(s.mutex);
        if (s.type == 0) return MCT_FAILED;
        sink = TakeCall(s.sink);
        if (!sink) {
            MctMessage& q = s.queue[s.write];
            if (q.id == 0) {
                q = m;
                q.destination = dest;
                s.write = (s.write + 1) % MCT_QUEUE_LENGTH;
                result = MCT_OK;
            }
            SignalEvent(s);
            hook = TakeCall(s.hook);
        }
    }
    if (sink) {
        // A sink attached since the sender looked: the message goes to it
        // all the same, and its reference is dropped here once taken.
        result = Deliver(sink, m, nullptr, 0);
        if (result == MCT_OK) {
            MctMessage copy = m;
            MCT_FreeParameter(&copy);
        }
        return result;
    }
    s.wake.Release();
    RunHook(hook);
    return result;
}

// Under the slot's mutex: frees every queued payload and empties the queue.
void ClearQueue(MctModuleSlot& s) {
    for (auto& q : s.queue) {
        MCT_FreeParameter(&q);
        q = {};
    }
    s.write = s.read = 0;
}

// Puts a quit message into a full queue by dropping its oldest message:
// used only when a shutdown has waited long enough for the receiver.
void ForceQuit(Framework& f, uint16_t module) {
    MctModuleSlot& s = f.slots[module];
    HookCall hook;
    {
        std::lock_guard lk(s.mutex);
        if (s.type == 0) return;
        if (s.queue[s.write].id != 0) {
            MctMessage& oldest = s.queue[s.read];
            MCT_FreeParameter(&oldest);
            oldest = {};
            s.read = (s.read + 1) % MCT_QUEUE_LENGTH;
        }
        if (s.queue[s.write].id == 0) {
            s.queue[s.write] = {nullptr, MCT_MSG_QUIT, 0, module, module, 0, 0};
            s.write = (s.write + 1) % MCT_QUEUE_LENGTH;
        }
        SignalEvent(s);
        hook = TakeCall(s.hook);
    }
    s.wake.Release();
    RunHook(hook);
}

// ---------------------------------------------------------------- threads

void DispatchLoop(Framework& f) {
    uint16_t read = 0;
    for (;;) {
        f.ringWake.Drain();
        MctMessage m{};
        {
            std::lock_guard lk(f.ringLock);
            if (f.ring[read].id != 0) {
                m = f.ring[read];
                f.ring[read] = {};
            }
        }
        if (m.id != 0) {
            const bool quit = m.destination == 0 && m.id == MCT_MSG_QUIT;
            // The ring's reference passes to the module's queue, or is dropped.
            if (m.destination == 0 || !ValidId(m.destination) ||
                Post(f.slots[m.destination], m.destination, m) != MCT_OK)
                MCT_FreeParameter(&m);
            read = (read + 1) % MCT_RING_LENGTH;
            if (quit) break;
        } else {
            if (f.stopDispatch.load()) break;
            f.ringWake.Acquire();
        }
    }
}

void ModuleThreadLoop(Framework& f, uint16_t module, MctModuleCallback callback) {
    MctModuleSlot& s = f.slots[module];
    std::vector<uint8_t> big;  // payload chains, copied whole for the callback
    for (;;) {
        s.wake.Drain();
        MctMessage m{};
        bool running;
        {
            std::lock_guard lk(s.mutex);
            MctMessage& q = s.queue[s.read];
            if (q.id != 0) {
                m = q;
                q = {};
                s.read = (s.read + 1) % MCT_QUEUE_LENGTH;
            }
            running = s.running;
        }
        if (m.id == 0) {
            if (!running) break;
            s.wake.Acquire();
            continue;
        }
        if (m.id == MCT_MSG_QUIT) {
            MCT_FreeParameter(&m);
            break;
        }
        const void* data = nullptr;
        uint32_t length = 0;
        if (m.parameter) {
            length = m.parameter->length;
            if (!m.parameter->next) {
                data = m.parameter->data;
            } else {
                big.resize(length);
                CopyOut(m.parameter, big.data(), f.cfg.chainBlockSize);
                data = big.data();
            }
        }
        callback(uint32_t(m.id) | (uint32_t(m.value) << 16), module,
                 uint32_t(m.sender) | (uint32_t(m.destination) << 16), data, length);
        MCT_FreeParameter(&m);
        if (!running) break;
    }
}

bool RetrySend(Framework& f, uint16_t module, uint16_t dest) {
    const uint32_t tries = f.quitPatience.load();
    for (uint32_t i = 0;; ++i) {
        if (MCT_SendMessage(module, MCT_MSG_QUIT, 0, dest, 0, 0, nullptr, 0) == MCT_OK) return true;
        if (i + 1 >= tries) return false;
        std::this_thread::sleep_for(kQuitRetryInterval);
    }
}

}  // namespace

// ---------------------------------------------------------------- start and stop

const MctConfig& MCT_ConfigFor(MctProfile profile) {
    return profile == MctProfile::Kestrun ? kKestrunConfig : kCompactConfig;
}

uint8_t MCT_SetProfile(MctProfile profile) {
    Framework& f = F();
    std::lock_guard lk(f.startMutex);
    if (f.users > 0 && profile != f.profile) return MCT_FAILED;
    f.profile = profile;
    return MCT_OK;
}

MctProfile MCT_GetProfile() {
    Framework& f = F();
    std::lock_guard lk(f.startMutex);
    return f.profile;
}

uint8_t MCT_Create() {
    Framework& f = F();
    std::lock_guard lk(f.startMutex);
    if (++f.users != 1) return MCT_OK;
    PjlibAddRef();
    f.cfg = MCT_ConfigFor(f.profile);
    {
        std::lock_guard pl(f.parameterLock);
        // The first start finds the payload area as the system gave it
        // (zero, and untouched until payloads use it); a restart clears
        // what the last run left.
        if (f.started) std::memset(f.area, 0, sizeof f.area);
        CarveBlocks(f);
    }
    if (f.started) {
        {
            std::lock_guard sl(f.serviceLock);
            for (auto& e : f.services) e = {};
        }
        {
            std::lock_guard ml(f.moduleListLock);
            for (uint16_t i = 0; i <= MCT_MAX_MODULE_ID; ++i) {
                MctModuleSlot& s = f.slots[i];
                std::lock_guard l2(s.mutex);
                for (auto& q : s.queue) q = {};
                s.id = s.type = s.flags = 0;
                s.owner = 0;
                s.event = nullptr;
                s.hook.fn = nullptr;
                s.hook.context = nullptr;
                s.sink.fn = nullptr;
                s.sink.context = nullptr;
                s.write = s.read = 0;
                s.running = false;
            }
        }
        {
            std::lock_guard rl(f.ringLock);
            for (auto& m : f.ring) m = {};
            f.ringWrite = 0;
        }
    }
    f.started = true;
    f.ringWake.Drain();
    f.stopDispatch = false;
    f.running = true;
    f.dispatcher = std::make_unique<rt::Thread>(
        "MCT_DispatchThread", [&f] { DispatchLoop(f); }, rt::Thread::Start::Running, "MCT_Dispatch");
    return MCT_OK;
}

uint8_t MCT_Destroy() {
    Framework& f = F();
    std::lock_guard lk(f.startMutex);
    if (f.users == 1) {
        for (uint16_t id = 1; id <= MCT_MAX_MODULE_ID; ++id) MCT_UnregisterModule(id);
        // A ring that stays full past the patience must not hold the
        // shutdown: the dispatcher also ends on the stop mark once the
        // ring is empty.
        if (!RetrySend(f, 0, 0)) {
            f.stopDispatch = true;
            f.ringWake.Release();
        }
        f.dispatcher->Join();
        f.dispatcher.reset();
        f.running = false;
        {
            // Messages left in the ring after the quit go back to the free lists.
            std::lock_guard rl(f.ringLock);
            for (auto& m : f.ring) {
                MCT_FreeParameter(&m);
                m = {};
            }
        }
        PjlibRelease();
    }
    if (f.users > 0) --f.users;
    return MCT_OK;
}

void MctDeliverQuit(uint16_t module) {
    Framework& f = F();
    if (!RetrySend(f, module, module)) ForceQuit(f, module);
}

void MCT_SetQuitPatience(uint32_t tries) {
    F().quitPatience = tries ? tries : 1;
}

// ---------------------------------------------------------------- modules

uint16_t MCT_RegisterModule(uint16_t type, uint16_t flags, uintptr_t owner, MctModuleCallback callback) {
    Framework& f = F();
    if (type == 0 || !f.running.load()) return MCT_NO_MODULE;
    uint16_t id = MCT_NO_MODULE;
    {
        std::lock_guard ml(f.moduleListLock);
        for (uint16_t i = 1; i <= MCT_MAX_MODULE_ID; ++i) {
            MctModuleSlot& s = f.slots[i];
            std::lock_guard l2(s.mutex);
            if (s.type != 0) continue;
            s.id = i;
            s.type = type;
            ++s.generation;
            s.flags = flags;
            s.write = s.read = 0;
            s.event = nullptr;
            s.hook.fn = nullptr;
            s.hook.context = nullptr;
            s.sink.fn = nullptr;
            s.sink.context = nullptr;
            s.queue[0] = {};
            // Not drained: a thread still waiting on the slot's previous
            // module must wake to see that its module is gone.
            s.wake.Release();
            s.running = static_cast<bool>(callback);
            s.owner = callback ? 0 : owner;  // a module thread has no owner
            id = i;
            break;
        }
        if (id != MCT_NO_MODULE && callback) {
            f.slots[id].thread = std::make_unique<rt::Thread>(
                "MCT_Module_Thread_" + std::to_string(id),
                [&f, id, cb = std::move(callback)] { ModuleThreadLoop(f, id, cb); },
                rt::Thread::Start::Running, "MCT_Module_" + std::to_string(id));
        }
    }
    return id;
}

uint8_t MCT_UnregisterModule(uint16_t id) {
    if (!ValidId(id)) return MCT_FAILED;
    Framework& f = F();
    MctModuleSlot& s = f.slots[id];
    std::unique_ptr<rt::Thread> thread;
    {
        std::lock_guard ml(f.moduleListLock);
        {
            std::lock_guard l2(s.mutex);
            if (s.type == 0) return MCT_NOT_REGISTERED;
            s.running = false;
            s.wake.Release();
        }
        thread = std::move(s.thread);
    }
    // The module thread ends after the message it is handling; joined
    // without any framework lock held, since its callback may send.
    if (thread) thread->Join();
    {
        std::lock_guard ml(f.moduleListLock);
        std::lock_guard l2(s.mutex);
        ClearQueue(s);
        s.type = 0;
        s.wake.Release();  // a thread waiting in MCT_WaitMessage sees the slot gone
    }
    return MCT_OK;
}

uint8_t MCT_SetModuleOwner(uint16_t id, uintptr_t owner) {
    if (!ValidId(id) || owner == 0) return MCT_FAILED;
    MctModuleSlot& s = F().slots[id];
    std::lock_guard ml(F().moduleListLock);
    std::lock_guard l2(s.mutex);
    if (s.type == 0 || s.owner != 0) return MCT_FAILED;
    s.owner = owner;
    return MCT_OK;
}

uintptr_t MCT_GetModuleOwner(uint16_t id) {
    if (!ValidId(id)) return 0;
    MctModuleSlot& s = F().slots[id];
    std::lock_guard l2(s.mutex);
    return s.type ? s.owner : 0;
}

uint8_t MCT_SetModuleEvent(uint16_t id, rt::Semaphore* event) {
    if (!ValidId(id)) return MCT_FAILED;
    MctModuleSlot& s = F().slots[id];
    std::lock_guard ml(F().moduleListLock);
    std::lock_guard l2(s.mutex);
    if (s.type == 0) return MCT_FAILED;
    s.event = event;
    return MCT_OK;
}

namespace {
template <class Fn>
uint8_t Attach(uint16_t id, Attachment<Fn> MctModuleSlot::*which, Fn fn, void* context) {
    if (!ValidId(id)) return MCT_FAILED;
    MctModuleSlot& s = F().slots[id];
    std::unique_lock ml(F().moduleListLock);
    std::unique_lock l2(s.mutex);
    if (s.type == 0) return MCT_FAILED;
    ml.unlock();
    SetAttachment(s.*which, fn, context, l2);
    return MCT_OK;
}
}  // namespace

uint8_t MCT_SetModuleHook(uint16_t id, void (*hook)(void*), void* context) {
    return Attach(id, &MctModuleSlot::hook, hook, context);
}

uint8_t MCT_SetModuleSink(uint16_t id, MctSink sink, void* context) {
    return Attach(id, &MctModuleSlot::sink, sink, context);
}

// ---------------------------------------------------------------- messages

uint8_t MCT_SendMessage(uint16_t sender, uint16_t messageId, uint16_t value, uint16_t destination,
                        uint8_t spareB, uint8_t spareA, const void* payload, uint32_t length) {
    Framework& f = F();
    if (messageId == 0 || !f.running.load()) return MCT_FAILED;
    if (destination != 0 && !ValidId(destination)) return MCT_FAILED;
    MctMessage m{nullptr, messageId, value, sender, destination, spareA, spareB};
    if (payload && length > 0 && length > MCT_MAX_PAYLOAD) return MCT_FAILED;
    if (destination != 0 && f.slots[destination].sink.fn.load(std::memory_order_relaxed)) {
        // A module served by a sink takes the sender's bytes as they are: no
        // payload block, queue slot or receive.
        MctModuleSlot& s = f.slots[destination];
        SinkCall sink;
        {
            std::lock_guard lk(s.mutex);
            if (s.type == 0) return MCT_FAILED;
            sink = TakeCall(s.sink);
        }
        const bool bytes = payload && length > 0;
        if (sink) return Deliver(sink, m, bytes ? payload : nullptr, bytes ? length : 0);
        // Detached meanwhile: queued as for any module.
    }
    if (payload && length > 0) {
        m.parameter = AllocPayload(f, payload, length);
        if (!m.parameter) return MCT_FAILED;
    }
    if (destination != 0) {
        // The payload's one reference passes to the queue.
        const uint8_t r = Post(f.slots[destination], destination, m);
        if (r != MCT_OK) MCT_FreeParameter(&m);
        return r;
    }
    {
        std::lock_guard rl(f.ringLock);
        MctMessage& slot = f.ring[f.ringWrite];
        if (slot.id == 0) {
            slot = m;  // the sender's reference passes to the ring
            f.ringWrite = (f.ringWrite + 1) % MCT_RING_LENGTH;
            f.ringWake.Release();
            return MCT_OK;
        }
    }
    MCT_FreeParameter(&m);
    return MCT_FAILED;
}

namespace {
constexpr uint64_t kAnyGeneration = ~uint64_t(0);

// MCT_ReceiveMessage for the module of `generation` only (kAnyGeneration:
// whichever module holds the slot).
uint16_t Receive(uint16_t module, uint64_t generation, uint16_t* length, uint16_t* sender, void* buffer) {
    if (!ValidId(module)) return 0;
    Framework& f = F();
    MctModuleSlot& s = f.slots[module];
    uint16_t id;
    {
        std::lock_guard lk(s.mutex);
        if (s.type == 0) return 0;
        if (generation != kAnyGeneration && s.generation != generation) return 0;
        MctMessage& q = s.queue[s.read];
        if (q.id == 0) return 0;
        id = q.id;
        if (sender) *sender = q.sender;
        if (buffer && length) {
            const uint32_t need = q.parameter ? q.parameter->length : 0;
            if (need > *length) {
                *length = static_cast<uint16_t>(need);  // the message stays for a larger buffer
                return id;
            }
            *length = static_cast<uint16_t>(need);
            if (need) CopyOut(q.parameter, buffer, f.cfg.chainBlockSize);
        }
        MCT_FreeParameter(&q);
        q = {};
        s.read = (s.read + 1) % MCT_QUEUE_LENGTH;
    }
    return id;
}
}  // namespace

uint16_t MCT_ReceiveMessage(uint16_t module, uint16_t* length, uint16_t* sender, void* buffer) {
    return Receive(module, kAnyGeneration, length, sender, buffer);
}

uint16_t MCT_DiscardMessages(uint16_t module) {
    if (!ValidId(module)) return 0;
    MctModuleSlot& s = F().slots[module];
    std::lock_guard lk(s.mutex);
    if (s.type == 0) return 0;
    uint16_t dropped = 0;
    for (MctMessage* q = &s.queue[s.read]; q->id != 0; q = &s.queue[s.read]) {
        MCT_FreeParameter(q);
        *q = {};
        s.read = (s.read + 1) % MCT_QUEUE_LENGTH;
        ++dropped;
    }
    return dropped;
}

uint16_t MCT_WaitMessage(uint16_t module, uint16_t* sender, void* buffer, uint16_t* length,
                         uint16_t timeout) {
    if (!ValidId(module)) return 0;
    Framework& f = F();
    MctModuleSlot& s = f.slots[module];
    uint64_t generation;
    {
        std::lock_guard lk(s.mutex);
        if (s.type == 0) return 0;
        generation = s.generation;
    }
    // The module this call began on: once it is unregistered the wait ends,
    // even when its id already belongs to a new module.
    auto registered = [&s, generation] {
        std::lock_guard lk(s.mutex);
        if (s.type != 0 && s.generation != generation) {
            s.wake.Release();  // the wake-up may have been meant for the new module's waiter
            return false;
        }
        return s.type != 0;
    };
    if (timeout == 0) {
        s.wake.Drain();
        for (;;) {
            if (uint16_t id = Receive(module, generation, length, sender, buffer)) return id;
            if (!registered()) return 0;
            s.wake.Acquire();
        }
    }
    const rt::Clock& clock = rt::GetClock();
    const auto start = clock.Monotonic();
    // A send and the module's end both release the wake, so on the system
    // clock the waiter sleeps until its time-out is due; a clock that is
    // stepped moves without waking anyone and is looked at every 10 ms.
    const bool stepped = clock.Stepped();
    const std::chrono::microseconds due{(int64_t(timeout) + 1) * 1024};
    for (;;) {
        if (uint16_t id = Receive(module, generation, length, sender, buffer)) return id;
        const auto waited = clock.Monotonic() - start;
        if (waited.count() / 1024 > timeout) return 0;
        if (!registered()) return 0;
        s.wake.AcquireFor(stepped ? std::chrono::microseconds(std::chrono::milliseconds(10)) : due - waited);
    }
}

uint8_t MCT_RegisterServiceMessage(uint16_t type, uint16_t messageId) {
    Framework& f = F();
    std::lock_guard lk(f.serviceLock);
    for (auto& e : f.services) {
        if (e.type == 0) {
            e = {type, messageId};
            return MCT_OK;
        }
    }
    return MCT_FAILED;
}

void MCT_FreeParameter(MctMessage* message) {
    if (!message || !message->parameter) return;
    Framework& f = F();
    MctParameterBlock* p = message->parameter;
    message->parameter = nullptr;
    std::lock_guard lk(f.parameterLock);
    if (p->refCount == 0) {
        std::fputs("Free parameter without reference on message control\n", stdout);
        return;
    }
    if (--p->refCount == 0) ReturnChain(f, p);
}

uint32_t MCT_FreeBlockCount(int classIndex) {
    Framework& f = F();
    if (classIndex < 0 || classIndex >= kMaxClasses) return 0;
    std::lock_guard lk(f.parameterLock);
    return f.freeCount[classIndex];
}

uint16_t MCT_QueuedCount(uint16_t module) {
    if (!ValidId(module)) return 0;
    MctModuleSlot& s = F().slots[module];
    std::lock_guard lk(s.mutex);
    if (s.write == s.read) return s.queue[s.write].id ? MCT_QUEUE_LENGTH : 0;
    return static_cast<uint16_t>((s.write + MCT_QUEUE_LENGTH - s.read) % MCT_QUEUE_LENGTH);
}

uint16_t MCT_UserCount() {
    Framework& f = F();
    std::lock_guard lk(f.startMutex);
    return f.users;
}

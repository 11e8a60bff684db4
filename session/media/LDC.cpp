// The decode scheduler. Every object belongs to one worker for as long as
// it is listed: a link's decoder then keeps its caches and its allocator
// arena warm from picture to picture, and only that worker is woken for it.
// Each worker walks its own circular list of objects and runs each idle
// object's step; new objects go to the worker with the fewest.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rt/Thread.h"
#include "session/media/VDM.h"

namespace {

using namespace std::chrono_literals;

enum ObjectState : uint8_t { kNotListed = 0, kIdle = 1, kRunning = 2 };

struct LdcObject {
    ObjectState state = kNotListed;
    bool removing = false;
    int worker = -1;
    void* argument = nullptr;
};

// The semaphore is released by the threads that feed and read the
// worker's objects, every picture; the rest is the worker's own, written on
// every walk: on one line with the semaphore, each walk's stores took the
// line away from the next releaser and each release took it back.
struct alignas(64) LdcWorker {
    // Wakes this worker: new work may be there for one of its objects.
    rt::Semaphore wake{0, 1024};
    alignas(64) std::vector<int> list;  // its slots, in the order they were added
    std::size_t cursor = 0;
    std::unique_ptr<rt::Thread> thread;
};

}  // namespace

struct LdcScheduler {
    std::mutex lock;
    std::vector<LdcObject> objects;
    std::vector<std::unique_ptr<LdcWorker>> workers;
    std::atomic<bool> running{true};
    LdcStep step = nullptr;
    LdcIdle idle = nullptr;
    void* idleArgument = nullptr;
    std::atomic<int64_t> idleWaitMs{100};

    void Work(int index) {
        LdcWorker& w = *workers[static_cast<std::size_t>(index)];
        while (running) {
            // Every wake-up given so far is answered by the walk below, which
            // looks at every object of this worker: without taking them all
            // here, each frame's notice left behind would cost an empty walk.
            w.wake.Drain();
            bool produced = false;
            bool blocked = false;
            std::size_t count = 0;
            LdcIdle idleHook = nullptr;
            void* idleArg = nullptr;
            // The walk starts where the last one left off and passes every
            // object once; the cursor it moves says where the next walk
            // starts. Counted from the cursor as it moves, the walk would step
            // over objects that follow one that made progress: their frames,
            // whose wake-ups this walk already took, would wait for another
            // stream's wake-up (a live frame a whole frame interval late).
            std::size_t start = 0;
            {
                std::lock_guard lk(lock);
                count = w.list.size();
                start = w.cursor;
                idleHook = idle;
                idleArg = idleArgument;
            }
            for (std::size_t k = 0; k < count && running; ++k) {
                int slot = -1;
                void* argument = nullptr;
                std::size_t at = 0;
                {
                    std::lock_guard lk(lock);
                    if (w.list.empty()) break;
                    at = (start + k) % w.list.size();
                    slot = w.list[at];
                    LdcObject& o = objects[static_cast<std::size_t>(slot)];
                    if (o.state != kIdle || o.removing) continue;
                    o.state = kRunning;
                    argument = o.argument;
                }
                const int r = step(slot, argument);
                {
                    std::lock_guard lk(lock);
                    objects[static_cast<std::size_t>(slot)].state = kIdle;
                    // A drained step moved on as one that made progress,
                    // but its armed wake-up says when to look again.
                    if (r == 0 || r == LDC_STEP_DRAINED) {
                        produced |= r == 0;
                        w.cursor = at % std::max<std::size_t>(w.list.size(), 1);
                    }
                    blocked |= r == LDC_STEP_BLOCKED;
                }
            }
            if (produced) continue;
            if (idleHook) idleHook(idleArg, index);
            // A worker sleeps until new frames or a consuming reader of one
            // of its objects wake it; a step that waits for its reader looks
            // again within 10 ms all the same (its reader may be in another
            // process), an idle one within the idle wait.
            w.wake.AcquireFor(blocked ? 10ms : std::chrono::milliseconds(idleWaitMs.load()));
        }
    }
};

LdcScheduler* LDC_Create(uint32_t, int, int objectCount, int, LdcStep step) {
    if (objectCount <= 0 || !step) return nullptr;
    auto s = std::make_unique<LdcScheduler>();
    s->objects.assign(static_cast<std::size_t>(objectCount) + 1, LdcObject{});
    s->step = step;
    const int workers = std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
    for (int i = 0; i < workers; ++i) {
        s->workers.push_back(std::make_unique<LdcWorker>());
        s->workers.back()->list.reserve(static_cast<std::size_t>(objectCount));
    }
    // Every worker record exists before the first thread reads the table.
    for (int i = 0; i < workers; ++i) {
        LdcScheduler* raw = s.get();
        s->workers[static_cast<std::size_t>(i)]->thread = std::make_unique<rt::Thread>(
            "LDC_Worker_" + std::to_string(i), [raw, i] { raw->Work(i); }, rt::Thread::Start::Running,
            "LDC_" + std::to_string(i));
    }
    return s.release();
}

void LDC_Destroy(LdcScheduler* s) {
    if (!s) return;
    s->running = false;
    for (auto& w : s->workers) w->wake.Release();
    for (auto& w : s->workers) w->thread.reset();  // joins
    delete s;
}

int LDC_PickWorker(LdcScheduler* s) {
    if (!s) return -1;
    std::lock_guard lk(s->lock);
    std::size_t best = 0;
    for (std::size_t i = 1; i < s->workers.size(); ++i)
        if (s->workers[i]->list.size() < s->workers[best]->list.size()) best = i;
    return static_cast<int>(best);
}

int LDC_AddObject(int slot, LdcScheduler* s, void* argument, int worker) {
    if (!s || slot < 0 || slot >= static_cast<int>(s->objects.size())) return -1;
    if (worker < 0) worker = LDC_PickWorker(s);
    if (worker >= static_cast<int>(s->workers.size())) return -1;
    LdcWorker& w = *s->workers[static_cast<std::size_t>(worker)];
    {
        std::lock_guard lk(s->lock);
        LdcObject& o = s->objects[static_cast<std::size_t>(slot)];
        if (o.state != kNotListed) return -1;
        o.argument = argument;
        o.removing = false;
        o.worker = worker;
        o.state = kIdle;
        w.list.push_back(slot);
    }
    w.wake.Release();
    return 0;
}

int LDC_RemoveObject(LdcScheduler* s, int slot) {
    if (!s || slot < 0 || slot >= static_cast<int>(s->objects.size())) return -1;
    std::unique_lock lk(s->lock);
    LdcObject& o = s->objects[static_cast<std::size_t>(slot)];
    if (o.state == kNotListed) return 0;
    o.removing = true;
    while (o.state == kRunning) {
        lk.unlock();
        std::this_thread::sleep_for(1ms);
        lk.lock();
    }
    auto& list = s->workers[static_cast<std::size_t>(o.worker)]->list;
    list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    o.state = kNotListed;
    o.removing = false;
    o.worker = -1;
    o.argument = nullptr;
    return 0;
}

int LDC_ObjectWorker(LdcScheduler* s, int slot) {
    if (!s || slot < 0 || slot >= static_cast<int>(s->objects.size())) return -1;
    std::lock_guard lk(s->lock);
    return s->objects[static_cast<std::size_t>(slot)].worker;
}

void LDC_SetIdleHook(LdcScheduler* s, LdcIdle idle, void* argument) {
    if (!s) return;
    std::lock_guard lk(s->lock);
    s->idle = idle;
    s->idleArgument = argument;
}

void LDC_SetIdleWait(LdcScheduler* s, std::chrono::milliseconds wait) {
    if (s && wait.count() > 0) s->idleWaitMs = wait.count();
}

rt::Semaphore* LDC_WorkerSemaphore(LdcScheduler* s, int worker) {
    if (!s || worker < 0 || worker >= static_cast<int>(s->workers.size())) return nullptr;
    return &s->workers[static_cast<std::size_t>(worker)]->wake;
}

void LDC_Wake(LdcScheduler* s) {
    if (!s) return;
    for (auto& w : s->workers) w->wake.Release();
}

int LDC_WorkerCount(const LdcScheduler* s) {
    return s ? static_cast<int>(s->workers.size()) : 0;
}

// The decode scheduler: worker threads walk one circular list of active
// objects and run each idle object's step.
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
    void* argument = nullptr;
};

}  // namespace

struct LdcScheduler {
    std::mutex lock;
    std::vector<LdcObject> objects;
    std::vector<int> list;  // active slots, in the order they were added
    std::atomic<bool> running{true};
    LdcStep step = nullptr;
    LdcIdle idle = nullptr;
    void* idleArgument = nullptr;
    // Wakes idle workers: new work may be there.
    rt::Semaphore wake{0, 1024};
    std::vector<std::unique_ptr<rt::Thread>> workers;

    void Work() {
        std::size_t cursor = 0;
        while (running) {
            bool produced = false;
            bool blocked = false;
            std::size_t count = 0;
            {
                std::lock_guard lk(lock);
                count = list.size();
            }
            for (std::size_t k = 0; k < count && running; ++k) {
                int slot = -1;
                void* argument = nullptr;
                {
                    std::lock_guard lk(lock);
                    if (list.empty()) break;
                    const std::size_t at = (cursor + k) % list.size();
                    slot = list[at];
                    LdcObject& o = objects[slot];
                    if (o.state != kIdle || o.removing) continue;
                    o.state = kRunning;
                    argument = o.argument;
                }
                const int r = step(slot, argument);
                {
                    std::lock_guard lk(lock);
                    objects[slot].state = kIdle;
                    if (r == 0) {
                        produced = true;
                        cursor = (cursor + k) % std::max<std::size_t>(list.size(), 1);
                    }
                    blocked |= r == LDC_STEP_BLOCKED;
                }
            }
            if (produced) continue;
            if (idle) idle(idleArgument);
            // Workers sleep until new frames or a consuming reader wake
            // them; a step that waits for its reader looks again within
            // 10 ms all the same (its reader may be in another process).
            wake.AcquireFor(blocked ? 10ms : 100ms);
        }
    }
};

LdcScheduler* LDC_Create(uint32_t, int, int objectCount, int, LdcStep step) {
    if (objectCount <= 0 || !step) return nullptr;
    auto s = std::make_unique<LdcScheduler>();
    s->objects.assign(static_cast<std::size_t>(objectCount) + 1, LdcObject{});
    s->list.reserve(static_cast<std::size_t>(objectCount));
    s->step = step;
    const int workers = std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
    for (int i = 0; i < workers; ++i) {
        LdcScheduler* raw = s.get();
        s->workers.push_back(std::make_unique<rt::Thread>(
            "LDC_Worker_" + std::to_string(i), [raw] { raw->Work(); }, rt::Thread::Start::Running,
            "LDC_" + std::to_string(i)));
    }
    return s.release();
}

void LDC_Destroy(LdcScheduler* s) {
    if (!s) return;
    s->running = false;
    for (std::size_t i = 0; i < s->workers.size(); ++i) s->wake.Release();
    s->workers.clear();  // joins
    delete s;
}

int LDC_AddObject(int slot, LdcScheduler* s, void* argument) {
    if (!s || slot < 0 || slot >= static_cast<int>(s->objects.size())) return -1;
    std::lock_guard lk(s->lock);
    LdcObject& o = s->objects[slot];
    if (o.state != kNotListed) return -1;
    o.argument = argument;
    o.removing = false;
    o.state = kIdle;
    s->list.push_back(slot);
    return 0;
}

int LDC_RemoveObject(LdcScheduler* s, int slot) {
    if (!s || slot < 0 || slot >= static_cast<int>(s->objects.size())) return -1;
    std::unique_lock lk(s->lock);
    LdcObject& o = s->objects[slot];
    if (o.state == kNotListed) return 0;
    o.removing = true;
    while (o.state == kRunning) {
        lk.unlock();
        std::this_thread::sleep_for(1ms);
        lk.lock();
    }
    s->list.erase(std::remove(s->list.begin(), s->list.end(), slot), s->list.end());
    o.state = kNotListed;
    o.removing = false;
    o.argument = nullptr;
    return 0;
}

void LDC_SetIdleHook(LdcScheduler* s, LdcIdle idle, void* argument) {
    if (!s) return;
    std::lock_guard lk(s->lock);
    s->idle = idle;
    s->idleArgument = argument;
}

rt::Semaphore* LDC_WakeSemaphore(LdcScheduler* s) {
    return s ? &s->wake : nullptr;
}

void LDC_Wake(LdcScheduler* s) {
    if (s) s->wake.Release();
}

int LDC_WorkerCount(const LdcScheduler* s) {
    return s ? static_cast<int>(s->workers.size()) : 0;
}

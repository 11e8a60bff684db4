#include "session/media/PPTZC.h"

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "session/media/JCTL.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

struct PtzController {
    uint16_t module = 0, owner = 0;
    JoystickReader* reader = nullptr;
    std::atomic<bool> notify{false};
    std::atomic<bool> joystick{false}, started{false};
    std::atomic<bool> targetSet{false};
    std::atomic<int> target{0};
    std::atomic<int> pending{0};
    std::atomic<bool> running{false};
    // A start, a target and the release wake the thread.
    std::mutex wakeLock;
    std::condition_variable wake;
    std::thread thread;
};

namespace {

std::mutex g_pptzcLock;
int g_count = 0;
constexpr uint16_t kPtzModuleType = 91;
constexpr uint32_t kPptzcUserValue = 0;
constexpr uint32_t kPptzcDeviceChange = 16;
constexpr std::chrono::milliseconds kPptzcPollInterval{100};
constexpr std::chrono::milliseconds kPptzcPause{10};

int PptzcSend(PtzController* c, uint16_t id, const void* payload, uint32_t length) {
    return MCT_SendMessage(c->module, id, 0, c->owner, 0, 0, payload, length) == MCT_OK ? 0 : -1;
}

void PptzcNotice(PtzController* c, uint16_t id, const void* head, std::size_t headLength) {
    uint8_t p[8] = {};
    std::memcpy(p, head, headLength);
    std::memcpy(p + 4, &kPptzcUserValue, 4);
    PptzcSend(c, id, p, sizeof p);
}

// One pass of the polling thread: a report every 100 ms while the joystick
// is started for a channel.
void PptzcMainThreadStep(PtzController* c, std::chrono::microseconds& last) {
    const auto now = rt::GetClock().Monotonic();
    if (now - last <= kPptzcPollInterval) return;
    last = now;
    // Read only while started: a stopped reader keeps its last stick
    // position, which would otherwise go on steering nobody and fill the
    // commands waiting for an answer.
    if (!c->started.load() || !c->targetSet.load()) return;
    JoystickState state;
    if (JCTL_GetState(c->reader, &state) != 0) return;
    if (!c->notify.load()) return;
    if (state.deviceChange) PptzcNotice(c, kPtzMsgJoystick, &kPptzcDeviceChange, 4);
    const int channel = c->target.load();
    const PtzPass pass = PPTZC_Judge(state, c->pending.load());
    if (pass.move) PPTZC_PostCommand(c, PPTZC_MoveText(channel, state.panDirection, state.panSpeed));
    if (pass.zoom) PPTZC_PostCommand(c, PPTZC_ZoomText(channel, state.zoomDirection, state.zoomSpeed));
    for (int b = 0; b < kJoystickReported; ++b) {
        if (!state.buttons[b]) continue;
        const uint16_t head[2] = {static_cast<uint16_t>(channel), static_cast<uint16_t>(b)};
        PptzcNotice(c, kPtzMsgNotice, head, sizeof head);
    }
}

bool PptzcReporting(const PtzController* c) {
    return c->started.load() && c->targetSet.load();
}

void PptzcWake(PtzController* c) {
    {
        std::lock_guard lk(c->wakeLock);  // a thread between its test and its wait sees the change
    }
    c->wake.notify_all();
}

void PPTZC_MainThread(PtzController* c) {
    std::chrono::microseconds last = rt::GetClock().Monotonic();
    while (c->running.load()) {
        PptzcMainThreadStep(c, last);
        // Reports are timed only while the joystick is started for a
        // channel; until then nothing is due.
        std::unique_lock lk(c->wakeLock);
        if (PptzcReporting(c))
            c->wake.wait_for(lk, kPptzcPause, [c] { return !c->running.load(); });
        else
            c->wake.wait(lk, [c] { return !c->running.load() || PptzcReporting(c); });
    }
}

}  // namespace

std::string PPTZC_MoveText(int channel, int direction, int speed) {
    char text[kPtzCommandText];
    std::snprintf(
        text, sizeof text,
        "<CMD ID=\"12289\"><Param><CH>%d</CH><Direction>%d</Direction><Speed>%d</Speed></Param></CMD>",
        channel, direction, speed);
    return text;
}

std::string PPTZC_ZoomText(int channel, int direction, int speed) {
    char text[kPtzCommandText];
    std::snprintf(
        text, sizeof text,
        "<CMD ID=\"12290\"><Param><CH>%d</CH><Direction>%d</Direction><Speed>%d</Speed></Param></CMD>",
        channel, direction, speed);
    return text;
}

PtzPass PPTZC_Judge(const JoystickState& state, int inFlight) {
    PtzPass pass;
    if (inFlight >= kPtzCommandsInFlight) return pass;
    pass.move = state.panDirection != -1;
    pass.zoom = state.zoomDirection != -1;
    return pass;
}

int PPTZC_Create(PtzController** controller, uint16_t owner) {
    if (!controller) return -1;
    *controller = nullptr;
    {
        std::lock_guard lk(g_pptzcLock);
        if (g_count >= kPtzControllers) return -1;
        ++g_count;
    }
    auto fail = [] {
        std::lock_guard lk(g_pptzcLock);
        --g_count;
        return -1;
    };
    JoystickReader* reader = nullptr;
    if (JCTL_Create(&reader) != 0) return fail();
    MCT_Create();
    const uint16_t module = MCT_RegisterModule(kPtzModuleType, 0, 0);
    if (module == MCT_NO_MODULE || module == 0) {
        MCT_Destroy();
        JCTL_Release(reader);
        return fail();
    }
    auto* c = new PtzController;
    c->module = module;
    c->owner = owner;
    c->reader = reader;
    c->running = true;
    c->thread = std::thread(PPTZC_MainThread, c);
    *controller = c;
    return 0;
}

void PPTZC_SetNotifyIds(PtzController* c) {
    if (c) c->notify = true;
}

void PPTZC_Release(PtzController* c) {
    if (!c) return;
    c->running = false;
    PptzcWake(c);
    if (c->thread.joinable()) c->thread.join();
    PPTZC_StopJoystick(c);
    JCTL_Release(c->reader);
    MCT_UnregisterModule(c->module);
    MCT_Destroy();
    delete c;
    std::lock_guard lk(g_pptzcLock);
    --g_count;
}

int PPTZC_CheckJoystick(PtzController* c) {
    if (!c) return -1;
    int result;
    {
        std::lock_guard lk(c->reader->lock);
        result = JCTL_OpenSupportedDevice(&c->reader->device);
    }
    c->joystick = result == 0;
    return result;
}

bool PPTZC_HasJoystick(const PtzController* c) {
    return c && c->joystick.load();
}

int PPTZC_StartJoystick(PtzController* c) {
    if (!c || c->started.load()) return -1;
    if (JCTL_Start(c->reader) != 0) return -1;
    // Started without a joystick, the reader still watches the attached
    // devices, so one plugged in later is reported (13118) and opened.
    // Answers to a former start's commands may never come (its recorder
    // stopped answering): they must not hold up this one.
    c->pending = 0;
    c->started = true;
    PptzcWake(c);
    return 0;
}

int PPTZC_StopJoystick(PtzController* c) {
    if (!c || !c->started.exchange(false)) return -1;
    JCTL_Stop(c->reader);
    return 0;
}

int PPTZC_SetTarget(PtzController* c, int channel) {
    if (!c) return -1;
    c->target = channel;
    c->targetSet = true;
    PptzcWake(c);
    return 0;
}

int PPTZC_PostCommand(PtzController* c, const std::string& text) {
    if (!c || !c->notify.load() || text.size() >= kPtzCommandText) return -1;
    uint8_t p[kPtzCommandText + 8] = {};
    std::memcpy(p, text.data(), text.size());
    const uint32_t n = static_cast<uint32_t>(text.size());
    std::memcpy(p + kPtzCommandText, &n, 4);
    std::memcpy(p + kPtzCommandText + 4, &kPptzcUserValue, 4);
    ++c->pending;
    if (PptzcSend(c, kPtzMsgCommand, p, sizeof p) != 0) {
        --c->pending;
        return -1;
    }
    return 0;
}

void PPTZC_CommandAnswered(PtzController* c) {
    if (!c) return;
    int n = c->pending.load();
    while (n > 0 && !c->pending.compare_exchange_weak(n, n - 1)) {
    }
}

int PPTZC_Pending(const PtzController* c) {
    return c ? c->pending.load() : 0;
}

int PPTZC_Count() {
    std::lock_guard lk(g_pptzcLock);
    return g_count;
}

#include "session/media/PPTZC.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/MCT.h"

struct PtzController {
    uint16_t module = 0, owner = 0;
    bool notify = false, joystick = false, polling = false;
    int target = 0;
    std::atomic<int> pending{0};
};

namespace {
std::mutex g_pptzcLock;
int g_count = 0;
constexpr uint16_t kPtzModuleType = 91;
}  // namespace

int PPTZC_Create(PtzController** controller, uint16_t owner) {
    if (!controller) return -1;
    *controller = nullptr;
    {
        std::lock_guard lk(g_pptzcLock);
        if (g_count >= kPtzControllers) return -1;
        ++g_count;
    }
    MCT_Create();
    const uint16_t module = MCT_RegisterModule(kPtzModuleType, 0, 0);
    if (module == MCT_NO_MODULE || module == 0) {
        MCT_Destroy();
        std::lock_guard lk(g_pptzcLock);
        --g_count;
        return -1;
    }
    auto* c = new PtzController;
    c->module = module;
    c->owner = owner;
    *controller = c;
    return 0;
}

void PPTZC_SetNotifyIds(PtzController* c) {
    if (c) c->notify = true;
}

void PPTZC_Release(PtzController* c) {
    if (!c) return;
    MCT_UnregisterModule(c->module);
    MCT_Destroy();
    delete c;
    std::lock_guard lk(g_pptzcLock);
    --g_count;
}

int PPTZC_CheckJoystick(PtzController* c) {
    if (c) c->joystick = false;  // no supported joystick on this platform
    return -1;
}

bool PPTZC_HasJoystick(const PtzController* c) {
    return c && c->joystick;
}

int PPTZC_StartJoystick(PtzController* c) {
    if (!c || !c->joystick || c->polling) return -1;
    c->polling = true;
    return 0;
}

int PPTZC_StopJoystick(PtzController* c) {
    if (!c || !c->polling) return -1;
    c->polling = false;
    return 0;
}

int PPTZC_SetTarget(PtzController* c, int channel) {
    if (!c) return -1;
    c->target = channel;
    return 0;
}

int PPTZC_PostCommand(PtzController* c, const std::string& text) {
    if (!c || !c->notify || text.size() >= kPtzCommandText) return -1;
    uint8_t p[kPtzCommandText + 4] = {};
    std::memcpy(p, text.data(), text.size());
    const uint32_t n = static_cast<uint32_t>(text.size());
    std::memcpy(p + kPtzCommandText, &n, 4);
    ++c->pending;
    if (MCT_SendMessage(c->module, kPtzMsgCommand, 0, c->owner, 0, 0, p, sizeof p) != MCT_OK) {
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

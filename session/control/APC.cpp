#include "session/control/APC.h"

#include <array>
#include <mutex>

#include "core/MCT.h"
#include "core/MPM.h"
#include "session/media/AudioPost.h"
#include "session/media/VPM.h"

namespace {

struct TalkBack {
    std::mutex lock;  // the slot table
    int users = 0;
    std::array<ApcSlot, kApcSlots> slots;
};

TalkBack& T() {
    static TalkBack t;
    return t;
}

// Under the slot lock.
void CloseLocked(ApcSlot& s) {
    if (s.active) {
        AudioPost_Stop(s.post);
        VPM_DisconnectMediaStream(s.stream);
        VPM_CloseStream(s.stream);
        s.post = s.stream = -1;
    }
    s.active = false;
}

bool MediaPoolsRunning() {
    MPM_PoolCounts counts{};
    return MPM_GetPoolCounts(&counts) == 0;
}

}  // namespace

int APC_Init(rt::Pool*) {
    TalkBack& t = T();
    std::lock_guard lk(t.lock);
    if (t.users++ > 0) return 0;
    PjlibAddRef();
    VPM_Init();
    AudioPost_Init();
    AudioPost_SetSlotCallback(vcc_AudioSlotCallBack);
    const bool pools = MediaPoolsRunning();
    for (ApcSlot& s : t.slots) {
        s = ApcSlot{};
        s.mediaCache = pools ? MPM_Create_Media_Cache(48, 0) : -1;
    }
    return 0;
}

int APC_Shutdown() {
    TalkBack& t = T();
    std::lock_guard lk(t.lock);
    if (t.users == 0) return 0;
    if (--t.users > 0) return 0;
    const bool pools = MediaPoolsRunning();
    for (ApcSlot& s : t.slots) {
        CloseLocked(s);
        if (pools && s.mediaCache >= 1 && s.mediaCache <= 1024) mpm_DestroyCache(s.mediaCache);
        s.mediaCache = -1;
    }
    AudioPost_SetSlotCallback(nullptr);
    AudioPost_Shutdown();
    VPM_Deinit();
    PjlibRelease();
    return 0;
}

int APC_UserCount() {
    TalkBack& t = T();
    std::lock_guard lk(t.lock);
    return t.users;
}

int APC_OpenSlot(const ServiceRecord* service, const AudioFormat& format, uint16_t port, uint16_t channel,
                 uint16_t streamOption, bool mapCodec) {
    TalkBack& t = T();
    std::lock_guard lk(t.lock);
    if (t.users == 0 || channel == 0 || !service || service->address.empty()) return -1;
    int index = -1;
    for (int i = 0; i < kApcSlots && index < 0; ++i)
        if (!t.slots[i].active) index = i;
    if (index < 0) return -1;
    ApcSlot& s = t.slots[index];
    s.stream = VPM_OpenStream(service->address, port, service->user, service->password);
    if (s.stream < 0) return -1;
    VPM_SetStreamOption(s.stream, streamOption, static_cast<uint32_t>(index));
    AudioFormat prepared = format;
    if (mapCodec)
        AudioFmt_MapCodec(&prepared);
    else
        AudioFmt_FillDefaults(&prepared);
    s.post = AudioPost_Start(s.mediaCache, prepared, index);
    if (s.post < 0) {
        VPM_DisconnectMediaStream(s.stream);
        VPM_CloseStream(s.stream);
        s.stream = s.post = -1;
        return -1;
    }
    s.channel = channel;
    s.active = true;
    return index;
}

int APC_CloseSlot(int slot) {
    if (slot < 0 || slot >= kApcSlots) return -1;
    TalkBack& t = T();
    // The same lock as the open and the callback: a close never races them.
    std::lock_guard lk(t.lock);
    CloseLocked(t.slots[slot]);
    return 0;
}

ApcSlot APC_GetSlot(int slot) {
    if (slot < 0 || slot >= kApcSlots) return {};
    TalkBack& t = T();
    std::lock_guard lk(t.lock);
    return t.slots[slot];
}

void vcc_AudioSlotCallBack(uint32_t value, int slot) {
    if (slot < 0 || slot >= kApcSlots) return;
    TalkBack& t = T();
    std::lock_guard lk(t.lock);
    ApcSlot& s = t.slots[slot];
    if (s.active) VPM_ConnectMediaStream(s.channel, s.stream, s.mediaCache, value);
}

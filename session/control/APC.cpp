#include "session/control/APC.h"

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MPM.h"
#include "session/media/AudioPost.h"
#include "session/media/VPM.h"

namespace {

constexpr uint16_t kApcModuleType = 1;

struct TalkBack {
    std::mutex lock;  // the slot table
    int users = 0;
    std::array<ApcSlot, kApcSlots> slots;
    uint16_t module = 0;  // where the streams' notices come
};

TalkBack& T() {
    static TalkBack t;
    return t;
}

// Under the slot lock: marks the slot closed → what is to be stopped
// (after the lock is let go: stopping the talk-back waits for its thread,
// which may be waiting for the lock in its first-packet callback).
ApcSlot TakeLocked(ApcSlot& s) {
    ApcSlot was = s;
    s.post = s.stream = -1;
    s.active = false;
    return was;
}

void StopTaken(const ApcSlot& s) {
    if (!s.active) return;
    AudioPost_Stop(s.post);
    VPM_DisconnectMediaStream(s.stream);
    VPM_CloseStream(s.stream);
}

// The live stream manager's notices: a device that refuses or ends the
// media stream ends the slot.
void OnStreamNotice(uint32_t idAndValue, uint16_t, uint32_t, const void* payload, uint32_t length) {
    if ((idAndValue & 0xFFFF) != VPM_NOTE_MEDIA_REFUSED || length < 12) return;
    uint32_t slot = 0;
    std::memcpy(&slot, static_cast<const uint8_t*>(payload) + 4, 4);
    LogDiscard("[APC] talk-back %u refused by the device", slot);
    APC_CloseSlot(static_cast<int>(slot));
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
    MCT_Create();
    VPM_Init();
    AudioPost_Init();
    AudioPost_SetSlotCallback(vcc_AudioSlotCallBack);
    t.module = MCT_RegisterModule(kApcModuleType, 0, 0, OnStreamNotice);
    if (t.module == MCT_NO_MODULE) t.module = 0;
    const bool pools = MediaPoolsRunning();
    for (ApcSlot& s : t.slots) {
        s = ApcSlot{};
        s.mediaCache = pools ? MPM_Create_Media_Cache(48, 0) : -1;
    }
    return 0;
}

int APC_Shutdown() {
    TalkBack& t = T();
    std::unique_lock lk(t.lock);
    if (t.users == 0) return 0;
    if (--t.users > 0) return 0;
    std::vector<ApcSlot> taken;
    for (ApcSlot& s : t.slots) taken.push_back(TakeLocked(s));
    const uint16_t module = t.module;
    t.module = 0;
    lk.unlock();
    // The notice module first: its thread may be closing a slot.
    if (module) MCT_UnregisterModule(module);
    for (const ApcSlot& s : taken) StopTaken(s);
    lk.lock();
    const bool pools = MediaPoolsRunning();
    for (ApcSlot& s : t.slots) {
        if (pools && s.mediaCache >= 1 && s.mediaCache <= 1024) mpm_DestroyCache(s.mediaCache);
        s.mediaCache = -1;
    }
    AudioPost_SetSlotCallback(nullptr);
    AudioPost_Shutdown();
    VPM_Deinit();
    MCT_Destroy();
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
    int index = -1, cache = -1;
    uint16_t owner = 0;
    {
        std::lock_guard lk(t.lock);
        if (t.users == 0 || channel == 0 || !service || service->address.empty()) return -1;
        for (int i = 0; i < kApcSlots && index < 0; ++i)
            if (!t.slots[i].active && !t.slots[i].opening) index = i;
        if (index < 0) return -1;
        ApcSlot& s = t.slots[index];
        s.opening = true;
        s.firstPacket = false;
        s.channel = channel;
        cache = s.mediaCache;
        owner = streamOption ? streamOption : t.module;
    }
    // The slot is reserved: the stream and the talk-back start without the
    // table's lock, which a talk-back thread's first-packet callback takes
    // (a close elsewhere may be waiting for that thread meanwhile).
    auto release = [&] {
        std::lock_guard lk(t.lock);
        t.slots[index].opening = false;
        return -1;
    };
    const int stream = VPM_OpenStream(service->address, port, service->user, service->password);
    if (stream < 0) return release();
    VPM_SetStreamOption(stream, owner, static_cast<uint32_t>(index));
    AudioFormat prepared = format;
    if (mapCodec) AudioFmt_MapCodec(&prepared);
    // The encoders need a rate and a channel mode: what the device leaves
    // out is the codec's default.
    AudioFmt_FillDefaults(&prepared);
    const int post =
        AudioPost_Start(cache, prepared.codec, static_cast<uint16_t>(prepared.channels), prepared.sampleRate,
                        static_cast<uint16_t>(prepared.blockSize), static_cast<uint8_t>(prepared.reserved[0]),
                        static_cast<uint8_t>(prepared.reserved[1]), prepared.reserved[2] != 0, index);
    if (post < 0) {
        VPM_CloseStream(stream);
        return release();
    }
    std::lock_guard lk(t.lock);
    ApcSlot& s = t.slots[index];
    s.stream = stream;
    s.post = post;
    s.opening = false;
    s.active = true;
    // A first packet that came while the slot was being opened.
    if (s.firstPacket) VPM_ConnectMediaStream(s.channel, s.stream, s.mediaCache, s.firstCodec);
    return index;
}

int APC_CloseSlot(int slot) {
    if (slot < 0 || slot >= kApcSlots) return -1;
    TalkBack& t = T();
    // The same lock as the open and the callback: a close never races them.
    ApcSlot taken;
    {
        std::lock_guard lk(t.lock);
        taken = TakeLocked(t.slots[slot]);
    }
    StopTaken(taken);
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
    if (s.active) {
        VPM_ConnectMediaStream(s.channel, s.stream, s.mediaCache, value);
    } else if (s.opening) {
        s.firstPacket = true;
        s.firstCodec = value;
    }
}

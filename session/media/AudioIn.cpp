#include "session/media/AudioIn.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Thread.h"

namespace {

using namespace std::chrono_literals;

constexpr int kInBuffers = 8;
constexpr uint16_t kInModuleType = 1;
constexpr auto kInQuitRetry = 50ms;

// One capture instance. The device's thread writes the recording buffers
// and their ready flags; the instance's thread copies and clears them.
struct AudioInSlot {
    std::unique_ptr<AudioCapture> device;
    std::array<std::vector<uint8_t>, kInBuffers> buffers;
    std::array<std::atomic<bool>, kInBuffers> ready{};
    uint32_t fillIndex = 0;         // device side: the buffer being filled
    uint32_t fillAt = 0;            // and the bytes in it
    std::atomic<uint8_t> state{0};  // 1 recording, 3 closed
    int sampleRate = 0;
    uint16_t bufferSize = 0;
    uint16_t current = 0;  // thread side: the next buffer to copy
    uint16_t users = 0;
    uint16_t module = 0;
    int captureCache = -1;  // -1: the slot is free
    int writer = -1;
    std::unique_ptr<rt::Thread> thread;
    std::unique_ptr<rt::Semaphore> wake;
};

struct AudioInModule {
    std::mutex lock;
    int users = 0;
    std::array<AudioInSlot, kAudioInSlots> slots;
    AudioCaptureFactory factory;
};

AudioInModule& InA() {
    static AudioInModule a;
    return a;
}

// Device thread: copies into the buffer being filled; a buffer not yet
// copied by the instance's thread is not written over (those bytes are lost).
void InOnRecorded(AudioInSlot& s, const uint8_t* pcm, uint32_t bytes) {
    if (s.state.load() != 1) return;
    while (bytes > 0) {
        if (s.ready[s.fillIndex].load(std::memory_order_acquire)) return;
        std::vector<uint8_t>& b = s.buffers[s.fillIndex];
        const uint32_t n = std::min<uint32_t>(bytes, s.bufferSize - s.fillAt);
        std::memcpy(b.data() + s.fillAt, pcm, n);
        s.fillAt += n;
        pcm += n;
        bytes -= n;
        if (s.fillAt == s.bufferSize) {
            s.ready[s.fillIndex].store(true, std::memory_order_release);
            s.fillIndex = (s.fillIndex + 1) % kInBuffers;
            s.fillAt = 0;
            s.wake->Release();
        }
    }
}

void InCaptureThread(AudioInSlot* s) {
    bool running = true;
    while (running) {
        s->wake->Drain();
        bool handled = false;
        if (s->ready[s->current].load(std::memory_order_acquire)) {
            uint32_t length = s->bufferSize;
            void* block = nullptr;
            const int r = MP_TryLockMemory(s->writer, &length, &block);
            if ((r == MP_OK || r == MP_OVERWRITTEN) && block) {
                std::memcpy(block, s->buffers[s->current].data(), s->bufferSize);
                if (MP_UnLockMemory(s->writer, block) != MP_OK) MP_ReleaseMemory(s->writer, block);
            }
            s->ready[s->current].store(false, std::memory_order_release);
            s->current = static_cast<uint16_t>((s->current + 1) % kInBuffers);
            handled = true;
        }
        uint16_t length = 0, sender = 0;
        while (uint16_t id = MCT_ReceiveMessage(s->module, &length, &sender, nullptr)) {
            if (id == MCT_MSG_QUIT) running = false;
            length = 0;
        }
        if (running && !handled) s->wake->Acquire();
    }
}

void InFreeSlot(AudioInSlot& s) {
    if (s.writer > 0) MP_UnRegisterSession(s.writer);
    if (s.captureCache > 0) MP_Destroy_Cache(s.captureCache);
    if (s.module) {
        MCT_SetModuleEvent(s.module, nullptr);
        MCT_UnregisterModule(s.module);
    }
    s.device.reset();
    s.wake.reset();
    s.thread.reset();
    s.module = 0;
    s.writer = -1;
    s.captureCache = -1;
    s.users = 0;
    s.state = 0;
    for (auto& r : s.ready) r = false;
}

// Ends the instance's thread and device; the slot is free afterwards.
void InCloseSlot(AudioInSlot& s) {
    if (s.device) s.device->Close();  // no recorded data follows
    s.state = 3;
    if (s.thread) {
        while (MCT_SendMessage(s.module, MCT_MSG_QUIT, 0, s.module, 0, 0, nullptr, 0) != MCT_OK)
            std::this_thread::sleep_for(kInQuitRetry);
        s.thread.reset();  // joins
    }
    InFreeSlot(s);
}

AudioInSlot* InSlotOf(AudioInModule& a, int captureCache) {
    if (captureCache < 0) return nullptr;
    for (AudioInSlot& s : a.slots)
        if (s.captureCache == captureCache) return &s;
    return nullptr;
}

}  // namespace

int AudioIn_Init() {
    AudioInModule& a = InA();
    std::lock_guard lk(a.lock);
    if (a.users++ > 0) return 0;
    MCT_Create();
    MPM_InitMemPoolMedia(2048, 10240, 1024);
    for (AudioInSlot& s : a.slots) InFreeSlot(s);
    return 0;
}

int AudioIn_Shutdown() {
    AudioInModule& a = InA();
    std::lock_guard lk(a.lock);
    if (a.users == 0) return -1;
    if (--a.users > 0) return 0;
    for (AudioInSlot& s : a.slots)
        if (s.captureCache >= 0) InCloseSlot(s);
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
    return 0;
}

void AudioIn_SetCaptureFactory(AudioCaptureFactory factory) {
    AudioInModule& a = InA();
    std::lock_guard lk(a.lock);
    a.factory = std::move(factory);
}

int AudioIn_Open(int sampleRate, uint16_t bufferSize) {
    AudioInModule& a = InA();
    std::lock_guard lk(a.lock);
    if (a.users == 0 || sampleRate <= 0 || bufferSize < 2) return -1;
    for (AudioInSlot& s : a.slots)
        if (s.captureCache >= 0 && s.sampleRate == sampleRate && s.bufferSize == bufferSize) {
            ++s.users;
            return s.captureCache;
        }
    AudioInSlot* free = nullptr;
    for (AudioInSlot& s : a.slots)
        if (s.captureCache < 0) {
            free = &s;
            break;
        }
    if (!free) return -1;
    AudioInSlot& s = *free;
    s.sampleRate = sampleRate;
    s.bufferSize = bufferSize;
    s.fillIndex = s.fillAt = 0;
    s.current = 0;
    for (auto& b : s.buffers) b.assign(bufferSize, 0);
    s.wake = std::make_unique<rt::Semaphore>(0, 65535);
    s.module = MCT_RegisterModule(kInModuleType, 0, 0);
    s.captureCache = MP_CreateCache(bufferSize, kInBuffers);
    s.writer = s.captureCache > 0 ? MP_RegisterSession(s.captureCache, 2, 2, 2, 0, 0) : -1;
    if (s.module == MCT_NO_MODULE || s.captureCache <= 0 || s.writer <= 0) {
        if (s.module == MCT_NO_MODULE) s.module = 0;
        InFreeSlot(s);
        return -1;
    }
    MCT_SetModuleEvent(s.module, s.wake.get());
    s.thread = std::make_unique<rt::Thread>("Audio_In_Main_Thread", [p = &s] { InCaptureThread(p); });
    s.device = a.factory ? a.factory() : MakeSdlAudioCapture();
    AudioInSlot* sp = &s;
    if (!s.device ||
        !s.device->Open(sampleRate, [sp](const uint8_t* pcm, uint32_t n) { InOnRecorded(*sp, pcm, n); })) {
        LogDiscard("[AudioIn] no recording device at %d Hz", sampleRate);
        InCloseSlot(s);
        return -2;
    }
    s.state = 1;
    if (!s.device->Start()) {
        InCloseSlot(s);
        return -1;
    }
    s.users = 1;
    return s.captureCache;
}

int AudioIn_Close(int captureCache) {
    AudioInModule& a = InA();
    std::lock_guard lk(a.lock);
    if (a.users == 0) return -1;
    AudioInSlot* s = InSlotOf(a, captureCache);
    if (!s) return -1;
    if (--s->users > 0) return 0;
    InCloseSlot(*s);
    return 0;
}

int AudioIn_Users(int captureCache) {
    AudioInModule& a = InA();
    std::lock_guard lk(a.lock);
    AudioInSlot* s = InSlotOf(a, captureCache);
    return s ? s->users : 0;
}

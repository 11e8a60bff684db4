#include "session/media/AudioPost.h"

#include <array>
#include <mutex>

namespace {

std::mutex g_audioPostLock;
int g_users = 0;
std::array<bool, kAudioPostSlots> g_used{};
AudioSlotCallback g_callback = nullptr;

}  // namespace

int AudioPost_Init() {
    std::lock_guard lk(g_audioPostLock);
    if (g_users++ == 0) g_used = {};
    return 0;
}

void AudioPost_Shutdown() {
    std::lock_guard lk(g_audioPostLock);
    if (g_users > 0 && --g_users == 0) g_used = {};
}

int AudioPost_UserCount() {
    std::lock_guard lk(g_audioPostLock);
    return g_users;
}

void AudioPost_SetSlotCallback(AudioSlotCallback callback) {
    std::lock_guard lk(g_audioPostLock);
    g_callback = callback;
}

int AudioPost_Start(int, const AudioFormat&, int) {
    std::lock_guard lk(g_audioPostLock);
    if (g_users == 0) return -1;
    for (int i = 0; i < kAudioPostSlots; ++i)
        if (!g_used[i]) {
            g_used[i] = true;
            return i;
        }
    return -1;
}

void AudioPost_Stop(int postSlot) {
    std::lock_guard lk(g_audioPostLock);
    if (postSlot >= 0 && postSlot < kAudioPostSlots) g_used[postSlot] = false;
}

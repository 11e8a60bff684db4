#include "session/media/VPM.h"

#include <array>
#include <mutex>

namespace {

constexpr int kSlots = 64;

struct Slot {
    bool used = false;
    bool connected = false;
    std::string host;
    uint16_t port = 0;
};

std::mutex g_vpmLock;
int g_users = 0;
std::array<Slot, kSlots> g_slots;

}  // namespace

int VPM_Init() {
    std::lock_guard lk(g_vpmLock);
    if (g_users++ == 0) g_slots = {};
    return 0;
}

void VPM_Deinit() {
    std::lock_guard lk(g_vpmLock);
    if (g_users > 0 && --g_users == 0) g_slots = {};
}

int VPM_UserCount() {
    std::lock_guard lk(g_vpmLock);
    return g_users;
}

int VPM_OpenStream(const std::string& host, uint16_t port, const std::string&, const std::string&) {
    std::lock_guard lk(g_vpmLock);
    if (g_users == 0 || host.empty()) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i].used) continue;
        g_slots[i] = {true, false, host, port};
        return i;
    }
    return -1;
}

void VPM_CloseStream(int slot) {
    std::lock_guard lk(g_vpmLock);
    if (slot >= 0 && slot < kSlots) g_slots[slot] = {};
}

void VPM_SetStreamOption(int, uint16_t, uint32_t) {}

int VPM_ConnectMediaStream(int, int slot, int, uint32_t) {
    std::lock_guard lk(g_vpmLock);
    if (slot < 0 || slot >= kSlots || !g_slots[slot].used) return -1;
    g_slots[slot].connected = true;
    return 0;
}

void VPM_DisconnectMediaStream(int slot) {
    std::lock_guard lk(g_vpmLock);
    if (slot >= 0 && slot < kSlots) g_slots[slot].connected = false;
}

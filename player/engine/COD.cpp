#include "player/engine/COD.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_lock;
int g_users = 0;
std::vector<uint32_t> g_slots;  // codec id, 0 when free

}  // namespace

int COD_Init(int slotCount) {
    std::lock_guard lk(g_lock);
    if (g_users++ == 0) g_slots.assign(slotCount > 0 ? slotCount : kCodDefaultSlots, 0);
    return 0;
}

int COD_OpenVideoDecoder(uint32_t codecId) {
    if (codecId != kCodMjpeg && codecId != kCodMpeg4 && codecId != kCodH264) return -1;
    std::lock_guard lk(g_lock);
    if (g_users == 0) return -1;
    for (std::size_t i = 0; i < g_slots.size(); ++i)
        if (!g_slots[i]) {
            g_slots[i] = codecId;
            return static_cast<int>(i);
        }
    return -1;
}

void COD_CloseVideoDecoder(int slot) {
    std::lock_guard lk(g_lock);
    if (slot >= 0 && static_cast<std::size_t>(slot) < g_slots.size()) g_slots[slot] = 0;
}

void COD_Shutdown() {
    std::lock_guard lk(g_lock);
    if (g_users > 0 && --g_users == 0) g_slots.clear();
}

int COD_UserCount() {
    std::lock_guard lk(g_lock);
    return g_users;
}

int COD_OpenSlots() {
    std::lock_guard lk(g_lock);
    int n = 0;
    for (uint32_t c : g_slots) n += c != 0;
    return n;
}

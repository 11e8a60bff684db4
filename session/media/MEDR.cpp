#include "session/media/MEDR.h"

#include <mutex>

namespace {
std::mutex g_lock;
int g_users = 0;
}  // namespace

int MEDR_Init(int, int) {
    std::lock_guard lk(g_lock);
    ++g_users;
    return 0;
}

void MEDR_Shutdown() {
    std::lock_guard lk(g_lock);
    if (g_users > 0) --g_users;
}

int MEDR_UserCount() {
    std::lock_guard lk(g_lock);
    return g_users;
}

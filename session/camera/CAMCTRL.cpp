#include "session/camera/CAMCTRL.h"

#include <memory>
#include <mutex>
#include <vector>

#include "core/MCT.h"

namespace {

std::mutex g_lock;
int g_users = 0;
std::vector<std::unique_ptr<CameraRecord>> g_all;
std::vector<CameraRecord*> g_free;

}  // namespace

int CAMCTRL_Init(const CamCtrlConfig&) {
    std::lock_guard lk(g_lock);
    ++g_users;
    return 0;
}

void CAMCTRL_Shutdown() {
    std::lock_guard lk(g_lock);
    if (g_users == 0 || --g_users > 0) return;
    g_free.clear();
    g_all.clear();
}

int CAMCTRL_UserCount() {
    std::lock_guard lk(g_lock);
    return g_users;
}

CameraRecord* CAMCTRL_NewRecord() {
    std::lock_guard lk(g_lock);
    if (g_users == 0) return nullptr;
    CameraRecord* r;
    if (!g_free.empty()) {
        r = g_free.back();
        g_free.pop_back();
    } else {
        g_all.push_back(std::make_unique<CameraRecord>());
        r = g_all.back().get();
    }
    r->refs = 1;
    return r;
}

void CAMCTRL_ReleaseCamera(CameraRecord* record) {
    if (!record) return;
    // The same process-wide lock as the worker contexts' counts.
    std::lock_guard wk(MCT_WorkerLock());
    std::lock_guard lk(g_lock);
    if (record->refs > 0 && --record->refs == 0) g_free.push_back(record);
}

#include "session/camera/CGIW.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "core/MCT.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"
#include "session/camera/CamEngine.h"

namespace {

using namespace std::chrono_literals;

constexpr int kTable = 128;
constexpr int kMaxPending = 128;
constexpr uint16_t kMsgQuit = 0x9999;
// A blocking send waits for the engine's own time-out and this much more;
// the engine always answers within its time-out, so the bound only matters
// when the engine went away.
constexpr int kBlockingGraceSec = 10;

void Trace(const char*) {}  // "[CGIW] " lines: discarded

struct Worker {
    int starts = 0;
    int pending = 0;
    std::recursive_mutex blocking;  // one blocking send at a time
    std::recursive_mutex table;
    std::array<std::unique_ptr<CamRequest>, kTable> records;
    std::array<bool, kTable> inUse{};
    uint16_t moduleA = MCT_NO_MODULE, moduleB = MCT_NO_MODULE;
    std::unique_ptr<rt::Semaphore> wake;
    std::unique_ptr<rt::Thread> replyThread;
    bool framework = false;
    bool engine = false;
};
Worker& W() {
    static Worker w;
    return w;
}

void GivePending() {
    std::lock_guard lk(MCT_WorkerLock());
    if (W().pending > 0) --W().pending;
}

void CopyBounded(char* field, std::size_t size, const std::string& text) {
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void Complete(CamRequest* r, int status) {
    if (r && r->done) r->done(status, r, r->user, r->type, r->extra);
}

void ReplyThread() {
    Worker& w = W();
    alignas(8) uint8_t buffer[1024];
    for (;;) {
        w.wake->Drain();
        uint16_t sender = 0, length = sizeof buffer;
        const uint16_t id = MCT_WaitMessage(w.moduleB, &sender, buffer, &length, 1000);
        if (id == kMsgQuit) return;
        if (id == 0 && w.moduleB == MCT_NO_MODULE) return;
        if (length < sizeof(tamblet::EngineReply)) continue;
        tamblet::EngineReply reply;
        std::memcpy(&reply, buffer, sizeof reply);
        const bool first = id == tamblet::kMsgGroupFirstReply || id == tamblet::kMsgCameraInitFirstReply;
        const bool final = id == tamblet::kMsgGroupFinalReply || id == tamblet::kMsgCameraInitFinalReply;
        if (!first && !final) continue;
        if (first && reply.status == 0) continue;
        // A request the engine made for itself carries a value; it has no
        // completion of ours.
        CamRequest* r = nullptr;
        if (id == tamblet::kMsgCameraInitFirstReply || id == tamblet::kMsgCameraInitFinalReply)
            r = reinterpret_cast<CamRequest*>(reply.value);
        else if (reply.value == 0)
            r = reinterpret_cast<CamRequest*>(reply.record);
        GivePending();
        Complete(r, CGIW_MapStatus(reply.status));
    }
}

int Post(uint16_t from, const std::string& address, uint16_t port, const std::string& user,
         const std::string& password, int brand, int group, int video, CamRequest* request, int mode,
         int timeoutSec) {
    Worker& w = W();
    {
        std::lock_guard lk(MCT_WorkerLock());
        if (w.pending >= kMaxPending) return -7;
        ++w.pending;
    }
    if (address.empty() || port == 0 || !request || (mode != 0 && mode != 1)) {
        GivePending();
        return -1;
    }
    tamblet::GroupRequest& g = request->group;
    CopyBounded(g.ipAddress, sizeof g.ipAddress, address);
    g.httpPort = port;
    CopyBounded(g.userName, sizeof g.userName, user);
    CopyBounded(g.password, sizeof g.password, password);
    g.brand = brand;
    g.setFlag = mode;
    g.groupId = group;
    g.videoId = video;
    g.timeoutSec = timeoutSec;
    g.record = nullptr;  // our requests carry no tag: the reply's value is 0
    const void* address_ = request;
    if (MCT_SendMessage(from, tamblet::kMsgGroupRequest, 0, CamEngine_ModuleId(), 0, 0, &address_,
                        sizeof address_) != MCT_OK) {
        GivePending();
        return -2;
    }
    return 0;
}

}  // namespace

int CGIW_MapStatus(int32_t s) {
    switch (s) {
        case 0:
            return 0;
        case -7:
            return -11;
        case -6:
            return -6;
        case -5:
            return -5;
        case -4:
            return -4;
        case -2:
            return -3;
        default:
            return -2;
    }
}

int CGIW_Init(const int* brands, int count) {
    Worker& w = W();
    std::lock_guard lk(MCT_WorkerLock());
    if (w.starts++ > 0) return 0;
    for (bool& b : w.inUse) b = false;
    w.pending = 0;
    if (CamEngine_Init(brands, count) != 0) {
        Trace("[CGIW] CGI_Init error");
        return -2;
    }
    w.engine = true;
    w.framework = MCT_Create() == MCT_OK;
    w.moduleA = MCT_RegisterModule(tamblet::kCgiModuleType, 0, 0);
    w.moduleB = MCT_RegisterModule(tamblet::kCgiModuleType, 0, 0);
    if (w.moduleA == MCT_NO_MODULE || w.moduleB == MCT_NO_MODULE) return -2;
    w.wake = std::make_unique<rt::Semaphore>(0, 16);
    MCT_SetModuleEvent(w.moduleB, w.wake.get());
    w.replyThread = std::make_unique<rt::Thread>("CGIW_ReplyThread", ReplyThread);
    return 0;
}

void CGIW_DeInit() {
    Worker& w = W();
    std::unique_lock lk(MCT_WorkerLock());
    if (w.starts == 0 || --w.starts > 0) return;
    lk.unlock();  // the reply thread takes the lock for the pending count
    Trace("[CGIW] DeInit");
    if (w.replyThread) {
        while (MCT_SendMessage(w.moduleB, kMsgQuit, 0, w.moduleB, 0, 0, nullptr, 0) != MCT_OK)
            std::this_thread::sleep_for(100ms);
        w.replyThread->Join();
        w.replyThread.reset();
    }
    // Nothing of the engine may write into the records once they go.
    if (w.engine) CamEngine_Cancel(w.moduleA, w.moduleB);
    if (w.moduleA != MCT_NO_MODULE) MCT_UnregisterModule(w.moduleA);
    if (w.moduleB != MCT_NO_MODULE) {
        MCT_SetModuleEvent(w.moduleB, nullptr);
        MCT_UnregisterModule(w.moduleB);
    }
    w.moduleA = w.moduleB = MCT_NO_MODULE;
    if (w.framework) MCT_Destroy();
    w.framework = false;
    if (w.engine) CamEngine_Deinit();
    w.engine = false;
    w.wake.reset();
    std::lock_guard tl(w.table);
    for (auto& r : w.records) r.reset();
    for (bool& b : w.inUse) b = false;
    w.pending = 0;
    Trace("[CGIW] DeInit done");
}

bool CGIW_Running() {
    std::lock_guard lk(MCT_WorkerLock());
    return W().starts > 0 && W().moduleB != MCT_NO_MODULE;
}

int CGIW_PendingCount() {
    std::lock_guard lk(MCT_WorkerLock());
    return W().pending;
}

int CAMCTRL_NewRequest(CamRequest** out) {
    if (!out) return -1;
    Worker& w = W();
    std::lock_guard lk(w.table);
    for (int i = 0; i < kTable; ++i) {
        if (w.inUse[static_cast<std::size_t>(i)]) continue;
        auto& r = w.records[static_cast<std::size_t>(i)];
        if (!r) r = std::make_unique<CamRequest>();
        std::memset(&r->group, 0, sizeof r->group);
        r->slot = static_cast<uint16_t>(i);
        w.inUse[static_cast<std::size_t>(i)] = true;
        *out = r.get();
        return 0;
    }
    return -7;
}

void CAMCTRL_FreeRequest(CamRequest* request) {
    if (!request) return;
    Worker& w = W();
    std::lock_guard lk(w.table);
    const std::size_t i = request->slot;
    if (i < w.records.size() && w.records[i].get() == request && !request->abandoned) {
        w.inUse[i] = false;
        request->done = nullptr;  // holds the camera's callbacks
    }
}

int CAMCTRL_RequestsInUse() {
    Worker& w = W();
    std::lock_guard lk(w.table);
    return static_cast<int>(std::count(w.inUse.begin(), w.inUse.end(), true));
}

int CGIW_SendSync(const std::string& address, uint16_t port, const std::string& user,
                  const std::string& password, int brand, int group, int video, CamRequest* request, int mode,
                  int timeoutSec) {
    Worker& w = W();
    if (!CGIW_Running()) return -8;
    std::lock_guard bl(w.blocking);
    const int posted =
        Post(w.moduleA, address, port, user, password, brand, group, video, request, mode, timeoutSec);
    if (posted != 0) return posted;
    const auto limit = std::chrono::seconds((timeoutSec > 0 ? timeoutSec : 20) + kBlockingGraceSec);
    const auto start = rt::GetClock().Monotonic();
    alignas(8) uint8_t buffer[1024];
    for (;;) {
        uint16_t sender = 0, length = sizeof buffer;
        const uint16_t id = MCT_WaitMessage(w.moduleA, &sender, buffer, &length, 200);
        if (id == 0) {
            if (rt::GetClock().Monotonic() - start > limit || !CGIW_Running()) {
                // The engine may still write into the record: it is never
                // handed out again.
                request->abandoned = true;
                GivePending();
                return -5;
            }
            continue;
        }
        if (length < sizeof(tamblet::EngineReply)) continue;
        tamblet::EngineReply reply;
        std::memcpy(&reply, buffer, sizeof reply);
        // A late answer of an earlier blocking request is not this one's.
        if (reinterpret_cast<CamRequest*>(reply.record) != request) continue;
        if (id == tamblet::kMsgGroupFirstReply && reply.status == 0) continue;
        if (id != tamblet::kMsgGroupFirstReply && id != tamblet::kMsgGroupFinalReply) continue;
        GivePending();
        return CGIW_MapStatus(reply.status);
    }
}

int CGIW_SendAsync(const std::string& address, uint16_t port, const std::string& user,
                   const std::string& password, int brand, int group, int video, CamRequest* request,
                   int mode, int timeoutSec) {
    if (!CGIW_Running()) return -8;
    return Post(W().moduleB, address, port, user, password, brand, group, video, request, mode, timeoutSec);
}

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
#include "session/camera/EventTCPClient.h"
#include "session/camera/IOSetting.h"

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

static_assert(sizeof(tamblet::CameraInitRequest) == 444);

// One requester record; `generation` tells a stale token apart.
struct Requester {
    bool inUse = false;
    uint16_t generation = 0;
    CgiwRequesterCallback callback = nullptr;
    uintptr_t user1 = 0, user2 = 0;
};
struct RequesterList {
    std::recursive_mutex lock;
    std::array<Requester, kCgiwRequestersPerList> records;
};
constexpr int kLists = 3;

// The camera event modules the worker starts unless only the system's own
// brand was asked for, in start order (they stop in reverse).
struct EventModule {
    const char* startError;
    int (*start)(int cameras, uint16_t* module);
    void (*stop)();
    bool receiver;  // its module is the one CGIW_EventReceiverModule names
};
constexpr EventModule kEventModules[] = {
    {"[CGIW] IO_Init error",
     [](int, uint16_t* module) {
         const int rc = IO_Init();
         *module = IO_ModuleId();
         return rc;
     },
     [] { IO_DeInit(); }, false},
    {"[CGIW] EventTCPClient_Init error",
     [](int cameras, uint16_t* module) { return EventTCPClient_Init(module, cameras); },
     [] { EventTCPClient_DeInit(); }, true},
};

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
    // The event modules this worker started (a prefix of kEventModules).
    int eventModules = 0;
    uint16_t receiverModule = MCT_NO_MODULE;
    std::array<RequesterList, kLists> lists;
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

// The camera's part of a group request or a camera initialisation record.
template <class Record>
void CopyCamera(Record& r, const std::string& address, uint16_t port, const std::string& user,
                const std::string& password, int brand, int timeoutSec) {
    CopyBounded(r.ipAddress, sizeof r.ipAddress, address);
    r.httpPort = port;
    CopyBounded(r.userName, sizeof r.userName, user);
    CopyBounded(r.password, sizeof r.password, password);
    r.brand = brand;
    r.timeoutSec = timeoutSec;
}

void Complete(CamRequest* r, int status) {
    if (r && r->done) r->done(status, r, r->user, r->type, r->extra);
}

// The request of a camera initialisation: its tag is the table slot plus 1
// (the tag word is narrower than an address).
CamRequest* RequestOfTag(uintptr_t tag) {
    Worker& w = W();
    std::lock_guard lk(w.table);
    if (tag == 0 || tag > kTable) return nullptr;
    return w.records[tag - 1].get();
}

// ------------------------------------------------------------------ requester records

constexpr uint32_t TokenOf(int list, uint16_t generation, int index) {
    return static_cast<uint32_t>(list + 1) << 28 | static_cast<uint32_t>(generation & 0xFFF) << 16 |
           static_cast<uint32_t>(index + 1);
}

// The record of a token; under its list's lock (held by the caller).
Requester* RecordOf(uint32_t token, RequesterList** list) {
    const int l = static_cast<int>(token >> 28) - 1;
    const int index = static_cast<int>(token & 0xFFFF) - 1;
    if (l < 0 || l >= kLists || index < 0 || index >= kCgiwRequestersPerList) return nullptr;
    *list = &W().lists[static_cast<std::size_t>(l)];
    Requester& r = (*list)->records[static_cast<std::size_t>(index)];
    if (!r.inUse || (r.generation & 0xFFF) != ((token >> 16) & 0xFFF)) return nullptr;
    return &r;
}

// Calls the token's callback; `release` gives the record back afterwards.
void CallRequester(uint32_t token, int status, const void* payload, uint16_t message, bool release) {
    if (token == 0) return;
    RequesterList* list = nullptr;
    CgiwRequesterCallback callback = nullptr;
    uintptr_t user1 = 0, user2 = 0;
    {
        // Found under the lock, called without it: a callback may take or
        // return records itself.
        const int l = static_cast<int>(token >> 28) - 1;
        if (l < 0 || l >= kLists) return;
        std::lock_guard lk(W().lists[static_cast<std::size_t>(l)].lock);
        Requester* r = RecordOf(token, &list);
        if (!r) return;
        callback = r->callback;
        user1 = r->user1;
        user2 = r->user2;
        if (release) {
            r->inUse = false;
            r->callback = nullptr;
        }
    }
    if (callback) callback(status, payload, user1, user2, message);
}

// How the reply thread finishes the answers of the event modules: where the
// token and the result stand in the payload, and when the job is over.
enum class JobEnd {
    Always,        // every answer ends the job
    UnlessOk,      // a result of 0 is a step (accepted, connected): the job goes on
    UnlessMinus1,  // a stop refused (-1): the watch goes on
};
struct EventAnswer {
    uint16_t id;
    int tokenAt;
    int resultAt;   // -1: the status passed is 0
    bool ignoreOk;  // a result of 0 needs no call (an acknowledgement)
    JobEnd end;
};
constexpr EventAnswer kEventAnswers[] = {
    // the event set-up engine: results whose first field is the token
    {0x1833, 0, -1, false, JobEnd::Always},
    {0x1834, 0, -1, false, JobEnd::Always},
    {0x1835, 0, -1, false, JobEnd::Always},
    {0x1836, 0, -1, false, JobEnd::Always},
    {0x1837, 0, -1, false, JobEnd::Always},
    {0x1838, 0, -1, false, JobEnd::Always},
    {0x1839, 0, -1, false, JobEnd::Always},
    {0x183C, 0, -1, false, JobEnd::Always},
    // the event receiver
    {EventTCP_Rsp_Probe, 8, 4, true, JobEnd::Always},
    {EventTCP_Rsp_ProbeResult, 20, 16, false, JobEnd::Always},
    {EventTCP_Rsp_Watch, 8, 4, true, JobEnd::Always},
    {EventTCP_Ntf_Status, 8, 4, false, JobEnd::UnlessOk},
    {EventTCP_Rsp_Stop, 8, 4, false, JobEnd::UnlessMinus1},
    {EventTCP_Ntf_Lost, 8, 4, false, JobEnd::Always},
};

int32_t WordAt(const uint8_t* payload, int at) {
    int32_t v;
    std::memcpy(&v, payload + at, sizeof v);
    return v;
}

// → true when the message was an event module's answer.
bool FinishEventAnswer(uint16_t id, const uint8_t* payload, uint16_t length) {
    for (const EventAnswer& a : kEventAnswers) {
        if (a.id != id) continue;
        const int need = std::max(a.tokenAt, a.resultAt) + 4;
        if (length < need) return true;
        const int32_t result = a.resultAt >= 0 ? WordAt(payload, a.resultAt) : 0;
        if (a.ignoreOk && result == 0) return true;
        const bool over = a.end == JobEnd::Always || (a.end == JobEnd::UnlessOk && result != 0) ||
                          (a.end == JobEnd::UnlessMinus1 && result != -1);
        const int status = a.resultAt >= 0 ? CGIW_MapEventStatus(result) : 0;
        CallRequester(static_cast<uint32_t>(WordAt(payload, a.tokenAt)), status, payload, id, over);
        return true;
    }
    return false;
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
        if (id == 0) continue;
        if (FinishEventAnswer(id, buffer, length)) continue;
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
            r = RequestOfTag(reply.value);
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
    if (address.empty() || port == 0 || !request || (mode != 0 && mode != 1 && mode != 3)) {
        GivePending();
        return -1;
    }
    tamblet::GroupRequest& g = request->group;
    CopyCamera(g, address, port, user, password, brand, timeoutSec);
    g.setFlag = mode;
    g.groupId = group;
    g.videoId = video;
    g.record = nullptr;  // our requests carry no tag: the reply's value is 0
    uint8_t sent;
    if (mode == 3) {
        tamblet::CameraInitRequest init{};
        CopyCamera(init, address, port, user, password, brand, timeoutSec);
        init.channel = video;
        init.tag = static_cast<int32_t>(request->slot) + 1;
        sent = MCT_SendMessage(from, tamblet::kMsgCameraInitRequest, 0, CamEngine_ModuleId(), 0, 0, &init,
                               sizeof init);
    } else {
        const void* address_ = request;
        sent = MCT_SendMessage(from, tamblet::kMsgGroupRequest, 0, CamEngine_ModuleId(), 0, 0, &address_,
                               sizeof address_);
    }
    if (sent != MCT_OK) {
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

int CGIW_MapEventStatus(int32_t r) {
    switch (r) {
        case 0:
            return 0;
        case -7:
            return -3;
        case -6:
            return -6;
        case -5:
        case -2:
            return -5;
        case -4:
        case -3:
            return -4;
        default:
            return -2;
    }
}

int CGIW_Init(const int* brands, int count, int eventCameras) {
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
    // Only the system's own recorders asked for: no camera event modules.
    if (!(brands && count > 0 && brands[0] == 1)) {
        Trace("[CGIW] Initial camera event");
        for (const EventModule& m : kEventModules) {
            uint16_t module = MCT_NO_MODULE;
            if (m.start(eventCameras, &module) != 0) {
                Trace(m.startError);
                return -2;
            }
            if (m.receiver) w.receiverModule = module;
            ++w.eventModules;
        }
    }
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
    while (w.eventModules > 0) kEventModules[--w.eventModules].stop();
    w.receiverModule = MCT_NO_MODULE;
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
    for (RequesterList& list : w.lists) {
        std::lock_guard ll(list.lock);
        for (Requester& r : list.records) {
            if (r.inUse) ++r.generation;
            r.inUse = false;
            r.callback = nullptr;
        }
    }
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
        if (mode == 3) {
            if (reply.value != static_cast<uintptr_t>(request->slot) + 1) continue;
            if (id == tamblet::kMsgCameraInitFirstReply && reply.status == 0) continue;
            if (id != tamblet::kMsgCameraInitFirstReply && id != tamblet::kMsgCameraInitFinalReply) continue;
        } else {
            if (reinterpret_cast<CamRequest*>(reply.record) != request) continue;
            if (id == tamblet::kMsgGroupFirstReply && reply.status == 0) continue;
            if (id != tamblet::kMsgGroupFirstReply && id != tamblet::kMsgGroupFinalReply) continue;
        }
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

bool CGIW_EventModulesStarted() {
    std::lock_guard lk(MCT_WorkerLock());
    return W().starts > 0 && W().eventModules > 0;
}

// ------------------------------------------------------------------ requester records

uint32_t CGIW_TakeRequester(CgiwList list, CgiwRequesterCallback callback, uintptr_t user1, uintptr_t user2) {
    if (!CGIW_Running()) return 0;
    const int l = static_cast<int>(list);
    RequesterList& records = W().lists[static_cast<std::size_t>(l)];
    std::lock_guard lk(records.lock);
    for (int i = 0; i < kCgiwRequestersPerList; ++i) {
        Requester& r = records.records[static_cast<std::size_t>(i)];
        if (r.inUse) continue;
        r.inUse = true;
        r.generation = static_cast<uint16_t>((r.generation + 1) & 0xFFF);
        r.callback = callback;
        r.user1 = user1;
        r.user2 = user2;
        return TokenOf(l, r.generation, i);
    }
    return 0;
}

void CGIW_ReturnRequester(uint32_t token) {
    const int l = static_cast<int>(token >> 28) - 1;
    if (l < 0 || l >= kLists) return;
    std::lock_guard lk(W().lists[static_cast<std::size_t>(l)].lock);
    RequesterList* list = nullptr;
    if (Requester* r = RecordOf(token, &list)) {
        r->inUse = false;
        r->callback = nullptr;
    }
}

int CGIW_RequestersInUse(CgiwList list) {
    RequesterList& records = W().lists[static_cast<std::size_t>(list)];
    std::lock_guard lk(records.lock);
    int n = 0;
    for (const Requester& r : records.records) n += r.inUse ? 1 : 0;
    return n;
}

uint16_t CGIW_EventReplyModule() {
    std::lock_guard lk(MCT_WorkerLock());
    return W().starts > 0 ? W().moduleB : MCT_NO_MODULE;
}

uint16_t CGIW_EventReceiverModule() {
    std::lock_guard lk(MCT_WorkerLock());
    return W().starts > 0 ? W().receiverModule : MCT_NO_MODULE;
}

// Worker contexts, free lists and the runtime reference count of the
// message framework.
#include <algorithm>
#include <mutex>
#include <string>

#include "core/MCT.h"
#include "core/MCT_Internal.h"
#include "platform/rt/Pool.h"
#include "platform/rt/Thread.h"

namespace {

std::mutex g_runtimeMutex;
int g_runtimeUsers = 0;

int g_workerUsers = 0;  // under MCT_WorkerLock()

}  // namespace

// ---------------------------------------------------------------- runtime reference count

rt::Status PjlibAddRef() {
    std::lock_guard lk(g_runtimeMutex);
    if (g_runtimeUsers < 0) return rt::kNotFound;
    // The runtime needs no process-wide set-up of its own: threads, locks
    // and I/O loops are made by their users. The count keeps the start and
    // stop order of the modules that share it.
    ++g_runtimeUsers;
    return rt::kSuccess;
}

rt::Status PjlibRelease() {
    std::lock_guard lk(g_runtimeMutex);
    if (g_runtimeUsers <= 0) return rt::kNotFound;
    --g_runtimeUsers;
    return rt::kSuccess;
}

// ---------------------------------------------------------------- worker contexts

rt::RecursiveMutex& MCT_WorkerLock() {
    static rt::RecursiveMutex* lock = new rt::RecursiveMutex("MCT worker contexts");
    return *lock;
}

namespace {
void ReleaseWorkerUser() {
    {
        std::lock_guard lk(MCT_WorkerLock());
        if (--g_workerUsers == 0) MCT_Destroy();
    }
    PjlibRelease();
}
}  // namespace

int MCT_CreateModuleThread(MctWorkerContext** context, std::size_t size, MctThreadBody body) {
    if (!context) return -1;
    PjlibAddRef();
    {
        std::lock_guard lk(MCT_WorkerLock());
        if (++g_workerUsers == 1) MCT_Create();
    }
    auto* pool = new rt::Pool("MCT worker context", 1024, 1024);
    auto* ctx = static_cast<MctWorkerContext*>(pool->Alloc(std::max(size, sizeof(MctWorkerContext))));
    ctx->pool = pool;
    ctx->mutex = pool->Make<rt::RecursiveMutex>("MCT worker context");
    if (body) {
        ctx->semaphore = pool->Make<rt::Semaphore>(0, 16);
        ctx->module = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
        if (ctx->module == MCT_NO_MODULE) {
            delete pool;
            ReleaseWorkerUser();
            *context = nullptr;
            return -1;
        }
        MCT_SetModuleEvent(ctx->module, ctx->semaphore);
        const std::string id = std::to_string(ctx->module);
        ctx->thread = pool->Make<rt::Thread>(
            "MCT_Worker_" + id, [body = std::move(body), ctx] { body(ctx); }, rt::Thread::Start::Suspended);
    }
    *context = ctx;
    return 0;
}

int MCT_DestroyModuleThread(MctWorkerContext* context) {
    if (!context) return -1;
    if (context->thread) {
        MctDeliverQuit(context->module);
        context->thread->Join();  // resumes a worker that was never resumed
        MCT_UnregisterModule(context->module);
    }
    delete context->pool;  // destroys the thread object, semaphore and mutex with it
    ReleaseWorkerUser();
    return 0;
}

// ---------------------------------------------------------------- free lists

int FreeList_Init(rt::RecursiveMutex* mutex, std::size_t nodeSize, FreeList* list, rt::Pool* pool) {
    if (!list || !pool || list->initialised) return 0;
    list->pool = pool;
    list->mutex = mutex ? mutex : pool->Make<rt::RecursiveMutex>("FreeList");
    list->nodeSize = std::max(nodeSize, sizeof(FreeListNode));
    list->sentinel = static_cast<FreeListNode*>(pool->Alloc(list->nodeSize));
    list->sentinel->prev = list->sentinel->next = list->sentinel;
    list->initialised = true;
    return 1;
}

void* FreeList_Get(FreeList* list) {
    if (!list || !list->initialised) return nullptr;
    std::lock_guard lk(*list->mutex);
    FreeListNode* s = list->sentinel;
    FreeListNode* n = s->next;
    if (n == s) return list->pool->Alloc(list->nodeSize);
    s->next = n->next;
    n->next->prev = s;
    n->prev = n->next = nullptr;
    return n;
}

void FreeList_Put(void* node, FreeList* list) {
    if (!node || !list || !list->initialised) return;
    auto* n = static_cast<FreeListNode*>(node);
    std::lock_guard lk(*list->mutex);
    if (n->prev && n->next) {  // still on a list: unlink it first
        n->prev->next = n->next;
        n->next->prev = n->prev;
    }
    FreeListNode* s = list->sentinel;
    n->prev = s->prev;
    n->next = s;
    s->prev->next = n;
    s->prev = n;
}

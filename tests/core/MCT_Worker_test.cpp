#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/Pool.h"
#include "platform/rt/Thread.h"

using namespace std::chrono_literals;

namespace {

// A caller's worker context: the framework's part first, then plain fields.
// Results go to the test's own variables: the context goes with its pool.
struct TunnelContext {
    MctWorkerContext base;
    std::atomic<bool>* go;
    int* served;
    uint16_t* firstId;
};

void ServeUntilQuit(MctWorkerContext* c) {
    auto* ctx = reinterpret_cast<TunnelContext*>(c);
    if (ctx->go)
        while (!ctx->go->load()) std::this_thread::yield();
    for (;;) {
        uint8_t buf[64];
        uint16_t len = sizeof buf;
        const uint16_t id = MCT_WaitMessage(c->module, nullptr, buf, &len, 0);
        if (id == MCT_MSG_QUIT || id == 0) return;
        if ((*ctx->served)++ == 0) *ctx->firstId = id;
    }
}

TEST(MctWorker, ServesItsModuleAndStopsTheFrameworkWithItsLastContext) {
    MctWorkerContext* c = nullptr;
    ASSERT_EQ(MCT_CreateModuleThread(&c, sizeof(TunnelContext), ServeUntilQuit), 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(MCT_UserCount(), 1);  // the first context started the framework
    EXPECT_EQ(c->module, 1);
    EXPECT_EQ(c->thread->OsName(), "MCT_Worker_1");
    auto* ctx = reinterpret_cast<TunnelContext*>(c);
    EXPECT_EQ(ctx->go, nullptr);  // zero-filled
    int served = 0;
    uint16_t firstId = 0;
    ctx->served = &served;
    ctx->firstId = &firstId;
    c->thread->Resume();

    const uint16_t control = MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0);
    for (int i = 0; i < 50; ++i) {
        while (MCT_SendMessage(control, static_cast<uint16_t>(0x0301 + i % 8), 0, c->module, 0, 0, "x", 1) !=
               MCT_OK)
            std::this_thread::yield();
    }
    ASSERT_EQ(MCT_DestroyModuleThread(c), 0);
    EXPECT_EQ(served, 50);
    EXPECT_EQ(firstId, 0x0301);
    EXPECT_EQ(MCT_UserCount(), 0);
}

TEST(MctWorker, ContextWithoutBodyHasNoThreadAndMissingArgumentsFail) {
    EXPECT_EQ(MCT_CreateModuleThread(nullptr, 64, ServeUntilQuit), -1);
    EXPECT_EQ(MCT_DestroyModuleThread(nullptr), -1);
    MctWorkerContext* c = nullptr;
    ASSERT_EQ(MCT_CreateModuleThread(&c, 8, nullptr), 0);  // smaller than the framework's part
    EXPECT_EQ(c->thread, nullptr);
    EXPECT_NE(c->mutex, nullptr);
    EXPECT_NE(c->pool, nullptr);
    EXPECT_EQ(MCT_DestroyModuleThread(c), 0);
    EXPECT_EQ(MCT_UserCount(), 0);
}

TEST(MctWorker, ShutdownForcesTheQuitIntoAQueueThatStaysFull) {
    MCT_SetQuitPatience(1);
    std::atomic<bool> go{false};
    MctWorkerContext* c = nullptr;
    ASSERT_EQ(MCT_CreateModuleThread(&c, sizeof(TunnelContext), ServeUntilQuit), 0);
    auto* ctx = reinterpret_cast<TunnelContext*>(c);
    int served = 0;
    uint16_t firstId = 0;
    ctx->go = &go;  // the worker does not receive until told
    ctx->served = &served;
    ctx->firstId = &firstId;
    c->thread->Resume();
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(MCT_SendMessage(c->module, static_cast<uint16_t>(0x100 + i), 0, c->module, 0, 0, "abc", 3),
                  MCT_OK);
    const uint32_t freeWhileFull = MCT_FreeBlockCount(0);

    rt::Thread stopper("stopper", [&] { MCT_DestroyModuleThread(c); });
    // The oldest message makes room for the quit: its block comes back.
    for (int i = 0; i < 100000 && MCT_FreeBlockCount(0) == freeWhileFull; ++i) std::this_thread::yield();
    EXPECT_EQ(MCT_FreeBlockCount(0), freeWhileFull + 1);
    go = true;
    stopper.Join();
    EXPECT_EQ(served, 127);  // the oldest was dropped, the rest served before the quit
    EXPECT_EQ(firstId, 0x101);
    EXPECT_EQ(MCT_UserCount(), 0);
}

TEST(FreeList, HandsBackNodesFirstInFirstOutAndGrowsFromThePool) {
    struct Node {
        FreeListNode links;
        int value;
    };
    rt::Pool pool("cam", 1024, 1024);
    FreeList list{};
    EXPECT_EQ(FreeList_Get(&list), nullptr);  // not initialised
    EXPECT_EQ(FreeList_Init(nullptr, sizeof(Node), &list, nullptr), 0);
    ASSERT_EQ(FreeList_Init(nullptr, sizeof(Node), &list, &pool), 1);
    EXPECT_EQ(FreeList_Init(nullptr, sizeof(Node), &list, &pool), 0);  // already

    auto* a = static_cast<Node*>(FreeList_Get(&list));
    auto* b = static_cast<Node*>(FreeList_Get(&list));
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(a->value, 0);
    a->value = 1;
    b->value = 2;
    FreeList_Put(a, &list);
    FreeList_Put(b, &list);
    FreeList_Put(a, &list);  // put again: moves to the end, never twice on the list
    EXPECT_EQ(FreeList_Get(&list), b);
    EXPECT_EQ(FreeList_Get(&list), a);
    auto* fresh = static_cast<Node*>(FreeList_Get(&list));
    EXPECT_TRUE(fresh != a && fresh != b);
}

TEST(RuntimeReference, CountsUsersAndRefusesAnUnbalancedRelease) {
    EXPECT_EQ(PjlibRelease(), rt::kNotFound);
    EXPECT_EQ(PjlibAddRef(), rt::kSuccess);
    EXPECT_EQ(PjlibAddRef(), rt::kSuccess);
    EXPECT_EQ(PjlibRelease(), rt::kSuccess);
    EXPECT_EQ(PjlibRelease(), rt::kSuccess);
    EXPECT_EQ(PjlibRelease(), rt::kNotFound);
}

}  // namespace

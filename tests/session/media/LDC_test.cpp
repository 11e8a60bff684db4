// The decode scheduler: an object's steps all run on one worker, objects
// are spread evenly over the workers, objects sharing a worker take turns,
// and a removed object may come back on another worker.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "session/media/VDM.h"
#include "tests/session/media/MediaTestSupport.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {

constexpr int kMaxObjects = 64;

// What every object's step saw: the threads it ran on and how often; the
// order of the steps of all objects. A step produces (0) until its object
// has run `budget` times, then has nothing to do (-1).
struct Record {
    std::mutex lock;
    std::array<std::set<std::thread::id>, kMaxObjects + 1> threads;
    std::array<int, kMaxObjects + 1> runs{};
    std::vector<int> order;
    std::atomic<int> budget{0};
};

Record* g_record = nullptr;

int Step(int slot, void*) {
    std::lock_guard lk(g_record->lock);
    if (g_record->runs[slot] >= g_record->budget) return -1;
    ++g_record->runs[slot];
    g_record->threads[slot].insert(std::this_thread::get_id());
    g_record->order.push_back(slot);
    return 0;
}

class LdcTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_record = &record;
        scheduler = LDC_Create(8192, 0, kMaxObjects, 1, Step);
        ASSERT_NE(scheduler, nullptr);
        workers = LDC_WorkerCount(scheduler);
        ASSERT_GE(workers, 4);
    }
    void TearDown() override {
        LDC_Destroy(scheduler);
        g_record = nullptr;
    }
    bool AllRan(int first, int last, int times) {
        return Eventually([&] {
            std::lock_guard lk(record.lock);
            for (int s = first; s <= last; ++s)
                if (record.runs[s] < times) return false;
            return true;
        });
    }
    Record record;
    LdcScheduler* scheduler = nullptr;
    int workers = 0;
};

TEST_F(LdcTest, AnObjectStaysOnOneWorkerAndObjectsAreSpreadEvenly) {
    record.budget = 40;
    const int objects = 2 * workers + 1;
    ASSERT_LE(objects, kMaxObjects);
    for (int s = 1; s <= objects; ++s) ASSERT_EQ(LDC_AddObject(s, scheduler, nullptr), 0);
    ASSERT_TRUE(AllRan(1, objects, 40));

    std::map<int, int> perWorker;
    std::map<std::thread::id, int> perThread;
    for (int s = 1; s <= objects; ++s) {
        EXPECT_EQ(record.threads[s].size(), 1u) << "object " << s;
        ++perThread[*record.threads[s].begin()];
        ++perWorker[LDC_ObjectWorker(scheduler, s)];
    }
    EXPECT_EQ(perWorker.size(), static_cast<std::size_t>(workers));
    for (const auto& [worker, count] : perWorker) EXPECT_TRUE(count == 2 || count == 3) << worker;
    EXPECT_EQ(perThread.size(), static_cast<std::size_t>(workers));

    // A removed object is no longer listed; added again it goes to the
    // worker with the fewest objects, and runs only there.
    const int lone = 1;
    const int home = LDC_ObjectWorker(scheduler, lone);
    ASSERT_EQ(LDC_RemoveObject(scheduler, lone), 0);
    EXPECT_EQ(LDC_ObjectWorker(scheduler, lone), -1);
    for (int s = 2; s <= objects; ++s) {
        if (LDC_ObjectWorker(scheduler, s) == home) {
            ASSERT_EQ(LDC_RemoveObject(scheduler, s), 0);
        }
    }
    EXPECT_EQ(LDC_PickWorker(scheduler), home);
    {
        std::lock_guard lk(record.lock);
        record.runs[lone] = 0;
        record.threads[lone].clear();
    }
    ASSERT_EQ(LDC_AddObject(lone, scheduler, nullptr), 0);
    EXPECT_EQ(LDC_ObjectWorker(scheduler, lone), home);
    ASSERT_TRUE(AllRan(lone, lone, 40));
    EXPECT_EQ(record.threads[lone].size(), 1u);
    EXPECT_EQ(LDC_AddObject(lone, scheduler, nullptr), -1) << "listed twice";
}

TEST_F(LdcTest, ObjectsOfOneWorkerTakeTurns) {
    // Listed while they have nothing to do, then given work together.
    for (int s = 1; s <= 3; ++s) ASSERT_EQ(LDC_AddObject(s, scheduler, nullptr, 0), 0);
    record.budget = 200;
    LDC_Wake(scheduler);
    ASSERT_TRUE(AllRan(1, 3, 200));
    // Each walk passes every object once, starting at the last one that
    // produced: no object runs more than twice in a row while the others
    // still have work.
    std::lock_guard lk(record.lock);
    std::array<int, 4> done{};
    int run = 0;
    for (std::size_t i = 0; i < record.order.size(); ++i) {
        const int s = record.order[i];
        ++done[s];
        run = i > 0 && record.order[i - 1] == s ? run + 1 : 1;
        const bool othersBusy =
            (s != 1 && done[1] < 200) || (s != 2 && done[2] < 200) || (s != 3 && done[3] < 200);
        if (othersBusy) {
            ASSERT_LE(run, 2) << "at step " << i;
        }
    }
}

// Objects that each found one frame at once, as live streams sharing a
// worker do: a step takes its frame and says it drained (the next frame's
// notice wakes the worker), or has nothing to do. One wake-up answers all
// of them within the walk it starts; none waits for the next wake-up (here
// the idle wait, longer than the test).
std::array<std::atomic<int>, kMaxObjects + 1> g_walkFrames{};

int TakeOneFrame(int slot, void*) {
    return g_walkFrames[static_cast<std::size_t>(slot)].exchange(0) ? LDC_STEP_DRAINED : -1;
}

TEST(LdcWalk, OneWakeUpServesEveryObjectOfTheWorkerThatHasAFrame) {
    LdcScheduler* scheduler = LDC_Create(8192, 0, kMaxObjects, 1, TakeOneFrame);
    ASSERT_NE(scheduler, nullptr);
    LDC_SetIdleWait(scheduler, 60s);
    // From two to seven objects on one worker: the walk's steps over the
    // ones that made progress must not skip the others.
    for (int objects = 2; objects <= 7; ++objects) {
        for (int s = 1; s <= objects; ++s) ASSERT_EQ(LDC_AddObject(s, scheduler, nullptr, 0), 0);
        for (int round = 0; round < 3; ++round) {
            std::this_thread::sleep_for(20ms);  // the worker asleep
            for (int s = 1; s <= objects; ++s) g_walkFrames[static_cast<std::size_t>(s)] = 1;
            LDC_WorkerSemaphore(scheduler, 0)->Release();
            EXPECT_TRUE(Eventually(
                [&] {
                    for (int s = 1; s <= objects; ++s)
                        if (g_walkFrames[static_cast<std::size_t>(s)]) return false;
                    return true;
                },
                2000ms))
                << objects << " objects, round " << round;
            for (int s = 1; s <= objects; ++s) g_walkFrames[static_cast<std::size_t>(s)] = 0;
        }
        for (int s = 1; s <= objects; ++s) ASSERT_EQ(LDC_RemoveObject(scheduler, s), 0);
    }
    LDC_Destroy(scheduler);
}

}  // namespace

#include "platform/rt/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(OsThreadName, LongLabelsGetTheirShortForm) {
    struct Case {
        const char* label;
        const char* shortForm;
        const char* expected;
    };
    const Case cases[] = {
        {"CGI_Message", "", "CGI_Message"},
        {"123456789012345", "", "123456789012345"},
        {"MCT_DispatchThread", "MCT_Dispatch", "MCT_Dispatch"},
        {"MCT_DispatchThread", "", "MCT_DispatchThr"},
        {"MCT_Module_Thread_255", "a-short-form-that-is-too-long", "a-short-form-th"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::OsThreadName(c.label, c.shortForm), c.expected) << c.label;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResumeUnderItsShortName) {
    std::atomic<bool> ran{false};
    std::string osName;
    rt::Thread t(
        "MCT_Module_Thread_12",
        [&] {
            osName = rt::CurrentOsThreadName();
            ran = true;
        },
        rt::Thread::Start::Suspended, "MCT_Module_12");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran.load());
    t.Resume();
    t.Join();
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(osName, "MCT_Module_12");
    EXPECT_EQ(t.Label(), "MCT_Module_Thread_12");
}

TEST(Thread, JoinResumesAThreadThatWasNeverResumed) {
    std::atomic<bool> ran{false};
    {
        rt::Thread t(
            "never resumed", [&] { ran = true; }, rt::Thread::Start::Suspended);
    }  // the destructor joins
    EXPECT_TRUE(ran.load());
}

TEST(Thread, JoinFromTheThreadItselfDoesNotDeadlock) {
    std::atomic<bool> done{false};
    auto* t = new rt::Thread(
        "self", [] {}, rt::Thread::Start::Suspended);
    rt::Thread outer("outer", [&] {
        t->Resume();
        t->Join();
        done = true;
    });
    outer.Join();
    EXPECT_TRUE(done.load());
    delete t;

    std::unique_ptr<rt::Thread> self;
    std::atomic<bool> joined{false};
    self = std::make_unique<rt::Thread>(
        "joins itself",
        [&] {
            self->Join();  // detaches
            joined = true;
        },
        rt::Thread::Start::Suspended);
    self->Resume();
    for (int i = 0; i < 1000 && !joined; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(joined.load());
}

TEST(Semaphore, ReleaseClampsAtTheMaximum) {
    rt::Semaphore one(0, 1);
    one.Release();
    one.Release();
    one.Release();
    EXPECT_EQ(one.Count(), 1u);
    EXPECT_TRUE(one.TryAcquire());
    EXPECT_FALSE(one.TryAcquire());

    rt::Semaphore sixteen(0, 16);
    for (int i = 0; i < 40; ++i) sixteen.Release();
    EXPECT_EQ(sixteen.Drain(), 16u);
    EXPECT_EQ(sixteen.Count(), 0u);

    rt::Semaphore clampedStart(5, 2);
    EXPECT_EQ(clampedStart.Count(), 2u);
}

TEST(Semaphore, AcquireWaitsForAReleaseFromAnotherThread) {
    rt::Semaphore s(0, 1);
    EXPECT_FALSE(s.AcquireFor(std::chrono::milliseconds(1)));
    rt::Thread poster("poster", [&] { s.Release(); });
    s.Acquire();
    poster.Join();
    EXPECT_EQ(s.Count(), 0u);
    // A bound too far for the clock is no bound: the wait is for the release.
    rt::Thread late("late", [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s.Release();
    });
    EXPECT_TRUE(s.AcquireFor(std::chrono::microseconds::max()));
    late.Join();
    // The same without the look before sleeping: a count there is taken at
    // once, none ends at the bound, and a release later wakes the sleeper.
    EXPECT_FALSE(s.SleepFor(std::chrono::milliseconds(1)));
    s.Release();
    EXPECT_TRUE(s.SleepFor(std::chrono::microseconds(0)));
    rt::Thread later("later", [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s.Release();
    });
    EXPECT_TRUE(s.SleepFor(std::chrono::microseconds::max()));
    later.Join();
    EXPECT_EQ(s.Count(), 0u);
}

// Hand-overs where the waiter is about to sleep as the release comes, over
// and over: a wake-up lost between a waiter's look at the count and its
// sleep leaves a round waiting out its bound (one side waits in turn with
// and without the look before sleeping). Then several waiters on one
// semaphore take every release exactly once.
TEST(Semaphore, NoWakeUpIsLostBetweenThreads) {
    constexpr int kRounds = 20000;
    rt::Semaphore ping(0, 1), pong(0, 1);
    std::atomic<int> missed{0};
    rt::Thread echo("echo", [&] {
        for (int i = 0; i < kRounds; ++i) {
            const auto bound = std::chrono::seconds(5);
            if (!(i % 2 ? ping.SleepFor(bound) : ping.AcquireFor(bound))) ++missed;
            pong.Release();
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ping.Release();
        if (!pong.AcquireFor(std::chrono::seconds(5))) ++missed;
    }
    echo.Join();
    EXPECT_EQ(missed.load(), 0);

    constexpr int kReleases = 8000;
    rt::Semaphore work(0, kReleases);
    std::atomic<int> taken{0};
    std::vector<std::unique_ptr<rt::Thread>> takers;
    for (int t = 0; t < 4; ++t)
        takers.push_back(std::make_unique<rt::Thread>("taker", [&] {
            while (taken.load() < kReleases)
                if (work.AcquireFor(std::chrono::milliseconds(50))) ++taken;
        }));
    for (int i = 0; i < kReleases; ++i) work.Release();
    for (auto& t : takers) t->Join();
    EXPECT_EQ(taken.load(), kReleases);
    EXPECT_EQ(work.Count(), 0u);
}

// After a run of quick hand-overs a waiter looks at the count a while
// before it sleeps: its bound still holds (a wait for a count that never
// comes ends unanswered, whether the bound falls within that while or
// after it), a release during it is taken once, and a waiter whose count
// comes only long after goes on waiting for it.
TEST(Semaphore, AWaiterThatLooksBeforeSleepingKeepsItsBoundAndItsCount) {
    rt::Semaphore ping(0, 1), pong(0, 1);
    rt::Thread echo("echo", [&] {
        for (int i = 0; i < 64; ++i) {
            ping.Acquire();
            pong.Release();
        }
    });
    for (int i = 0; i < 64; ++i) {
        ping.Release();
        pong.Acquire();
    }
    echo.Join();
    for (const auto bound :
         {std::chrono::microseconds(0), std::chrono::microseconds(5), std::chrono::microseconds(2000)}) {
        EXPECT_FALSE(pong.AcquireFor(bound)) << bound.count();
        EXPECT_EQ(pong.Count(), 0u);
    }
    rt::Thread late("late", [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pong.Release();
    });
    EXPECT_TRUE(pong.AcquireFor(std::chrono::seconds(5)));
    late.Join();
    EXPECT_FALSE(pong.TryAcquire());
}

TEST(Mutex, RecursiveMutexLetsItsOwnerLockAgain) {
    rt::RecursiveMutex m("VTCMem Module");
    std::lock_guard a(m);
    std::lock_guard b(m);
    EXPECT_EQ(m.Label(), "VTCMem Module");
    std::atomic<bool> otherGotIt{true};
    rt::Thread other("other", [&] { otherGotIt = m.try_lock(); });
    other.Join();
    EXPECT_FALSE(otherGotIt.load());
}

// Four threads add under the lock, and every so often a holder sleeps in
// its section, so that the others look until they give up and sleep on the
// lock: every addition counts (the lock excludes), and every thread gets
// through (an unlock wakes a sleeper, none is left asleep).
TEST(Mutex, FastMutexExcludesAndWakesTheLockersThatSlept) {
    rt::FastMutex m("MPM_MediaMutex");
    EXPECT_EQ(m.Label(), "MPM_MediaMutex");
    {
        std::lock_guard held(m);
        std::atomic<bool> otherGotIt{true};
        rt::Thread other("other", [&] { otherGotIt = m.try_lock(); });
        other.Join();
        EXPECT_FALSE(otherGotIt.load());
    }
    constexpr int kThreads = 4, kAdds = 20000;
    long count = 0;  // guarded by m only
    std::vector<std::unique_ptr<rt::Thread>> adders;
    for (int t = 0; t < kThreads; ++t)
        adders.push_back(std::make_unique<rt::Thread>("adder", [&, t] {
            for (int i = 0; i < kAdds; ++i) {
                std::lock_guard lk(m);
                ++count;
                if (i % 4000 == t) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }));
    for (auto& a : adders) a->Join();
    EXPECT_EQ(count, long(kThreads) * kAdds);
    EXPECT_TRUE(m.try_lock());
    m.unlock();
}

TEST(Event, AutoResetReleasesOneWaiterManualResetStaysSet) {
    rt::Event autoEvent(rt::Event::Mode::AutoReset);
    EXPECT_FALSE(autoEvent.WaitFor(std::chrono::microseconds(0)));
    autoEvent.Set();
    EXPECT_TRUE(autoEvent.WaitFor(std::chrono::microseconds(0)));
    EXPECT_FALSE(autoEvent.IsSet());

    rt::Event manual(rt::Event::Mode::ManualReset);
    rt::Thread setter("setter", [&] { manual.Set(); });
    manual.Wait();
    setter.Join();
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(manual.WaitFor(std::chrono::microseconds(0)));
    manual.Reset();
    EXPECT_FALSE(manual.IsSet());
}

}  // namespace

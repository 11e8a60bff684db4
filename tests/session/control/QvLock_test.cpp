// The lock classes: re-entry, the guard's single unlock, null locks and
// wrapped mutexes that outlive their wrapper.
#include "session/control/QvLock.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

// Another thread tries the lock: true when it could take it.
bool FreeForOthers(std::recursive_mutex& m) {
    return std::async(std::launch::async,
                      [&m] {
                          if (!m.try_lock()) return false;
                          m.unlock();
                          return true;
                      })
        .get();
}

struct CountingLock : CQvLockObject {
    int locks = 0, unlocks = 0;
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
};

TEST(QvLock, GuardsLockOnceAndUnlockOnceEvenOnAnException) {
    CountingLock lock;
    try {
        CQvAutoLock guard(&lock);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(lock.locks, 1);
    EXPECT_EQ(lock.unlocks, 1);
    {
        CQvAutoLock guard(&lock);
        guard.Release();  // early; the end of scope does nothing more
    }
    EXPECT_EQ(lock.unlocks, 2);
    { CQvAutoLock none(nullptr); }
}

TEST(QvLock, CriticalSectionsReenterAndWrappedMutexesStayTheOwners) {
    CQvCriticalSection cs;
    cs.Lock();
    cs.Lock();
    cs.Unlock();
    cs.Unlock();

    std::recursive_mutex owned;
    {
        CQvPJMutex wrap(&owned);
        CQvAutoLock outer(&wrap);
        CQvAutoLock inner(&wrap);  // re-entrant, as the service table needs
        EXPECT_FALSE(FreeForOthers(owned));
    }
    EXPECT_TRUE(FreeForOthers(owned));  // the wrapper left it usable and unlocked
}

}  // namespace

// Lock classes shared by the session component and the display tile: an
// interface, a re-entrant lock of its own, a wrapper over a mutex that
// belongs to someone else, and a scoped guard over the interface.
#pragma once

#include <mutex>

class CQvLockObject {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;

protected:
    ~CQvLockObject() = default;  // never destroyed through the interface
};

// Re-entrant for the holding thread; each Lock needs its own Unlock.
class CQvCriticalSection final : public CQvLockObject {
public:
    CQvCriticalSection() = default;
    CQvCriticalSection(const CQvCriticalSection&) = delete;
    CQvCriticalSection& operator=(const CQvCriticalSection&) = delete;
    void Lock() override { m_m.lock(); }
    void Unlock() override { m_m.unlock(); }

private:
    std::recursive_mutex m_m;
};

// Locks a mutex owned by another object; leaves it alone when it goes.
class CQvPJMutex final : public CQvLockObject {
public:
    explicit CQvPJMutex(std::recursive_mutex* mutex) : m_m(mutex) {}
    void Lock() override {
        if (m_m) m_m->lock();
    }
    void Unlock() override {
        if (m_m) m_m->unlock();
    }

private:
    std::recursive_mutex* m_m;
};

// Holds the lock for the rest of the block (also when an exception leaves
// it); a null lock does nothing. Release() unlocks early.
class CQvAutoLock {
public:
    explicit CQvAutoLock(CQvLockObject* lock) : m_lock(lock) {
        if (m_lock) m_lock->Lock();
    }
    ~CQvAutoLock() { Release(); }
    CQvAutoLock(const CQvAutoLock&) = delete;
    CQvAutoLock& operator=(const CQvAutoLock&) = delete;
    void Release() {
        if (m_lock) m_lock->Unlock();
        m_lock = nullptr;
    }

private:
    CQvLockObject* m_lock;
};

// Threads, locks and the bounded semaphore of the component runtime.
//
//   rt::Thread          a named thread that may start suspended (a start latch)
//   rt::Mutex           a plain mutex with a label (std::mutex semantics)
//   rt::RecursiveMutex  a mutex that its owner may lock again
//   rt::FastMutex       a plain mutex whose free lock and unlock are inline
//                       atomics, for short sections taken many times a frame
//   rt::Semaphore       a counting semaphore with a maximum; a release at the
//                       maximum is clamped (several releases may collapse into
//                       one wake-up, so a waiter must drain its work after it);
//                       a waiter whose recent waits were short spins up to
//                       20 us before it sleeps
//   rt::Event           a set/reset flag that threads wait for (manual reset,
//                       or auto reset: one waiter takes it and clears it)
//
// Any thread may use the runtime: there is no step that registers a thread
// (a host's own thread, a window thread) before it calls in.
//
// All of them are usable with std::lock_guard / std::unique_lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rt {

// Linux keeps at most 15 characters of a thread's name. The label of a
// thread stays whole in the code; the operating system gets this short form:
// the label itself when it fits, else the explicit short form given at
// creation, else the label cut to 15 characters.
inline constexpr std::size_t kMaxOsThreadName = 15;
std::string OsThreadName(const std::string& label, const std::string& shortForm = {});

class Thread {
public:
    enum class Start { Running, Suspended };

    // Starts `body` on a new thread named `label` (see OsThreadName). With
    // Start::Suspended the body waits until Resume() is called; Join()
    // resumes a thread that was never resumed, so it can always end.
    Thread(std::string label, std::function<void()> body, Start start = Start::Running,
           std::string shortForm = {});
    ~Thread();  // joins
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Resume();
    // Waits until the body has returned. Called from the thread itself it
    // detaches instead (the thread ends on its own).
    void Join();
    bool Joinable() const noexcept { return m_thread.joinable(); }
    bool IsCurrent() const noexcept { return std::this_thread::get_id() == m_id; }

    const std::string& Label() const noexcept { return m_label; }
    const std::string& OsName() const noexcept { return m_osName; }

private:
    std::string m_label;
    std::string m_osName;
    std::mutex m_latchMutex;
    std::condition_variable m_latchCv;
    bool m_released = false;
    std::thread m_thread;
    std::thread::id m_id;
};

// The name the operating system holds for the calling thread.
std::string CurrentOsThreadName();

// Gives the processor to another ready thread.
inline void Yield() noexcept {
    std::this_thread::yield();
}

// A lock with a label (the name it is known by in traces). Mutex is a plain
// mutex; RecursiveMutex may be locked again by the thread that holds it.
template <class Lock>
class LabelledMutex {
public:
    explicit LabelledMutex(std::string label = {}) : m_label(std::move(label)) {}
    void lock() { m_m.lock(); }
    bool try_lock() { return m_m.try_lock(); }
    void unlock() { m_m.unlock(); }
    const std::string& Label() const noexcept { return m_label; }

private:
    std::string m_label;
    Lock m_m;
};

using Mutex = LabelledMutex<std::mutex>;
using RecursiveMutex = LabelledMutex<std::recursive_mutex>;

// A plain mutex for the short sections that every unit of a stream goes
// through several times (the media pools' free lists, a frame cache's
// lists): a free lock and an unlock are one atomic instruction each, inline,
// where the system's mutex is a call that also books its owner. A locker
// that finds it held looks again for a little while, then sleeps on the word
// (a futex); an unlock wakes one sleeper, and only when one may sleep. Not
// recursive.
class FastMutex {
public:
    explicit FastMutex(std::string label = {}) : m_label(std::move(label)) {}
    FastMutex(const FastMutex&) = delete;
    FastMutex& operator=(const FastMutex&) = delete;

    void lock() {
        if (!try_lock()) LockHeld();
    }
    bool try_lock() {
        uint32_t free = kFree;
        return m_word.compare_exchange_strong(free, kHeld, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }
    void unlock() {
        if (m_word.exchange(kFree, std::memory_order_release) == kHeldAwaited) WakeOne();
    }
    const std::string& Label() const noexcept { return m_label; }

private:
    static constexpr uint32_t kFree = 0, kHeld = 1, kHeldAwaited = 2;  // awaited: someone may sleep on it
    void LockHeld();
    void WakeOne();

    std::atomic<uint32_t> m_word{kFree};
    std::string m_label;
};

class Semaphore {
public:
    Semaphore(uint32_t initial, uint32_t maximum);

    // Adds one to the count unless it is at its maximum; wakes one waiter.
    void Release();
    // Waits until the count is above 0 and takes one.
    void Acquire();
    // Takes one when available, without waiting.
    bool TryAcquire();
    // Waits at most `timeout` (real time); true when one was taken.
    bool AcquireFor(std::chrono::microseconds timeout);
    // As AcquireFor, but sleeps at once without spinning first: for a waiter
    // whose count comes only after the thread that releases it was itself
    // woken, where a spin mostly costs more processor time than the sleep.
    bool SleepFor(std::chrono::microseconds timeout);
    // Takes every pending count without waiting; returns how many.
    uint32_t Drain();

    uint32_t Count() const;
    uint32_t Maximum() const noexcept { return m_max; }

private:
    using Clock = std::chrono::steady_clock;
    // Waits for a count until `deadline` (none: without bound), from
    // `start`; true when one was taken. Spins first while recent waits were
    // short, then sleeps.
    bool Wait(Clock::time_point start, const Clock::time_point* deadline);
    bool Spin(Clock::time_point start, const Clock::time_point* deadline);
    bool Sleep(const Clock::time_point* deadline);

    // The count is the futex word: a release wakes a sleeper only when one
    // waits, and a hand-over costs one system call on each side (a mutex
    // and condition variable cost two or three more on a virtual machine,
    // each waking thread contending for the mutex its waker holds).
    std::atomic<uint32_t> m_count;
    std::atomic<uint32_t> m_waiters{0};
    const uint32_t m_max;
    // Whether recent waits ended soon enough to be spun out (a score; see
    // Wait).
    std::atomic<int32_t> m_shortWaits{0};
    // The processor of the last release (-1: not known).
    std::atomic<int32_t> m_releaseCpu{-1};
};

class Event {
public:
    enum class Mode { ManualReset, AutoReset };
    explicit Event(Mode mode = Mode::AutoReset, bool initiallySet = false);

    void Set();
    void Reset();
    // Waits until set; an auto-reset event is cleared by the waiter it releases.
    void Wait();
    bool WaitFor(std::chrono::microseconds timeout);
    bool IsSet() const;

private:
    mutable std::mutex m_m;
    std::condition_variable m_cv;
    const bool m_auto;
    bool m_set;
};

}  // namespace rt

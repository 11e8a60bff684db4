#include "platform/rt/Thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace rt {

std::string OsThreadName(const std::string& label, const std::string& shortForm) {
    if (label.size() <= kMaxOsThreadName) return label;
    const std::string& name = shortForm.empty() ? label : shortForm;
    return name.substr(0, kMaxOsThreadName);
}

std::string CurrentOsThreadName() {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    return buf;
}

Thread::Thread(std::string label, std::function<void()> body, Start start, std::string shortForm)
    : m_label(std::move(label)), m_osName(OsThreadName(m_label, shortForm)), m_released(false) {
    m_thread = std::thread([this, body = std::move(body)] {
        pthread_setname_np(pthread_self(), m_osName.c_str());
        {
            std::unique_lock lk(m_latchMutex);
            m_latchCv.wait(lk, [this] { return m_released; });
        }
        body();
    });
    // The body waits on the latch until the id is stored, so that it can
    // recognise itself (Join from the thread itself).
    m_id = m_thread.get_id();
    if (start == Start::Running) Resume();
}

Thread::~Thread() {
    Join();
}

void Thread::Resume() {
    {
        std::lock_guard lk(m_latchMutex);
        m_released = true;
    }
    m_latchCv.notify_all();
}

void Thread::Join() {
    if (!m_thread.joinable()) return;
    if (IsCurrent()) {
        m_thread.detach();
        return;
    }
    Resume();
    m_thread.join();
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "a semaphore's count is its futex word");

namespace {

// Sleeps while `word` holds `expected`, at most `timeout` (none: without
// bound); returns early on a wake-up, a signal, or a changed word.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected, const timespec* timeout) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr,
              0);
}

void FutexWakeOne(std::atomic<uint32_t>& word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// A waiter whose recent waits ended within kSpinLimit looks at the count for
// that long before it sleeps: a hand-over then costs neither side a system
// call, where sleeping and being woken cost each side several microseconds
// (a futex round trip between two threads here: 7-9 us of processor time a
// side). Whether recent waits were short is a score: a wait that ended
// within the limit raises it by one, a longer one lowers it by
// kLongWaitCost, so a semaphore whose waits are long (a stream's frames
// 40 ms apart, an idle worker) stops spinning after one or two and pays
// only two clock readings a wait. A spin that failed while the count came
// soon after the waiter slept, released on the processor the waiter spun
// on, means the releaser could not run beside it (both on one processor):
// spinning stops for a long while. Released on another processor, the
// count only came a little late (a releaser woken late on a busy machine):
// that lowers the score by kLateReleaseCost, so spinning goes on while
// most waits end within the spin. Stopping for a long while there too left
// a decode worker whose next frame comes 5 us after its picture sleeping
// for four pictures in ten, each sleep costing the worker and the thread
// that wakes it more than the spin it saved.
constexpr std::chrono::microseconds kSpinLimit{20};
constexpr int32_t kSpinScoreMost = 8;
constexpr int32_t kSpinScoreNeeded = 4;
constexpr int32_t kLongWaitCost = 4;
constexpr int32_t kLateReleaseCost = 2;
constexpr int32_t kSpinBlockedScore = -64;

// With one processor the thread that would release runs only once the
// waiter sleeps: spinning would only delay it.
bool SpinningCanHelp() {
    static const bool many = std::thread::hardware_concurrency() > 1;
    return many;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

Semaphore::Semaphore(uint32_t initial, uint32_t maximum)
    : m_count(std::min(initial, std::max<uint32_t>(maximum, 1))), m_max(std::max<uint32_t>(maximum, 1)) {}

void Semaphore::Release() {
    // Before the count goes up, so the waiter that takes it sees where it
    // was released (sched_getcpu reads the kernel's restartable-sequence
    // area: no system call).
    m_releaseCpu.store(sched_getcpu(), std::memory_order_relaxed);
    uint32_t c = m_count.load(std::memory_order_relaxed);
    uint32_t next = 0;
    // At the maximum the count stays as it is, but is written all the same:
    // what this thread did before the release happens before what the
    // thread that takes the count does after (as a lock round would order).
    do {
        next = c < m_max ? c + 1 : c;
    } while (!m_count.compare_exchange_weak(c, next, std::memory_order_seq_cst, std::memory_order_relaxed));
    if (next == c) return;
    // A waiter counts itself before it looks at the count, and this looks
    // for waiters after the count went up: one of the two sees the other.
    if (m_waiters.load(std::memory_order_seq_cst) > 0) FutexWakeOne(m_count);
}

void Semaphore::Acquire() {
    if (!TryAcquire()) Wait(Clock::now(), nullptr);
}

bool Semaphore::TryAcquire() {
    uint32_t c = m_count.load(std::memory_order_relaxed);
    while (c > 0)
        if (m_count.compare_exchange_weak(c, c - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    return false;
}

namespace {
// `timeout` after `now`; a bound past the clock's end waits as long as the
// clock goes.
std::chrono::steady_clock::time_point DeadlineAfter(std::chrono::steady_clock::time_point now,
                                                    std::chrono::microseconds timeout) {
    using Clock = std::chrono::steady_clock;
    return timeout > std::chrono::duration_cast<std::chrono::microseconds>(Clock::time_point::max() - now)
               ? Clock::time_point::max()
               : now + timeout;
}
}  // namespace

bool Semaphore::AcquireFor(std::chrono::microseconds timeout) {
    if (TryAcquire()) return true;
    const Clock::time_point now = Clock::now();
    const Clock::time_point deadline = DeadlineAfter(now, timeout);
    return Wait(now, &deadline);
}

bool Semaphore::SleepFor(std::chrono::microseconds timeout) {
    if (TryAcquire()) return true;
    const Clock::time_point deadline = DeadlineAfter(Clock::now(), timeout);
    return Sleep(&deadline);
}

bool Semaphore::Wait(Clock::time_point start, const Clock::time_point* deadline) {
    const int32_t score = m_shortWaits.load(std::memory_order_relaxed);
    const bool spinning = score >= kSpinScoreNeeded && SpinningCanHelp();
    const bool spun = spinning && Spin(start, deadline);
    // Where a failed spin ran, against where the count is released.
    const int spunOn = spinning && !spun ? sched_getcpu() : -1;
    const bool got = spun || Sleep(deadline);
    // A bound shorter than the spin (a poll) says nothing of how soon the
    // count comes.
    if (!got && deadline && *deadline - start < kSpinLimit) return false;
    const bool shortWait = got && Clock::now() - start <= (spinning ? 2 * kSpinLimit : kSpinLimit);
    int32_t next = 0;
    if (spinning && !spun && shortWait)
        next = spunOn < 0 || m_releaseCpu.load(std::memory_order_relaxed) == spunOn
                   ? kSpinBlockedScore
                   : score - kLateReleaseCost;
    else if (shortWait)
        next = std::min(score + 1, kSpinScoreMost);
    else
        next = std::max(score - kLongWaitCost, std::min(score, 0));
    m_shortWaits.store(next, std::memory_order_relaxed);
    return got;
}

bool Semaphore::Spin(Clock::time_point start, const Clock::time_point* deadline) {
    Clock::time_point until = start + kSpinLimit;
    if (deadline && *deadline < until) until = *deadline;
    do {
        for (int i = 0; i < 16; ++i) {
            if (m_count.load(std::memory_order_relaxed) > 0 && TryAcquire()) return true;
            CpuRelax();
        }
    } while (Clock::now() < until);
    return TryAcquire();
}

bool Semaphore::Sleep(const Clock::time_point* deadline) {
    for (;;) {
        timespec left{};
        if (deadline) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now()).count();
            if (ns <= 0) return TryAcquire();
            left.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            left.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        m_waiters.fetch_add(1, std::memory_order_seq_cst);
        if (m_count.load(std::memory_order_seq_cst) == 0) FutexWait(m_count, 0, deadline ? &left : nullptr);
        m_waiters.fetch_sub(1, std::memory_order_relaxed);
        if (TryAcquire()) return true;
    }
}

uint32_t Semaphore::Drain() {
    return m_count.exchange(0, std::memory_order_acquire);
}

uint32_t Semaphore::Count() const {
    return m_count.load(std::memory_order_acquire);
}

Event::Event(Mode mode, bool initiallySet) : m_auto(mode == Mode::AutoReset), m_set(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard lk(m_m);
        m_set = true;
    }
    if (m_auto)
        m_cv.notify_one();
    else
        m_cv.notify_all();
}

void Event::Reset() {
    std::lock_guard lk(m_m);
    m_set = false;
}

void Event::Wait() {
    std::unique_lock lk(m_m);
    m_cv.wait(lk, [this] { return m_set; });
    if (m_auto) m_set = false;
}

bool Event::WaitFor(std::chrono::microseconds timeout) {
    std::unique_lock lk(m_m);
    if (!m_cv.wait_for(lk, timeout, [this] { return m_set; })) return false;
    if (m_auto) m_set = false;
    return true;
}

bool Event::IsSet() const {
    std::lock_guard lk(m_m);
    return m_set;
}

// The section a holder is in lasts well under a microsecond: a locker looks
// again this many times (a pause each) before it sleeps, so a hand-over
// between threads on two processors costs no system call.
constexpr int kFastMutexLooks = 128;

void FastMutex::LockHeld() {
    for (int i = 0; SpinningCanHelp() && i < kFastMutexLooks; ++i) {
        CpuRelax();
        if (m_word.load(std::memory_order_relaxed) == kFree && try_lock()) return;
    }
    // Marked awaited before sleeping, so that the holder's unlock wakes one
    // sleeper; a locker that takes it so leaves it marked (one wake-up too
    // many at worst, never one too few).
    while (m_word.exchange(kHeldAwaited, std::memory_order_acquire) != kFree)
        FutexWait(m_word, kHeldAwaited, nullptr);
}

void FastMutex::WakeOne() {
    FutexWakeOne(m_word);
}

}  // namespace rt

#include "platform/rt/Thread.h"

#include <pthread.h>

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

Semaphore::Semaphore(uint32_t initial, uint32_t maximum)
    : m_count(std::min(initial, std::max<uint32_t>(maximum, 1))), m_max(std::max<uint32_t>(maximum, 1)) {}

void Semaphore::Release() {
    {
        std::lock_guard lk(m_m);
        if (m_count >= m_max) return;
        ++m_count;
    }
    m_cv.notify_one();
}

void Semaphore::Acquire() {
    std::unique_lock lk(m_m);
    m_cv.wait(lk, [this] { return m_count > 0; });
    --m_count;
}

bool Semaphore::TryAcquire() {
    std::lock_guard lk(m_m);
    if (m_count == 0) return false;
    --m_count;
    return true;
}

bool Semaphore::AcquireFor(std::chrono::microseconds timeout) {
    std::unique_lock lk(m_m);
    if (!m_cv.wait_for(lk, timeout, [this] { return m_count > 0; })) return false;
    --m_count;
    return true;
}

uint32_t Semaphore::Drain() {
    std::lock_guard lk(m_m);
    uint32_t n = m_count;
    m_count = 0;
    return n;
}

uint32_t Semaphore::Count() const {
    std::lock_guard lk(m_m);
    return m_count;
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

}  // namespace rt

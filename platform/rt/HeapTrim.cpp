/*
 * Runs a trim callback on a worker thread once requests have paused for the quiet spell. Request
 * stamps the time and starts the thread on first use; Run sleeps until the stamp is old enough,
 * then trims. One mutex guards the flags, the stamp and the counter.
 */
#include "platform/rt/HeapTrim.h"

#include <malloc.h>

namespace rt {

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds quiet, std::function<void()> trim)
    : m_quiet(quiet), m_trim(trim ? std::move(trim) : [] { ::malloc_trim(0); }) {}

HeapTrimmer::~HeapTrimmer() {
    {
        std::lock_guard g(m_lock);
        m_stop = true;
    }
    m_wake.notify_one();
    // Waits for a trim already running; without any request there is no thread to join.
    if (m_thread.joinable()) m_thread.join();
}

void HeapTrimmer::Request() {
    {
        std::lock_guard g(m_lock);
        if (m_stop) return;
        m_pending = true;
        m_last = std::chrono::steady_clock::now();
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_one();
}

uint64_t HeapTrimmer::Trims() const {
    std::lock_guard g(m_lock);
    return m_trims;
}

void HeapTrimmer::Run() {
    std::unique_lock g(m_lock);
    while (!m_stop) {
        if (!m_pending) {
            m_wake.wait(g, [this] { return m_stop || m_pending; });
            continue;
        }
        // Each request moves the trim a quiet spell past it.
        const auto due = m_last + m_quiet;
        if (std::chrono::steady_clock::now() < due) {
            m_wake.wait_until(g, due);
            continue;
        }
        // Cleared before the unlock, so a request arriving during the trim sets it again and earns
        // another.
        m_pending = false;
        g.unlock();
        m_trim();
        g.lock();
        ++m_trims;
    }
}

void TrimHeapsSoon() {
    // Never destroyed: decoders close as late as the statics' destruction.
    static HeapTrimmer* trimmer = new HeapTrimmer(std::chrono::seconds(2));
    trimmer->Request();
}

}  // namespace rt

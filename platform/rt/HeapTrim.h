// Gives the allocator's free memory back to the system once the process has
// been quiet for a while after memory was let go in bulk.
//
// The allocator keeps what is freed inside its heaps: one heap per thread
// that allocates, each decode worker's holding its decoders' pictures. When
// a layout change closes the decoders of one worker and opens others on
// another, the first worker's heap keeps the closed decoders' pages
// resident, and the next layout's decoders land elsewhere again: resident
// memory grows with each change of where streams are decoded. A trim after
// the change hands every whole free page of every heap back.
//
// Requests come from any thread; the trim runs on a thread of its own once
// no request came for the quiet spell, so a burst of closes (a layout change
// closes sixteen decoders) costs one trim, never one per close, and never
// while the new layout's decoders are still being made.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace rt {

class HeapTrimmer {
public:
    // `trim` runs on the trimmer's thread (the allocator's trim by default).
    explicit HeapTrimmer(std::chrono::milliseconds quiet, std::function<void()> trim = {});
    ~HeapTrimmer();  // a pending trim is dropped
    HeapTrimmer(const HeapTrimmer&) = delete;
    HeapTrimmer& operator=(const HeapTrimmer&) = delete;

    // Asks for a trim once `quiet` has passed without another request.
    void Request();
    // Trims run so far.
    uint64_t Trims() const;

private:
    void Run();

    const std::chrono::milliseconds m_quiet;
    const std::function<void()> m_trim;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_pending = false, m_stop = false;
    std::chrono::steady_clock::time_point m_last;
    uint64_t m_trims = 0;
    std::thread m_thread;  // started at the first request
};

// The process's trimmer (a quiet spell of two seconds).
void TrimHeapsSoon();

}  // namespace rt

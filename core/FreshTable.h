// A fixed table of records that are made the first time they are handed
// out. Its memory is reserved at once but comes zeroed from the system and is
// not written at start, so a table sized for the worst case costs resident
// memory and start-up time only for the records a run actually uses.
//
// Records are handed out in index order (MakeNext); a record once made stays
// made until the table goes, which destroys them in reverse order. Made()
// may be read by any thread: a record below it is fully made (MakeNext
// publishes it only after its set-up ran). MakeNext itself is called under
// the owner's lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace core {

template <class T>
class FreshTable {
public:
    // `spare` zeroed records' room follows the table's last record; they are
    // never made or handed out (a walk that may step one past the table reads
    // a zeroed record there instead of memory of no one's).
    explicit FreshTable(uint32_t total, uint32_t spare = 0)
        : m_total(total),
          m_memory(std::calloc((std::size_t(total ? total : 1) + spare) * sizeof(T) + kOver, 1)),
          m_records(Aligned(m_memory)) {
        if (!m_memory) throw std::bad_alloc();
    }
    ~FreshTable() {
        for (uint32_t i = Made(); i-- > 0;) m_records[i].~T();
        std::free(m_memory);
    }
    FreshTable(const FreshTable&) = delete;
    FreshTable& operator=(const FreshTable&) = delete;

    uint32_t Total() const noexcept { return m_total; }
    uint32_t Made() const noexcept { return m_made.load(std::memory_order_acquire); }

    // Makes the next record never handed out, runs `setUp(record, index)` on
    // it and publishes it; nullptr when every record was made already.
    template <class SetUp>
    T* MakeNext(SetUp setUp) {
        const uint32_t i = m_made.load(std::memory_order_relaxed);
        if (i == m_total) return nullptr;
        T* t = new (&m_records[i]) T();
        setUp(*t, i);
        m_made.store(i + 1, std::memory_order_release);
        return t;
    }

    // Record `index` when it was made, else nullptr.
    T* Find(uint32_t index) const noexcept { return index < Made() ? &m_records[index] : nullptr; }
    // Whether `t` points into the table (made or not).
    bool Owns(const T* t) const noexcept { return t >= m_records && t < m_records + m_total; }
    uint32_t IndexOf(const T* t) const noexcept { return static_cast<uint32_t>(t - m_records); }
    // The table's first record and the end past its last (made or not).
    const T* Begin() const noexcept { return m_records; }
    const T* End() const noexcept { return m_records + m_total; }

private:
    // Records aligned wider than the allocator's bound (a cache line) start
    // on their own bound inside a block allocated that much longer.
    static constexpr std::size_t kOver = alignof(T) > alignof(std::max_align_t) ? alignof(T) : 0;
    static T* Aligned(void* memory) noexcept {
        const auto at = reinterpret_cast<std::uintptr_t>(memory);
        return reinterpret_cast<T*>(kOver ? (at + kOver - 1) / kOver * kOver : at);
    }

    uint32_t m_total;
    void* m_memory;
    T* m_records;
    std::atomic<uint32_t> m_made{0};
};

}  // namespace core

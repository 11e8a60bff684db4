// A named memory pool: zeroed allocations that all go back at once when the
// pool is destroyed, and objects whose destructors the pool runs then (in
// reverse order of creation). Growth is by blocks of `increment` bytes (or
// larger for a bigger request). Thread-safe.
//
// Blocks come zeroed from the system and no byte is handed out twice, so an
// allocation is never cleared again: a large table costs resident memory
// only as its pages are first written.
//
// Used for records that live as long as their module: tables, free-list
// nodes, locks made "from a pool".
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace rt {

class Pool {
public:
    Pool(std::string name, std::size_t initialSize, std::size_t increment);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // `size` zeroed bytes aligned for any type; nullptr for size 0.
    void* Alloc(std::size_t size);

    // Constructs a T in the pool; its destructor runs when the pool goes.
    template <class T, class... Args>
    T* Make(Args&&... args) {
        void* p = Alloc(sizeof(T));
        T* obj = new (p) T(std::forward<Args>(args)...);
        std::lock_guard lk(m_m);
        m_destructors.push_back([obj] { obj->~T(); });
        return obj;
    }

    const std::string& Name() const noexcept { return m_name; }
    // Bytes handed out so far (rounded up to the alignment).
    std::size_t Used() const;
    // Bytes reserved from the system so far.
    std::size_t Capacity() const;

private:
    struct FreeBlock {
        void operator()(std::byte* p) const noexcept;
    };
    struct Block {
        std::unique_ptr<std::byte[], FreeBlock> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    void AddBlock(std::size_t atLeast);

    std::string m_name;
    std::size_t m_increment;
    mutable std::mutex m_m;
    std::vector<Block> m_blocks;
    std::vector<std::function<void()>> m_destructors;
    std::size_t m_used = 0;
};

}  // namespace rt

#include "platform/rt/Pool.h"

#include <algorithm>
#include <cstdlib>

namespace rt {

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t RoundUp(std::size_t n) {
    return (n + kAlign - 1) & ~(kAlign - 1);
}
}  // namespace

Pool::Pool(std::string name, std::size_t initialSize, std::size_t increment)
    : m_name(std::move(name)), m_increment(std::max<std::size_t>(increment, kAlign)) {
    if (initialSize) AddBlock(initialSize);
}

Pool::~Pool() {
    for (auto it = m_destructors.rbegin(); it != m_destructors.rend(); ++it) (*it)();
}

void Pool::FreeBlock::operator()(std::byte* p) const noexcept {
    std::free(p);
}

void Pool::AddBlock(std::size_t atLeast) {
    Block b;
    b.size = RoundUp(std::max(atLeast, m_increment));
    // calloc aligns to max_align_t and leaves fresh pages of the system
    // as they come (zero), where a clearing would write every one of them.
    b.data.reset(static_cast<std::byte*>(std::calloc(b.size, 1)));
    if (!b.data) throw std::bad_alloc();
    m_blocks.push_back(std::move(b));
}

void* Pool::Alloc(std::size_t size) {
    if (size == 0) return nullptr;
    size = RoundUp(size);
    std::lock_guard lk(m_m);
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < size) AddBlock(size);
    Block& b = m_blocks.back();
    std::byte* p = b.data.get() + b.used;
    b.used += size;
    m_used += size;
    return p;  // zero: the block came zeroed and nothing hands its bytes out again
}

std::size_t Pool::Used() const {
    std::lock_guard lk(m_m);
    return m_used;
}

std::size_t Pool::Capacity() const {
    std::lock_guard lk(m_m);
    std::size_t n = 0;
    for (const auto& b : m_blocks) n += b.size;
    return n;
}

}  // namespace rt

// A fixed number of records of the engine, each made the first time no
// record given back is there to take: a program that starts the engine and
// sends few commands keeps only the records it used in memory, not every
// one of the engine's contexts (some are tens of kilobytes). A taker gets
// the record given back last, as from a list filled at the start; a new one
// only while fewer than the capacity were made. Not locked: the owner's
// lock covers every call.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tamblet {

template <class T>
class MadeOnDemand {
public:
    // Forgets every record (the owner has made sure none is in use).
    void Reset(std::size_t capacity) {
        m_free.clear();
        m_all.clear();
        m_all.reserve(capacity);
        m_capacity = capacity;
    }
    // The record to use, or nullptr when all are taken.
    T* Take() {
        if (!m_free.empty()) {
            T* c = m_free.back();
            m_free.pop_back();
            return c;
        }
        if (m_all.size() >= m_capacity) return nullptr;
        m_all.push_back(std::make_unique<T>());
        return m_all.back().get();
    }
    void Give(T* c) { m_free.push_back(c); }
    // Records that a Take would hand out (made or not yet).
    std::size_t Free() const { return m_free.size() + (m_capacity - m_all.size()); }
    // The records made so far, in the order they were made.
    std::vector<std::unique_ptr<T>>& Made() { return m_all; }

private:
    std::vector<std::unique_ptr<T>> m_all;
    std::vector<T*> m_free;
    std::size_t m_capacity = 0;
};

}  // namespace tamblet

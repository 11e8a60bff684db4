// A working copy of a configuration table that only the setup program edits:
// made the first time it is used, so that a program that never touches it
// (the main client) does not keep its memory resident from its start (a
// table of 16 recorders of 64 channels holds thousands of texts, and
// constructing them writes to every page). It reads and writes as the table
// itself: indexing, range-for, assignment from the table, its address, and
// binding to a reference of the table.
#pragma once

#include "common/runtime/StateReset.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <tuple>

template <class T>
class WorkingCopy {
public:
    WorkingCopy() = default;
    WorkingCopy(const WorkingCopy&) = delete;
    // Not copied; declared on a volatile copy so that no braced value can
    // reach it: `copy = {}` empties the table (the assignment below).
    WorkingCopy& operator=(const volatile WorkingCopy&) = delete;

    T& Get() {
        std::call_once(m_made, [this] { m_value = std::make_unique<T>(); });
        return *m_value;
    }
    const T& Get() const { return const_cast<WorkingCopy*>(this)->Get(); }
    bool Made() const { return m_value != nullptr; }
    // Back to a fresh table (a copy never used stays unmade).
    void Renew() {
        if (m_value) StateReset::Renew(*m_value);
    }

    operator T&() { return Get(); }
    operator const T&() const { return Get(); }
    T* operator&() { return &Get(); }
    const T* operator&() const { return &Get(); }
    WorkingCopy& operator=(const T& value) {
        Get() = value;
        return *this;
    }

    auto& operator[](std::size_t i) { return Get()[i]; }
    const auto& operator[](std::size_t i) const { return Get()[i]; }
    auto begin() { return Get().begin(); }
    auto end() { return Get().end(); }
    auto begin() const { return Get().begin(); }
    auto end() const { return Get().end(); }
    static constexpr std::size_t size() { return std::tuple_size<T>::value; }

private:
    std::once_flag m_made;
    std::unique_ptr<T> m_value;
};

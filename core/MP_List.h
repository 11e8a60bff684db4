// Intrusive doubly linked lists with a sentinel, as the frame caches and the
// media pools keep their nodes, sessions and blocks.
//
// A record joins lists through a base class DLink<Tag>; one record may carry
// several links (one per Tag) and so sit in several lists at once. Moving a
// record between lists is a constant-time relink; nothing is allocated.
#pragma once

#include <cstdint>

namespace mp_list {

struct DefaultTag {};

template <class Tag = DefaultTag>
struct DLink {
    DLink* prev = nullptr;
    DLink* next = nullptr;
    // True while the record is on some list of this tag.
    bool Linked() const noexcept { return next != nullptr; }
};

template <class T, class Tag = DefaultTag>
class DList {
public:
    using Link = DLink<Tag>;

    DList() noexcept { Clear(); }
    DList(const DList&) = delete;
    DList& operator=(const DList&) = delete;

    // Forgets every member (their links are left as they are).
    void Clear() noexcept {
        m_head.prev = &m_head;
        m_head.next = &m_head;
        m_count = 0;
    }

    bool Empty() const noexcept { return m_head.next == &m_head; }
    uint32_t Count() const noexcept { return m_count; }

    T* Front() const noexcept { return Empty() ? nullptr : Get(m_head.next); }
    T* Back() const noexcept { return Empty() ? nullptr : Get(m_head.prev); }
    // The member after / before `t`, nullptr at the end.
    T* Next(T* t) const noexcept {
        Link* n = static_cast<Link*>(t)->next;
        return n == &m_head ? nullptr : Get(n);
    }
    T* Prev(T* t) const noexcept {
        Link* p = static_cast<Link*>(t)->prev;
        return p == &m_head ? nullptr : Get(p);
    }

    void PushBack(T* t) noexcept { InsertBefore(&m_head, t); }
    void PushFront(T* t) noexcept { InsertBefore(m_head.next, t); }

    // Unlinks `t`, which must be a member of this list.
    void Remove(T* t) noexcept {
        Link* l = static_cast<Link*>(t);
        l->prev->next = l->next;
        l->next->prev = l->prev;
        l->prev = nullptr;
        l->next = nullptr;
        --m_count;
    }

    T* PopFront() noexcept {
        T* t = Front();
        if (t) Remove(t);
        return t;
    }

    // Walks the members; `fn` may not change the list.
    template <class Fn>
    void ForEach(Fn fn) const {
        for (Link* l = m_head.next; l != &m_head; l = l->next) fn(Get(l));
    }

private:
    static T* Get(Link* l) noexcept { return static_cast<T*>(l); }
    void InsertBefore(Link* pos, T* t) noexcept {
        Link* l = static_cast<Link*>(t);
        l->next = pos;
        l->prev = pos->prev;
        pos->prev->next = l;
        pos->prev = l;
        ++m_count;
    }

    Link m_head;
    uint32_t m_count = 0;
};

}  // namespace mp_list

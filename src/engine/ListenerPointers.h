#pragma once
// A list of listeners kept as plain pointers, for an owner that tells a few known kinds of listener directly
// in place of raising an event to each: one pointer per listener. A listener adds itself when it starts
// listening and removes itself before it goes. Walks are by place: a listener added during a walk is first
// told by the next walk, one removed during a walk is not told again (its place is emptied and closed up when
// the outermost walk ends).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace engine {

// The first listener lies in place (most lists hold one), more in a block that doubles as a vector's would.
template <typename T>
class ListenerPointers {
public:
    ListenerPointers() = default;
    ListenerPointers(const ListenerPointers&) = delete;
    ListenerPointers& operator=(const ListenerPointers&) = delete;
    ~ListenerPointers() { Free(); }

    void Add(T* listener) {
        if (!listener) return;
        if (m_size == m_cap) Grow();
        data()[m_size++] = listener;
    }
    void Remove(const T* listener) {
        T** first = data();
        T** last = first + m_size;
        T** it = std::find(first, last, listener);
        if (it == last) return;
        if (m_walking) {
            *it = nullptr;
            m_holes = true;
        } else {
            std::move(it + 1, last, it);
            --m_size;
        }
    }
    void Clear() {
        if (m_walking) {
            std::fill(data(), data() + m_size, nullptr);
            m_holes = m_size != 0;
        } else {
            Free();
        }
    }
    template <typename Fn>
    void ForEach(Fn fn) {
        const size_t n = m_size;
        ++m_walking;
        struct Done {
            ListenerPointers& l;
            ~Done() {
                if (--l.m_walking == 0 && l.m_holes) {
                    T** first = l.data();
                    l.m_size = static_cast<uint16_t>(std::remove(first, first + l.m_size, nullptr) - first);
                    l.m_holes = false;
                }
            }
        } done{*this};
        // The block may move as listeners join during the walk: read by place each time.
        for (size_t i = 0; i < n; ++i)
            if (T* p = data()[i]) fn(*p);
    }
    size_t size() const { return m_size - static_cast<size_t>(std::count(data(), data() + m_size, nullptr)); }

private:
    static constexpr uint16_t kMaxCap = 0x8000;
    bool onHeap() const { return m_cap > 1; }
    T** data() { return onHeap() ? m_heap : &m_one; }
    T* const* data() const { return onHeap() ? m_heap : &m_one; }
    void Grow() {
        if (m_cap >= kMaxCap) throw std::length_error("a list holds at most 32768 listeners");
        const auto cap = static_cast<uint16_t>(m_cap * 2);
        T** block = std::allocator<T*>().allocate(cap);
        std::copy(data(), data() + m_size, block);
        if (onHeap()) std::allocator<T*>().deallocate(m_heap, m_cap);
        m_heap = block;
        m_cap = cap;
    }
    void Free() {
        if (onHeap()) std::allocator<T*>().deallocate(m_heap, m_cap);
        m_one = nullptr;
        m_size = 0;
        m_cap = 1;
    }
    union {
        T* m_one = nullptr;
        T** m_heap;
    };
    uint16_t m_size = 0;
    uint16_t m_cap = 1;
    uint16_t m_walking = 0;
    bool m_holes = false;
};

}  // namespace engine

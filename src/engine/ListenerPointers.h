#pragma once
// A list of listeners kept as plain pointers, for an owner that tells a few known kinds of listener directly
// in place of raising an event to each: one pointer per listener. A listener adds itself when it starts
// listening and removes itself before it goes. Walks are by place: a listener added during a walk is first
// told by the next walk, one removed during a walk is not told again (its place is emptied and closed up when
// the outermost walk ends).
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <typename T>
class ListenerPointers {
public:
    void Add(T* listener) {
        if (listener) m_items.push_back(listener);
    }
    void Remove(const T* listener) {
        auto it = std::find(m_items.begin(), m_items.end(), listener);
        if (it == m_items.end()) return;
        if (m_walking) {
            *it = nullptr;
            m_holes = true;
        } else {
            m_items.erase(it);
        }
    }
    void Clear() {
        if (m_walking) {
            std::fill(m_items.begin(), m_items.end(), nullptr);
            m_holes = !m_items.empty();
        } else {
            m_items.clear();
            m_items.shrink_to_fit();
        }
    }
    template <typename Fn>
    void ForEach(Fn fn) {
        const size_t n = m_items.size();
        ++m_walking;
        struct Done {
            ListenerPointers& l;
            ~Done() {
                if (--l.m_walking == 0 && l.m_holes) {
                    std::erase(l.m_items, nullptr);
                    l.m_holes = false;
                }
            }
        } done{*this};
        for (size_t i = 0; i < n; ++i)
            if (T* p = m_items[i]) fn(*p);
    }
    size_t size() const { return m_items.size() - static_cast<size_t>(std::count(m_items.begin(), m_items.end(), nullptr)); }

private:
    std::vector<T*> m_items;
    uint32_t m_walking = 0;
    bool m_holes = false;
};

}  // namespace engine

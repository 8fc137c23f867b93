#pragma once
// A scene object's list of its components: up to three in place (most objects have two or three: a map
// object's root its controller, sorting group and pool marker, a part its renderer and part controller), more
// in a block of their own. The entries lie one after another either way, so that a walk reads them by place.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

class Component;

class ComponentList {
public:
    using Entry = std::shared_ptr<Component>;

    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ~ComponentList() {
        DestroyEntries(data(), m_size);
        if (onHeap()) std::allocator<Entry>().deallocate(m_heap, m_cap);
    }

    Entry* begin() { return data(); }
    Entry* end() { return data() + m_size; }
    const Entry* begin() const { return data(); }
    const Entry* end() const { return data() + m_size; }
    std::reverse_iterator<const Entry*> rbegin() const { return std::reverse_iterator<const Entry*>(end()); }
    std::reverse_iterator<const Entry*> rend() const { return std::reverse_iterator<const Entry*>(begin()); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Entry& operator[](size_t i) const { return data()[i]; }
    // A copy for a walk that must not see the list change under it.
    operator std::vector<Entry>() const { return std::vector<Entry>(begin(), end()); }

    void push_back(Entry e) {
        if (m_size == m_cap) Grow();
        ::new (static_cast<void*>(data() + m_size)) Entry(std::move(e));
        ++m_size;
    }
    // Takes out [first, last) (as std::vector::erase); the entries after them move down.
    Entry* erase(Entry* first, Entry* last) {
        Entry* e = end();
        Entry* out = std::move(last, e, first);
        DestroyEntries(out, static_cast<size_t>(e - out));
        m_size -= static_cast<uint16_t>(e - out);
        return first;
    }

private:
    static constexpr uint16_t kInPlace = 3;
    bool onHeap() const { return m_cap > kInPlace; }
    Entry* data() { return onHeap() ? m_heap : std::launder(reinterpret_cast<Entry*>(m_in)); }
    const Entry* data() const { return onHeap() ? m_heap : std::launder(reinterpret_cast<const Entry*>(m_in)); }
    static void DestroyEntries(Entry* p, size_t n) {
        for (size_t i = 0; i < n; ++i) p[i].~Entry();
    }
    void Grow() {
        // As a vector would grow from four (the sizes the allocator handed out before the entries in place).
        if (m_cap >= kMaxCap) throw std::length_error("an object holds at most 32768 components");
        const uint16_t cap = onHeap() ? static_cast<uint16_t>(m_cap * 2) : uint16_t{4};
        Entry* block = std::allocator<Entry>().allocate(cap);
        Entry* old = data();
        for (uint16_t i = 0; i < m_size; ++i) {
            ::new (static_cast<void*>(block + i)) Entry(std::move(old[i]));
            old[i].~Entry();
        }
        if (onHeap()) std::allocator<Entry>().deallocate(m_heap, m_cap);
        m_heap = block;
        m_cap = cap;
    }

    union {
        alignas(Entry) unsigned char m_in[kInPlace * sizeof(Entry)];
        Entry* m_heap;
    };
    // 16-bit counts: the list ends 4 bytes short of its alignment, room for its object's flags after it.
    static constexpr uint16_t kMaxCap = 0x8000;
    uint16_t m_size = 0;
    uint16_t m_cap = kInPlace;
};

}  // namespace engine

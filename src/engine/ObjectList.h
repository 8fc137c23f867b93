#pragma once
// A list of shared pointers in one pointer: none is no block, else one block holding the count, the room and
// the entries one after another (8 bytes in its owner where a vector is 24; most scene objects have no child).
// It reads as a vector does: entries by place, iterators that are plain pointers, inserting and erasing
// anywhere keeping the order.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace engine {

template <typename T>
class ObjectList {
public:
    using value_type = std::shared_ptr<T>;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    ObjectList() = default;
    ObjectList(const ObjectList& o) {
        if (o.empty()) return;
        m_block = Make(o.size());
        for (const auto& e : o) {
            ::new (static_cast<void*>(end())) value_type(e);
            ++m_block->size;
        }
    }
    ObjectList(ObjectList&& o) noexcept : m_block(std::exchange(o.m_block, nullptr)) {}
    ObjectList& operator=(ObjectList o) noexcept {
        std::swap(m_block, o.m_block);
        return *this;
    }
    ~ObjectList() { clear(); }

    size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return !m_block || m_block->size == 0; }
    iterator begin() { return m_block ? m_block->items() : nullptr; }
    iterator end() { return m_block ? m_block->items() + m_block->size : nullptr; }
    const_iterator begin() const { return m_block ? m_block->items() : nullptr; }
    const_iterator end() const { return m_block ? m_block->items() + m_block->size : nullptr; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    value_type* data() { return begin(); }
    const value_type* data() const { return begin(); }
    value_type& operator[](size_t i) { return m_block->items()[i]; }
    const value_type& operator[](size_t i) const { return m_block->items()[i]; }
    value_type& front() { return *begin(); }
    const value_type& front() const { return *begin(); }
    value_type& back() { return end()[-1]; }
    const value_type& back() const { return end()[-1]; }

    void push_back(value_type v) { insert(end(), std::move(v)); }
    // Puts v before pos (end(): last), the entries from pos on one place later.
    iterator insert(const_iterator pos, value_type v) {
        const size_t at = static_cast<size_t>(pos - begin());
        if (!m_block || m_block->size == m_block->room) Grow();
        value_type* items = m_block->items();
        const size_t n = m_block->size;
        ::new (static_cast<void*>(items + n)) value_type(std::move(v));
        ++m_block->size;
        for (size_t i = n; i > at; --i) std::swap(items[i], items[i - 1]);
        return items + at;
    }
    // Takes out the entry at pos, the entries after it one place earlier.
    iterator erase(const_iterator pos) {
        value_type* items = m_block->items();
        const size_t at = static_cast<size_t>(pos - items);
        const size_t n = m_block->size;
        for (size_t i = at; i + 1 < n; ++i) items[i] = std::move(items[i + 1]);
        items[n - 1].~value_type();
        --m_block->size;
        return items + at;
    }
    // Lets go of every entry and the block.
    void clear() {
        if (!m_block) return;
        Block* b = std::exchange(m_block, nullptr);
        for (uint32_t i = 0; i < b->size; ++i) b->items()[i].~value_type();
        Free(b);
    }

private:
    struct Block {
        uint32_t size;
        uint32_t room;
        value_type* items() { return std::launder(reinterpret_cast<value_type*>(this + 1)); }
    };
    static_assert(sizeof(Block) % alignof(value_type) == 0, "the entries follow the block's count and room");
    static constexpr uint32_t kMaxRoom = uint32_t(1) << 30;
    static Block* Make(size_t room) {
        if (room > kMaxRoom) throw std::length_error("a list of objects holds at most 2^30 entries");
        void* raw = ::operator new(sizeof(Block) + room * sizeof(value_type));
        return ::new (raw) Block{0, static_cast<uint32_t>(room)};
    }
    static void Free(Block* b) { ::operator delete(static_cast<void*>(b)); }
    void Grow() {
        const size_t room = m_block ? size_t(m_block->room) * 2 : 1;
        Block* b = Make(room);
        if (m_block) {
            for (uint32_t i = 0; i < m_block->size; ++i) {
                ::new (static_cast<void*>(b->items() + i)) value_type(std::move(m_block->items()[i]));
                m_block->items()[i].~value_type();
            }
            b->size = m_block->size;
            Free(m_block);
        }
        m_block = b;
    }
    Block* m_block = nullptr;
};

}  // namespace engine

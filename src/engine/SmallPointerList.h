#pragma once
// A list of pointers in the order they were added, for lists that most often hold none or one: one pointer in
// place, a block of its own only from the second on (8 bytes and no block, where a vector is 24 and a block).
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <typename T>
class SmallPointerList {
public:
    SmallPointerList() = default;
    SmallPointerList(const SmallPointerList&) = delete;
    SmallPointerList& operator=(const SmallPointerList&) = delete;
    SmallPointerList(SmallPointerList&& o) noexcept : m_one(o.m_one) { o.m_one = nullptr; }
    SmallPointerList& operator=(SmallPointerList&& o) noexcept {
        if (this != &o) {
            delete more();
            m_one = o.m_one;
            o.m_one = nullptr;
        }
        return *this;
    }
    ~SmallPointerList() { delete more(); }

    T* const* begin() const {
        auto* m = more();
        return m ? m->data() : &m_one;
    }
    T* const* end() const {
        auto* m = more();
        return m ? m->data() + m->size() : &m_one + (m_one ? 1 : 0);
    }
    size_t size() const { return static_cast<size_t>(end() - begin()); }
    bool empty() const { return begin() == end(); }
    T* operator[](size_t i) const { return begin()[i]; }
    T* front() const { return *begin(); }

    void push_back(T* p) {
        if (auto* m = more())
            m->push_back(p);
        else if (!m_one)
            m_one = p;
        else {
            auto* list = new std::vector<T*>;
            list->reserve(2);
            list->push_back(m_one);
            list->push_back(p);
            m_one = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(list) | kMore);
        }
    }
    void clear() {
        delete more();
        m_one = nullptr;
    }
    // The entries of list, in its order, in place of these.
    void assign(const std::vector<T*>& list) {
        clear();
        if (list.size() >= 2 && std::find(list.begin(), list.end(), nullptr) == list.end()) {
            m_one = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(new std::vector<T*>(list)) | kMore);
            return;
        }
        for (T* p : list) push_back(p);
    }
    // Removes the first entry equal to p (false: none was).
    bool erase(T* p) {
        auto* m = more();
        if (!m) {
            if (!p || m_one != p) return false;
            m_one = nullptr;
            return true;
        }
        auto at = std::find(m->begin(), m->end(), p);
        if (at == m->end()) return false;
        m->erase(at);
        if (m->empty()) {
            delete m;
            m_one = nullptr;
        }
        return true;
    }

private:
    static constexpr uintptr_t kMore = 1;  // the low bit: m_one holds the address of the block of every entry
    std::vector<T*>* more() const {
        const auto bits = reinterpret_cast<uintptr_t>(m_one);
        return (bits & kMore) ? reinterpret_cast<std::vector<T*>*>(bits & ~kMore) : nullptr;
    }
    T* m_one = nullptr;  // the only entry, or (tagged) the block of every entry once there were two at a time
};

}  // namespace engine

#pragma once
// A list of pointers in the order they were added, for lists that most often hold none or one: one pointer in
// place, a block of its own only from the second on (16 bytes and no block, where a vector is 24 and a block).
#include <algorithm>
#include <memory>
#include <vector>

namespace engine {

template <typename T>
class SmallPointerList {
public:
    T* const* begin() const { return m_more ? m_more->data() : &m_one; }
    T* const* end() const { return m_more ? m_more->data() + m_more->size() : &m_one + (m_one ? 1 : 0); }
    size_t size() const { return static_cast<size_t>(end() - begin()); }
    bool empty() const { return begin() == end(); }

    void push_back(T* p) {
        if (m_more)
            m_more->push_back(p);
        else if (!m_one)
            m_one = p;
        else {
            m_more = std::make_unique<std::vector<T*>>();
            m_more->reserve(2);
            m_more->push_back(m_one);
            m_more->push_back(p);
            m_one = nullptr;
        }
    }
    // Removes the first entry equal to p (false: none was).
    bool erase(T* p) {
        if (!m_more) {
            if (!p || m_one != p) return false;
            m_one = nullptr;
            return true;
        }
        auto at = std::find(m_more->begin(), m_more->end(), p);
        if (at == m_more->end()) return false;
        m_more->erase(at);
        if (m_more->empty()) m_more.reset();
        return true;
    }

private:
    T* m_one = nullptr;                         // the only entry while m_more is none
    std::unique_ptr<std::vector<T*>> m_more;    // every entry, once there were two at a time
};

}  // namespace engine

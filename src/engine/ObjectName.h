#pragma once
// A scene object's name in 8 bytes: either a name kept once for the whole program (an InternedName: the names
// of the code's literals and of the data's templates, shared by every object made from them), or a text of
// its own for a name made at run time (a player's, a row's), freed with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/InternedName.h"

namespace engine {

class ObjectName {
public:
    ObjectName() : ObjectName(InternedName()) {}
    ObjectName(InternedName name) : m_bits(reinterpret_cast<uintptr_t>(&name.str())) {}
    // A literal of the code.
    ObjectName(const char* literal) : ObjectName(InternedName(literal)) {}
    ObjectName(std::string text) : m_bits(Own(std::move(text))) {}
    ObjectName(const ObjectName& o) : m_bits(o.owned() ? Own(o.str()) : o.m_bits) {}
    ObjectName(ObjectName&& o) noexcept : m_bits(std::exchange(o.m_bits, Empty())) {}
    ObjectName& operator=(ObjectName o) noexcept {
        std::swap(m_bits, o.m_bits);
        return *this;
    }
    ~ObjectName() {
        if (owned()) delete text();
    }

    const std::string& str() const { return *text(); }
    operator const std::string&() const { return *text(); }
    bool operator==(std::string_view o) const { return *text() == o; }

private:
    static constexpr uintptr_t kOwned = 1;  // std::string is aligned to 8: the low bit is free
    static uintptr_t Empty() { return reinterpret_cast<uintptr_t>(&InternedName().str()); }
    static uintptr_t Own(std::string text) {
        if (text.empty()) return Empty();
        return reinterpret_cast<uintptr_t>(new std::string(std::move(text))) | kOwned;
    }
    bool owned() const { return (m_bits & kOwned) != 0; }
    const std::string* text() const { return reinterpret_cast<const std::string*>(m_bits & ~kOwned); }
    uintptr_t m_bits;
};

}  // namespace engine

#pragma once
// A name out of a small, fixed set (sorting layers, tags): the text is kept once for the whole program and
// each holder keeps a pointer to it, 8 bytes in place of a string of its own. Names are never forgotten, so
// it is only for names that come from the data or the code, never for texts made per object.
#include <ostream>
#include <string>
#include <string_view>

namespace engine {

class InternedName {
public:
    InternedName() : m_text(&Intern({})) {}
    InternedName(const char* text) : m_text(&Intern(text)) {}
    InternedName(std::string_view text) : m_text(&Intern(text)) {}
    InternedName(const std::string& text) : m_text(&Intern(text)) {}

    const std::string& str() const { return *m_text; }
    operator const std::string&() const { return *m_text; }
    const char* c_str() const { return m_text->c_str(); }
    bool empty() const { return m_text->empty(); }

    // One text, one place: equal names hold the same pointer.
    bool operator==(const InternedName& o) const { return m_text == o.m_text; }
    bool operator==(const std::string& o) const { return *m_text == o; }
    bool operator==(std::string_view o) const { return *m_text == o; }
    bool operator==(const char* o) const { return *m_text == o; }
    friend std::ostream& operator<<(std::ostream& out, const InternedName& n) { return out << *n.m_text; }

private:
    static const std::string& Intern(std::string_view text);
    const std::string* m_text;
};

}  // namespace engine

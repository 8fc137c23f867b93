#pragma once
// The look of a tree of interface objects at one moment, kept to be put back: which objects and components the
// tree had, in which order, their active and enabled flags, poses and rectangles, texts, images, selectables,
// toggles, canvas groups and animators. Restore() destroys whatever was made under the tree since Record()
// (objects at once, components at the end of the frame), puts the kept objects back in their order and gives
// every property its recorded value; animators start again from their default state with no parameter set.
//
// Fingerprint() describes a tree in the same terms, with the listener counts of its buttons and toggles, as
// one text: two trees that look and answer alike have the same fingerprint. FingerprintKeyOf() takes the same
// description as the raw values the text is made of, hashed without formatting them: two trees with equal keys
// have equal fingerprints (but for a 128-bit hash's collision), and a key that differs is worth the text (which
// may still be equal where it rounds two values alike) to be told what differs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace game {

// Where a fingerprint is written: as text, one printf-formatted line piece at a time.
class FingerprintText {
public:
    explicit FingerprintText(std::string& out) : m_out(out) {}
    // A piece with no values is a plain literal (no conversion, no "%%").
    void Line(const char* piece) { m_out += piece; }
    template <typename V0, typename... V>
    void Line(const char* format, V0 value0, V... values) {
        char buffer[512];
        const int n = std::snprintf(buffer, sizeof buffer, format, value0, values...);
        if (n < 0) return;
        if (size_t(n) < sizeof buffer) {
            m_out.append(buffer, size_t(n));
            return;
        }
        std::string longer(size_t(n) + 1, '\0');
        std::snprintf(longer.data(), longer.size(), format, value0, values...);
        m_out.append(longer.data(), size_t(n));
    }
    void Text(std::string_view text) { m_out += text; }
    void Char(char c) { m_out += c; }
    // A component's class, by its name.
    void Type(const std::type_info& type) { m_out += type.name(); }
    // Two spaces a level.
    void Indent(int depth) { m_out.append(size_t(std::max(depth, 0)) * 2, ' '); }

private:
    std::string& m_out;
};

// A fingerprint's key: the raw values the text is made of (each piece's format by address, as a format is a
// literal of the code; a component's class by its type's record; numbers as their bits; texts with their
// lengths), hashed into 128 bits as they come, with nothing formatted or stored.
class FingerprintKey {
public:
    struct Value {
        uint64_t a = 0xcbf29ce484222325ull, b = 0x6a09e667f3bcc908ull;
        bool operator==(const Value&) const = default;
    };
    template <typename... V>
    void Line(const char* format, V... values) {
        Mix(reinterpret_cast<uintptr_t>(format));
        (Put(values), ...);
    }
    void Text(std::string_view text) {
        Mix(text.size());
        size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            Mix(word);
        }
        // The last bytes, when the length leaves any (the length, mixed first, tells how many words follow).
        if (i == text.size()) return;
        uint64_t tail = 0;
        for (int shift = 0; i < text.size(); ++i, shift += 8) tail |= uint64_t(uint8_t(text[i])) << shift;
        Mix(tail);
    }
    void Char(char c) { Mix(uint8_t(c)); }
    // A component's class by the address of its type's record: one record a class in the program, so equal
    // addresses are equal names (two records of one class would only make the key differ and the text tell).
    void Type(const std::type_info& type) { Mix(reinterpret_cast<uintptr_t>(&type)); }
    // An indentation as its mark (one address in the program, as a format's) and its depth.
    void Indent(int depth) {
        Mix(reinterpret_cast<uintptr_t>(&kIndentMark));
        Mix(uint32_t(depth));
    }
    Value value() const { return m_value; }

private:
    void Put(const char* text) { Text(text ? std::string_view(text) : std::string_view()); }
    template <typename T>
    void Put(T value) {
        static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 8, "a fingerprint's values are numbers and texts");
        uint64_t word = 0;
        std::memcpy(&word, &value, sizeof value);
        Mix(word);
    }
    void Mix(uint64_t word) {
        m_value.a = (m_value.a ^ word) * 0x100000001b3ull;
        m_value.b += word * 0x9e3779b97f4a7c15ull;
        m_value.b = ((m_value.b << 31) | (m_value.b >> 33)) * 0xbf58476d1ce4e5b9ull;
    }
    static constexpr char kIndentMark = 0;
    Value m_value;
};

class UiTreeLook {
public:
    UiTreeLook();
    ~UiTreeLook();
    UiTreeLook(UiTreeLook&&) noexcept;
    UiTreeLook& operator=(UiTreeLook&&) noexcept;

    void Record(engine::GameObject& root);
    bool recorded() const { return !m_objects.empty(); }
    // Adds an object made under a recorded one since Record(), with what it holds, as it looks now: a restore
    // then keeps it in its place among its parent's children and puts this look back, as for what was recorded
    // at first. False (and nothing kept) when its parent was not recorded or it is kept already.
    bool Adopt(engine::GameObject& object);
    bool Holds(const engine::GameObject& object) const { return Kept(object); }
    void Restore();

    static std::string Fingerprint(const engine::GameObject& root);
    static FingerprintKey::Value FingerprintKeyOf(const engine::GameObject& root);
    template <typename Sink>
    static void Describe(const engine::GameObject& root, Sink& sink);

private:
    struct ComponentLook;
    struct ObjectLook;
    void RecordTree(engine::GameObject& root);
    static bool AsRecorded(const engine::GameObject& o, const ObjectLook& look);
    // Destroys the object's children and components that were not recorded (its children's are theirs).
    void RemoveAdded(engine::GameObject& o) const;
    bool Kept(const engine::GameObject& o) const;
    bool Kept(const engine::Component& c) const;

    std::vector<ObjectLook> m_objects;
    // The toggles among the looks (an object's place, the component's place in it).
    std::vector<std::pair<size_t, size_t>> m_toggles;
    // The objects and components recorded, by address (no other can take one: the looks' handles keep their memory).
    std::unordered_set<const void*> m_kept;
};

}  // namespace game

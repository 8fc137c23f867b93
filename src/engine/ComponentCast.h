#pragma once
// Looking a component up by type without comparing type names.
//
// dynamic_cast answers "is this a T, and where is its T part" by walking the class's bases, and every base that
// is not the one wanted costs a comparison of the two classes' names (type_info equality compares names). A
// look-up asks each component of an object in turn, so most of those casts fail, and a failed one is the
// costliest. For a complete object of a given class the answer is fixed: the distance from its part of type From
// to its T part, or no T part at all (none, not public, or more than one). ComponentCast remembers that answer
// per pair of classes, keyed by the addresses of their type_info records, and asks dynamic_cast only the first
// time a pair is met. A class whose type_info comes twice (once per shared object that holds it) has two entries
// with the same answer; one address never stands for two classes, so an answer is never taken for another class.
//
// The table is per thread (nothing to lock) and freed when its thread ends.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

class ComponentCast {
public:
    // dynamic_cast<T*>(object) for a live, complete object (not one being built or destroyed).
    template <typename T, typename From>
    static T* To(From* object) {
        static_assert(std::is_polymorphic_v<From>, "a look-up by type starts from a class with virtual functions");
        if constexpr (std::is_base_of_v<T, From>) {
            return object;  // T is From or one of its bases: no look-up
        } else {
            if (!object) return nullptr;
            const std::type_info* from = &typeid(*object);
            const std::type_info* to = &typeid(T);
            const Table& table = t_table;
            if (table.slots)
                for (size_t i = Hash(from, to) & table.mask;; i = (i + 1) & table.mask) {
                    const Slot& slot = table.slots[i];
                    if (slot.from == from && slot.to == to) {
                        if (slot.offset == kNotA) return nullptr;
                        return static_cast<T*>(static_cast<void*>(Bytes(object) + slot.offset));
                    }
                    if (!slot.from) break;
                }
            T* found = dynamic_cast<T*>(object);
            Learn(from, to, found ? Bytes(found) - Bytes(object) : kNotA);
            return found;
        }
    }

    // The pairs of classes answered so far on this thread.
    static size_t known();

private:
    struct Slot {
        const std::type_info* from = nullptr;  // none: a free slot
        const std::type_info* to = nullptr;
        std::ptrdiff_t offset = 0;  // from the From part to the T part, or kNotA
    };
    // Open addressing with linear probing; at most half full. Constant-initialised, so that reading it
    // needs no guard.
    struct Table {
        Slot* slots;
        size_t mask;
        size_t used;
    };
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    static inline thread_local Table t_table{};
    // Holds the table's slots and frees them when the thread ends (touched only when the table grows).
    struct Owner;
    static thread_local Owner t_owner;

    template <typename U>
    static char* Bytes(U* p) {
        return static_cast<char*>(const_cast<void*>(static_cast<const volatile void*>(p)));
    }
    static size_t Hash(const std::type_info* from, const std::type_info* to) {
        uint64_t h = (reinterpret_cast<uintptr_t>(from) ^ (reinterpret_cast<uintptr_t>(to) << 1)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32);
    }
    static void Learn(const std::type_info* from, const std::type_info* to, std::ptrdiff_t offset);
};

}  // namespace engine

#pragma once
// Asking for memory ahead of its use. The per-frame walks go from object to object, and objects made one by one
// lie apart in memory: each visit would wait for its own load, one after another. A walk that asks for the
// memory of the visits a few steps ahead has those loads under way together.

namespace engine {

// How many entries ahead the walks over lists ask.
constexpr unsigned kPrefetchAhead = 8;

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    if (p) __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace engine

#pragma once
// Components of pooled instances implement this, so that a reused instance returns to the state of a fresh one.

namespace game {

class PooledObject;

class IResetable {
public:
    virtual ~IResetable() = default;
    // Called on every resettable component of an instance handed out by a pool, new or reused...
    virtual void ResetInstance() = 0;
    // ...and then, once all of them are reset, this on every one that has it. A class with nothing to do then
    // leaves it out: the base version notes that it ran, and the pool stops calling it on that component (so an
    // override must not call it).
    virtual void PostReset() { s_basePostResetRan = true; }

private:
    friend class PooledObject;
    static inline bool s_basePostResetRan = false;  // pools are used from the main thread only
};

}  // namespace game

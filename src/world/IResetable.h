#pragma once
// Components of pooled instances implement this, so that a reused instance returns to the state of a fresh one.

namespace game {

class IResetable {
public:
    virtual ~IResetable() = default;
    // Called on every resettable component of an instance handed out by a pool, new or reused...
    virtual void ResetInstance() = 0;
    // ...and then, once all of them are reset, this on every one.
    virtual void PostReset() = 0;
};

}  // namespace game

#pragma once
// The base of every update record: a change of one target object that its change stream applies in commit
// order once the record is ready. A FrameChange is bound to the server frame in which it was made: it never
// applies while the frame tick is unchanged.
#include <stdexcept>

#include "core/FrameCounter.h"

namespace game {

template <typename T>
class DeferrableChange {
public:
    virtual ~DeferrableChange() = default;

    // Applies the record to the target (through the target's Execute overload for the record's type).
    virtual void Execute(T& target) = 0;
    // Whether the record may apply now; first is true only for the call made while it is committed.
    virtual bool IsReady(T& target, bool first) = 0;

    int commitId = 0;
};

template <typename T>
class FrameChange : public DeferrableChange<T> {
public:
    FrameChange() : m_startTicks(FrameCounter::ticks()) {}

    bool IsReady(T& target, bool first) override {
        if (FrameCounter::ticks() == m_startTicks) return false;
        return IsReadyInFrame(target, first);
    }
    // The record's own rule once its frame has passed.
    virtual bool IsReadyInFrame(T& target, bool first) = 0;

    int startTicks() const { return m_startTicks; }

protected:
    int m_startTicks;
};

// Raised by a stream for a record type its target has no Execute overload for.
class NotImplementedChange : public std::logic_error {
public:
    NotImplementedChange() : std::logic_error("not implemented") {}
};

}  // namespace game

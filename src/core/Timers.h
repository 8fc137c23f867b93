#pragma once
// Waits that complete after some frame time, after one frame or once a condition holds, with a callback or as a
// promise, run by a routine runner that survives scene loads.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace game {

// A value that resolves once; then-steps run when it resolves (at once when it already has).
class Promise {
public:
    static std::shared_ptr<Promise> Make() { return std::make_shared<Promise>(); }
    void Resolve();
    bool resolved() const { return m_resolved; }
    Promise& Then(std::function<void()> step);

private:
    bool m_resolved = false;
    std::vector<std::function<void()>> m_steps;
};

namespace Utilities {

class StaticRoutines {
public:
    // Starts the routine on the persistent runner (its first step runs inside the call).
    static std::shared_ptr<engine::RoutineState> StartRoutine(engine::Routine routine);
    static void StopRoutine(const std::shared_ptr<engine::RoutineState>& routine);
    static engine::Component* runner();
};

class Timer {
public:
    // Completes in the first frame in which more than `seconds` of frame time have accumulated.
    static std::shared_ptr<Promise> In(float seconds);
    static void In(float seconds, std::function<void()> callback);
};

class Wait {
public:
    static std::shared_ptr<Promise> Until(std::function<bool()> condition);
    static void Until(std::function<bool()> condition, std::function<void()> callback);
};

class Frames {
public:
    static std::shared_ptr<Promise> SkipOne();
};

}  // namespace Utilities

}  // namespace game

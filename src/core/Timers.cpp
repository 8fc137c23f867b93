/*
 * Runs waits as coroutines on one component made on first need, and reports their end through a
 * callback or a Promise. The promise forms reuse the callback coroutines with a lambda that
 * resolves the promise; its shared pointer keeps the promise alive until the wait ends, even if
 * the caller drops it.
 */
#include "core/Timers.h"

#include "engine/Engine.h"

namespace game {

void Promise::Resolve() {
    if (m_resolved) return;
    m_resolved = true;
    // The flag is set and the list moved out before the calls, so a step that calls Then here runs
    // its new step at once instead of growing the list being walked.
    auto steps = std::move(m_steps);
    for (auto& s : steps) s();
}

Promise& Promise::Then(std::function<void()> step) {
    if (m_resolved)
        step();
    else
        m_steps.push_back(std::move(step));
    return *this;
}

// ---- runner

namespace {

class StaticRoutineRunner : public engine::Component {};

engine::Ref<StaticRoutineRunner>& RunnerSlot() {
    static engine::Ref<StaticRoutineRunner> s;
    return s;
}

// The starting frame's delta counts too. With frames of 0.5 s and a time of 1, the sum goes 0.5,
// 1.0, 1.5 and done runs on the third resume. A time of 0 still waits at least one frame.
engine::Routine TimerRoutine(float time, std::function<void()> done) {
    float acc = 0;
    while (acc <= time) {
        acc += engine::GetTime().deltaTime();
        co_await engine::NextFrame();
    }
    done();
}

// A condition that already holds runs done inside the start call, so Until may return a promise
// that is already resolved.
engine::Routine UntilRoutine(std::function<bool()> condition, std::function<void()> done) {
    while (!condition()) co_await engine::NextFrame();
    done();
}

engine::Routine SkipOneRoutine(std::function<void()> done) {
    co_await engine::NextFrame();
    done();
}

}  // namespace

engine::Component* Utilities::StaticRoutines::runner() {
    auto& slot = RunnerSlot();
    if (!slot) {
        auto* obj = engine::GameObject::Create("Utilities.StaticRoutines");
        engine::GameObject::DontDestroyOnLoad(obj);
        slot = engine::Ref<StaticRoutineRunner>(obj->AddComponent<StaticRoutineRunner>());
    }
    return slot.get();
}

std::shared_ptr<engine::RoutineState> Utilities::StaticRoutines::StartRoutine(engine::Routine routine) {
    return runner()->StartRoutine(std::move(routine));
}

void Utilities::StaticRoutines::StopRoutine(const std::shared_ptr<engine::RoutineState>& routine) {
    runner()->StopRoutine(routine);
}

std::shared_ptr<Promise> Utilities::Timer::In(float seconds) {
    auto p = Promise::Make();
    StaticRoutines::StartRoutine(TimerRoutine(seconds, [p] { p->Resolve(); }));
    return p;
}

void Utilities::Timer::In(float seconds, std::function<void()> callback) {
    StaticRoutines::StartRoutine(TimerRoutine(seconds, std::move(callback)));
}

std::shared_ptr<Promise> Utilities::Wait::Until(std::function<bool()> condition) {
    auto p = Promise::Make();
    StaticRoutines::StartRoutine(UntilRoutine(std::move(condition), [p] { p->Resolve(); }));
    return p;
}

void Utilities::Wait::Until(std::function<bool()> condition, std::function<void()> callback) {
    StaticRoutines::StartRoutine(UntilRoutine(std::move(condition), std::move(callback)));
}

std::shared_ptr<Promise> Utilities::Frames::SkipOne() {
    auto p = Promise::Make();
    StaticRoutines::StartRoutine(SkipOneRoutine([p] { p->Resolve(); }));
    return p;
}

}  // namespace game

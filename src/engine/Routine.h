#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the engine's frame loop.
//
//   engine::Routine Blink(Foo* self) {
//       co_await engine::Seconds(0.5);        // frame time (scaled)
//       co_await engine::UnscaledSeconds(1);  // unscaled time
//       co_await engine::NextFrame();
//       co_await engine::EndOfFrame();
//       co_await engine::Until([&] { return self->ready; });
//       co_await Child(self);                 // waits for another routine to finish
//   }
//   component->StartRoutine(Blink(this));
//
// g++ 12 may destroy a temporary of a co_await expression twice. A condition lambda that captures anything
// with a destructor (a shared_ptr, a string) must therefore be bound to a local first:
//       auto pending = [req] { return req->keepWaiting(); };
//       co_await engine::While(pending);
// Capture-less lambdas and lambdas capturing only references or raw pointers are fine inline.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, UnscaledSeconds, Until, Child };

struct RoutineState;

class Routine {
public:
    struct promise_type {
        std::weak_ptr<RoutineState> state;
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h);
    Routine(Routine&& o) noexcept : m_state(std::move(o.m_state)) {}
    Routine& operator=(Routine&& o) noexcept {
        m_state = std::move(o.m_state);
        return *this;
    }
    Routine(const Routine&) = delete;

    const std::shared_ptr<RoutineState>& state() const { return m_state; }

    // Awaiting a routine runs it (owned by the same component) and resumes when it has finished.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> m_state;
};

// The running state of one routine; the engine's scheduler holds these.
struct RoutineState {
    Routine::Handle handle;
    Component* owner = nullptr;        // stopped with its owner
    std::weak_ptr<Component> ownerWeak;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;               // for the timed waits
    int64_t setFrame = 0;              // the frame in which the wait began
    bool executing = false;
    std::function<bool()> condition;   // for Until
    std::shared_ptr<RoutineState> child;
    bool done = false;
    bool stopped = false;
    ~RoutineState();
    bool running() const { return !done && !stopped; }
};

struct WaitAwaitable {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

inline WaitAwaitable NextFrame() { return {WaitKind::NextFrame}; }
inline WaitAwaitable EndOfFrame() { return {WaitKind::EndOfFrame}; }
inline WaitAwaitable Seconds(double s) { return {WaitKind::Seconds, s}; }
inline WaitAwaitable UnscaledSeconds(double s) { return {WaitKind::UnscaledSeconds, s}; }
inline WaitAwaitable Until(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }
// Resumes once the predicate is false.
inline WaitAwaitable While(std::function<bool()> pred) {
    return {WaitKind::Until, 0, [p = std::move(pred)] { return !p(); }};
}

}  // namespace engine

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
// g++ 12 destroys the members of an aggregate made inside a co_await expression twice: once with the
// temporary and once more through a second copy it keeps in the coroutine frame, whether the routine goes on or
// is destroyed while it waits. A lambda is such an aggregate: written inline, a condition capturing a
// shared_ptr would give up its share twice and free what others still use. Until and While therefore take
// inline only conditions with nothing to destroy (no captures, references, raw pointers, numbers); any other
// condition is bound to a local first, which the compiler keeps once:
//       auto pending = [req] { return req->keepWaiting(); };
//       co_await engine::While(pending);
// WaitAwaitable has a constructor so that it is no aggregate itself.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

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
    WaitAwaitable(WaitKind k, double s = 0, std::function<bool()> c = {})
        : kind(k), seconds(s), condition(std::move(c)) {}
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
// A condition that may be written inline in a co_await: a named one (an lvalue, copied), or a temporary with
// nothing to destroy (see the note at the top).
template <typename F>
concept AwaitCondition = std::is_invocable_r_v<bool, std::remove_reference_t<F>&> &&
                         (std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>);

// Resumes once the predicate is true (asked once a frame, from the next frame on).
template <AwaitCondition F>
WaitAwaitable Until(F&& pred) {
    return {WaitKind::Until, 0, std::function<bool()>(std::forward<F>(pred))};
}
// Resumes once the predicate is false.
template <AwaitCondition F>
WaitAwaitable While(F&& pred) {
    return {WaitKind::Until, 0, [p = std::function<bool()>(std::forward<F>(pred))] { return !p(); }};
}

}  // namespace engine

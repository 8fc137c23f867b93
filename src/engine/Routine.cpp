/*
 * Ties a coroutine's frame to a shared RoutineState: the state owns the frame, the promise points
 * back weakly, and a co_await that suspends records there what the routine waits for.
 */
#include "engine/Routine.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

Routine Routine::promise_type::get_return_object() {
    Routine r(Handle::from_promise(*this));
    return r;
}

// Nothing is thrown on from here, so a failed routine is logged and goes to its final suspend
// point.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(std::string("routine failed: ") + e.what());
    } catch (...) {
        LogError("routine failed");
    }
}

Routine::Routine(Handle h) : m_state(std::make_shared<RoutineState>()) {
    m_state->handle = h;
    // Weak in the promise: a strong pointer would keep alive the state whose destructor frees this
    // frame.
    h.promise().state = m_state;
}

RoutineState::~RoutineState() {
    if (handle) {
        auto h = handle;
        handle = nullptr;
        h.destroy();
    }
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto self = parent.promise().state.lock();
    if (!self || !m_state) return false;
    m_state->owner = self->owner;
    m_state->ownerWeak = self->ownerWeak;
    auto& eng = Engine::Current();
    eng.AddRoutine(m_state);
    eng.ResumeRoutine(*m_state);
    // A child that is already over lets the parent go on without suspending.
    if (!m_state->running()) return false;
    self->wait = WaitKind::Child;
    self->child = m_state;
    return true;
}

bool WaitAwaitable::await_ready() const noexcept { return false; }

void WaitAwaitable::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto s = h.promise().state.lock();
    if (!s) return;
    auto& eng = Engine::Current();
    s->wait = kind;
    // Moved: from now on the condition belongs to the routine's state, and the awaitable owns nothing.
    s->condition = std::move(condition);
    s->setFrame = eng.routineFrame();
    // Seconds(0.5) awaited at time 10 gives resumeAt 10.5.
    if (kind == WaitKind::Seconds) s->resumeAt = eng.time().time() + seconds;
    if (kind == WaitKind::UnscaledSeconds) s->resumeAt = eng.time().unscaledTime() + seconds;
}

}  // namespace engine

/*
 * Runs a small state machine that poses its object. Each Advance moves the time on, poses the
 * current state, reports its end once, and then takes at most one transition. Enter is the common
 * way into a state, used by Play, Start and transitions, and it resets the time and the end flag.
 */
#include "engine/Animator.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

void Animator::AddState(State s) { m_states.push_back(std::move(s)); }

void Animator::AddTransition(Transition t) { m_transitions.push_back(std::move(t)); }

// The first state of a name wins. The pointer leads into m_states, so it must not be kept across
// AddState, which may move the elements.
const Animator::State* Animator::Find(const std::string& name) const {
    for (auto& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::Play(const std::string& state) {
    if (!Find(state)) {
        LogWarning("animator: no state " + state);
        return;
    }
    Enter(state);
}

void Animator::Enter(const std::string& name) {
    m_current = name;
    m_time = 0;
    m_ended = false;
    // Posing at 0 at once keeps the old state's pose from lingering until the next Advance.
    if (const State* s = Find(name); s && s->pose) s->pose(gameObject(), 0);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = m_triggers.find(name);
    return it != m_triggers.end() && it->second;
}

float Animator::normalizedTime() const {
    const State* s = Find(m_current);
    // An unknown state or one without length counts as finished. For a looping state the result
    // passes 1, because m_time is not wrapped.
    if (!s || s->length <= 0) return 1;
    return m_time / s->length;
}

Subscription Animator::OnStateEnd(const std::string& state, std::function<void()> fn) {
    return m_stateEnded.Subscribe([state, fn = std::move(fn)](const std::string& ended) {
        if (ended == state) fn();
    });
}

// Leaves no current state and applies no pose; the next Advance enters the first state.
void Animator::Rebind() {
    m_bools.clear();
    m_triggers.clear();
    m_current.clear();
    m_time = 0;
    m_ended = false;
}

void Animator::Start() {
    // A state already chosen through Play is kept.
    if (m_current.empty() && !m_states.empty()) Enter(m_states.front().name);
}

bool Animator::Holds(const Transition& t) const {
    if (!t.from.empty() && t.from != m_current) return false;
    // An empty `from` matches any state except the destination, which would otherwise be
    // re-entered every frame while the conditions hold.
    if (t.from.empty() && t.to == m_current) return false;
    // Looping states never set m_ended, so a transition with an exit time cannot leave them.
    if (t.hasExitTime && !m_ended) return false;
    for (auto& c : t.conditions) {
        switch (c.kind) {
            case Condition::Kind::IfTrue:
                if (!GetBool(c.parameter)) return false;
                break;
            case Condition::Kind::IfFalse:
                if (GetBool(c.parameter)) return false;
                break;
            case Condition::Kind::Trigger:
                if (!IsTriggerSet(c.parameter)) return false;
                break;
        }
    }
    return true;
}

void Animator::Update() {
    auto& t = Engine::Current().time();
    Advance(useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void Animator::Advance(float dt) {
    if (m_current.empty()) {
        if (m_states.empty()) return;
        Enter(m_states.front().name);
    }
    const State* s = Find(m_current);
    if (!s) return;
    m_time += dt * speed;
    float n = s->length > 0 ? m_time / s->length : 1;
    // Keeps the fraction for looping: 2.25 lengths pose at 0.25. Other states are held at 1 by the
    // min below.
    if (s->loop) n = n - std::floor(n);
    if (s->pose) s->pose(gameObject(), std::min(n, 1.f));
    // A non-looping state with no length ends on its first Advance.
    if (!s->loop && !m_ended && (s->length <= 0 || m_time >= s->length)) {
        m_ended = true;
        // Copied because a listener may call Play and change m_current during the event. The
        // transitions below are then tested against the new state.
        const std::string ended = m_current;
        m_stateEnded.Raise(ended);
    }
    // One transition a frame; the triggers it used are consumed.
    for (auto& tr : m_transitions)
        if (Holds(tr)) {
            // Only the transition taken uses up its triggers; those of transitions that did not
            // hold stay set for later frames.
            for (auto& c : tr.conditions)
                if (c.kind == Condition::Kind::Trigger) m_triggers[c.parameter] = false;
            Enter(tr.to);
            break;
        }
}

}  // namespace engine

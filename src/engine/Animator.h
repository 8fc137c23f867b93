#pragma once
// A small state machine in place of authored animation controllers: named states, each with a length and a
// pose function of its normalized time; transitions from a state (or from any state) to another when named
// bool parameters hold and triggers are set, optionally only once the state has played to its end. A state
// that plays to its end (not looping) raises stateEndedEvent with its name once.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"

namespace engine {

class Animator : public Component {
public:
    struct State {
        std::string name;
        float length = 0;  // seconds; 0: ends at once
        bool loop = false;
        std::function<void(GameObject&, float)> pose;  // normalized time 0..1 (looping states wrap)
    };
    struct Condition {
        enum class Kind { IfTrue, IfFalse, Trigger };
        std::string parameter;
        Kind kind = Kind::IfTrue;
    };
    struct Transition {
        std::string from;  // empty: from any other state
        std::string to;
        std::vector<Condition> conditions;
        bool hasExitTime = false;  // only once the state has played to its end
    };

    float speed = 1;
    bool useUnscaledTime = false;

    void AddState(State s);
    void AddTransition(Transition t);
    bool HasState(const std::string& name) const { return Find(name) != nullptr; }
    // The first state added is the default, entered when the animator starts.
    void Play(const std::string& state);

    void SetBool(const std::string& name, bool v) { m_bools[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { m_triggers[name] = true; }
    void ResetTrigger(const std::string& name) { m_triggers[name] = false; }
    bool IsTriggerSet(const std::string& name) const;

    const std::string& currentState() const { return m_current; }
    bool IsInState(const std::string& name) const { return m_current == name; }
    float normalizedTime() const;
    Event<const std::string&>& stateEndedEvent() { return m_stateEnded; }
    // Calls fn each time the named state plays to its end.
    [[nodiscard]] Subscription OnStateEnd(const std::string& state, std::function<void()> fn);

    // Back to how it was before it first ran: no parameter set, no state entered (the default state is entered
    // again at the next advance).
    void Rebind();

    void Start() override;
    void Update() override;
    // Advances by dt seconds (Update does it with the frame time).
    void Advance(float dt);

private:
    const State* Find(const std::string& name) const;
    void Enter(const std::string& name);
    bool Holds(const Transition& t) const;
    std::vector<State> m_states;
    std::vector<Transition> m_transitions;
    std::map<std::string, bool> m_bools, m_triggers;
    std::string m_current;
    float m_time = 0;
    bool m_ended = false;
    Event<const std::string&> m_stateEnded;
};

}  // namespace engine

#pragma once
// The scene's pre-update event: raised once per frame from the manager's own per-frame callback. Listeners
// run in subscription order; a listener that throws is logged and the ones after it still run.
#include <functional>

#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

// An event without arguments whose listeners are each guarded: an error in one never reaches the others.
class GuardedEvent {
public:
    [[nodiscard]] engine::Subscription Subscribe(std::function<void()> fn);
    void Raise() const { m_event.Raise(); }
    size_t listenerCount() const { return m_event.listenerCount(); }

private:
    engine::Event<> m_event;
};

class PreUpdateManager : public engine::Component {
public:
    // The registered manager, or none.
    static PreUpdateManager* singleton() { return s_instance.get(); }

    GuardedEvent& preUpdateEvent() { return m_preUpdateEvent; }

    // Frame phase: before the other components' updates.
    int executionOrder() const override { return -1000; }

    void Awake() override;
    void EarlyUpdate() override;

private:
    static inline engine::Ref<PreUpdateManager> s_instance;
    GuardedEvent m_preUpdateEvent;
};

}  // namespace game

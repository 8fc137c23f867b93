#pragma once
// The scene's pre-update event: raised once per frame from the manager's own per-frame callback. Listeners
// run in subscription order; a listener that throws is logged and the ones after it still run.
#include <functional>
#include <memory>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class LogBudget;

// An event without arguments whose listeners are each guarded: an error in one never reaches the others.
class GuardedEvent {
public:
    GuardedEvent();
    [[nodiscard]] engine::Subscription Subscribe(std::function<void()> fn);
    void Raise() const { m_event.Raise(); }
    size_t listenerCount() const { return m_event.listenerCount(); }

private:
    engine::Event<> m_event;
    // The listeners' errors (mostly records a server sent that fail to apply).
    std::shared_ptr<LogBudget> m_log;
};

// The first one awake is the registered manager; singleton() answers it, or none.
class PreUpdateManager : public Singleton<PreUpdateManager, SingletonRule::FirstAwake> {
public:
    GuardedEvent& preUpdateEvent() { return m_preUpdateEvent; }

    // Frame phase: before the other components' updates.
    int executionOrder() const override { return -1000; }

    void EarlyUpdate() override;

private:
    GuardedEvent m_preUpdateEvent;
};

}  // namespace game

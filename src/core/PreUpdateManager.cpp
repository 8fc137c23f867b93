/*
 * Raises the per-frame event, with each listener wrapped so that what it throws is logged and goes
 * no further.
 */
#include "core/PreUpdateManager.h"

#include <exception>

#include "core/LogBudget.h"
#include "engine/Log.h"

namespace game {

GuardedEvent::GuardedEvent() : m_log(std::make_shared<LogBudget>("the pre-update listeners")) {}

engine::Subscription GuardedEvent::Subscribe(std::function<void()> fn) {
    // The wrapper shares ownership of the log, which thus stays alive as long as any wrapper does,
    // even past the GuardedEvent.
    return m_event.Subscribe([fn = std::move(fn), log = m_log] {
        try {
            fn();
        } catch (const std::exception& e) {
            log->Error(std::string("Exception in pre-update listener: ") + e.what());
        } catch (...) {
            log->Error("Exception in pre-update listener: unknown error");
        }
    });
}

void PreUpdateManager::EarlyUpdate() {
    if (isInstance()) m_preUpdateEvent.Raise();
}

}  // namespace game

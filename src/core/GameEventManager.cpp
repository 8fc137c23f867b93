/*
 * Holds the process-wide start event in a function-local static, built on first call and shared by
 * all managers.
 */
#include "core/GameEventManager.h"

namespace game {

engine::Event<GameEventManager&, EGameType>& GameEventManager::instanceStartEvent() {
    static engine::Event<GameEventManager&, EGameType> event;
    return event;
}

void GameEventManager::StartInstance(EGameType type) { instanceStartEvent().Raise(*this, type); }

}  // namespace game

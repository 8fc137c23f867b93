#include "core/GameEventManager.h"

namespace game {

engine::Event<GameEventManager&, EGameType>& GameEventManager::instanceStartEvent() {
    static engine::Event<GameEventManager&, EGameType> event;
    return event;
}

void GameEventManager::Awake() {
    if (!s_instance) s_instance = engine::Ref<GameEventManager>(this);
}

void GameEventManager::StartInstance(EGameType type) { instanceStartEvent().Raise(*this, type); }

}  // namespace game

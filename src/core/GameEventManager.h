#pragma once
// The scene's game-wide events. instanceStartEvent is process-wide and outlives scenes; the other events
// belong to the scene's manager.
#include "core/EDeathReason.h"
#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace game {

class PlayerController;

enum class EGameType { LocalTutorial = 0, GestureDemo = 1, OnlineGame = 2 };

// The first one awake is the scene's manager.
class GameEventManager : public Singleton<GameEventManager, SingletonRule::FirstAwake> {
public:
    static engine::Event<GameEventManager&, EGameType>& instanceStartEvent();

    // Raises instanceStartEvent with this manager and the type.
    void StartInstance(EGameType type);

    engine::Event<PlayerController*>& playerBornEvent() { return m_playerBornEvent; }
    engine::Event<float, EDeathReason, int>& selfDeathEvent() { return m_selfDeathEvent; }
    engine::Event<float, EDeathReason, int>& sessionTerminationEvent() { return m_sessionTerminationEvent; }

private:
    engine::Event<PlayerController*> m_playerBornEvent;
    engine::Event<float, EDeathReason, int> m_selfDeathEvent;
    engine::Event<float, EDeathReason, int> m_sessionTerminationEvent;
};

}  // namespace game

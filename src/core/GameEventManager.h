#pragma once
// The scene's game-wide events. instanceStartEvent is process-wide and outlives scenes; the other events
// belong to the scene's manager.
#include <string>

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

    // ---- the game session's notices, which the in-game HUD hears
    engine::Event<>& apocalypseEvent() { return m_apocalypseEvent; }
    // message, language, the shortest and longest showing (seconds)
    engine::Event<const std::string&, const std::string&, float, float>& notificationEvent() {
        return m_notificationEvent;
    }
    engine::Event<int>& curseTokenUpdateEvent() { return m_curseTokenUpdateEvent; }
    // An observer watches another player (its id).
    engine::Event<int>& observedTargetChangedEvent() { return m_observedTargetChangedEvent; }
    engine::Event<>& extraBenefitsChangedEvent() { return m_extraBenefitsChangedEvent; }
    // Speech at a map cell (the map's cell, the text).
    engine::Event<int, int, const std::string&>& locationSpeechUpdateEvent() { return m_locationSpeechUpdateEvent; }
    // A coming shutdown (seconds until it).
    engine::Event<int>& serverSoftShutdownEvent() { return m_serverSoftShutdownEvent; }
    // The powerless mode on or off, and the seconds until the shutdown it brings.
    engine::Event<bool, int>& powerlessModeUpdateEvent() { return m_powerlessModeUpdateEvent; }

private:
    engine::Event<PlayerController*> m_playerBornEvent;
    engine::Event<float, EDeathReason, int> m_selfDeathEvent;
    engine::Event<float, EDeathReason, int> m_sessionTerminationEvent;
    engine::Event<> m_apocalypseEvent;
    engine::Event<const std::string&, const std::string&, float, float> m_notificationEvent;
    engine::Event<int> m_curseTokenUpdateEvent;
    engine::Event<int> m_observedTargetChangedEvent;
    engine::Event<> m_extraBenefitsChangedEvent;
    engine::Event<int, int, const std::string&> m_locationSpeechUpdateEvent;
    engine::Event<int> m_serverSoftShutdownEvent;
    engine::Event<bool, int> m_powerlessModeUpdateEvent;
};

}  // namespace game

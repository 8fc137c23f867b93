#pragma once
// The local tutorial's scene, "localTutorial": the game's own world map, viewer, interaction layer, player
// registry and HUD, fed by the local simulation instead of a server, and the intro lesson on top. The lobby
// loads it by name when the player asks to be born while the tutorial switch is on; the lesson loads the lobby
// again at its end.
#include <functional>
#include <memory>

#include "core/GlobalSettingsManager.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace game {

class ChangeProducer;
class LessonStateMachine;
class LocalTutorialCanvas;
class ReplayController;
class TouchIndicator;
class WorldMap;
class WorldViewer;

inline constexpr const char* kLocalTutorialScene = "localTutorial";

namespace LocalTutorial {

// The entry object: wires the scene when it starts and announces the tutorial's start and end.
class Bootstrap : public engine::Component {
public:
    // ---- set in the scene
    std::shared_ptr<IMasterAudioMixer> audioMixer;
    std::function<TouchIndicator*()> touchIndicatorPrefab;

    // Made once per process and never replaced, so listeners of an earlier scene stay subscribed.
    static engine::Event<>& localTutorialStartEvent();
    static engine::Event<>& localTutorialFinishEvent();

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};

// Creates the simulation and the lesson, and starts the lesson one frame plus a tenth of a second later.
class Manager : public engine::Component {
public:
    Manager();
    ~Manager() override;

    void Initialize(ReplayController* replayController, WorldMap* worldMap, WorldViewer* worldViewer,
                    TouchIndicator* touchIndicator, LocalTutorialCanvas* ui);

    LessonStateMachine* lesson() const { return m_currentLessonFSM.get(); }
    ChangeProducer* changeProducer() const { return m_changeProducer.get(); }

private:
    engine::Ref<LessonStateMachine> m_currentLessonFSM;
    std::unique_ptr<ChangeProducer> m_changeProducer;
    engine::Ref<ReplayController> m_replayController;
};

}  // namespace LocalTutorial

// Builds the scene's objects (the managers, the world, the interaction layer kept off until the entry object
// starts, the message processor, the overlay and the entry object).
void BuildLocalTutorialScene(engine::Scene& scene);

}  // namespace game

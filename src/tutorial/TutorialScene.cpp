/*
 * Builds the local tutorial's scene and wires it when the entry object starts.
 * `BuildLocalTutorialScene` makes the objects; `Bootstrap::Start` finds them by type, turns the
 * interaction layer on and hands them to a new `Manager`. The manager joins the replay controller,
 * the change producer and the lesson's state machine, then starts the lesson after a short delay.
 * Because the objects are looked up and not passed along, they have to exist before the entry
 * object starts.
 */
#include "tutorial/TutorialScene.h"

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "core/Timers.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Log.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerManager.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/ReplayController.h"
#include "tutorial/engine/TouchIndicator.h"
#include "tutorial/lessons/IntroTutorialLesson.h"
#include "world/WorldMap.h"
#include "world/WorldScene.h"
#include "world/WorldViewer.h"

namespace game {
namespace LocalTutorial {

namespace {

// The master volume of the engine's audio as the settings' mixer: "masterVolume" in decibels.
class EngineAudioMixer : public IMasterAudioMixer {
public:
    void SetFloat(const std::string& parameter, float value) override {
        if (parameter != "masterVolume") return;
        // Just the threshold counts here: -80 or less mutes, while -79 and 0 both unmute.
        engine::AudioSystem::Get().SetMuted(value <= -80.f);
    }
};

}  // namespace

engine::Event<>& Bootstrap::localTutorialStartEvent() {
    static engine::Event<> e;
    return e;
}

engine::Event<>& Bootstrap::localTutorialFinishEvent() {
    static engine::Event<> e;
    return e;
}

// Raised on enabling, while the finish event waits for destruction, so disabling the entry object
// does not announce an end.
void Bootstrap::OnEnable() { localTutorialStartEvent().Raise(); }

void Bootstrap::OnDestroy() { localTutorialFinishEvent().Raise(); }

void Bootstrap::Start() {
    auto& eng = engine::Engine::Current();
    // A mixer that is already installed, such as the start scene's, stays in place; this scene's
    // own fills in when there is none.
    if (!GlobalSettingsManager::audioMixer()) GlobalSettingsManager::SetAudioMixer(audioMixer);
    auto* worldMap = eng.FindObjectOfType<WorldMap>(true);
    TouchIndicator* touchIndicator = touchIndicatorPrefab ? touchIndicatorPrefab() : TouchIndicator::Create();
    if (auto* interaction = eng.FindObjectOfType<InteractionManager>(true)) {
        if (auto* input = interaction->gameObject().GetComponent<InputController>()) input->SetEnabled(true);
        interaction->SetEnabled(true);
    }
    auto* replayController = eng.FindObjectOfType<ReplayController>(true);
    auto* worldViewer = eng.FindObjectOfType<WorldViewer>(true);
    auto* ui = eng.FindObjectOfType<LocalTutorialCanvas>(true);
    auto* manager = engine::GameObject::Create("LocalTutorialManager")->AddComponent<Manager>();
    manager->Initialize(replayController, worldMap, worldViewer, touchIndicator, ui);
}

// Defined here, where `ChangeProducer` is a complete type. The header just declares it, and the
// `unique_ptr` member needs the full type to delete it.
Manager::Manager() = default;
Manager::~Manager() = default;

void Manager::Initialize(ReplayController* replayController, WorldMap* worldMap, WorldViewer* worldViewer,
                         TouchIndicator* touchIndicator, LocalTutorialCanvas* ui) {
    m_replayController = engine::Ref<ReplayController>(replayController);
    // The producer must exist before the replay controller is initialized with its pointer, and
    // the producer in turn is initialized with that controller. The state machine comes last
    // because it takes both. The manager owns the producer; the others receive a plain pointer.
    m_changeProducer = std::make_unique<ChangeProducer>();
    replayController->Initialize(worldMap, worldViewer, m_changeProducer.get());
    auto* fsm = engine::GameObject::Create("TemplateLessonFSM")->AddComponent<IntroTutorialLesson::FSM>();
    m_changeProducer->Initialize(replayController);
    m_currentLessonFSM = engine::Ref<LessonStateMachine>(fsm);
    fsm->Initialize(m_changeProducer.get(), replayController, touchIndicator, ui);
    // The delayed call holds a reference and not a raw pointer. If the scene is left during the
    // wait, the reference gives null and no lesson starts.
    engine::Ref<LessonStateMachine> lesson = m_currentLessonFSM;
    Utilities::Frames::SkipOne()->Then([lesson] {
        Utilities::Timer::In(0.1f)->Then([lesson] {
            if (LessonStateMachine* l = lesson.get()) l->StartLesson();
        });
    });
}

}  // namespace LocalTutorial

void BuildLocalTutorialScene(engine::Scene&) {
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->backgroundColor = engine::Color(0.10f, 0.12f, 0.10f, 1);
    engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    engine::GameObject::Create("GameEventManager")->AddComponent<GameEventManager>();
    engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    BuildWorldScene();
    // The interaction layer stays off until the entry object starts.
    auto* interaction = engine::GameObject::Create("Interaction");
    interaction->AddComponent<InputController>()->SetEnabled(false);
    interaction->AddComponent<InteractionManager>()->SetEnabled(false);
    engine::GameObject::Create("ReplayController")->AddComponent<ReplayController>();
    LocalTutorialCanvas::Create();
    // The entry object is made after the objects its `Start` looks up. Its `touchIndicatorPrefab`
    // stays unset here, so `Start` falls back to `TouchIndicator::Create()`.
    auto* entry = engine::GameObject::Create("LocalTutorial")->AddComponent<LocalTutorial::Bootstrap>();
    entry->audioMixer = std::make_shared<LocalTutorial::EngineAudioMixer>();
}

}  // namespace game

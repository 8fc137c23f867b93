/*
 * Assembles the objects of the game scene: camera, managers, world, speech canvas, music and,
 * last, the session's controller. SpeechWiring, a component local to this code, links the sources
 * of speech to the panels: it hears of each player's birth through GameEventManager and then
 * subscribes to that player's typed text, while located speech goes straight from the session's
 * event to the panels. BuildGameScene fills in its pointers after adding the component, and Start
 * relies on them.
 */
#include "core/session/GameScene.h"

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "core/session/GameController.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "players/PlayerSpeechesController.h"
#include "world/BackgroundMusicController.h"
#include "world/ControlledObjectController.h"
#include "world/WorldScene.h"

namespace game {

namespace {

// Until the in-game interface takes them over: every player's speech and the session's located speech go to
// the speech panels, which follow the main camera.
class SpeechWiring : public engine::Component {
public:
    // Both are set by BuildGameScene and not owned. Without speeches, Start subscribes to nothing,
    // so the handlers can use the pointer unchecked.
    PlayerSpeechesController* speeches = nullptr;
    engine::Camera* camera = nullptr;

    void Start() override {
        if (!speeches) return;
        speeches->SetCamera(camera);
        // Either singleton may be null; its subscription is then left out.
        if (auto* events = GameEventManager::singleton())
            m_subs += events->playerBornEvent().Subscribe([this](PlayerController* p) { Listen(p); });
        if (auto* session = GameController::singleton())
            m_subs += session->m_locationSpeechUpdateEvent.Subscribe(
                [this](int x, int y, const std::string& text) { speeches->Display(x, y, text); });
    }
    // The handlers capture this, so the subscriptions must not outlive the component.
    void OnDestroy() override { m_subs.Clear(); }

private:
    void Listen(PlayerController* p) {
        if (!p) return;
        m_subs += p->typeTextEvent.Subscribe([this](PlayerController* player, std::shared_ptr<ITypeTextEventParam> param) {
            // The parameter itself decides how it is shown; it is handed the player and the
            // panels.
            if (player && param) param->Display(*player, *speeches);
        });
    }
    engine::SubscriptionSet m_subs;
};

}  // namespace

void BuildGameScene(engine::Scene&) {
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->backgroundColor = engine::Color(0.10f, 0.12f, 0.10f, 1);
    engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    engine::GameObject::Create("GameEventManager")->AddComponent<GameEventManager>();
    engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    // The object catalogue, the world map and the viewer on the main camera.
    BuildWorldScene();
    auto* canvas = engine::ui::CreateCanvas("SpeechCanvas", 10);
    auto* panels = engine::GameObject::Create("Speeches", &canvas->gameObject());
    panels->AddComponent<engine::ui::RectTransform>()->Stretch();
    auto* wiring = engine::GameObject::Create("SpeechWiring")->AddComponent<SpeechWiring>();
    wiring->speeches = panels->AddComponent<PlayerSpeechesController>();
    wiring->camera = cam;
    engine::GameObject::Create("ControlledObjectManager")->AddComponent<ControlledObjectManager>();
    auto* music = engine::GameObject::Create("BackgroundMusic");
    music->AddComponent<engine::AudioSource>();
    music->AddComponent<BackgroundMusicController>()->musicPieces = {"Music/morning", "Music/river", "Music/evening"};
    // SpeechWiring looks the controller up in its Start and goes without located speech when it
    // finds none, so the controller has to exist by then.
    engine::GameObject::Create("GameController")->AddComponent<GameController>();
}

}  // namespace game

#include "session/GameScene.h"

#include "core/GameEventManager.h"
#include "core/PreUpdateManager.h"
#include "session/GameController.h"
#include "engine/Graphics.h"
#include "players/InputController.h"
#include "players/InteractionManager.h"
#include "players/PlayerManager.h"
#include "world/BackgroundMusicController.h"
#include "world/ControlledObjectController.h"
#include "world/WorldScene.h"

namespace game {

void BuildGameScene(engine::Scene&) {
    // The in-game interface (with the speech panels) comes with the session.
    auto* cam = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    cam->backgroundColor = engine::Color(0.10f, 0.12f, 0.10f, 1);
    engine::GameObject::Create("PreUpdateManager")->AddComponent<PreUpdateManager>();
    engine::GameObject::Create("GameEventManager")->AddComponent<GameEventManager>();
    engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    // The object catalogue, the world map and the viewer on the main camera.
    BuildWorldScene();
    engine::GameObject::Create("ControlledObjectManager")->AddComponent<ControlledObjectManager>();
    // Presses on the world: the session adds the gesture handler, the highlight and the command sender here.
    auto* interaction = engine::GameObject::Create("Interaction");
    interaction->AddComponent<InputController>();
    interaction->AddComponent<InteractionManager>();
    auto* music = engine::GameObject::Create("BackgroundMusic");
    music->AddComponent<engine::AudioSource>();
    music->AddComponent<BackgroundMusicController>()->musicPieces = {"Music/morning", "Music/river", "Music/evening"};
    engine::GameObject::Create("GameController")->AddComponent<GameController>();
}

}  // namespace game

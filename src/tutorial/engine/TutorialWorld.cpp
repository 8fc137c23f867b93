/*
 * Assembles the tutorial scene from the world scene, the player registry, the processor, the
 * overlay and the indicator, and connects processor and producer to each other once the objects
 * they need exist.
 */
#include "tutorial/engine/TutorialWorld.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "players/PlayerController.h"
#include "players/PlayerManager.h"
#include "tutorial/engine/ChangeProducer.h"
#include "tutorial/engine/LocalTutorialCanvas.h"
#include "tutorial/engine/ReplayController.h"
#include "tutorial/engine/TouchIndicator.h"
#include "world/WorldScene.h"

namespace game {

TutorialWorld BuildTutorialWorld(ChangeProducer& producer) {
    TutorialWorld t;
    const WorldSceneObjects world = BuildWorldScene();
    t.map = world.map;
    t.viewer = world.viewer;
    t.players = engine::Engine::Current().FindObjectOfType<PlayerManager>(true);
    // A registry already in the scene is reused, so players aren't split between two of them.
    if (!t.players) t.players = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    t.processor = engine::GameObject::Create("ReplayController")->AddComponent<ReplayController>();
    t.canvas = LocalTutorialCanvas::Create();
    t.indicator = TouchIndicator::Create();
    t.indicator->gameObject().SetActive(false);
    // The processor receives the map, viewer and producer before the producer is handed the
    // processor in turn.
    t.processor->Initialize(t.map, t.viewer, &producer);
    producer.Initialize(t.processor);
    return t;
}

}  // namespace game

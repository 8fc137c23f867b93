#pragma once
// The scene "game": the pre-update manager, the game's event manager, the player registry, the world (object
// catalogue, world map and its viewer) and the session.
#include "engine/Scene.h"

namespace game {

void BuildGameScene(engine::Scene& scene);

}  // namespace game

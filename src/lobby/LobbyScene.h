#pragma once
// The scene "lobby": the lobby's template with its LobbyUIController, and the persistent managers the lobby
// reads (the remote configuration, the server descriptions) made when none exists.
#include "engine/Scene.h"

namespace game {

void BuildLobbyScene(engine::Scene& scene);

}  // namespace game

#pragma once
// Registers every scene, template and service of the game with a freshly made application.
#include "engine/App.h"

namespace game {

// The scene the client starts in.
const char* FirstScene();
void SetupGame(engine::App& app);

}  // namespace game

#include "core/GameController.h"

namespace game {

// The session's reactions to these records are filled in with the session.
void GameController::Execute(ApocalypseUpdate&) {}
void GameController::Execute(MonumentCallUpdate&) {}
void GameController::Execute(GraveMoveUpdate&) {}
void GameController::Execute(LocationSpeechUpdate&) {}

}  // namespace game

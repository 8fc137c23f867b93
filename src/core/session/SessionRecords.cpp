#include "core/session/SessionRecords.h"

#include "core/session/GameController.h"

namespace game {

// Each record calls the session's overload for its own type.
void ApocalypseUpdate::Execute(GameController& target) { target.Execute(*this); }
void MonumentCallUpdate::Execute(GameController& target) { target.Execute(*this); }
void GraveMoveUpdate::Execute(GameController& target) { target.Execute(*this); }
void LocationSpeechUpdate::Execute(GameController& target) { target.Execute(*this); }

}  // namespace game

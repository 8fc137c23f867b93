#include "world/ControlledObjectController.h"

namespace game {

// The creature's own rules (walking, display, name, abilities, food) fill these in.
void ControlledObjectController::Execute(ObjectMoveBegin&) {}
void ControlledObjectController::Execute(ObjectMoveEnd&) {}
void ControlledObjectController::Execute(ObjectSpawned&) {}
void ControlledObjectController::Execute(ObjectTransition&) {}
void ControlledObjectController::Execute(ObjectNamed&) {}
void ControlledObjectController::Execute(ObjectAbilities&) {}
void ControlledObjectController::Execute(ObjectSatiety&) {}
void ControlledObjectController::Execute(ControlledObjectUpdate&) {}

}  // namespace game
